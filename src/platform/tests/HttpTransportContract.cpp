/*
 * Defines the cases an HTTP transport is checked against. Each case opens the site's file or
 * missing address through OpenUrl, then checks the status, status text, content length and bytes
 * read, including ranged requests and small reads. The helpers report failures as gtest
 * expectations and return an empty reply or a zero status, so the case stops at its next ASSERT.
 * HttpTransportCases builds the table once, in a function-local static, and returns that same
 * vector on every call.
 */
#include "platform/tests/HttpTransportContract.h"

#include <gtest/gtest.h>

#include <memory>

namespace platform::contract {

namespace {

std::unique_ptr<IHttpReply> Open(HttpSite& site, const std::wstring& url,
                                 const std::wstring& headers = L"") {
    uint32_t error = 0;
    std::unique_ptr<IHttpReply> reply =
        site.transport.OpenUrl(L"QuenzClient", url, headers, &error);
    EXPECT_TRUE(reply) << "error " << error;
    return reply;
}

uint32_t StatusOf(IHttpReply& reply) {
    uint32_t status = 0;
    uint32_t error = 0;
    EXPECT_TRUE(reply.Status(&status, &error)) << "error " << error;
    return status;
}

// Reads to the end in reads of `capacity` bytes; each read keeps within its capacity.
std::string ReadAll(IHttpReply& reply, uint32_t capacity = 8192) {
    std::string bytes;
    std::string buffer(capacity, '\0');
    uint32_t read = 0;
    uint32_t error = 0;
    // Stops on a failed read or on a read of zero bytes, which marks the end. With capacity 7, a
    // 100000-byte file takes 14286 reads that return data.
    while (reply.Read(buffer.data(), capacity, &read, &error) && read > 0) {
        EXPECT_LE(read, capacity);
        bytes.append(buffer.data(), read);
    }
    return bytes;
}

void WholeFile(HttpSite& site) {
    auto reply = Open(site, site.fileUrl);
    ASSERT_TRUE(reply);
    EXPECT_EQ(StatusOf(*reply), 200u);
    EXPECT_EQ(reply->StatusText(), L"OK");
    EXPECT_TRUE(reply->IsHttp());
    uint32_t length = 0;
    uint32_t error = 0;
    ASSERT_TRUE(reply->ContentLength(&length, &error));
    EXPECT_EQ(length, site.fileSize);
    EXPECT_EQ(ReadAll(*reply).size(), site.fileSize);
    // read starts at 1, so the check below shows that Read set it to 0 at the end instead of
    // leaving it untouched.
    uint32_t read = 1;
    char byte = 0;
    EXPECT_TRUE(reply->Read(&byte, 1, &read, &error)) << "a read after the end";
    EXPECT_EQ(read, 0u);
}

void RangeFromAnOffset(HttpSite& site) {
    auto whole = Open(site, site.fileUrl);
    ASSERT_TRUE(whole);
    const std::string all = ReadAll(*whole);
    // Dividing first keeps the offset within the file. For 100000 bytes the offset is 60000, so
    // the 206 reply must carry the last 40000 bytes.
    const uint32_t offset = site.fileSize / 5 * 3;
    auto rest = Open(site, site.fileUrl, L"Range: bytes=" + std::to_wstring(offset) + L"-\r\n");
    ASSERT_TRUE(rest);
    EXPECT_EQ(StatusOf(*rest), 206u);
    uint32_t length = 0;
    uint32_t error = 0;
    ASSERT_TRUE(rest->ContentLength(&length, &error));
    EXPECT_EQ(length, site.fileSize - offset);
    EXPECT_TRUE(ReadAll(*rest, 1000) == all.substr(offset)) << "the bytes from the offset on";
}

void RangePastTheEnd(HttpSite& site) {
    // An open range starting at fileSize asks only for bytes past the last one, so 416 is expected
    // rather than an empty 206.
    auto reply =
        Open(site, site.fileUrl, L"Range: bytes=" + std::to_wstring(site.fileSize) + L"-\r\n");
    ASSERT_TRUE(reply);
    EXPECT_EQ(StatusOf(*reply), 416u);
}

void MissingFile(HttpSite& site) {
    auto reply = Open(site, site.missingUrl);
    ASSERT_TRUE(reply);
    EXPECT_EQ(StatusOf(*reply), 404u);
    EXPECT_EQ(reply->StatusText(), L"Not Found");
}

void SmallReads(HttpSite& site) {
    auto reply = Open(site, site.fileUrl);
    ASSERT_TRUE(reply);
    EXPECT_EQ(ReadAll(*reply, 7).size(), site.fileSize);
}

}  // namespace

const std::vector<HttpTransportCase>& HttpTransportCases() {
    static const std::vector<HttpTransportCase> cases = {
        {"WholeFile", WholeFile},
        {"RangeFromAnOffset", RangeFromAnOffset},
        {"RangePastTheEnd", RangePastTheEnd},
        {"MissingFile", MissingFile},
        {"SmallReads", SmallReads},
    };
    return cases;
}

}  // namespace platform::contract
