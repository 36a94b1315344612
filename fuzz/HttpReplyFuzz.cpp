// Replies of any shape read through the HTTP client: status, length header (right,
// short, long or missing), body in arbitrary pieces, a read that fails part way. The
// client must never crash or read past what it was given, and a whole, well-announced
// 200 reply must come back as exactly its decoded, unescaped text.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/Text.h"
#include "platform/fakes/FakeHttpTransport.h"
#include "update/HttpClient.h"

namespace {

// The input, read from the front: a shape byte, the status, the status text, the pieces,
// the point where reads start failing, the length difference, then the body.
class Input {
public:
    Input(const uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}
    uint32_t Byte() { return m_at < m_size ? m_data[m_at++] : 0; }
    uint32_t Word() { return Byte() | (Byte() << 8); }
    std::string Bytes(std::size_t count) {
        count = std::min(count, m_size - m_at);
        std::string bytes(reinterpret_cast<const char*>(m_data + m_at), count);
        m_at += count;
        return bytes;
    }
    std::string Rest() { return Bytes(m_size - m_at); }

private:
    const uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_at = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    Input input(data, size);
    platform::FakeHttpReply reply;
    const uint32_t shape = input.Byte();
    const uint32_t status = input.Word();
    reply.status = (shape & 1) ? 200 : 100 + status % 500;
    reply.statusText = platform::FromUtf8(input.Bytes(input.Byte() % 40));
    const uint32_t pieceCount = input.Byte() % 17;
    for (uint32_t i = 0; i < pieceCount; ++i) reply.pieces.push_back(1 + input.Word() % 300);
    const bool failRead = (shape & 2) != 0;
    const uint32_t failAfter = input.Word() % 2001;
    if (failRead) reply.readFailsAfter = failAfter;
    const int lengthMode = (shape >> 2) & 3;  // 0 exact, 1 none, 2 shorter, 3 longer
    const uint32_t delta = input.Byte() % 101;
    reply.body = input.Rest();
    const auto bodySize = static_cast<uint32_t>(reply.body.size());
    if (lengthMode == 0) reply.contentLength = bodySize;
    if (lengthMode == 2) reply.contentLength = bodySize > delta ? bodySize - delta : 0;
    if (lengthMode == 3) reply.contentLength = bodySize + delta;

    platform::FakeHttpTransport transport;
    transport.Script(reply);
    update::HttpClient client(transport, L"fuzz.example", 0);
    std::wstring text;
    const uint32_t result = client.SendPost(L"AutoUpdate2", L"", &text);

    const bool whole =
        reply.status == 200 && lengthMode == 0 && (!failRead || *reply.readFailsAfter >= bodySize);
    if (whole) {
        if (result != 0) std::abort();
        if (text != update::HttpClient::UnescapeEntities(platform::FromUtf8(reply.body))) {
            std::abort();
        }
    }
    if (reply.status != 200 && result != reply.status) std::abort();
    if (reply.status == 200 && lengthMode == 3 && delta > 0 && result == 0) std::abort();

    // Unescaping never grows a text.
    const std::wstring raw = platform::FromUtf8(reply.body);
    if (update::HttpClient::UnescapeEntities(raw).size() > raw.size()) std::abort();
    return 0;
}
