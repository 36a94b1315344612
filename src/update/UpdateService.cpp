/*
 * Sends the update query through one HttpClient under a mutex and keeps the text of each failed
 * result code in a map, so that LookupErrorText can answer later from any thread. Process builds
 * the shared instance once, from the transport of the first call; the transport of any later call
 * is ignored.
 */
#include "update/UpdateService.h"

namespace update {

UpdateService::UpdateService(platform::IHttpTransport& transport, std::wstring host, uint16_t port)
    : m_client(transport, std::move(host), port) {}

UpdateService& UpdateService::Process(platform::IHttpTransport& transport) {
    // Deliberately leaked: worker threads may still use it while the process ends.
    static UpdateService* service = new UpdateService(transport);
    return *service;
}

uint32_t UpdateService::QueryUpdates(const std::wstring& version, std::wstring* reply) {
    FormPairs pairs = {{L"clientVersionInfo", version}, {L"clientID", m_clientId}};
    std::lock_guard<std::mutex> hold(m_lock);
    std::wstring text;
    uint32_t result = m_client.CallMethod(kMethod, pairs, &text);
    if (result == 0) {
        if (reply) *reply = std::move(text);
        return 0;
    }
    std::wstring message;
    m_client.LookupErrorText(result, &message);
    // The client's lookup leaves `message` alone when it has no text, so such a code is stored
    // with an empty text and the lookup below still answers true for it.
    m_errorTexts[result] = message;
    return result;
}

bool UpdateService::LookupErrorText(uint32_t code, std::wstring* text) {
    std::lock_guard<std::mutex> hold(m_lock);
    auto it = m_errorTexts.find(code);
    if (it == m_errorTexts.end()) return false;
    if (text) *text = it->second;
    return true;
}

}  // namespace update
