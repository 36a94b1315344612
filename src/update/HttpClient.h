#pragma once
// The small HTTP client of the update client: a web-service method called as a form POST
// to the update service, the reply read whole and decoded from UTF-8 with five character
// entities replaced, and failures turned into a result code plus a Chinese message text.
// It also sends plain GETs for the usage reports. The transport is an interface: WinINet
// in the program, a fake in tests. Not shared between threads.

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/HttpTransport.h"

namespace update {

using FormPairs = std::vector<std::pair<std::wstring, std::wstring>>;

class HttpClient {
public:
    static constexpr const wchar_t* kServicePath = L"/subscriberservice.asmx";
    static constexpr const wchar_t* kPostAgent = L"QuenzClient";
    static constexpr const wchar_t* kGetAgent = L"PostParam";

    // `host`: the update service host name (the build's configured host by default).
    explicit HttpClient(platform::IHttpTransport& transport, std::wstring host = DefaultHost(),
                        uint16_t port = DefaultPort());

    // Builds the form body of the pairs and posts it to the service path + "/" + method.
    // 0 on status 200 with the reply text in `reply`; otherwise a code (Failure handling).
    uint32_t CallMethod(const std::wstring& method, const FormPairs& pairs, std::wstring* reply);
    uint32_t SendPost(const std::wstring& method, const std::wstring& body, std::wstring* reply);
    // GET of "/" + path from the host; 0 when the status is below 400, else the status or
    // the platform error. The reply text is discarded.
    uint32_t SendGet(const std::wstring& host, const std::wstring& path);

    // Copies out the message text of the last failure with this code; false when none.
    bool LookupErrorText(uint32_t code, std::wstring* text) const;
    const std::map<uint32_t, std::wstring>& ErrorTextTable() const { return m_errorTexts; }

    // Pure pieces, public for the tests and the fuzz target.
    static std::wstring BuildFormBody(const FormPairs& pairs);
    static std::wstring EncodeFormValue(const std::wstring& value);
    static std::wstring UnescapeEntities(std::wstring text);
    // The header block for a body of `contentLength` bytes, byte for byte.
    std::wstring BuildHeaderBlock(std::size_t contentLength) const;
    // The text of a network error; may replace the code (2250 when the connectivity test
    // says the machine has no connection).
    std::wstring DescribeNetworkError(uint32_t* code);

    static std::wstring DefaultHost();
    static uint16_t DefaultPort();

private:
    struct ReplyText {
        uint32_t status = 0;
        bool statusRead = false;
        std::wstring reply;
        std::wstring errorText;
        // Non-zero when the body could not be read whole: the platform error of the read,
        // 12030 for a connection that ended early, 8 for a reply beyond the size limit.
        uint32_t bodyFailure = 0;
    };
    static constexpr int kSendStep = 3;  // the transport's step number of the send
    uint32_t ReadReply(platform::IHttpReply& reply, ReplyText* out);

    platform::IHttpTransport& m_transport;
    std::wstring m_host;
    uint16_t m_port;
    bool m_secure = false;
    std::wstring m_servicePath = kServicePath;
    std::map<uint32_t, std::wstring> m_errorTexts;
};

}  // namespace update
