#pragma once
// The main window's icon in the notification area: added with the window's icon, the
// product title as its tip and the tray callback message, removed at exit.

#include <windows.h>

#include <string>

namespace mainwnd {

class TrayIcon {
public:
    TrayIcon() = default;
    ~TrayIcon() { Delete(); }
    TrayIcon(const TrayIcon&) = delete;
    TrayIcon& operator=(const TrayIcon&) = delete;

    // `tip` is cut to what the tip holds.
    void Attach(HWND window, UINT callbackMessage, std::wstring tip);
    // Adding while the icon is there has no further effect; nothing is added once the
    // icon was retired.
    bool Add();
    void Delete();
    // Adds the icon again after the shell restarted, when it was there before.
    void Restore();
    // Deletes the icon for good: the program is ending.
    void Retire();
    // A balloon from the icon; texts longer than the balloon holds are cut. A click on it
    // comes back as the callback message with NIN_BALLOONUSERCLICK.
    bool ShowBalloon(const std::wstring& title, const std::wstring& text);
    bool Present() const { return m_present; }

private:
    HWND m_window = nullptr;
    UINT m_callbackMessage = 0;
    std::wstring m_tip;
    bool m_present = false;
    bool m_retired = false;
};

}  // namespace mainwnd
