#pragma once
// HTTP as the update client and the usage reports see it: a request sent to a host, or an
// address opened for reading, and the reply read as a stream. Error codes are the
// platform's own (WinINet's 12002 time-out, 12007 name not resolved, 12029 cannot
// connect, 12030 connection aborted, 2250 no network connection), so the Win32 side
// returns what the API reported and fakes return the same numbers.

#include <cstdint>
#include <memory>
#include <string>

namespace platform {

constexpr uint32_t kNetTimeout = 12002;
constexpr uint32_t kNetNameNotResolved = 12007;
constexpr uint32_t kNetCannotConnect = 12029;
constexpr uint32_t kNetConnectionAborted = 12030;
constexpr uint32_t kNetHeaderNotFound = 12150;  // a reply header that is not there
constexpr uint32_t kNetNoConnection = 2250;

// One request to a host (the form POST of the update service, the GET of the reports).
struct HttpRequest {
    std::wstring agent;    // "QuenzClient", "PostParam"
    std::wstring host;     // host name only
    uint16_t port = 0;     // 0: the scheme's default port
    bool secure = false;   // HTTPS, unknown certificate authorities accepted
    std::wstring verb;     // "POST", "GET"
    std::wstring path;     // object path with its query, starting with "/"
    std::wstring headers;  // extra header lines, each ended by CR LF
    std::string body;      // bytes sent as they stand
};

// An open reply: its headers have arrived, its body is read in pieces.
class IHttpReply {
public:
    virtual ~IHttpReply() = default;
    // The numeric status; false with the platform error in `error` when it cannot be read.
    virtual bool Status(uint32_t* status, uint32_t* error) = 0;
    // The status text ("OK", "Not Found"); empty when there is none.
    virtual std::wstring StatusText() = 0;
    // The Content-Length header; false with the platform error (kNetHeaderNotFound when
    // the reply has none).
    virtual bool ContentLength(uint32_t* length, uint32_t* error) = 0;
    // The value of a reply header ("ETag", "Content-Range"); empty when the reply has none.
    virtual std::wstring Header(const std::wstring& name) = 0;
    // True for an HTTP reply; false for another scheme's (a file or FTP address).
    virtual bool IsHttp() = 0;
    // Bytes that can be read at once without waiting (for replies that are not HTTP).
    virtual bool BytesAvailable(uint32_t* count, uint32_t* error) = 0;
    // Reads up to `capacity` bytes. True with *read == 0 at the end of the data; false
    // with the platform error when the read failed.
    virtual bool Read(void* buffer, uint32_t capacity, uint32_t* read, uint32_t* error) = 0;
    // The server's last response information, for a failed read.
    virtual std::wstring LastResponseInfo() = 0;
};

class IHttpTransport {
public:
    virtual ~IHttpTransport() = default;
    // Connects, sends the request and waits for the reply's headers. Null with the
    // platform error when any step failed; `step` (optional) names the failed step:
    // 0 open, 1 connect, 2 open request, 3 send.
    virtual std::unique_ptr<IHttpReply> Send(const HttpRequest& request, uint32_t* error,
                                             int* step = nullptr) = 0;
    // Opens an address (GET, no cache) with extra header lines (for example "Range:
    // bytes=N-" and CR LF). Null with the platform error when it fails.
    virtual std::unique_ptr<IHttpReply> OpenUrl(const std::wstring& agent, const std::wstring& url,
                                                const std::wstring& headers, uint32_t* error) = 0;
    // Whether the host of an address can be reached: 0, or the platform error
    // (kNetNoConnection when the machine has no network connection).
    virtual uint32_t CheckConnection(const std::wstring& url) = 0;
    // Removes an address from the platform's internet cache.
    virtual void DeleteCacheEntry(const std::wstring& url) = 0;
};

}  // namespace platform
