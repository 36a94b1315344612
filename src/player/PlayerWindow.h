#pragma once
// What the player's events do to the main window, as the window offers it to the event
// dispatch. The main window implements it; tests record the calls.

#include <cstdint>

namespace player {

// The system commands the dispatch sends to the window (WM_SYSCOMMAND).
enum class SystemCommand { kRestore, kMinimise };

class IPlayerWindow {
public:
    virtual ~IPlayerWindow() = default;

    // The mute flag sent with the next play request.
    virtual void SetMuteFlag(bool mute) = 0;
    // Topmost on when it is off and off when it is on.
    virtual void ToggleTopmost() = 0;

    // The player's full-screen property (dispatch::kFullScreen), 1 when full screen.
    virtual std::int32_t GetPlayerFullScreen() = 0;
    virtual void PutPlayerFullScreen(std::int32_t value) = 0;
    // Whether restoring the minimised window puts the player back into full screen.
    virtual void SetFullScreenOnRestore(std::int32_t value) = 0;

    // Keeps the window rectangle as the one that leaving mini mode returns to.
    virtual void SaveNormalRect() = 0;
    virtual bool IsMaximised() = 0;
    // `lParam` as the window message carries it (see MakeCommandPoint).
    virtual void SendSystemCommand(SystemCommand command, std::uint32_t lParam) = 0;
    virtual void EnterMiniMode() = 0;
    // Back to the rectangle kept by SaveNormalRect.
    virtual void LeaveMiniMode() = 0;
    virtual void SizeOneX() = 0;
    virtual bool IsMiniMode() = 0;
    virtual void SetPanelCollapsed(bool collapsed) = 0;

    // The close action: 1 exits, anything else hides the window to the tray. It may ask
    // the user first.
    virtual std::int32_t QueryCloseAction() = 0;
    virtual void PostClose() = 0;
    virtual void HideToTray() = 0;

    // Starts dragging the mini-mode window from the cursor's position.
    virtual void StartMiniDrag() = 0;
};

}  // namespace player
