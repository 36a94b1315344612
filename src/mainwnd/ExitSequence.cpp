#include "mainwnd/ExitSequence.h"

namespace mainwnd {

bool NeedsPeerWait(std::int32_t playState, const std::wstring& playMode) {
    return playState == kPlayStatePlaying && playMode == L"p2p";
}

bool ExitSequence::Run(IExitSteps& steps, const std::wstring& playMode) {
    // Set before the first step: the steps call the player, whose events may ask to close
    // again while the sequence runs.
    if (m_started) return false;
    m_started = true;

    steps.SetClosing();
    steps.HideToTray();
    steps.EndModalRun();
    steps.DeleteTrayIcon();
    const std::int32_t playState = steps.ReadPlayState();
    steps.StopPlayerWindow();
    steps.StopPlayer();
    steps.KillTimers();
    steps.StopThreads();
    steps.RestoreScreenSaver();
    if (NeedsPeerWait(playState, playMode)) {
        // The wait ends on time only, whatever the player reports meanwhile.
        for (std::uint32_t waited = 0; waited < kPeerWaitMs; waited += kPeerWaitStepMs) {
            steps.Pause(kPeerWaitStepMs);
            steps.ReadPlayState();
        }
    }
    steps.ReleasePlayer();
    steps.DestroyWindow();
    return true;
}

}  // namespace mainwnd
