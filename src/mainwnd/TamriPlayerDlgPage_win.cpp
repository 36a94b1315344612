// The main window's side of the guide page: the hosted browser, its host questions and
// events, the page's external object, and clicks on the page's items.
#include "mainwnd/TamriPlayerDlg_win.h"

#include <shellapi.h>

#include "settings/ConfigStore.h"
#include "mainwnd/MainLayout.h"
#include "platform/Handle_win.h"
#include "platform/Text.h"
#include "player/PageNavigation.h"
#include "res/resource.h"

namespace mainwnd {

void CTamriPlayerDlg::CreateBrowser() {
    // The page's calls reach the client only while the browser shows a page of the
    // guide's own origin: a page the guide linked to elsewhere gets nothing.
    m_guarded = std::make_unique<player::GuardedGuideCalls>(
        m_guideOrigin, [this] { return m_currentAddress; }, [this] { return !m_closing; },
        m_bridge);
    *m_external.Put() = new (std::nothrow) player::CGuideExternal(m_guarded.get());
    RECT client = {};
    GetClientRect(m_hWnd, &client);
    const MainLayout layout =
        ComputeMainLayout(client.right, client.bottom, m_modes.panelCollapsed, m_modes.mini);
    const RECT page = {layout.page.x, layout.page.y, layout.page.x + layout.page.width,
                       layout.page.y + layout.page.height};
    m_currentAddress = m_guideAddress;
    if (!m_browser.Create(*this, kBrowserId, page, this)) return;
    // The loading picture stays in front of the page until the page has loaded.
    if (HWND picture = GetDlgItem(IDC_LOADING)) {
        SetWindowPos(picture, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    }
    m_browser.Navigate(m_guideAddress);
}

IDispatch* CTamriPlayerDlg::ExternalObject() {
    if (!m_external) return nullptr;
    m_external->AddRef();
    return m_external.Get();
}

std::wstring CTamriPlayerDlg::OptionKeyPath() {
    return settings::ProductPath(settings::kEmbedKeyTemplate);
}

bool CTamriPlayerDlg::OnBeforeNavigate(const std::wstring& address, bool topFrame) {
    return player::ShouldCancelNavigation(m_guideOrigin, address, topFrame);
}

void CTamriPlayerDlg::OnNavigateComplete(const std::wstring& address, bool topFrame) {
    if (topFrame) m_currentAddress = address;
}

void CTamriPlayerDlg::OnDocumentComplete(const std::wstring& address, bool topFrame) {
    const player::DocumentCompleteEffect effect =
        player::OnDocumentCompleteEffect(address, topFrame, m_browser.HasDocument());
    if (effect.hideLoadingPicture) HideLoadingPicture();
    if (effect.clearErrorPage) m_errorPage = false;
}

void CTamriPlayerDlg::OnNavigateError(const std::wstring& address, bool topFrame, std::int32_t) {
    if (m_closing || !player::ShouldShowErrorPage(address, topFrame)) return;
    m_errorPage = true;
    m_browser.Navigate(player::ErrorPageAddress(m_programFolder));
}

// The guide opens no windows of its own; a link of the guide's own site opens in the
// user's browser.
bool CTamriPlayerDlg::OnNewWindow(const std::wstring& address) {
    if (player::IsAllowedLinkTarget(m_guideOrigin, address)) {
        ShellExecuteW(m_hWnd, L"open", address.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
    }
    return true;
}

void CTamriPlayerDlg::OnElementClick(const std::wstring& className,
                                     framework::IElementAttributes& element) {
    if (m_closing || !player::IsGuideOrigin(m_guideOrigin, m_currentAddress)) return;
    if (className == L"media") {
        if (std::optional<player::GuidePlayRequest> request = player::MediaClickRequest(element)) {
            m_bridge.FireEvent(request->address, request->kind, request->number, request->name);
        }
    } else if (className == L"Link") {
        std::optional<std::wstring> target = player::LinkClickTarget(element);
        if (target && player::IsAllowedLinkTarget(m_guideOrigin, *target)) {
            m_browser.Navigate(*target);
        }
    }
}

namespace {

// The whole file as text, from UTF-8; nothing when it cannot be read or is too big for a
// script.
std::optional<std::wstring> ReadScriptFile(const std::wstring& path) {
    platform::UniqueFileHandle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ,
                                                nullptr, OPEN_EXISTING, 0, nullptr));
    if (!file.Get()) return std::nullopt;
    LARGE_INTEGER size = {};
    if (!GetFileSizeEx(file.Get(), &size) || size.QuadPart > (8 << 20)) return std::nullopt;
    std::string bytes(static_cast<size_t>(size.QuadPart), '\0');
    DWORD read = 0;
    if (!bytes.empty() &&
        (!ReadFile(file.Get(), &bytes[0], static_cast<DWORD>(bytes.size()), &read, nullptr) ||
         read != bytes.size())) {
        return std::nullopt;
    }
    if (bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) bytes.erase(0, 3);
    return platform::FromUtf8(bytes);
}

}  // namespace

void CTamriPlayerDlg::RunGuideScripts() {
    if (m_closing || !m_external) return;
    const DWORD length = GetEnvironmentVariableW(kGuideScriptsVariable, nullptr, 0);
    if (length == 0) return;
    std::wstring list(length, L'\0');
    list.resize(GetEnvironmentVariableW(kGuideScriptsVariable, &list[0], length));
    if (!m_guideScripts.Start() || !m_guideScripts.AddObject(L"external", m_external.Get())) {
        return;
    }
    size_t start = 0;
    while (start <= list.size()) {
        size_t end = list.find(L';', start);
        if (end == std::wstring::npos) end = list.size();
        const std::wstring path = list.substr(start, end - start);
        start = end + 1;
        if (path.empty()) continue;
        std::optional<std::wstring> code = ReadScriptFile(path);
        // A script that fails stops the rest: they build on each other.
        if (!code || !m_guideScripts.Run(*code)) break;
    }
}

}  // namespace mainwnd
