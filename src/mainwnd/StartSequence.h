#pragma once
// What the main window starts once its skin has loaded, in order. The player comes up
// before anything that needs it: a player that cannot start shows its failure box, and
// while that box runs its own message loop nothing else may have been asked for (the
// update check would start behind the box); the window then closes.

namespace mainwnd {

// The steps, as the window carries them out.
class IStartSteps {
public:
    virtual ~IStartSteps() = default;
    // Adds the tray icon and shows the window.
    virtual void ShowWithTrayIcon() = 0;
    virtual void StartLoadingPictureTimer() = 0;
    // Sends the install report when the installer asked for it.
    virtual void SendInstallReport() = 0;
    // False when the player could not start; the user has been told why.
    virtual bool InitPlayer() = 0;
    virtual void RequestClose() = 0;
    // Asks the window to start the update check once it runs its messages.
    virtual void RequestUpdateCheck() = 0;
    virtual void StartGuidePoller() = 0;
    // Asks the window to run the guide scripts named in its environment, if any.
    virtual void RequestGuideScripts() = 0;
};

// Runs the steps; false when the player could not start (the window is asked to close and
// nothing after the player is started).
bool RunStartSequence(IStartSteps& steps);

}  // namespace mainwnd
