#pragma once
// The update web service as the update client calls it: the method "AutoUpdate2" with
// the client's version, serialised between threads.

#include <cstdint>
#include <map>
#include <mutex>
#include <string>

#include "update/HttpClient.h"

namespace update {

class UpdateService {
public:
    static constexpr const wchar_t* kMethod = L"AutoUpdate2";

    explicit UpdateService(platform::IHttpTransport& transport,
                           std::wstring host = HttpClient::DefaultHost(),
                           uint16_t port = HttpClient::DefaultPort());
    UpdateService(const UpdateService&) = delete;
    UpdateService& operator=(const UpdateService&) = delete;

    // The process's service, created by the first call with that transport; later calls
    // return it. It is never destroyed.
    static UpdateService& Process(platform::IHttpTransport& transport);

    // 0 with the reply text in `reply`; otherwise the client's result code, with its
    // message text kept for LookupErrorText and `reply` untouched.
    uint32_t QueryUpdates(const std::wstring& version, std::wstring* reply);
    bool LookupErrorText(uint32_t code, std::wstring* text);

private:
    std::mutex m_lock;
    HttpClient m_client;
    std::wstring m_clientId;  // sent as "clientID"; the service expects it empty
    std::map<uint32_t, std::wstring> m_errorTexts;
};

}  // namespace update
