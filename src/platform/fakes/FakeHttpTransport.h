#pragma once
// An HTTP transport that answers from a script: each Send or OpenUrl takes the next
// scripted reply (status, status text, length header, body handed out in chosen pieces,
// a read that fails, or a send that fails with a code); an address registered as a
// resource is served with Range support once the script is used up. Every request is
// recorded.

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/HttpTransport.h"

namespace platform {

struct FakeHttpReply {
    // Non-zero: the send (or the opening of the address) fails with this code at `failStep`.
    uint32_t sendError = 0;
    int failStep = 3;
    // Non-zero: the status cannot be read and this is the error.
    uint32_t statusError = 0;
    uint32_t status = 200;
    std::wstring statusText = L"OK";
    // The Content-Length header; none when empty.
    std::optional<uint32_t> contentLength;
    bool isHttp = true;
    // Further reply headers (name, value); names compare ignoring case.
    std::vector<std::pair<std::wstring, std::wstring>> headers;
    std::string body;
    // Sizes of the pieces in which the body arrives (one read never returns more than its
    // piece); empty: as much as each read asks for. The rest comes whole after the last.
    std::vector<uint32_t> pieces;
    // After this many body bytes every further read fails with `readError`.
    std::optional<uint32_t> readFailsAfter;
    uint32_t readError = kNetConnectionAborted;
    std::wstring lastResponseInfo;

    // A 200 reply with the body and a matching Content-Length.
    static FakeHttpReply Ok(std::string body);
};

class FakeHttpTransport final : public IHttpTransport {
public:
    struct OpenedUrl {
        std::wstring agent;
        std::wstring url;
        std::wstring headers;
    };

    // Replies are handed out in the order they were scripted.
    void Script(FakeHttpReply reply) { m_script.push_back(std::move(reply)); }
    // Serves `content` at `url` (OpenUrl, after the script): 200 with its length and its
    // ETag, 206 with a Content-Range for "Range: bytes=N-" inside it, 416 past its end;
    // a range whose "If-Range" names another ETag gets the whole content with 200. Other
    // addresses of that host get 404. An empty `etag` is made from the content; adding
    // the address again replaces what it serves (a package changed on the server).
    void AddResource(const std::wstring& url, std::string content, std::wstring etag = L"");
    // The error of Send and OpenUrl when nothing is scripted or served.
    void SetUnscriptedError(uint32_t error) { m_unscriptedError = error; }
    // What CheckConnection answers (0: reachable).
    void SetConnectionResult(uint32_t result) { m_connectionResult = result; }

    const std::vector<HttpRequest>& Sent() const { return m_sent; }
    const std::vector<OpenedUrl>& Opened() const { return m_opened; }
    const std::vector<std::wstring>& Checked() const { return m_checked; }
    const std::vector<std::wstring>& DeletedCacheEntries() const { return m_deleted; }
    std::size_t ScriptLeft() const { return m_script.size(); }

    std::unique_ptr<IHttpReply> Send(const HttpRequest& request, uint32_t* error,
                                     int* step) override;
    std::unique_ptr<IHttpReply> OpenUrl(const std::wstring& agent, const std::wstring& url,
                                        const std::wstring& headers, uint32_t* error) override;
    uint32_t CheckConnection(const std::wstring& url) override;
    void DeleteCacheEntry(const std::wstring& url) override;

private:
    std::unique_ptr<IHttpReply> Answer(const FakeHttpReply& reply, uint32_t* error, int* step);
    std::optional<FakeHttpReply> Serve(const std::wstring& url, const std::wstring& headers);

    std::deque<FakeHttpReply> m_script;
    struct Resource {
        std::string content;
        std::wstring etag;
    };
    std::map<std::wstring, Resource> m_resources;
    uint32_t m_unscriptedError = kNetCannotConnect;
    uint32_t m_connectionResult = 0;
    std::vector<HttpRequest> m_sent;
    std::vector<OpenedUrl> m_opened;
    std::vector<std::wstring> m_checked;
    std::vector<std::wstring> m_deleted;
};

}  // namespace platform
