#pragma once
// What the client reports about itself: the install report, one GET of a tracking image
// from the analytics endpoint after installation, and the system report that the feedback
// page's address carries. Every value is percent-encoded as UTF-8.

#include <cstdint>
#include <optional>
#include <string>

#include "platform/HttpTransport.h"

namespace services {

// An endpoint given as an address ("http://host:port", a path after it is ignored).
struct HostAddress {
    std::wstring host;
    std::uint16_t port = 0;  // 0: the scheme's default
};
// Nothing for anything but a plain "http://" address with a host and a valid port.
std::optional<HostAddress> ParseHostAddress(const std::wstring& address);

// "a.gif?a=...&ck=1": the install report's object with its fixed campaign fields, the
// machine identifier as "i" and the installer page's address as "b".
std::wstring InstallReportQuery(const std::wstring& machineId, const std::wstring& installerPage);
// Sends the report; 0 when the endpoint answered below 400, else the status or the
// platform error. The reply itself is not used.
std::uint32_t SendInstallReport(platform::IHttpTransport& transport, const HostAddress& endpoint,
                                const std::wstring& machineId, const std::wstring& installerPage);

// What the operating-system name is built from, as the system reports it.
struct OsVersionFacts {
    bool known = false;  // the version could be read
    std::uint32_t platformId = 0;
    std::uint32_t major = 0;
    std::uint32_t minor = 0;
    std::uint8_t productType = 0;  // 1: workstation
    std::uint16_t suiteMask = 0;
    std::uint16_t architecture = 0;  // 0 x86, 6 Itanium, 9 x64
    bool serverR2 = false;
    std::uint32_t productInfo = 0;  // the product type of the edition
};
// "Microsoft Windows 7 Ultimate" and the like, below 256 characters; empty for systems
// outside the NT family or older than major version 5.
std::wstring OperatingSystemName(const OsVersionFacts& facts);

// The seven facts of the system report.
struct SystemFacts {
    std::wstring osName;
    std::wstring browserVersion;
    std::uint32_t processors = 0;
    std::optional<std::uint32_t> processorMHz;
    std::uint64_t physicalMemoryMiB = 0;
    std::uint64_t videoMemoryMiB = 0;
    std::wstring clientVersion;
};
// "?a=...&b=...&c=...&d=...&e=...&f=...&g=...", to be appended to the feedback page's
// address.
std::wstring SystemReport(const SystemFacts& facts);

}  // namespace services
