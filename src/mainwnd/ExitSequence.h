#pragma once
// The main window's way out: every trigger (closing the window, the update hand-over, the
// exit menu items, the player's "close", a player that cannot start) ends up here, and
// the steps run once, in an order that lets the player and the peer-to-peer engine finish
// before the window goes.

#include <cstdint>
#include <string>

namespace mainwnd {

// The steps, as the window carries them out.
class IExitSteps {
public:
    virtual ~IExitSteps() = default;
    virtual void SetClosing() = 0;
    virtual void HideToTray() = 0;
    // Ends the dialogs the window runs and the window's own modal run.
    virtual void EndModalRun() = 0;
    virtual void DeleteTrayIcon() = 0;
    // The player's play state (its property 15); 0 without a player.
    virtual std::int32_t ReadPlayState() = 0;
    // Stops the player window's stream and hides it.
    virtual void StopPlayerWindow() = 0;
    virtual void StopPlayer() = 0;
    virtual void KillTimers() = 0;
    // Asks the worker threads to stop and waits a bounded time for them.
    virtual void StopThreads() = 0;
    virtual void RestoreScreenSaver() = 0;
    virtual void Pause(std::uint32_t milliseconds) = 0;
    // Disconnects the player's events and lets go of the player.
    virtual void ReleasePlayer() = 0;
    virtual void DestroyWindow() = 0;
};

// A playing peer-to-peer stream gets this long to say goodbye to its peers, its state
// read again at every step.
constexpr std::uint32_t kPeerWaitMs = 2000;
constexpr std::uint32_t kPeerWaitStepMs = 100;
constexpr std::int32_t kPlayStatePlaying = 3;

bool NeedsPeerWait(std::int32_t playState, const std::wstring& playMode);

class ExitSequence {
public:
    // Runs the steps; false, doing nothing, when they have run (or are running) already.
    bool Run(IExitSteps& steps, const std::wstring& playMode);
    bool Started() const { return m_started; }

private:
    bool m_started = false;
};

}  // namespace mainwnd
