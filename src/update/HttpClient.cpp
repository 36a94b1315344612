#include "update/HttpClient.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "platform/Text.h"

namespace update {

namespace {

// Lines 1 to 7 of the header block and the name of line 8; the host goes into line 3.
constexpr const wchar_t* kHeadersBeforeHost = L"Accept: */*\r\nAccept-Language: zh-cn\r\nHost: ";
constexpr const wchar_t* kHeadersAfterHost =
    L"\r\nContent-Type: application/x-www-form-urlencoded\r\nUA-CPU: x86\r\n"
    L"Accept-Encoding: gzip, deflate\r\nConnection: Keep-Alive\r\nContent-Length: ";

constexpr const wchar_t* kServiceFailedText = L"网络服务失败";
constexpr const wchar_t* kOutOfMemoryText = L"内存不足";
constexpr uint32_t kOutOfMemory = 8;

// A reply without a length is read to the end of its data; a reply (announced or
// arriving) beyond this size is refused rather than exhausting memory.
constexpr std::size_t kMaxReplyBytes = 4u * 1024 * 1024;
constexpr uint32_t kReadChunk = 4096;

bool IsUnreservedAscii(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_' || c == '~';
}

// One pass: every `entity` becomes `character`, the search going on from the replacement
// itself (so "&amp;amp;" ends as "&"). The text is copied once, so a reply full of
// entities costs time in proportion to its length.
std::wstring ReplaceAllResuming(const std::wstring& text, const std::wstring& entity,
                                wchar_t character) {
    std::wstring out;
    out.reserve(text.size());
    std::size_t from = 0;
    for (std::size_t pos = text.find(entity); pos != std::wstring::npos;
         pos = text.find(entity, from)) {
        out.append(text, from, pos - from);
        from = pos + entity.size();
        // The replacement starts a new match when it is the entity's first character and
        // the rest of the entity follows it.
        while (character == entity[0] &&
               text.compare(from, entity.size() - 1, entity, 1, std::wstring::npos) == 0) {
            from += entity.size() - 1;
        }
        out += character;
    }
    out.append(text, from, std::wstring::npos);
    return out;
}

}  // namespace

HttpClient::HttpClient(platform::IHttpTransport& transport, std::wstring host, uint16_t port)
    : m_transport(transport), m_host(std::move(host)), m_port(port) {}

std::wstring HttpClient::DefaultHost() { return PELBO_UPDATE_HOST; }

uint16_t HttpClient::DefaultPort() { return PELBO_UPDATE_PORT; }

std::wstring HttpClient::EncodeFormValue(const std::wstring& value) {
    // Form data as the service decodes it: the UTF-8 bytes, every byte outside the
    // unreserved set percent-escaped ("+" as "%2B", "&", "=", spaces, non-ASCII).
    static const wchar_t kHex[] = L"0123456789ABCDEF";
    std::wstring encoded;
    for (char byte : platform::ToUtf8(value)) {
        auto c = static_cast<unsigned char>(byte);
        if (IsUnreservedAscii(c)) {
            encoded += static_cast<wchar_t>(c);
        } else {
            encoded += L'%';
            encoded += kHex[c >> 4];
            encoded += kHex[c & 0x0F];
        }
    }
    return encoded;
}

std::wstring HttpClient::BuildFormBody(const FormPairs& pairs) {
    std::wstring body;
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        if (i > 0) body += L'&';
        body += pairs[i].first;
        body += L'=';
        body += EncodeFormValue(pairs[i].second);
    }
    return body;
}

std::wstring HttpClient::BuildHeaderBlock(std::size_t contentLength) const {
    return kHeadersBeforeHost + m_host + kHeadersAfterHost + std::to_wstring(contentLength) +
           L"\r\n";
}

std::wstring HttpClient::UnescapeEntities(std::wstring text) {
    text = ReplaceAllResuming(text, L"&lt;", L'<');
    text = ReplaceAllResuming(text, L"&gt;", L'>');
    text = ReplaceAllResuming(text, L"&quot;", L'"');
    text = ReplaceAllResuming(text, L"&nbsp;", L' ');
    return ReplaceAllResuming(text, L"&amp;", L'&');
}

bool HttpClient::LookupErrorText(uint32_t code, std::wstring* text) const {
    auto it = m_errorTexts.find(code);
    if (it == m_errorTexts.end()) return false;
    *text = it->second;
    return true;
}

