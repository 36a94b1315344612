/*
 * Plays the HTTP transport for tests. Send and OpenUrl record each request, then take the next
 * FakeHttpReply from the script. OpenUrl falls back to registered resources, serving them with
 * ETags, "Range" and "If-Range" handling, and 206, 416 or 404 answers. ScriptedReply plays one
 * reply back: a status or status error, headers looked up ignoring case, and a body read in
 * scripted pieces that can fail after a set offset.
 */
#include "platform/fakes/FakeHttpTransport.h"

#include <algorithm>
#include <cstring>
#include <cwctype>
#include <functional>
#include <optional>

namespace platform {

namespace {

// Used so header names compare ignoring case.
std::wstring Lower(std::wstring text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](wchar_t c) { return static_cast<wchar_t>(std::towlower(c)); });
    return text;
}

// The value of one header line of a request's extra headers; nothing when absent.
std::optional<std::wstring> RequestHeader(const std::wstring& headers, const std::wstring& name) {
    // The search runs on a lowercased copy while the value is cut from the original headers;
    // towlower maps one character to one, so the offsets agree. The colon in the key keeps
    // "If-Range" from matching a longer header name.
    const std::wstring lower = Lower(headers);
    const std::wstring key = Lower(name) + L":";
    for (std::size_t line = 0; line < lower.size();) {
        std::size_t end = lower.find(L"\r\n", line);
        if (end == std::wstring::npos) end = lower.size();
        if (lower.compare(line, key.size(), key) == 0) {
            std::size_t value = line + key.size();
            while (value < end && headers[value] == L' ') ++value;
            return headers.substr(value, end - value);
        }
        // Steps past the CRLF; for a last line without one this lands beyond the end and ends the
        // loop.
        line = end + 2;
    }
    return std::nullopt;
}

class ScriptedReply final : public IHttpReply {
public:
    explicit ScriptedReply(FakeHttpReply reply) : m_reply(std::move(reply)) {}

    bool Status(uint32_t* status, uint32_t* error) override {
        // A scripted status error makes the query fail instead of giving a status.
        if (m_reply.statusError != 0) {
            *error = m_reply.statusError;
            return false;
        }
        *status = m_reply.status;
        return true;
    }
    std::wstring StatusText() override { return m_reply.statusText; }
    std::wstring Header(const std::wstring& name) override {
        for (const auto& [key, value] : m_reply.headers) {
            if (Lower(key) == Lower(name)) return value;
        }
        return {};
    }
    bool ContentLength(uint32_t* length, uint32_t* error) override {
        // A reply without a length reports kNetHeaderNotFound, as a missing header would.
        if (!m_reply.contentLength) {
            *error = kNetHeaderNotFound;
            return false;
        }
        *length = *m_reply.contentLength;
        return true;
    }
    bool IsHttp() override { return m_reply.isHttp; }
    bool BytesAvailable(uint32_t* count, uint32_t*) override {
        *count = static_cast<uint32_t>(
            std::min<std::size_t>(PieceLeft(), m_reply.body.size() - m_offset));
        return true;
    }
    bool Read(void* buffer, uint32_t capacity, uint32_t* read, uint32_t* error) override {
        *read = 0;
        // Reads fail once the offset reaches readFailsAfter, and the read before is clipped to end
        // exactly there: with 10 body bytes, readFailsAfter 4 and capacity 8, the first Read gives
        // 4 bytes and the second fails with readError.
        if (m_reply.readFailsAfter && m_offset >= *m_reply.readFailsAfter) {
            *error = m_reply.readError;
            return false;
        }
        std::size_t count = std::min<std::size_t>(capacity, m_reply.body.size() - m_offset);
        count = std::min(count, PieceLeft());
        if (m_reply.readFailsAfter) {
            count = std::min<std::size_t>(count, *m_reply.readFailsAfter - m_offset);
        }
        if (count > 0) std::memcpy(buffer, m_reply.body.data() + m_offset, count);
        m_offset += count;
        m_pieceUsed += count;
        // With pieces {3, 5} and ample capacity, reads return 3, then 5, then the rest of the body
        // in one go.
        if (m_piece < m_reply.pieces.size() && m_pieceUsed >= m_reply.pieces[m_piece]) {
            ++m_piece;
            m_pieceUsed = 0;
        }
        *read = static_cast<uint32_t>(count);
        return true;
    }
    std::wstring LastResponseInfo() override { return m_reply.lastResponseInfo; }

private:
    std::size_t PieceLeft() const {
        // Once the pieces are used up only the remaining body limits a read.
        if (m_piece >= m_reply.pieces.size()) return m_reply.body.size();
        return m_reply.pieces[m_piece] - m_pieceUsed;
    }

    FakeHttpReply m_reply;
    std::size_t m_offset = 0;
    std::size_t m_piece = 0;
    std::size_t m_pieceUsed = 0;
};

// The N of a "Range: bytes=N-" line, when the headers carry one.
std::optional<uint64_t> RangeStart(const std::wstring& headers) {
    const std::wstring lower = Lower(headers);
    const std::wstring key = L"range: bytes=";
    std::size_t at = lower.find(key);
    if (at == std::wstring::npos) return std::nullopt;
    at += key.size();
    uint64_t start = 0;
    std::size_t digits = 0;
    // At most 18 digits are taken, so the value cannot overflow 64 bits; "bytes=500-" gives 500,
    // and no digits gives nothing.
    while (at < lower.size() && lower[at] >= L'0' && lower[at] <= L'9' && digits < 18) {
        start = start * 10 + static_cast<uint64_t>(lower[at++] - L'0');
        ++digits;
    }
    if (digits == 0) return std::nullopt;
    return start;
}

