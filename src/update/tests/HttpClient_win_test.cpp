// The HTTP client on the WinINet transport against the demo update service on loopback:
// what reaches the server, and what the transport reports for ranges, missing files,
// refused connections and replies without a length.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/Text.h"
#include "platform/Win32Platform_win.h"
#include "platform/tests/HttpTransportContract.h"
#include "services/DemoUpdateService_win.h"
#include "update/HttpClient.h"

namespace update {
namespace {

// The byte count the tests expect from PackageUrl, the package listed in the catalogue as
// generated 100000.
constexpr uint32_t kPackageSize = 100000;
// What the demo service answers AutoUpdate2 with. The first test finds its version, forced flag
// and note again in the reply.
const char* const kCatalogue = R"({"result": 0, "version": "1.0.0.2.Zereru", "forced": 1,
    "note": "体育", "updates": [{"id": "gen-1", "name": "main.exe", "generated": 100000}]})";

class HttpClientWin : public ::testing::Test {
protected:
    // One service serves the whole suite. A failed Start is kept in `started`, so each test
    // reports the service's error instead of using a dead service.
    static void SetUpTestSuite() {
        service = new testsupport::DemoUpdateService;
        started = service->Start(kCatalogue);
    }
    static void TearDownTestSuite() {
        delete service;
        service = nullptr;
    }
    void SetUp() override {
        ASSERT_TRUE(started) << platform::ToUtf8(service->Error());
        // Tests below switch on failures through Control, so each test starts from the reset
        // state.
        ASSERT_TRUE(service->Control(R"({"reset": true})"));
    }

    std::wstring PackageUrl() const { return service->Url(L"/packages/generated-100000.bin"); }

    // Reads a reply to its end; false when a read failed.
    static bool ReadAll(platform::IHttpReply& reply, std::string* bytes) {
        char buffer[8192];
        uint32_t read = 0;
        uint32_t error = 0;
        // A true return with 0 bytes marks the end. A false return is a failed read, and its error
        // is dropped.
        while (reply.Read(buffer, sizeof(buffer), &read, &error)) {
            if (read == 0) return true;
            bytes->append(buffer, read);
        }
        return false;
    }

    static testsupport::DemoUpdateService* service;
    static bool started;
    // Each test gets a fresh WinINet transport.
    std::unique_ptr<platform::IHttpTransport> transport = platform::MakeWin32HttpTransport();
};

testsupport::DemoUpdateService* HttpClientWin::service = nullptr;
bool HttpClientWin::started = false;

