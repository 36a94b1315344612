/*
 * Base for the skinned dialogs. It rounds the window's corners, paints a stretched background
 * bitmap from the skin folder, and turns the listed control texts white over it. A click on the
 * close picture cancels the dialog, and a click in the top caption-high strip drags the window.
 * Both bitmaps are freed on WM_DESTROY. Derived dialogs pass their background file and the ids to
 * whiten to the constructor, and fall back to its OnCommand for ids they do not handle.
 */
#include "dialogs/SkinnedDialog_win.h"

#include <algorithm>

#include "framework/WindowRegion_win.h"
#include "res/resource.h"

namespace dialogs {

namespace {
constexpr int kCornerEllipse = 5;
}  // namespace

SkinnedDialog::SkinnedDialog(UINT templateId, std::wstring background,
                             std::initializer_list<int> whiteTexts, framework::CWnd* parent)
    : CDialog(templateId, parent),
      m_backgroundFile(std::move(background)),
      m_whiteTexts(whiteTexts) {}

platform::UniqueGdiObject SkinnedDialog::LoadSkinBitmap(const wchar_t* file) const {
    return platform::UniqueGdiObject(
        LoadImageW(nullptr, (m_skinFolder + file).c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE));
}

BOOL SkinnedDialog::OnInitDialog() {
    RECT window = {};
    GetWindowRect(m_hWnd, &window);
    framework::SetRoundedWindowRegion(m_hWnd, window.right - window.left + 1,
                                      window.bottom - window.top + 1, kCornerEllipse);
    m_background = LoadSkinBitmap(m_backgroundFile.c_str());
    m_closePicture = LoadSkinBitmap(L"Close.bmp");
    // If Close.bmp is missing, the picture control keeps whatever its template gave it.
    if (m_closePicture) {
        SendDlgItemMessageW(m_hWnd, IDC_CLOSE_PICTURE, STM_SETIMAGE, IMAGE_BITMAP,
                            reinterpret_cast<LPARAM>(m_closePicture.Get()));
    }
    return CDialog::OnInitDialog();
}

bool SkinnedDialog::OnCommand(UINT id, UINT code, HWND) {
    if (id != IDC_CLOSE_PICTURE) return false;
    // Only STN_CLICKED cancels; other notifications from the picture are still taken.
    if (code == STN_CLICKED) OnCancel();
    return true;
}

HBRUSH SkinnedDialog::OnCtlColor(HDC dc, HWND control, UINT) {
    if (std::find(m_whiteTexts.begin(), m_whiteTexts.end(), GetDlgCtrlID(control)) ==
        m_whiteTexts.end()) {
        // Returning nullptr leaves every other control with its default colouring.
        return nullptr;
    }
    SetTextColor(dc, RGB(255, 255, 255));
    SetBkMode(dc, TRANSPARENT);
    // The hollow brush and transparent mode let the background bitmap show behind the white text.
    return static_cast<HBRUSH>(GetStockObject(HOLLOW_BRUSH));
}

bool SkinnedDialog::OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    switch (message) {
        case WM_ERASEBKGND:
            OnEraseBackground(reinterpret_cast<HDC>(wParam));
            // TRUE marks the background as erased, so the default erase does not paint over the
            // bitmap.
            result = TRUE;
            return true;
        case WM_PAINT: {
            // Everything shown is the background and the controls.
            PAINTSTRUCT paint;
            // BeginPaint and EndPaint validate the update region; without them WM_PAINT would keep
            // arriving.
            BeginPaint(m_hWnd, &paint);
            EndPaint(m_hWnd, &paint);
            result = 0;
            return true;
        }
        case WM_LBUTTONDOWN:
            OnLeftButtonDown(lParam);
            // Returning false lets the default handling still run after the drag is posted.
            return false;
        case WM_DESTROY:
            FreeImages();
            // Returning false lets the default destroy processing still run.
            return false;
        default:
            return false;
    }
}

void SkinnedDialog::OnEraseBackground(HDC dc) {
    RECT client = {};
    GetClientRect(m_hWnd, &client);
    BITMAP info = {};
    // With no bitmap, or one whose size cannot be read, nothing is drawn even though the erase is
    // still reported as done.
    if (!m_background || !GetObjectW(m_background.Get(), sizeof(info), &info)) return;
    HDC memory = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(memory, m_background.Get());
    SetStretchBltMode(dc, COLORONCOLOR);
    // The whole bitmap is stretched over the client area, so its size need not match the dialog's.
    StretchBlt(dc, 0, 0, client.right, client.bottom, memory, 0, 0, info.bmWidth, info.bmHeight,
               SRCCOPY);
    SelectObject(memory, old);
    DeleteDC(memory);
}

void SkinnedDialog::OnLeftButtonDown(LPARAM lParam) {
    // The cast through short keeps negative coordinates negative.
    POINT at = {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
    // Only clicks within the top strip, as tall as a system caption, start a drag.
    if (at.y >= GetSystemMetrics(SM_CYCAPTION)) return;
    // The caption drag takes the point in screen coordinates; client ones make the
    // window jump by its own position at the first move.
    ClientToScreen(m_hWnd, &at);
    PostMessageW(m_hWnd, WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(at.x, at.y));
}

void SkinnedDialog::FreeImages() {
    // The picture control may hold a copy of its own of the image: whatever it gives back
    // that is not ours is freed too.
    HGDIOBJ shown = reinterpret_cast<HGDIOBJ>(
        SendDlgItemMessageW(m_hWnd, IDC_CLOSE_PICTURE, STM_SETIMAGE, IMAGE_BITMAP, 0));
    if (shown && shown != m_closePicture.Get()) DeleteObject(shown);
    m_closePicture.Reset();
    m_background.Reset();
}

}  // namespace dialogs
