#pragma once
// The page bridge's view of the player and of the page, on the Windows objects that the
// main window holds: the player host with its player window, and the hosted browser.

#include <windows.h>

#include <functional>

#include "framework/BrowserHost_win.h"
#include "player/GuidePageServices.h"
#include "player/PlayerHost_win.h"
#include "player/ShownDocuments.h"

namespace mainwnd {

class PlayerCalls final : public player::IPlayerCalls {
public:
    // `playerWindow` gives the player window's automation object, or null while there is
    // none (no reference for the caller).
    PlayerCalls(player::CPlayerHost& host, std::function<IDispatch*()> playerWindow)
        : m_host(host), m_playerWindow(std::move(playerWindow)) {}

    void PutProperty(std::int32_t id, const player::PlayerValue& value) override;
    void CallMethod(std::int32_t id, const std::vector<player::PlayerValue>& args) override;
    std::optional<player::PlayerValue> GetProperty(std::int32_t id) override;
    bool PlayerWindowExists() override { return m_playerWindow() != nullptr; }
    void PlayLive(const std::wstring& address) override;
    void StopLive() override;

private:
    player::CPlayerHost& m_host;
    std::function<IDispatch*()> m_playerWindow;
};

// The hosted browser as the window's guard and status scripts see it: what it shows now,
// and script run in its top document. Tests present documents and frames of their own.
class IBrowserPage : public player::IShownDocuments, public player::IPageScriptRunner {};

class HostedBrowserPage final : public IBrowserPage {
public:
    explicit HostedBrowserPage(framework::CBrowserHost& browser) : m_browser(browser) {}
    player::ShownDocuments Shown() override;
    bool RunScript(const std::wstring& script) override { return m_browser.RunScript(script); }

private:
    framework::CBrowserHost& m_browser;
};

// Scripts run only in a document of the guide's own origin (`allowed` says so).
class PageScripts final : public player::IPageScriptRunner {
public:
    PageScripts(player::IPageScriptRunner& page, std::function<bool()> allowed)
        : m_page(page), m_allowed(std::move(allowed)) {}
    bool RunScript(const std::wstring& script) override {
        return m_allowed() && m_page.RunScript(script);
    }

private:
    player::IPageScriptRunner& m_page;
    std::function<bool()> m_allowed;
};

}  // namespace mainwnd
