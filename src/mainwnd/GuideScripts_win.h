#pragma once
// The development build's stand-in for the page engine this system lacks (the demo and the
// scenarios run under Wine, where the hosted browser shows no page): the environment names
// the guide's own scripts by their addresses on the guide host ("PELBO_GUIDE_SCRIPTS",
// separated by ';'), and the window fetches them and runs them in the system's script
// engine. They run as a document of their own, whose address is that of the script
// running, fetched from there: their calls pass the same origin guard as the page's, so a
// script from anywhere else gets nothing, and the page's own guard is not involved.
// The release build (PELBO_DEVELOPMENT_HOOKS 0) reads no such variable and runs nothing.

#include <functional>
#include <string>

#include "framework/ScriptHost_win.h"
#include "platform/ComPtr_win.h"
#include "player/GuardedGuideCalls.h"
#include "player/GuideExternal_win.h"
#include "player/GuideOrigin.h"
#include "player/ShownDocuments.h"

namespace mainwnd {

class GuideScripts final : private player::IShownDocuments {
public:
    // `ready` is false while the window closes; `target` outlives this object or it is
    // closed first.
    GuideScripts(const player::GuideOrigin& origin, std::function<bool()> ready,
                 player::IGuideExternal& target);
    ~GuideScripts() { Close(); }
    GuideScripts(const GuideScripts&) = delete;
    GuideScripts& operator=(const GuideScripts&) = delete;

    // The scripts the environment names; empty when it names none, and always in the
    // release build.
    static std::wstring Named();
    // Fetches and runs them in order; one that cannot be fetched or fails stops the rest,
    // since they build on each other.
    void Run(const std::wstring& addresses);
    // The scripts' external object answers nothing more, and the engine goes.
    void Close();

private:
    player::ShownDocuments Shown() override { return {m_address, {}, true}; }

    std::wstring m_address;
    player::GuardedGuideCalls m_guarded;
    platform::ComPtr<player::CGuideExternal> m_external;
    framework::CScriptHost m_engine;
};

}  // namespace mainwnd
