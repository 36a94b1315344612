// The transport contract against the scripted fake, and what the fake adds for tests.

#include <gtest/gtest.h>

#include "platform/fakes/FakeHttpTransport.h"
#include "platform/tests/HttpTransportContract.h"

namespace platform::contract {
namespace {

class FakeHttpTransportContract : public ::testing::TestWithParam<HttpTransportCase> {};

TEST_P(FakeHttpTransportContract, Holds) {
    FakeHttpTransport transport;
    // Fills the bytes with a pattern that depends on position and includes zero bytes, starting
    // with the first. A read from the wrong offset, or one that stops at a NUL, then shows up as
    // wrong content.
    std::string content(100000, '\0');
    for (std::size_t i = 0; i < content.size(); ++i)
        content[i] = static_cast<char>(i * 7 + i / 251);
    const std::wstring url = L"http://127.0.0.1:18081/packages/file.bin";
    transport.AddResource(url, content);
    HttpSite site{transport, url, 100000, L"http://127.0.0.1:18081/packages/missing.bin"};
    GetParam().run(site);
}

INSTANTIATE_TEST_SUITE_P(Cases, FakeHttpTransportContract,
                         ::testing::ValuesIn(HttpTransportCases()), CaseName());

TEST(FakeHttpTransport, ScriptComesFirstAndEveryRequestIsRecorded) {
    FakeHttpTransport transport;
    transport.AddResource(L"http://h/a", "served");
    FakeHttpReply scripted = FakeHttpReply::Ok("scripted");
    scripted.pieces = {3, 2};
    // Scripted replies are served in order, ahead of any added resource. pieces makes this reply
    // hand out 3 bytes, then 2, then the rest.
    transport.Script(scripted);
    FakeHttpReply failing;
    failing.sendError = kNetTimeout;
    transport.Script(failing);

    uint32_t error = 0;
    // Gets the first scripted reply even though this address has a resource of its own and a Range
    // header is sent.
    auto first = transport.OpenUrl(L"agent", L"http://h/a", L"Range: bytes=1-\r\n", &error);
    ASSERT_TRUE(first);
    char buffer[16];
    uint32_t read = 0;
    ASSERT_TRUE(first->Read(buffer, sizeof(buffer), &read, &error));
    EXPECT_EQ(std::string(buffer, read), "scr") << "the first piece only";
    ASSERT_TRUE(first->Read(buffer, sizeof(buffer), &read, &error));
    EXPECT_EQ(std::string(buffer, read), "ip");
    ASSERT_TRUE(first->Read(buffer, sizeof(buffer), &read, &error));
    EXPECT_EQ(std::string(buffer, read), "ted") << "the rest whole after the last piece";

    int step = -1;
    // Send uses up the second scripted reply, so OpenUrl and Send draw from one script queue. The
    // reply's sendError comes back as the error.
    EXPECT_FALSE(transport.Send(HttpRequest{}, &error, &step));
    EXPECT_EQ(error, kNetTimeout);
    EXPECT_EQ(step, 3);

    auto served = transport.OpenUrl(L"agent", L"http://h/a", L"", &error);
    ASSERT_TRUE(served);
    ASSERT_TRUE(served->Read(buffer, sizeof(buffer), &read, &error));
    EXPECT_EQ(std::string(buffer, read), "served");
    // With the script empty, the added resource is served. An address with no resource fails with
    // kNetCannotConnect.
    EXPECT_FALSE(transport.OpenUrl(L"agent", L"http://elsewhere/a", L"", &error));
    EXPECT_EQ(error, kNetCannotConnect);

    // All three OpenUrl calls are recorded, the failed one included, and Send is recorded in its
    // own list.
    ASSERT_EQ(transport.Opened().size(), 3u);
    EXPECT_EQ(transport.Opened()[0].headers, L"Range: bytes=1-\r\n");
    EXPECT_EQ(transport.Sent().size(), 1u);
}

}  // namespace
}  // namespace platform::contract
