// HTTP through WinINet: one internet handle per request, no proxy, nothing taken from or
// written to the internet cache.

#include <windows.h>
#include <wininet.h>

#include <algorithm>
#include <vector>

#include "platform/Handle_win.h"
#include "platform/HttpTransport.h"
#include "platform/Win32Platform_win.h"

namespace platform {

namespace {

// PRAGMA_NOCACHE alone still lets WinINet answer from its cache; RELOAD and NO_CACHE_WRITE
// make every request go to the server and leave nothing behind.
constexpr DWORD kRequestFlags =
    INTERNET_FLAG_PRAGMA_NOCACHE | INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE;

// Read right after the failing call, since later API calls may replace the thread's last error.
uint32_t LastError() { return static_cast<uint32_t>(GetLastError()); }

// Holds the session, connection and request handles of one reply, so all stay open while it is
// read; a reply from OpenUrl has an empty connection.
class WinInetReply final : public IHttpReply {
public:
    WinInetReply(UniqueInternetHandle session, UniqueInternetHandle connection,
                 UniqueInternetHandle request)
        : m_session(std::move(session)),
          m_connection(std::move(connection)),
          m_request(std::move(request)) {}

    bool Status(uint32_t* status, uint32_t* error) override {
        return QueryNumber(HTTP_QUERY_STATUS_CODE, status, error);
    }
    std::wstring StatusText() override {
        // Two calls: the first, with no buffer, fails with ERROR_INSUFFICIENT_BUFFER and gives the
        // size in bytes; the buffer gets one extra character for the terminator, and the second
        // call's size gives the text's length in bytes.
        DWORD size = 0;
        HttpQueryInfoW(m_request.Get(), HTTP_QUERY_STATUS_TEXT, nullptr, &size, nullptr);
        if (GetLastError() != ERROR_INSUFFICIENT_BUFFER || size == 0) return {};
        std::vector<wchar_t> text(size / sizeof(wchar_t) + 1);
        if (!HttpQueryInfoW(m_request.Get(), HTTP_QUERY_STATUS_TEXT, text.data(), &size, nullptr)) {
            return {};
        }
        return std::wstring(text.data(), size / sizeof(wchar_t));
    }
    bool ContentLength(uint32_t* length, uint32_t* error) override {
        return QueryNumber(HTTP_QUERY_CONTENT_LENGTH, length, error);
    }
    std::wstring Header(const std::wstring& name) override {
        // HTTP_QUERY_CUSTOM takes the header's name in the buffer and puts its value there.
        std::vector<wchar_t> buffer(name.begin(), name.end());
        // At least 256 characters and always one zero after the name, which ends it: a 4-character
        // name such as ETag still gets 256.
        buffer.resize(std::max<std::size_t>(buffer.size() + 1, 256), L'\0');
        DWORD size = static_cast<DWORD>(buffer.size() * sizeof(wchar_t));
        if (HttpQueryInfoW(m_request.Get(), HTTP_QUERY_CUSTOM, buffer.data(), &size, nullptr)) {
            // On success size holds the value's length in bytes, hence the division.
            return std::wstring(buffer.data(), size / sizeof(wchar_t));
        }
        // After a too-small buffer size holds the bytes needed; a value over 64 KiB is given up.
        if (GetLastError() != ERROR_INSUFFICIENT_BUFFER || size > 64 * 1024) return {};
        std::vector<wchar_t> larger(size / sizeof(wchar_t) + 1, L'\0');
        // The name is copied into the new buffer again because the query reads it from there.
        std::copy(name.begin(), name.end(), larger.begin());
        if (!HttpQueryInfoW(m_request.Get(), HTTP_QUERY_CUSTOM, larger.data(), &size, nullptr)) {
            return {};
        }
        return std::wstring(larger.data(), size / sizeof(wchar_t));
    }
    // A failed query also counts as not HTTP.
    bool IsHttp() override {
        DWORD type = 0;
        DWORD size = sizeof(type);
        if (!InternetQueryOptionW(m_request.Get(), INTERNET_OPTION_HANDLE_TYPE, &type, &size)) {
            return false;
        }
        return type == INTERNET_HANDLE_TYPE_HTTP_REQUEST;
    }
    bool BytesAvailable(uint32_t* count, uint32_t* error) override {
        DWORD available = 0;
        if (!InternetQueryDataAvailable(m_request.Get(), &available, 0, 0)) {
            *error = LastError();
            return false;
        }
        *count = available;
        return true;
    }
    bool Read(void* buffer, uint32_t capacity, uint32_t* read, uint32_t* error) override {
        DWORD got = 0;
        if (!InternetReadFile(m_request.Get(), buffer, capacity, &got)) {
            *error = LastError();
            *read = 0;
            return false;
        }
        *read = got;
        return true;
    }
    std::wstring LastResponseInfo() override {
        wchar_t text[260] = {};
        DWORD code = 0;
        DWORD length = ARRAYSIZE(text);
        // A failed call, including one whose text does not fit in 260 characters, gives an empty
        // string; wcsnlen keeps the length within the buffer.
        if (!InternetGetLastResponseInfoW(&code, text, &length)) return {};
        return std::wstring(text, wcsnlen(text, ARRAYSIZE(text)));
    }

private:
    // HTTP_QUERY_FLAG_NUMBER makes WinINet convert the header to a DWORD; a missing header fails
    // with its own error code, which ContentLength's callers see as kNetHeaderNotFound.
    bool QueryNumber(DWORD query, uint32_t* value, uint32_t* error) {
        DWORD number = 0;
        DWORD size = sizeof(number);
        if (!HttpQueryInfoW(m_request.Get(), query | HTTP_QUERY_FLAG_NUMBER, &number, &size,
                            nullptr)) {
            *error = LastError();
            return false;
        }
        *value = number;
        return true;
    }