TEST_F(HttpClientWin, PostReachesTheServiceByteForByteAndTheReplyComesBackUnescaped) {
    HttpClient client(*transport, L"127.0.0.1", service->Port());
    const FormPairs pairs = {{L"clientVersionInfo", L"1.0.0.0.Zereru"},
                             {L"clientID", L"体育 1+1&x=y"}};
    std::wstring reply;
    ASSERT_EQ(client.CallMethod(L"AutoUpdate2", pairs, &reply), 0u);

    EXPECT_NE(reply.find(L"<string xmlns=\"http://tempuri.org/\"><root><result>0</result>"
                         L"<release version=\"1.0.0.2.Zereru\" forced=\"1\" note=\"体育\"/>"),
              std::wstring::npos)
        << platform::ToUtf8(reply);
    EXPECT_NE(reply.find(L"link=\"" + PackageUrl() + L"\""), std::wstring::npos);

    // The body the client builds for these pairs, in UTF-8, has to appear in the service log
    // verbatim, with its byte count as Content-Length.
    const std::string body = platform::ToUtf8(HttpClient::BuildFormBody(pairs));
    const std::string log = service->Log();
    EXPECT_NE(log.find("\"path\": \"/subscriberservice.asmx/AutoUpdate2\""), std::string::npos);
    EXPECT_NE(log.find("\"body\": \"" + body + "\""), std::string::npos) << log;
    EXPECT_NE(log.find("\"form\": {\"clientVersionInfo\": \"1.0.0.0.Zereru\", "
                       "\"clientID\": \"体育 1+1&x=y\"}"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("[\"Content-Length\", \"" + std::to_string(body.size()) + "\"]"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("[\"Accept-Language\", \"zh-cn\"]"), std::string::npos) << log;
    EXPECT_NE(log.find("[\"UA-CPU\", \"x86\"]"), std::string::npos) << log;
    EXPECT_NE(log.find("[\"Host\", \"127.0.0.1\"]"), std::string::npos) << log;
}

// A range from 60000 gives status 206 and the last 40000 bytes of the whole download. A range from
// 100000, the file size, gives 416.
TEST_F(HttpClientWin, RangeRequestGetsTheRestOfThePackageAndPastTheEndIsRefused) {
    uint32_t error = 0;
    auto whole = transport->OpenUrl(L"QuenzClient", PackageUrl(), L"", &error);
    ASSERT_TRUE(whole) << error;
    uint32_t status = 0;
    uint32_t length = 0;
    ASSERT_TRUE(whole->Status(&status, &error));
    EXPECT_EQ(status, 200u);
    EXPECT_TRUE(whole->IsHttp());
    ASSERT_TRUE(whole->ContentLength(&length, &error));
    EXPECT_EQ(length, kPackageSize);
    std::string all;
    ASSERT_TRUE(ReadAll(*whole, &all));
    ASSERT_EQ(all.size(), kPackageSize);

    auto rest =
        transport->OpenUrl(L"QuenzClient", PackageUrl(), L"Range: bytes=60000-\r\n", &error);
    ASSERT_TRUE(rest) << error;
    ASSERT_TRUE(rest->Status(&status, &error));
    EXPECT_EQ(status, 206u);
    ASSERT_TRUE(rest->ContentLength(&length, &error));
    EXPECT_EQ(length, kPackageSize - 60000);
    std::string tail;
    ASSERT_TRUE(ReadAll(*rest, &tail));
    // EXPECT_TRUE keeps a mismatch from printing both 40000-byte strings.
    EXPECT_TRUE(tail == all.substr(60000)) << "the bytes from the offset on";
    EXPECT_NE(service->Log().find("\"range\": \"bytes=60000-\""), std::string::npos);

    auto past =
        transport->OpenUrl(L"QuenzClient", PackageUrl(), L"Range: bytes=100000-\r\n", &error);
    ASSERT_TRUE(past) << error;
    ASSERT_TRUE(past->Status(&status, &error));
    EXPECT_EQ(status, 416u);
}

TEST_F(HttpClientWin, MissingFileIs404ForGetAndForOpenedAddresses) {
    HttpClient client(*transport, L"127.0.0.1", service->Port());
    // SendGet puts a "/" before the path it is given, and a 404 status is its result.
    EXPECT_EQ(client.SendGet(L"127.0.0.1", L"packages/missing.bin"), 404u);

    uint32_t error = 0;
    auto reply =
        transport->OpenUrl(L"QuenzClient", service->Url(L"/packages/missing.bin"), L"", &error);
    ASSERT_TRUE(reply) << error;
    uint32_t status = 0;
    ASSERT_TRUE(reply->Status(&status, &error));
    EXPECT_EQ(status, 404u);
    EXPECT_EQ(reply->StatusText(), L"Not Found");
}

TEST_F(HttpClientWin, ServiceFailureGivesItsStatusAndText) {
    // The service answers with status 500 for the rest of this test.
    ASSERT_TRUE(service->Control(R"({"service_status": 500})"));
    HttpClient client(*transport, L"127.0.0.1", service->Port());
    std::wstring reply = L"before";
    EXPECT_EQ(client.CallMethod(L"AutoUpdate2", {{L"clientID", L""}}, &reply), 500u);
    std::wstring text;
    EXPECT_TRUE(client.LookupErrorText(500, &text));
    EXPECT_EQ(text, L"网络服务失败");
    EXPECT_EQ(reply, L"before");
}

TEST_F(HttpClientWin, ReplyWithoutLengthReportsTheMissingHeaderAndReadsToTheEnd) {
    ASSERT_TRUE(service->Control(R"({"no_content_length": true})"));
    uint32_t error = 0;
    auto reply = transport->OpenUrl(L"QuenzClient", PackageUrl(), L"", &error);
    ASSERT_TRUE(reply) << error;
    uint32_t length = 0;
    // Without the header, ContentLength fails with kNetHeaderNotFound, yet reading still yields
    // all 100000 bytes.
    EXPECT_FALSE(reply->ContentLength(&length, &error));
    EXPECT_EQ(error, platform::kNetHeaderNotFound);
    std::string all;
    ASSERT_TRUE(ReadAll(*reply, &all));
    EXPECT_EQ(all.size(), kPackageSize);
}

TEST_F(HttpClientWin, TransferThatBreaksOffEndsBeforeTheAnnouncedLength) {
    // The service announces 100000 bytes but breaks off after 1000. The outcome of ReadAll is not
    // checked; only the count read matters.
    ASSERT_TRUE(service->Control(R"({"stop_after": 1000})"));
    uint32_t error = 0;
    auto reply = transport->OpenUrl(L"QuenzClient", PackageUrl(), L"", &error);
    ASSERT_TRUE(reply) << error;
    uint32_t length = 0;
    ASSERT_TRUE(reply->ContentLength(&length, &error));
    EXPECT_EQ(length, kPackageSize);
    std::string all;
    ReadAll(*reply, &all);
    EXPECT_EQ(all.size(), 1000u);
}

TEST_F(HttpClientWin, RefusedConnectionIsReportedAsNoConnectionByTheConnectivityTest) {
    // The platform's connectivity test fails with "not connected" whenever it cannot
    // reach the host, so a service that is down reads as a network that is gone.
    EXPECT_EQ(transport->CheckConnection(service->Url(L"/")), 0u);
    EXPECT_EQ(transport->CheckConnection(L"http://127.0.0.1:1/"), platform::kNetNoConnection);

    // Port 1 on loopback: nothing listens there.
    HttpClient client(*transport, L"127.0.0.1", 1);
    // The send fails, the connectivity test then reports kNetNoConnection, and that code replaces
    // the send error, as with the fake transport.
    EXPECT_EQ(client.CallMethod(L"AutoUpdate2", {}, nullptr), platform::kNetNoConnection);
    std::wstring text;
    EXPECT_TRUE(client.LookupErrorText(platform::kNetNoConnection, &text));
    EXPECT_EQ(text, L"网络连接已经断开");
}

// Runs the shared transport contract cases against WinINet, with a demo service of its own, apart
// from the one HttpClientWin holds.
class WinInetTransportContract
    : public ::testing::TestWithParam<platform::contract::HttpTransportCase> {
protected:
    static void SetUpTestSuite() {
        service = new testsupport::DemoUpdateService;
        started = service->Start(kCatalogue);
    }
    static void TearDownTestSuite() {
        delete service;
        service = nullptr;
    }
    static testsupport::DemoUpdateService* service;
    static bool started;
};

testsupport::DemoUpdateService* WinInetTransportContract::service = nullptr;
bool WinInetTransportContract::started = false;

TEST_P(WinInetTransportContract, Holds) {
    ASSERT_TRUE(started) << platform::ToUtf8(service->Error());
    std::unique_ptr<platform::IHttpTransport> transport = platform::MakeWin32HttpTransport();
    // The contract gets a real package URL, that package's size, and a URL that yields 404.
    platform::contract::HttpSite site{*transport, service->Url(L"/packages/generated-100000.bin"),
                                      kPackageSize, service->Url(L"/packages/missing.bin")};
    GetParam().run(site);
}

// Each contract case becomes its own test, named by CaseName.
INSTANTIATE_TEST_SUITE_P(Cases, WinInetTransportContract,
                         ::testing::ValuesIn(platform::contract::HttpTransportCases()),
                         platform::contract::CaseName());

}  // namespace
}  // namespace update
