/*
 * Runs the start steps in a fixed order; when the player fails, close is requested and the update
 * check, guide poller and guide scripts are never asked for.
 */
#include "mainwnd/StartSequence.h"

namespace mainwnd {

bool RunStartSequence(IStartSteps& steps) {
    steps.ShowWithTrayIcon();
    steps.StartLoadingPictureTimer();
    steps.SendInstallReport();
    if (!steps.InitPlayer()) {
        steps.RequestClose();
        return false;
    }
    steps.RequestUpdateCheck();
    steps.StartGuidePoller();
    steps.RequestGuideScripts();
    return true;
}

}  // namespace mainwnd
