// The main window's side of the guide page: the hosted browser, its host questions and
// events, the page's external object, and clicks on the page's items.
#include "mainwnd/TamriPlayerDlg_win.h"

#include <shellapi.h>

#include "settings/ConfigStore.h"
#include "mainwnd/MainLayout.h"
#include "player/PageNavigation.h"
#include "res/resource.h"

namespace mainwnd {

void CTamriPlayerDlg::CreateBrowser() {
    // The page's calls reach the client only while the browser shows a page of the
    // guide's own origin with no frame of another: a page the guide linked to elsewhere,
    // or one that frames another site, gets nothing; so does every page until a guide
    // document has loaded, and the error page.
    m_guarded = std::make_unique<player::GuardedGuideCalls>(
        m_guideOrigin, [this] { return !m_closing && !m_errorPage; }, m_page, m_bridge);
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

bool CTamriPlayerDlg::OnNavigateComplete(const std::wstring& address, bool topFrame) {
    if (topFrame) m_currentAddress = address;
    // A frame may show only the guide's origin or nothing, wherever a redirect took it.
    return player::ShouldCancelNavigation(m_guideOrigin, address, topFrame);
}

bool CTamriPlayerDlg::GuideShown() {
    return !m_closing && !m_errorPage && player::ShowsOnlyGuide(m_guideOrigin, m_page.Shown());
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
    if (!GuideShown()) return;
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

void CTamriPlayerDlg::RunGuideScripts() {
    if (m_closing || m_guideScripts) return;
    const std::wstring addresses = GuideScripts::Named();
    if (addresses.empty()) return;
    m_guideScripts =
        std::make_unique<GuideScripts>(m_guideOrigin, [this] { return !m_closing; }, m_bridge);
    m_guideScripts->Run(addresses);
}

}  // namespace mainwnd
