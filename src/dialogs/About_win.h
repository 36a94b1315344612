#pragma once
// The about box: the product name with its version and the copyright line over the skin's
// picture. It is modeless and there is at most one: opening it again replaces the open
// one, so it always wears the current skin.

#include <windows.h>

#include <string>

#include "dialogs/SkinnedDialog_win.h"

namespace dialogs {

class CAbout : public SkinnedDialog {
public:
    // Reads the texts from the running program's version information.
    CAbout();

    // Opens the box over `parent` (centred on it while it shows, else on the work area)
    // with the bitmaps of `skinFolder` (full path, trailing backslash). A box still open
    // is closed first. False when the window cannot be created.
    bool Open(HWND parent, const std::wstring& skinFolder);
    // Closes the box when it is open; its images are freed with its window.
    void Close();
    bool IsOpen() const { return m_hWnd != nullptr; }

    const std::wstring& VersionText() const { return m_strVersion; }
    const std::wstring& CopyrightText() const { return m_strCopyright; }

protected:
    void DoDataExchange(framework::CDataExchange& dx) override;

private:
    void CentreOn(HWND parent);

    std::wstring m_strVersion;
    std::wstring m_strProductVersion;
    std::wstring m_strCopyright;
    framework::CWnd m_owner;
};

}  // namespace dialogs
