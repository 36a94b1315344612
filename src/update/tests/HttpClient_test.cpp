// The HTTP client over a scripted transport: what goes on the wire, how replies are read
// and decoded, and which code and text each failure leaves.

#include "update/HttpClient.h"

#include <gtest/gtest.h>

#include "platform/Text.h"
#include "platform/fakes/FakeHttpTransport.h"

namespace update {
namespace {

using platform::FakeHttpReply;
using platform::FakeHttpTransport;

constexpr const wchar_t* kHost = L"update.example";
constexpr uint16_t kPort = 18081;

class HttpClientTest : public ::testing::Test {
protected:
    FakeHttpTransport transport;
    HttpClient client{transport, kHost, kPort};

    // "(none)" stands for a code with no stored text, so one EXPECT_EQ catches both a missing text
    // and a wrong one.
    std::wstring TextFor(uint32_t code) {
        std::wstring text;
        return client.LookupErrorText(code, &text) ? text : L"(none)";
    }
};

TEST_F(HttpClientTest, UpdateQuerySendsTheFortyTwoByteBodyWithTheExactHeaderBlock) {
    transport.Script(FakeHttpReply::Ok("x"));
    std::wstring reply;
    ASSERT_EQ(
        client.CallMethod(L"AutoUpdate2",
                          {{L"clientVersionInfo", L"1.0.0.0.Zereru"}, {L"clientID", L""}}, &reply),
        0u);

    ASSERT_EQ(transport.Sent().size(), 1u);
    const platform::HttpRequest& sent = transport.Sent()[0];
    // The 42 bytes are "clientVersionInfo=" (18), the version (14) and "&clientID=" (10); the
    // empty id still sends its "=".
    EXPECT_EQ(sent.body, "clientVersionInfo=1.0.0.0.Zereru&clientID=");
    EXPECT_EQ(sent.body.size(), 42u);
    // The block is compared whole, so the order of the headers and each line's CRLF count, and
    // Content-Length comes last.
    EXPECT_EQ(sent.headers,
              L"Accept: */*\r\n"
              L"Accept-Language: zh-cn\r\n"
              L"Host: update.example\r\n"
              L"Content-Type: application/x-www-form-urlencoded\r\n"
              L"UA-CPU: x86\r\n"
              L"Accept-Encoding: gzip, deflate\r\n"
              L"Connection: Keep-Alive\r\n"
              L"Content-Length: 42\r\n");
    EXPECT_EQ(sent.verb, L"POST");
    EXPECT_EQ(sent.path, L"/subscriberservice.asmx/AutoUpdate2");
    EXPECT_EQ(sent.agent, L"QuenzClient");
    EXPECT_EQ(sent.host, kHost);
    EXPECT_EQ(sent.port, kPort);
    EXPECT_FALSE(sent.secure);
    EXPECT_EQ(reply, L"x");
}

TEST_F(HttpClientTest, ContentLengthCountsUtf8BytesOfTheEncodedBody) {
    transport.Script(FakeHttpReply::Ok(""));
    // An empty method name leaves the path at the service page with no trailing slash.
    ASSERT_EQ(client.CallMethod(L"", {{L"note", L"体育 1+1"}}, nullptr), 0u);
    const platform::HttpRequest& sent = transport.Sent()[0];
    EXPECT_EQ(sent.path, L"/subscriberservice.asmx");
    // The 31 bytes are "note=" (5), two characters of three escaped bytes each (18), "%20" (3),
    // "1", "%2B" (3) and "1". This is the UTF-8 byte count, not the 8 UTF-16 units of the value.
    EXPECT_EQ(sent.body, "note=%E4%BD%93%E8%82%B2%201%2B1");
    EXPECT_NE(sent.headers.find(L"Content-Length: 31\r\n"), std::wstring::npos) << "31 bytes";
}

TEST_F(HttpClientTest, EmptyPairListAndEmptyBodySendNothingWithLengthZero) {
    transport.Script(FakeHttpReply::Ok(""));
    client.CallMethod(L"Ping", {}, nullptr);
    EXPECT_EQ(transport.Sent()[0].body, "");
    // The leading CRLF anchors the match at the start of a header line.
    EXPECT_NE(transport.Sent()[0].headers.find(L"\r\nContent-Length: 0\r\n"), std::wstring::npos);
}

// Every character except letters, digits and "-_.~" is written as its UTF-8 bytes in %XX form,
// with space as %20, not "+". A character outside the basic plane gives one four-byte sequence,
// not two encoded surrogates.
TEST(HttpClientForm, ValuesArePercentEncodedAsUtf8FormData) {
    struct Case {
        const char* name;
        std::wstring value;
        std::wstring encoded;
    } cases[] = {
        {"plain version", L"1.0.0.0.Zereru", L"1.0.0.0.Zereru"},
        {"plus", L"a+b", L"a%2Bb"},
        {"separators", L"a&b=c", L"a%26b%3Dc"},
        {"space", L"a b", L"a%20b"},
        {"percent", L"100%", L"100%25"},
        {"unreserved", L"A-z_0.9~", L"A-z_0.9~"},
        {"chinese", L"中", L"%E4%B8%AD"},
        {"outside the basic plane", L"\U0001F600", L"%F0%9F%98%80"},
        {"empty", L"", L""},
        {"long value is never cut", std::wstring(300, L'+'),
         [] {
             std::wstring s;
             // 300 plus signs give 900 units, so the encoder has no length cap.
             for (int i = 0; i < 300; ++i) s += L"%2B";
             return s;
         }()},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(HttpClient::EncodeFormValue(c.value), c.encoded) << c.name;
    }
    // Pairs are joined with "&" in their given order, and an empty value keeps its "=".
    EXPECT_EQ(HttpClient::BuildFormBody({{L"a", L"1 2"}, {L"b", L"+"}, {L"c", L""}}),
              L"a=1%202&b=%2B&c=");
}

TEST(HttpClientEntities, FivePassesInOrderEachResumingAtItsReplacement) {
    struct Case {
        const char* name;
        std::wstring in;
        std::wstring out;
    } cases[] = {
        {"less than", L"&lt;root&gt;", L"<root>"},
        {"quote", L"a=&quot;1&quot;", L"a=\"1\""},
        {"no-break space", L"a&nbsp;b", L"a b"},
        {"ampersand", L"a&amp;b", L"a&b"},
        {"escaped less-than stays escaped", L"&amp;lt;", L"&lt;"},
        {"escaped quote stays escaped", L"&amp;quot;", L"&quot;"},
        {"doubly escaped ampersand becomes one", L"&amp;amp;", L"&"},
        {"triply escaped ampersand becomes one", L"&amp;amp;amp;", L"&"},
        {"doubly escaped less-than stays escaped once", L"&amp;amp;lt;", L"&lt;"},
        {"ampersand run between texts", L"a&amp;amp;b&amp;c", L"a&b&c"},
        {"adjacent entities", L"&lt;&lt;&gt;&gt;", L"<<>>"},
        {"incomplete entity", L"&lt &amp", L"&lt &amp"},
        {"upper case is not an entity", L"&LT;", L"&LT;"},
        {"other entities are left", L"&apos;&#60;", L"&apos;&#60;"},
        {"empty", L"", L""},
    };
    // The "&amp;" pass comes after the others and resumes at the "&" it just wrote, so
    // "&amp;amp;amp;" collapses to "&" while "&amp;lt;" only becomes "&lt;". Only lower-case names
    // with their ";" are replaced.
    for (const Case& c : cases) {
        EXPECT_EQ(HttpClient::UnescapeEntities(c.in), c.out) << c.name;
    }
}

TEST_F(HttpClientTest, ReplyIsDecodedFromUtf8AndUnescaped) {
    transport.Script(FakeHttpReply::Ok(
        "<?xml version=\"1.0\"?><string>&lt;root note=\"\xE4\xBD\x93\xE8\x82\xB2\"/&gt;</string>"));
    std::wstring reply;
    ASSERT_EQ(client.CallMethod(L"AutoUpdate2", {}, &reply), 0u);
    // The bytes are decoded from UTF-8 before the entities are undone; the outer XML wrapper is
    // kept as it is.
    EXPECT_EQ(reply, L"<?xml version=\"1.0\"?><string><root note=\"体育\"/></string>");
}

TEST_F(HttpClientTest, ReplyWithoutLengthIsReadToTheEndOfItsData) {
    const std::string body(5000, 'a');
    FakeHttpReply scripted;
    // No length is announced and the pieces cover only 3000 of the 5001 bytes, yet the whole body
    // comes back. The client therefore keeps reading until the transport reports no more data.
    scripted.body = body + "z";
    scripted.pieces = {1000, 1000, 1000};
    transport.Script(scripted);
    std::wstring reply;
    ASSERT_EQ(client.SendPost(L"AutoUpdate2", L"", &reply), 0u);
    EXPECT_EQ(reply, platform::FromUtf8(body + "z"));
}

TEST_F(HttpClientTest, ReplyArrivingInSmallPiecesIsReadWhole) {
    // A three-byte character split across pieces still decodes.
    const std::string body = "<string>\xE7\xBD\x91\xE7\xBB\x9C</string>";
    FakeHttpReply scripted = FakeHttpReply::Ok(body);
    // One-byte pieces split each three-byte character, so the bytes have to be gathered before
    // they are decoded.
    scripted.pieces = std::vector<uint32_t>(body.size(), 1);
    transport.Script(scripted);
    std::wstring reply;
    ASSERT_EQ(client.SendPost(L"M", L"", &reply), 0u);
    EXPECT_EQ(reply, L"<string>网络</string>");
}

TEST_F(HttpClientTest, ReadStopsAtTheAnnouncedLength) {
    FakeHttpReply scripted = FakeHttpReply::Ok("abcdef");
    // The header announces 3 bytes against a 6-byte body, and reading stops after the announced 3.
    scripted.contentLength = 3;
    transport.Script(scripted);
    std::wstring reply;
    ASSERT_EQ(client.SendPost(L"M", L"", &reply), 0u);
    EXPECT_EQ(reply, L"abc");
}

TEST_F(HttpClientTest, Status500GivesResult500AndTheServiceFailureText) {
    FakeHttpReply scripted = FakeHttpReply::Ok("<html>Internal &amp; error</html>");
    scripted.status = 500;
    scripted.statusText = L"Internal Server Error";
    transport.Script(scripted);
    std::wstring reply = L"before";
    // The status becomes the result itself. The HTML body is not used as text: the stored text is
    // the fixed service-failure message.
    EXPECT_EQ(client.CallMethod(L"AutoUpdate2", {}, &reply), 500u);
    EXPECT_EQ(TextFor(500), L"网络服务失败");
    EXPECT_EQ(reply, L"before") << "a failed call leaves the reply alone";
}

TEST_F(HttpClientTest, IncompleteRepliesAreFailuresNotEmptySuccesses) {
    struct Case {
        const char* name;
        FakeHttpReply reply;
        uint32_t result;
        std::wstring text;
    };
    FakeHttpReply failingRead = FakeHttpReply::Ok(std::string(100, 'a'));
    failingRead.readFailsAfter = 10;
    failingRead.readError = platform::kNetTimeout;
    FakeHttpReply endsEarly = FakeHttpReply::Ok(std::string(100, 'a'));
    endsEarly.contentLength = 200;
    // An announced length of 0xFFFFFFFF and an unannounced body of 4 MiB plus one byte both end
    // with result 8. The 5001-byte body earlier passes, so the refusal depends on size.
    FakeHttpReply hugeLength = FakeHttpReply::Ok("a");
    hugeLength.contentLength = 0xFFFFFFFFu;
    FakeHttpReply endless;
    endless.body = std::string(4 * 1024 * 1024 + 1, 'a');
    Case cases[] = {
        {"read fails", failingRead, platform::kNetTimeout, L"网络服务超时"},
        {"data ends before the length", endsEarly, platform::kNetConnectionAborted,
         L"网络服务中断"},
        {"announced length beyond the limit", hugeLength, 8, L"内存不足"},
        {"unannounced data beyond the limit", endless, 8, L"内存不足"},
    };
    for (Case& c : cases) {
        // Each case gets its own transport and client, so a text stored by one case cannot satisfy
        // the lookup of the next.
        FakeHttpTransport local;
        HttpClient localClient(local, kHost, kPort);
        local.Script(c.reply);
        std::wstring reply = L"before";
        EXPECT_EQ(localClient.SendPost(L"M", L"", &reply), c.result) << c.name;
        EXPECT_EQ(reply, L"before") << c.name;
        std::wstring text;
        EXPECT_TRUE(localClient.LookupErrorText(c.result, &text)) << c.name;
        EXPECT_EQ(text, c.text) << c.name;
    }
}

TEST_F(HttpClientTest, FailedReadOfAnErrorReplyStillGivesTheStatus) {
    FakeHttpReply scripted = FakeHttpReply::Ok("body");
    scripted.status = 404;
    // The read fails at once, yet the result is the 404 status, not the read error.
    scripted.readFailsAfter = 0;
    transport.Script(scripted);
    EXPECT_EQ(client.SendPost(L"M", L"", nullptr), 404u);
    EXPECT_EQ(TextFor(404), L"网络服务失败");
}

TEST_F(HttpClientTest, UnreadableStatusGivesThePlatformErrorAndLeavesTheTable) {
    FakeHttpReply scripted = FakeHttpReply::Ok("x");
    scripted.statusError = 12019;
    transport.Script(scripted);
    // When the status cannot be read, the transport's error comes back unchanged and no text is
    // stored for it.
    EXPECT_EQ(client.SendPost(L"M", L"", nullptr), 12019u);
    EXPECT_TRUE(client.ErrorTextTable().empty());
}

TEST_F(HttpClientTest, SendFailuresAreDescribedAfterAConnectivityTest) {
    struct Case {
        const char* name;
        uint32_t error;
        uint32_t connectivity;
        uint32_t result;
        std::wstring text;
    } cases[] = {
        {"time-out", platform::kNetTimeout, 0, platform::kNetTimeout, L"网络服务超时"},
        {"name not resolved", platform::kNetNameNotResolved, 0, platform::kNetNameNotResolved,
         L"网络服务解析失败,可能是网络断开"},
        {"aborted", platform::kNetConnectionAborted, 0, platform::kNetConnectionAborted,
         L"网络服务中断"},
        {"cannot connect", platform::kNetCannotConnect, 0, platform::kNetCannotConnect,
         L"网络连接失败"},
        {"cable out", platform::kNetTimeout, platform::kNetNoConnection, platform::kNetNoConnection,
         L"网络连接已经断开"},
        {"host unreachable but network up", platform::kNetNameNotResolved,
         platform::kNetCannotConnect, platform::kNetNameNotResolved,
         L"网络服务解析失败,可能是网络断开"},
    };
    for (const Case& c : cases) {
        FakeHttpTransport local;
        HttpClient localClient(local, kHost, kPort);
        local.SetConnectionResult(c.connectivity);
        FakeHttpReply failing;
        failing.sendError = c.error;
        // Step 3 is the send itself; steps 0-2 fail earlier, and the next test shows they leave
        // neither a text nor a connectivity test.
        failing.failStep = 3;
        local.Script(failing);
        // Only kNetNoConnection from the connectivity test replaces the send error. Any other
        // result, such as kNetCannotConnect in the last case, keeps the send error and its own
        // text.
        EXPECT_EQ(localClient.SendPost(L"AutoUpdate2", L"a=b", nullptr), c.result) << c.name;
        std::wstring text;
        EXPECT_TRUE(localClient.LookupErrorText(c.result, &text)) << c.name;
        EXPECT_EQ(text, c.text) << c.name;
        ASSERT_EQ(local.Checked().size(), 1u) << c.name;
        // The connectivity test is made once, against the client's host and port with the root
        // path.
        EXPECT_EQ(local.Checked()[0], L"http://update.example:18081/") << c.name;
    }
}

TEST_F(HttpClientTest, FailuresBeforeTheSendReturnTheCodeWithoutText) {
    for (int step : {0, 1, 2}) {
        FakeHttpTransport local;
        HttpClient localClient(local, kHost, kPort);
        FakeHttpReply failing;
        failing.sendError = platform::kNetNameNotResolved;
        failing.failStep = step;
        local.Script(failing);
        EXPECT_EQ(localClient.SendPost(L"M", L"", nullptr), platform::kNetNameNotResolved);
        EXPECT_TRUE(localClient.ErrorTextTable().empty()) << "step " << step;
        EXPECT_TRUE(local.Checked().empty()) << "step " << step;
    }
}

TEST_F(HttpClientTest, DescribeNetworkErrorKeepsTheCodeUnlessTheNetworkIsGone) {
    uint32_t code = 12345;
    // The fake's connectivity test does not report kNetNoConnection here, so the code is kept and
    // the connection-failed text comes back.
    EXPECT_EQ(client.DescribeNetworkError(&code), L"网络连接失败");
    EXPECT_EQ(code, 12345u);
    transport.SetConnectionResult(platform::kNetNoConnection);
    EXPECT_EQ(client.DescribeNetworkError(&code), L"网络连接已经断开");
    EXPECT_EQ(code, platform::kNetNoConnection);

    FakeHttpTransport local;
    // Port 0 leaves the port out of the tested URL.
    HttpClient defaultPort(local, L"h.example", 0);
    defaultPort.DescribeNetworkError(&code);
    EXPECT_EQ(local.Checked().at(0), L"http://h.example/");
}

TEST_F(HttpClientTest, SendGetAsksForTheRootPathAndCountsStatusesBelow400AsSuccess) {
    struct Case {
        uint32_t status;
        uint32_t result;
    } cases[] = {{200, 0}, {302, 0}, {399, 0}, {400, 400}, {404, 404}, {503, 503}};
    for (const Case& c : cases) {
        FakeHttpReply scripted = FakeHttpReply::Ok("ignored");
        scripted.status = c.status;
        transport.Script(scripted);
        EXPECT_EQ(client.SendGet(L"stats.example", L"report?a=1&b=2"), c.result) << c.status;
    }
    const platform::HttpRequest& sent = transport.Sent().back();
    EXPECT_EQ(sent.verb, L"GET");
    EXPECT_EQ(sent.agent, L"PostParam");
    EXPECT_EQ(sent.host, L"stats.example");
    EXPECT_EQ(sent.path, L"/report?a=1&b=2");
    EXPECT_EQ(sent.port, kPort);
    // A GET uses the given host with the client's port, adds a leading "/" to the path, and sends
    // no headers and no body.
    EXPECT_TRUE(sent.headers.empty());
    EXPECT_TRUE(sent.body.empty());

    FakeHttpReply failing;
    failing.sendError = platform::kNetCannotConnect;
    transport.Script(failing);
    EXPECT_EQ(client.SendGet(L"stats.example", L""), platform::kNetCannotConnect);
    // When the send fails, the send error is the result, the request is still recorded, and an
    // empty path becomes "/".
    EXPECT_EQ(transport.Sent().back().path, L"/");
}

TEST_F(HttpClientTest, LookupReportsAbsenceAndLeavesTheOutputAlone) {
    std::wstring text = L"unchanged";
    EXPECT_FALSE(client.LookupErrorText(500, &text));
    EXPECT_EQ(text, L"unchanged");
}

}  // namespace
}  // namespace update