    // Declared parents first, so that children close before them.
    UniqueInternetHandle m_session;
    UniqueInternetHandle m_connection;
    UniqueInternetHandle m_request;
};

class WinInetTransport final : public IHttpTransport {
public:
    // Each step needs the previous handle: session, connection, request, send. On a failure the
    // handles made so far close as their owners leave scope, and on success all three move into
    // the reply.
    std::unique_ptr<IHttpReply> Send(const HttpRequest& request, uint32_t* error,
                                     int* step) override {
        // Takes the last error before anything else runs, and records the step only when the
        // caller asked for it.
        auto fail = [&](int failed) -> std::unique_ptr<IHttpReply> {
            *error = LastError();
            if (step) *step = failed;
            return nullptr;
        };
        UniqueInternetHandle session(
            InternetOpenW(request.agent.c_str(), INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr, 0));
        if (!session) return fail(0);
        UniqueInternetHandle connection(InternetConnectW(session.Get(), request.host.c_str(),
                                                         request.port, nullptr, nullptr,
                                                         INTERNET_SERVICE_HTTP, 0, 0));
        if (!connection) return fail(1);
        const DWORD flags = kRequestFlags | (request.secure ? INTERNET_FLAG_SECURE : 0);
        UniqueInternetHandle handle(HttpOpenRequestW(connection.Get(), request.verb.c_str(),
                                                     request.path.c_str(), nullptr, nullptr,
                                                     nullptr, flags, 0));
        if (!handle) return fail(2);
        // The security flags are read, extended and written back so those already set stay; when
        // the read fails the request goes out with the default checks.
        if (request.secure) {
            DWORD security = 0;
            DWORD size = sizeof(security);
            if (InternetQueryOptionW(handle.Get(), INTERNET_OPTION_SECURITY_FLAGS, &security,
                                     &size)) {
                security |= SECURITY_FLAG_IGNORE_UNKNOWN_CA;
                InternetSetOptionW(handle.Get(), INTERNET_OPTION_SECURITY_FLAGS, &security,
                                   sizeof(security));
            }
        }
        // WinINet sends the Content-Length of the header block as it stands; the client
        // computes it from these very bytes.
        void* body = request.body.empty() ? nullptr : const_cast<char*>(request.body.data());
        // The header length is passed in characters, as the wide call takes it.
        if (!HttpSendRequestW(handle.Get(),
                              request.headers.empty() ? nullptr : request.headers.c_str(),
                              static_cast<DWORD>(request.headers.size()), body,
                              static_cast<DWORD>(request.body.size()))) {
            return fail(3);
        }
        // Moving the handles hands their closing to the reply.
        return std::make_unique<WinInetReply>(std::move(session), std::move(connection),
                                              std::move(handle));
    }

    // InternetOpenUrlW works from the session alone, so the reply gets an empty connection handle;
    // any scheme WinINet opens may come back, which IsHttp tells apart.
    std::unique_ptr<IHttpReply> OpenUrl(const std::wstring& agent, const std::wstring& url,
                                        const std::wstring& headers, uint32_t* error) override {
        UniqueInternetHandle session(
            InternetOpenW(agent.c_str(), INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr, 0));
        if (!session) {
            *error = LastError();
            return nullptr;
        }
        UniqueInternetHandle handle(InternetOpenUrlW(
            session.Get(), Canonical(url).c_str(), headers.empty() ? nullptr : headers.c_str(),
            static_cast<DWORD>(headers.size()), kRequestFlags, 0));
        if (!handle) {
            *error = LastError();
            return nullptr;
        }
        return std::make_unique<WinInetReply>(std::move(session), UniqueInternetHandle(),
                                              std::move(handle));
    }

    uint32_t CheckConnection(const std::wstring& url) override {
        // FLAG_ICC_FORCE_CONNECTION makes the check try to connect to the host.
        if (InternetCheckConnectionW(url.c_str(), FLAG_ICC_FORCE_CONNECTION, 0)) return 0;
        return LastError();
    }

    // Whether the entry existed or was removed is not reported.
    void DeleteCacheEntry(const std::wstring& url) override { DeleteUrlCacheEntryW(url.c_str()); }

private:
    // Spaces and unsafe characters of an address as percent escapes; the address as it
    // stands when canonicalisation fails.
    static std::wstring Canonical(const std::wstring& url) {
        // The buffer leaves room for every character to become a three-character percent escape,
        // plus 16: a 20-character address gets 76. On success length holds the characters written.
        DWORD length = static_cast<DWORD>(url.size() * 3 + 16);
        std::vector<wchar_t> buffer(length);
        if (!InternetCanonicalizeUrlW(url.c_str(), buffer.data(), &length, 0)) return url;
        return std::wstring(buffer.data(), length);
    }
};

}  // namespace

// The transport keeps nothing itself; each request opens its own session.
std::unique_ptr<IHttpTransport> MakeWin32HttpTransport() {
    return std::make_unique<WinInetTransport>();
}

}  // namespace platform