std::wstring HttpClient::DescribeNetworkError(uint32_t* code) {
    std::wstring root = L"http://" + m_host;
    if (m_port != 0) root += L":" + std::to_wstring(m_port);
    root += L"/";
    if (m_transport.CheckConnection(root) == platform::kNetNoConnection) {
        *code = platform::kNetNoConnection;
        return L"网络连接已经断开";
    }
    switch (*code) {
        case platform::kNetTimeout:
            return L"网络服务超时";
        case platform::kNetNameNotResolved:
            return L"网络服务解析失败,可能是网络断开";
        case platform::kNetConnectionAborted:
            return L"网络服务中断";
        default:
            return L"网络连接失败";
    }
}

uint32_t HttpClient::ReadReply(platform::IHttpReply& reply, ReplyText* out) {
    uint32_t error = 0;
    if (!reply.Status(&out->status, &error)) return error;
    out->statusRead = true;
    out->errorText = reply.StatusText();
    m_errorTexts[out->status] = out->errorText;

    uint32_t length = 0;
    const bool hasLength = reply.ContentLength(&length, &error);
    if (hasLength && length > kMaxReplyBytes) {
        out->errorText = kOutOfMemoryText;
        out->bodyFailure = kOutOfMemory;
        return out->status;
    }

    // Read until the announced length, or to the end of the data when there is none.
    std::string bytes;
    if (hasLength) bytes.reserve(length);
    std::vector<char> chunk(kReadChunk);
    while (!hasLength || bytes.size() < length) {
        const uint32_t want =
            hasLength ? std::min<uint32_t>(kReadChunk, length - static_cast<uint32_t>(bytes.size()))
                      : kReadChunk;
        uint32_t got = 0;
        if (!reply.Read(chunk.data(), want, &got, &error)) {
            out->errorText = reply.LastResponseInfo();
            out->bodyFailure = error != 0 ? error : platform::kNetConnectionAborted;
            return out->status;
        }
        if (got == 0) break;
        got = std::min(got, want);
        if (bytes.size() + got > kMaxReplyBytes) {
            out->errorText = kOutOfMemoryText;
            out->bodyFailure = kOutOfMemory;
            return out->status;
        }
        bytes.append(chunk.data(), got);
    }
    if (hasLength && bytes.size() < length) {
        // The connection ended before the announced length: the text is incomplete.
        out->errorText = reply.LastResponseInfo();
        out->bodyFailure = platform::kNetConnectionAborted;
        return out->status;
    }

    std::wstring text = UnescapeEntities(platform::FromUtf8(bytes));
    if (out->status == 200) {
        out->reply = std::move(text);
    } else {
        out->errorText = std::move(text);
        out->reply = reply.StatusText();
    }
    return out->status;
}

uint32_t HttpClient::CallMethod(const std::wstring& method, const FormPairs& pairs,
                                std::wstring* reply) {
    return SendPost(method, BuildFormBody(pairs), reply);
}

uint32_t HttpClient::SendPost(const std::wstring& method, const std::wstring& body,
                              std::wstring* reply) {
    platform::HttpRequest request;
    request.agent = kPostAgent;
    request.host = m_host;
    request.port = m_port;
    request.secure = m_secure;
    request.verb = L"POST";
    request.path = m_servicePath;
    if (!method.empty()) request.path += L"/" + method;
    request.body = platform::ToUtf8(body);
    request.headers = BuildHeaderBlock(request.body.size());

    uint32_t error = 0;
    int step = -1;
    std::unique_ptr<platform::IHttpReply> answer = m_transport.Send(request, &error, &step);
    if (!answer) {
        if (step == kSendStep) m_errorTexts[error] = DescribeNetworkError(&error);
        return error;
    }

    ReplyText text;
    const uint32_t read = ReadReply(*answer, &text);
    if (!text.statusRead) return read;
    if (text.status != 200) {
        m_errorTexts[text.status] = kServiceFailedText;
        return text.status;
    }
    if (text.bodyFailure != 0) {
        // A reply that could not be read whole is a failure, not an empty success.
        uint32_t code = text.bodyFailure;
        m_errorTexts[code] =
            code == kOutOfMemory ? std::wstring(kOutOfMemoryText) : DescribeNetworkError(&code);
        return code;
    }
    if (reply) *reply = std::move(text.reply);
    return 0;
}

uint32_t HttpClient::SendGet(const std::wstring& host, const std::wstring& path) {
    platform::HttpRequest request;
    request.agent = kGetAgent;
    request.host = host;
    request.port = m_port;
    request.secure = m_secure;
    request.verb = L"GET";
    request.path = L"/" + path;

    uint32_t error = 0;
    std::unique_ptr<platform::IHttpReply> answer = m_transport.Send(request, &error);
    if (!answer) return error;
    ReplyText text;
    const uint32_t read = ReadReply(*answer, &text);
    if (!text.statusRead) return read;
    return text.status < 400 ? 0 : text.status;
}

}  // namespace update
