#pragma once
// The look the skinned dialogs share: a background bitmap of the skin stretched over the
// whole window, white texts over it, a close picture (control 1004) that cancels, rounded
// corners, and a drag by the top strip. The images are loaded once when the dialog opens
// and freed when its window goes.

#include <windows.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "framework/Dialog_win.h"
#include "platform/Handle_win.h"

namespace dialogs {

class SkinnedDialog : public framework::CDialog {
public:
    // `background`: the file name of the background bitmap in the skin folder;
    // `whiteTexts`: the controls drawn in white on it.
    SkinnedDialog(UINT templateId, std::wstring background, std::initializer_list<int> whiteTexts,
                  framework::CWnd* parent = nullptr);

    // The full skin folder with a trailing backslash; set before the dialog opens.
    void SetSkinFolder(const std::wstring& folder) { m_skinFolder = folder; }
    const std::wstring& SkinFolder() const { return m_skinFolder; }

    // The images the dialog holds (null when a file gave none).
    HBITMAP Background() const { return static_cast<HBITMAP>(m_background.Get()); }
    HBITMAP ClosePicture() const { return static_cast<HBITMAP>(m_closePicture.Get()); }

protected:
    BOOL OnInitDialog() override;
    bool OnCommand(UINT id, UINT code, HWND control) override;
    HBRUSH OnCtlColor(HDC dc, HWND control, UINT message) override;
    bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;

    // A bitmap file of the skin folder, or null.
    platform::UniqueGdiObject LoadSkinBitmap(const wchar_t* file) const;

private:
    void OnEraseBackground(HDC dc);
    void OnLeftButtonDown(LPARAM lParam);
    void FreeImages();

    std::wstring m_backgroundFile;
    std::vector<int> m_whiteTexts;
    std::wstring m_skinFolder;
    platform::UniqueGdiObject m_background;
    platform::UniqueGdiObject m_closePicture;
};

}  // namespace dialogs
