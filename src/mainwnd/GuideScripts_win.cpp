/*
 * Fetches the scripts listed in an environment variable over HTTP and runs them one by one in a
 * script engine that holds a guarded external object. The guard learns which document is calling
 * through Shown, which reports the address of the script now running. In the release build, Named
 * returns empty and Run does nothing.
 */
#include "mainwnd/GuideScripts_win.h"

#include <windows.h>

#include <memory>
#include <new>
#include <optional>
#include <string>

#include "platform/Text.h"
#include "platform/Win32Platform_win.h"

#ifndef PELBO_DEVELOPMENT_HOOKS
#error "the build says whether this is the development build"
#endif

namespace mainwnd {

#if PELBO_DEVELOPMENT_HOOKS
namespace {

constexpr const wchar_t* kGuideScriptsVariable = L"PELBO_GUIDE_SCRIPTS";
// This is 8,388,608 bytes; a larger reply is dropped whole rather than cut short.
constexpr std::uint32_t kScriptBytesMax = 8u << 20;

// The script's text from its address, as UTF-8; nothing unless the host answered 200.
std::optional<std::wstring> FetchScript(platform::IHttpTransport& transport,
                                        const std::wstring& address) {
    std::uint32_t error = 0;
    std::unique_ptr<platform::IHttpReply> reply =
        transport.OpenUrl(L"Pelbo-Tamrix", address, L"", &error);
    std::uint32_t status = 0;
    if (!reply || !reply->Status(&status, &error) || status != 200) return std::nullopt;
    std::string bytes;
    char buffer[4096];
    for (;;) {
        std::uint32_t read = 0;
        if (!reply->Read(buffer, sizeof(buffer), &read, &error)) return std::nullopt;
        if (read == 0) break;
        if (bytes.size() + read > kScriptBytesMax) return std::nullopt;
        bytes.append(buffer, read);
    }
    // Three leading marker bytes, when present, are removed so that they do not reach the
    // converted text.
    if (bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) bytes.erase(0, 3);
    return platform::FromUtf8(bytes);
}

}  // namespace
#endif

GuideScripts::GuideScripts(const player::GuideOrigin& origin, std::function<bool()> ready,
                           player::IGuideExternal& target)
    : m_guarded(origin, std::move(ready), *this, target) {
    *m_external.Put() = new (std::nothrow) player::CGuideExternal(&m_guarded);
}

std::wstring GuideScripts::Named() {
#if PELBO_DEVELOPMENT_HOOKS
    const DWORD length = GetEnvironmentVariableW(kGuideScriptsVariable, nullptr, 0);
    if (length == 0) return std::wstring();
    std::wstring list(length, L'\0');
    // The first call gives the size including the terminator and the second gives the count
    // without it, so the resize drops the trailing null; a second call that returns 0 leaves an
    // empty list.
    list.resize(GetEnvironmentVariableW(kGuideScriptsVariable, &list[0], length));
    return list;
#else
    return std::wstring();
#endif
}

void GuideScripts::Run(const std::wstring& addresses) {
#if PELBO_DEVELOPMENT_HOOKS
    if (!m_external || !m_engine.Start() || !m_engine.AddObject(L"external", m_external.Get())) {
        return;
    }
    const std::unique_ptr<platform::IHttpTransport> transport = platform::MakeWin32HttpTransport();
    size_t start = 0;
    // Example: "a;;b;" yields "a", an empty piece, "b" and a final empty piece; empty pieces are
    // skipped, and the loop ends once start passes the end.
    while (start <= addresses.size()) {
        size_t end = addresses.find(L';', start);
        if (end == std::wstring::npos) end = addresses.size();
        const std::wstring address = addresses.substr(start, end - start);
        start = end + 1;
        if (address.empty()) continue;
        std::optional<std::wstring> code = FetchScript(*transport, address);
        if (!code) break;
        // Set before the script runs, since its calls pass the origin guard, which asks Shown for
        // this address.
        m_address = address;
        if (!m_engine.Run(*code)) break;
    }
#else
    (void)addresses;
#endif
}

void GuideScripts::Close() {
    if (m_external) m_external->Detach();
    m_engine.Close();
}

}  // namespace mainwnd
