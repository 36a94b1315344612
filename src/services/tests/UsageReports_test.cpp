/*
 * Checks the usage-report helpers without reading the real system: naming the operating system
 * from version facts, building the system and install report query strings, sending the install
 * report's single HTTP request through a scripted fake transport, and parsing report host
 * addresses. Most tests are tables of named cases run in one loop, and each failure is tagged with
 * its case name. Expected strings are the full text the functions must produce, so any change to
 * spacing, field order or encoding fails a test.
 */
#include "services/UsageReports.h"

#include <gtest/gtest.h>

#include "platform/fakes/FakeHttpTransport.h"

namespace services {
namespace {

// Builds version facts marked as read, with platformId 2 and the given version, product type and
// optional suite mask, architecture, product info and R2 flag; everything left out is zero or
// false, so each row only spells out what it varies.
OsVersionFacts Nt(std::uint32_t major, std::uint32_t minor, std::uint8_t type,
                  std::uint16_t suite = 0, std::uint16_t architecture = 0,
                  std::uint32_t productInfo = 0, bool r2 = false) {
    OsVersionFacts f;
    f.known = true;
    f.platformId = 2;
    f.major = major;
    f.minor = minor;
    f.productType = type;
    f.suiteMask = suite;
    f.architecture = architecture;
    f.productInfo = productInfo;
    f.serverR2 = r2;
    return f;
}

TEST(OperatingSystemName, NamesByVersionProductTypeSuiteAndArchitecture) {
    struct Case {
        const char* name;
        OsVersionFacts facts;
        std::wstring expected;
    };
    // A default-constructed value stands for facts that were never read. This value, the
    // platformId 1 variant below and version 4.0 are all expected to give an empty name.
    const OsVersionFacts unknown;
    OsVersionFacts consumer = Nt(4, 10, 1);
    consumer.platformId = 1;
    // Suite masks combine bits with |. The compute cluster row sets 0x4000 together with 0x0080
    // and expects the compute cluster name, so that bit wins over the 0x0080 bit that alone gives
    // Datacenter.
    const Case cases[] = {
        {"version unread", unknown, L""},
        {"consumer family", consumer, L""},
        {"NT 4", Nt(4, 0, 1), L""},
        {"Windows 7 Ultimate", Nt(6, 1, 1, 0, 0, 1), L"Microsoft Windows 7 Ultimate"},
        {"Vista Home Premium", Nt(6, 0, 1, 0, 0, 3), L"Microsoft Windows Vista Home Premium"},
        {"Server 2008", Nt(6, 0, 3, 0, 0, 7), L"Microsoft Windows Server 2008Standard Edition"},
        {"Server 2008 R2 core", Nt(6, 1, 3, 0, 9, 14),
         L"Microsoft Windows Server 2008 R2 Enterprise Edition (core installation)"},
        {"Windows 8 as 6.2", Nt(6, 2, 1, 0, 0, 48), L"Microsoft Professional"},
        {"unknown edition", Nt(6, 1, 1, 0, 0, 5), L"Microsoft Windows 7 "},
        {"XP Home", Nt(5, 1, 1, 0x0200), L"Microsoft Windows XP Home Edition"},
        {"XP Professional", Nt(5, 1, 1), L"Microsoft Windows XP Professional"},
        {"XP x64", Nt(5, 2, 1, 0, 9), L"Microsoft Windows XP Professional x64 Edition"},
        {"2003 R2", Nt(5, 2, 3, 0x0002, 0, 0, true),
         L"Microsoft Windows Server 2003 R2  Enterprise"},
        {"2003 storage", Nt(5, 2, 3, 0x2000), L"Microsoft Windows Storage Server 2003Standard"},
        {"home server", Nt(5, 2, 3, 0x8000), L"Microsoft Windows Home ServerStandard"},
        {"2003 Itanium datacenter", Nt(5, 2, 3, 0x0080, 6),
         L"Microsoft Windows Server 2003 Datacenter Edition for Itanium-based Systems"},
        {"2003 x64 standard", Nt(5, 2, 3, 0, 9),
         L"Microsoft Windows Server 2003 Standard x64 Edition"},
        {"2003 compute cluster first", Nt(5, 2, 3, 0x4000 | 0x0080),
         L"Microsoft Windows Server 2003 Compute Cluster Edition"},
        {"2003 web", Nt(5, 2, 3, 0x0400), L"Microsoft Windows Server 2003 Web Edition"},
        {"2000 Professional", Nt(5, 0, 1), L"Microsoft Windows 2000 Professional"},
        {"2000 Advanced Server", Nt(5, 0, 3, 0x0002), L"Microsoft Windows 2000 Advanced Server"},
        {"2000 Datacenter", Nt(5, 0, 2, 0x0080), L"Microsoft Windows 2000 Datacenter Server"},
    };
    // Streaming c.name onto the expectation makes a failure report which row broke.
    for (const Case& c : cases) EXPECT_EQ(OperatingSystemName(c.facts), c.expected) << c.name;
}

// Pins the exact query: keys a to g in fixed order, each value percent-encoded from UTF-8. The '&'
// and '=' in the browser version become %26 and %3D and so cannot start a new field, spaces become
// %20, and dots stay as they are.
TEST(SystemReport, EveryValueIsPercentEncodedAsUtf8InKeyOrder) {
    SystemFacts facts;
    facts.osName = L"Microsoft Windows 7 Ultimate";
    facts.browserVersion = L"8.0&x=1";
    facts.processors = 4;
    facts.processorMHz = 2394;
    facts.physicalMemoryMiB = 16384;  // beyond what the old memory call could report
    facts.videoMemoryMiB = 0;
    facts.clientVersion = L"1.2.3.4.Zereru";
    EXPECT_EQ(SystemReport(facts),
              L"?a=Microsoft%20Windows%207%20Ultimate&b=8.0%26x%3D1&c=4&d=2394&e=16384&f=0"
              L"&g=1.2.3.4.Zereru");

    // With only the name and processor count set, the string fields come out empty, the MHz field
    // d is empty too, and the memory fields e and f show 0. Each of the two CJK characters U+4E2D
    // and U+6587 becomes three UTF-8 bytes, six escapes in all.
    SystemFacts missing;
    missing.osName = L"\u4E2D\u6587";
    missing.processors = 1;
    EXPECT_EQ(SystemReport(missing), L"?a=%E4%B8%AD%E6%96%87&b=&c=1&d=&e=0&f=0&g=");
}

// Only the identifier and the installer URL vary in the install query, and both are encoded: a
// space becomes %20, '+' becomes %2B, and ':' and '/' in the URL become %3A and %2F.
TEST(InstallReport, TheQueryCarriesTheFixedFieldsAndTheEncodedIdentifier) {
    EXPECT_EQ(
        InstallReportQuery(L"WD 12+3.BFEBFBFF000306A900000000000000", L"http://h:1/installer"),
        L"a.gif?a=20402300283&t=&i=WD%2012%2B3.BFEBFBFF000306A900000000000000"
        L"&b=http%3A%2F%2Fh%3A1%2Finstaller&c=495382-1591449599&s=&l=&z=8&j=0&f=&r=&kw="
        L"&ut=11&n=&js=&ck=1");
}

// Each reply shape is scripted into a fresh fake transport. The result is 0 when the server
// answers, the HTTP status when it answers 500, and the transport's own error code when the send
// fails. In every case exactly one GET goes out with agent PostParam to the given host and port,
// and its path is '/' followed by the install query.
TEST(InstallReport, OneGetOfTheImageWithTheReportAgent) {
    struct Case {
        const char* name;
        platform::FakeHttpReply reply;
        std::uint32_t expected;
    };
    platform::FakeHttpReply unreachable;
    unreachable.sendError = platform::kNetCannotConnect;
    platform::FakeHttpReply serverError = platform::FakeHttpReply::Ok("");
    serverError.status = 500;
    const Case cases[] = {
        {"answered", platform::FakeHttpReply::Ok("GIF89a"), 0},
        {"server error", serverError, 500},
        {"unreachable", unreachable, platform::kNetCannotConnect},
    };
    for (const Case& c : cases) {
        platform::FakeHttpTransport transport;
        transport.Script(c.reply);
        EXPECT_EQ(
            SendInstallReport(transport, {L"127.0.0.1", 18080}, L".00", L"http://w/installer"),
            c.expected)
            << c.name;
        // ASSERT leaves the test when the count is wrong, before Sent()[0] is indexed on an empty
        // list.
        ASSERT_EQ(transport.Sent().size(), 1u) << c.name;
        const platform::HttpRequest& sent = transport.Sent()[0];
        EXPECT_EQ(sent.verb, L"GET");
        EXPECT_EQ(sent.agent, L"PostParam");
        EXPECT_EQ(sent.host, L"127.0.0.1");
        EXPECT_EQ(sent.port, 18080);
        EXPECT_EQ(sent.path, L"/" + InstallReportQuery(L".00", L"http://w/installer"));
    }
}

TEST(HostAddressParse, PlainHttpAddressesOnly) {
    struct Case {
        const char* name;
        std::wstring address;
        std::optional<std::wstring> host;
        std::uint16_t port;
    };
    const Case cases[] = {
        {"host and port", L"http://127.0.0.1:18080", L"127.0.0.1", 18080},
        {"with a path", L"http://stats.example/x/y", L"stats.example", 0},
        {"port and path", L"http://h:8080/", L"h", 8080},
        {"https", L"https://h", std::nullopt, 0},
        {"no host", L"http://:80", std::nullopt, 0},
        {"port too large", L"http://h:65536", std::nullopt, 0},
        {"port not a number", L"http://h:8o", std::nullopt, 0},
        {"empty", L"", std::nullopt, 0},
    };
    for (const Case& c : cases) {
        const std::optional<HostAddress> parsed = ParseHostAddress(c.address);
        // Presence is compared first, so *c.host below is only dereferenced when both sides hold a
        // value.
        ASSERT_EQ(parsed.has_value(), c.host.has_value()) << c.name;
        if (!parsed) continue;
        EXPECT_EQ(parsed->host, *c.host) << c.name;
        EXPECT_EQ(parsed->port, c.port) << c.name;
    }
}

}  // namespace
}  // namespace services