// "http://host:port/" of an address.
std::wstring OriginOf(const std::wstring& url) {
    std::size_t scheme = url.find(L"://");
    std::size_t path = url.find(L'/', scheme == std::wstring::npos ? 0 : scheme + 3);
    return path == std::wstring::npos ? url + L"/" : url.substr(0, path + 1);
}

}  // namespace

FakeHttpReply FakeHttpReply::Ok(std::string body) {
    FakeHttpReply reply;
    // The length header matches the body, so a reply built this way reads as a complete download.
    reply.contentLength = static_cast<uint32_t>(body.size());
    reply.body = std::move(body);
    return reply;
}

void FakeHttpTransport::AddResource(const std::wstring& url, std::string content,
                                    std::wstring etag) {
    if (etag.empty()) {
        // The default tag is the quoted hash of the content, so two resources with the same bytes
        // get the same tag within a run.
        etag = L"\"" + std::to_wstring(std::hash<std::string>()(content)) + L"\"";
    }
    m_resources[url] = {std::move(content), std::move(etag)};
}

std::unique_ptr<IHttpReply> FakeHttpTransport::Answer(const FakeHttpReply& reply, uint32_t* error,
                                                      int* step) {
    // A send error gives no reply; `step` reports the scripted failure step when the caller asks
    // for it.
    if (reply.sendError != 0) {
        *error = reply.sendError;
        if (step) *step = reply.failStep;
        return nullptr;
    }
    return std::make_unique<ScriptedReply>(reply);
}

std::optional<FakeHttpReply> FakeHttpTransport::Serve(const std::wstring& url,
                                                      const std::wstring& headers) {
    auto it = m_resources.find(url);
    // A host with any resource answers other addresses with 404; an unknown host gives nothing,
    // and OpenUrl then reports m_unscriptedError.
    if (it == m_resources.end()) {
        // A host that serves resources answers any other address with 404.
        for (const auto& [served, content] : m_resources) {
            if (OriginOf(served) != OriginOf(url)) continue;
            FakeHttpReply missing = FakeHttpReply::Ok("Not Found");
            missing.status = 404;
            missing.statusText = L"Not Found";
            return missing;
        }
        return std::nullopt;
    }
    const std::string& content = it->second.content;
    FakeHttpReply whole = FakeHttpReply::Ok(content);
    whole.headers = {{L"ETag", it->second.etag}};
    std::optional<uint64_t> start = RangeStart(headers);
    // No range, or a range from 0, gets the whole resource with its ETag.
    if (!start || *start == 0) return whole;
    std::optional<std::wstring> ifRange = RequestHeader(headers, L"If-Range");
    // A mismatched If-Range gets the whole content, as HTTP prescribes; with no If-Range the range
    // is honoured.
    if (ifRange && *ifRange != it->second.etag) return whole;
    if (*start >= content.size()) {
        FakeHttpReply reply;
        reply.status = 416;
        reply.statusText = L"Requested Range Not Satisfiable";
        reply.contentLength = 0;
        reply.headers = {{L"Content-Range", L"bytes */" + std::to_wstring(content.size())}};
        return reply;
    }
    // For 10 bytes and start 4 the body is the last 6 bytes, and Content-Range reads "bytes
    // 4-9/10".
    FakeHttpReply reply = FakeHttpReply::Ok(content.substr(static_cast<std::size_t>(*start)));
    reply.status = 206;
    reply.statusText = L"Partial Content";
    reply.headers = {{L"ETag", it->second.etag},
                     {L"Content-Range", L"bytes " + std::to_wstring(*start) + L"-" +
                                            std::to_wstring(content.size() - 1) + L"/" +
                                            std::to_wstring(content.size())}};
    return reply;
}

std::unique_ptr<IHttpReply> FakeHttpTransport::Send(const HttpRequest& request, uint32_t* error,
                                                    int* step) {
    // Every request is recorded, even one that fails; an empty script fails at step 1 with
    // m_unscriptedError.
    m_sent.push_back(request);
    if (m_script.empty()) {
        *error = m_unscriptedError;
        if (step) *step = 1;
        return nullptr;
    }
    FakeHttpReply reply = std::move(m_script.front());
    m_script.pop_front();
    return Answer(reply, error, step);
}

std::unique_ptr<IHttpReply> FakeHttpTransport::OpenUrl(const std::wstring& agent,
                                                       const std::wstring& url,
                                                       const std::wstring& headers,
                                                       uint32_t* error) {
    m_opened.push_back({agent, url, headers});
    // Scripted replies take precedence over the registered resources.
    if (!m_script.empty()) {
        FakeHttpReply reply = std::move(m_script.front());
        m_script.pop_front();
        return Answer(reply, error, nullptr);
    }
    if (std::optional<FakeHttpReply> served = Serve(url, headers)) {
        return Answer(*served, error, nullptr);
    }
    *error = m_unscriptedError;
    return nullptr;
}

uint32_t FakeHttpTransport::CheckConnection(const std::wstring& url) {
    m_checked.push_back(url);
    // Records the address and returns the preset result, without any check.
    return m_connectionResult;
}

// Only records the address; nothing is removed.
void FakeHttpTransport::DeleteCacheEntry(const std::wstring& url) { m_deleted.push_back(url); }

}  // namespace platform
