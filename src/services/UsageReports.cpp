/*
 * Turns facts and addresses into the query strings of the two usage reports, and names the
 * operating system. JoinFields is the one encoder: the install report joins a fixed field list
 * with the machine identifier and the installer page, and the system report joins seven measured
 * values. OperatingSystemName passes the version, suite, architecture and product type through
 * WindowsName, Server2003Edition and Edition. ParseHostAddress decodes the endpoint the install
 * report is sent to.
 */
#include "services/UsageReports.h"

#include <cstddef>
#include <utility>
#include <vector>

#include "update/HttpClient.h"

namespace services {
namespace {

constexpr std::uint32_t kPlatformNt = 2;
constexpr std::uint8_t kWorkstation = 1;
constexpr std::uint16_t kArchitectureIa64 = 6;
constexpr std::uint16_t kArchitectureAmd64 = 9;
constexpr std::uint16_t kSuiteEnterprise = 0x0002;
constexpr std::uint16_t kSuiteDatacenter = 0x0080;
constexpr std::uint16_t kSuitePersonal = 0x0200;
constexpr std::uint16_t kSuiteBlade = 0x0400;
constexpr std::uint16_t kSuiteStorageServer = 0x2000;
constexpr std::uint16_t kSuiteComputeServer = 0x4000;
constexpr std::uint16_t kSuiteHomeServer = 0x8000;
constexpr std::size_t kMaxOsNameLength = 255;

using Fields = std::vector<std::pair<const wchar_t*, std::wstring>>;

// Keys are copied as given and only values are encoded. Fields keep their list order, and empty
// values still appear, so key a with value v followed by key t with an empty value gives "a=" plus
// the encoded v, then "&t=".
std::wstring JoinFields(const Fields& fields) {
    std::wstring query;
    for (const auto& [key, value] : fields) {
        if (!query.empty()) query += L'&';
        query += key;
        query += L'=';
        query += update::HttpClient::EncodeFormValue(value);
    }
    return query;
}

// Maps the product type read for major version 6 to the edition words appended to the name; any
// value without a case, 0 included, adds nothing.
const wchar_t* Edition(std::uint32_t productInfo) {
    switch (productInfo) {
        case 1:
            return L"Ultimate";
        case 2:
            return L"Home Basic";
        case 3:
            return L"Home Premium";
        case 4:
            return L"Enterprise";
        case 6:
            return L"Business";
        case 7:
            return L"Standard Edition";
        case 8:
            return L"Datacenter Edition";
        case 9:
            return L"Small Business Server";
        case 10:
            return L"Enterprise Edition";
        case 11:
            return L"Starter";
        case 12:
            return L"Datacenter Edition (core installation)";
        case 13:
            return L"Standard Edition (core installation)";
        case 14:
            return L"Enterprise Edition (core installation)";
        case 15:
            return L"Enterprise Edition for Itanium-based Systems";
        case 17:
            return L"Web Server Edition";
        case 18:
            return L"Cluster Server Edition";
        case 25:
            return L"Small Business Server Premium Edition";
        case 48:
            return L"Professional";
        default:
            return L"";
    }
}

// Order matters here. On Itanium and x64 only the datacenter and enterprise bits count. On x86 the
// compute cluster bit is tested before datacenter, enterprise and blade, so a mask with both the
// cluster and the datacenter bit gives Compute Cluster Edition.
std::wstring Server2003Edition(const OsVersionFacts& f) {
    const bool datacenter = f.suiteMask & kSuiteDatacenter;
    const bool enterprise = f.suiteMask & kSuiteEnterprise;
    if (f.architecture == kArchitectureIa64) {
        if (datacenter) return L"Datacenter Edition for Itanium-based Systems";
        if (enterprise) return L"Enterprise Edition for Itanium-based Systems";
        return L"";
    }
    if (f.architecture == kArchitectureAmd64) {
        if (datacenter) return L"Datacenter x64 Edition";
        if (enterprise) return L"Enterprise x64 Edition";
        return L"Standard x64 Edition";
    }
    if (f.suiteMask & kSuiteComputeServer) return L"Compute Cluster Edition";
    if (datacenter) return L"Datacenter Edition";
    if (enterprise) return L"Enterprise";
    if (f.suiteMask & kSuiteBlade) return L"Web Edition";
    return L"Standard";
}

// Chooses by major version, then minor. Majors other than 5 and 6 give an empty name, and for
// major 6 a minor other than 0 or 1 leaves only the edition words.
std::wstring WindowsName(const OsVersionFacts& f) {
    const bool workstation = f.productType == kWorkstation;
    if (f.major == 6) {
        std::wstring name;
        if (f.minor == 0) name = workstation ? L"Windows Vista " : L"Windows Server 2008";
        if (f.minor == 1) name = workstation ? L"Windows 7 " : L"Windows Server 2008 R2 ";
        return name + Edition(f.productInfo);
    }
    if (f.major != 5) return L"";
    if (f.minor == 2) {
        std::wstring name;
        if (f.serverR2) {
            name = L"Windows Server 2003 R2  ";
        } else if (f.suiteMask & kSuiteStorageServer) {
            name = L"Windows Storage Server 2003";
        } else if (f.suiteMask & kSuiteHomeServer) {
            name = L"Windows Home Server";
        } else if (workstation && f.architecture == kArchitectureAmd64) {
            name = L"Windows XP Professional x64 Edition";
        } else {
            name = L"Windows Server 2003 ";
        }
        // Only non-workstation product types get the server edition appended, whichever base name
        // was chosen above.
        if (!workstation) name += Server2003Edition(f);
        return name;
    }
    if (f.minor == 1) {
        return std::wstring(L"Windows XP ") +
               (f.suiteMask & kSuitePersonal ? L"Home Edition" : L"Professional");
    }
    if (f.minor == 0) {
        if (workstation) return L"Windows 2000 Professional";
        if (f.suiteMask & kSuiteDatacenter) return L"Windows 2000 Datacenter Server";
        if (f.suiteMask & kSuiteEnterprise) return L"Windows 2000 Advanced Server";
        return L"Windows 2000 Server";
    }
    return L"";
}

}  // namespace

std::optional<HostAddress> ParseHostAddress(const std::wstring& address) {
    const std::wstring scheme = L"http://";
    if (address.compare(0, scheme.size(), scheme) != 0) return std::nullopt;
    const std::wstring rest = address.substr(scheme.size());
    const std::wstring authority = rest.substr(0, rest.find(L'/'));
    HostAddress result;
    const std::size_t colon = authority.find(L':');
    result.host = authority.substr(0, colon);
    if (result.host.empty()) return std::nullopt;
    if (colon != std::wstring::npos) {
        const std::wstring port = authority.substr(colon + 1);
        // Five digits at most keep the accumulated value below 100000, so the uint32 cannot
        // overflow before the range check.
        if (port.empty() || port.size() > 5) return std::nullopt;
        std::uint32_t value = 0;
        for (wchar_t c : port) {
            if (c < L'0' || c > L'9') return std::nullopt;
            value = value * 10 + static_cast<std::uint32_t>(c - L'0');
        }
        if (value == 0 || value > 65535) return std::nullopt;
        result.port = static_cast<std::uint16_t>(value);
    }
    return result;
}

// Every value except the two parameters is fixed, and the fields go out in this order after the
// object name and its question mark.
std::wstring InstallReportQuery(const std::wstring& machineId, const std::wstring& installerPage) {
    const Fields fields = {
        {L"a", L"20402300283"},
        {L"t", L""},
        {L"i", machineId},
        {L"b", installerPage},
        {L"c", L"495382-1591449599"},
        {L"s", L""},
        {L"l", L""},
        {L"z", L"8"},
        {L"j", L"0"},
        {L"f", L""},
        {L"r", L""},
        {L"kw", L""},
        {L"ut", L"11"},
        {L"n", L""},
        {L"js", L""},
        {L"ck", L"1"},
    };
    return L"a.gif?" + JoinFields(fields);
}

// Connects to the parsed host and port and sends one GET for the query, naming the same host; the
// client's result is returned unchanged.
std::uint32_t SendInstallReport(platform::IHttpTransport& transport, const HostAddress& endpoint,
                                const std::wstring& machineId, const std::wstring& installerPage) {
    update::HttpClient client(transport, endpoint.host, endpoint.port);
    return client.SendGet(endpoint.host, InstallReportQuery(machineId, installerPage));
}

std::wstring OperatingSystemName(const OsVersionFacts& facts) {
    // Unread versions, platforms outside NT and majors below 5 give an empty name rather than a
    // bare "Microsoft " prefix.
    if (!facts.known || facts.platformId != kPlatformNt || facts.major < 5) return L"";
    std::wstring name = L"Microsoft " + WindowsName(facts);
    // Cuts the name to 255 characters, so it stays below 256.
    if (name.size() > kMaxOsNameLength) name.resize(kMaxOsNameLength);
    return name;
}

// Numbers are written in decimal. A missing processor speed becomes an empty d value rather than
// 0, while the other counts are written even when they are 0.
std::wstring SystemReport(const SystemFacts& facts) {
    const Fields fields = {
        {L"a", facts.osName},
        {L"b", facts.browserVersion},
        {L"c", std::to_wstring(facts.processors)},
        {L"d", facts.processorMHz ? std::to_wstring(*facts.processorMHz) : L""},
        {L"e", std::to_wstring(facts.physicalMemoryMiB)},
        {L"f", std::to_wstring(facts.videoMemoryMiB)},
        {L"g", facts.clientVersion},
    };
    return L"?" + JoinFields(fields);
}

}  // namespace services
