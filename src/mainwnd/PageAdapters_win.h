#pragma once
// The page bridge's view of the player and of the page, on the Windows objects that the
// main window holds: the player host with its player window, and the hosted browser.

#include <windows.h>

#include <functional>

#include "framework/BrowserHost_win.h"
#include "player/GuidePageServices.h"
#include "player/PlayerHost_win.h"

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

// Scripts run only in a document of the guide's own origin (`allowed` says so).
class PageScripts final : public player::IPageScriptRunner {
public:
    PageScripts(framework::CBrowserHost& browser, std::function<bool()> allowed)
        : m_browser(browser), m_allowed(std::move(allowed)) {}
    bool RunScript(const std::wstring& script) override {
        return m_allowed() && m_browser.RunScript(script);
    }

private:
    framework::CBrowserHost& m_browser;
    std::function<bool()> m_allowed;
};

}  // namespace mainwnd
