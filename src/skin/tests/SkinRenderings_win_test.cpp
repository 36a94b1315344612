// Pictures of the shipped skins for people to look at, saved to screenshots\ (the test
// command turns them into PNG files). One sheet per skin: the main window's frame with the
// loading picture and the side-panel toggle in place, the caption buttons of every strip in
// every state, the mini frame, the frame in grey, and the dialogs' backgrounds with their
// buttons, close picture and texts where the dialog templates put them.

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cwchar>
#include <memory>
#include <string>

#include "skin/SkinSet.h"
#include "skin/tests/ShippedSkins_win.h"

namespace skin {
namespace {

using test::ExecutableFolder;
using test::kFolders;
using test::MemoryCanvas;
using test::ShippedSkins;

// Copies part of a bitmap file: from (srcX, 0), `width` x `height` (0: the whole file), to
// (x, y), stretched to `toWidth` x `toHeight` when those are given.
bool DrawFile(HDC dc, const std::wstring& path, int x, int y, int srcX = 0, int width = 0,
              int toWidth = 0, int toHeight = 0) {
    auto bitmap = static_cast<HBITMAP>(
        LoadImageW(nullptr, path.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE));
    if (!bitmap) return false;
    BITMAP info = {};
    GetObjectW(bitmap, sizeof(info), &info);
    if (!width) width = info.bmWidth;
    HDC memory = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(memory, bitmap);
    if (toWidth) {
        StretchBlt(dc, x, y, toWidth, toHeight, memory, srcX, 0, width, info.bmHeight, SRCCOPY);
    } else {
        BitBlt(dc, x, y, width, info.bmHeight, memory, srcX, 0, SRCCOPY);
    }
    SelectObject(memory, old);
    DeleteDC(memory);
    DeleteObject(bitmap);
    return true;
}

// The side-panel toggle as its label paints it: the picture's top row stretched over the
// label, then the picture unscaled, centred vertically.
bool DrawToggle(HDC dc, const std::wstring& path, int x, int y, int width, int height) {
    auto bitmap = static_cast<HBITMAP>(
        LoadImageW(nullptr, path.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE));
    if (!bitmap) return false;
    BITMAP info = {};
    GetObjectW(bitmap, sizeof(info), &info);
    HDC memory = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(memory, bitmap);
    StretchBlt(dc, x, y, width, height, memory, 0, 0, info.bmWidth, 1, SRCCOPY);
    BitBlt(dc, x, y + (height - info.bmHeight) / 2, info.bmWidth, info.bmHeight, memory, 0, 0,
           SRCCOPY);
    SelectObject(memory, old);
    DeleteDC(memory);
    DeleteObject(bitmap);
    return true;
}

// Copies one look of a three-look button strip.
bool DrawButton(HDC dc, const std::wstring& path, int x, int y, int look) {
    auto bitmap = static_cast<HBITMAP>(
        LoadImageW(nullptr, path.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE));
    if (!bitmap) return false;
    BITMAP info = {};
    GetObjectW(bitmap, sizeof(info), &info);
    DeleteObject(bitmap);
    return DrawFile(dc, path, x, y, look * info.bmWidth / 3, info.bmWidth / 3);
}

// A control as the dialogs show it: a radio button or check box with white text.
void DrawChoice(HDC dc, int x, int y, const wchar_t* text, bool radio, bool checked) {
    RECT box = {x, y + 1, x + 13, y + 14};
    UINT state = (radio ? DFCS_BUTTONRADIO : DFCS_BUTTONCHECK) | (checked ? DFCS_CHECKED : 0);
    DrawFrameControl(dc, &box, DFC_BUTTON, state);
    TextOutW(dc, x + 17, y + 1, text, static_cast<int>(wcslen(text)));
}

class DialogText {
public:
    explicit DialogText(HDC dc) : m_dc(dc) {
        m_font = CreateFontW(-12, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, 0, 0, 0,
                             0, L"SimSun");
        m_old = SelectObject(dc, m_font);
        SetTextColor(dc, RGB(255, 255, 255));
        SetBkMode(dc, TRANSPARENT);
    }
    ~DialogText() {
        SelectObject(m_dc, m_old);
        DeleteObject(m_font);
    }
    DialogText(const DialogText&) = delete;
    DialogText& operator=(const DialogText&) = delete;

private:
    HDC m_dc;
    HFONT m_font;
    HGDIOBJ m_old;
};

// The dialogs at the 8-point dialog font's units (1.5 x 1.625 pixels per unit); returns the
// height used.
int DrawDialogs(HDC dc, const std::wstring& skin, int x, int y) {
    DialogText text(dc);
    // Settings.
    EXPECT_TRUE(DrawFile(dc, skin + L"set_img.bmp", x, y, 0, 0, 221, 304));
    DrawChoice(dc, x + 20, y + 65, L"最小化到托盘", true, true);
    DrawChoice(dc, x + 20, y + 88, L"直接退出程序", true, false);
    DrawChoice(dc, x + 20, y + 153, L"喜庆红", true, false);
    DrawChoice(dc, x + 20, y + 175, L"经典黑", true, true);
    DrawChoice(dc, x + 20, y + 198, L"体育", true, false);
    DrawChoice(dc, x + 17, y + 239, L"登录系统时自动运行", false, true);
    EXPECT_TRUE(DrawButton(dc, skin + L"ok.bmp", x + 33, y + 265, 0));
    EXPECT_TRUE(DrawButton(dc, skin + L"Cancel.bmp", x + 119, y + 265, 2));
    EXPECT_TRUE(DrawFile(dc, skin + L"Close.bmp", x + 198, y + 7));
    // Close prompt, beside it.
    const int px = x + 221 + 12;
    EXPECT_TRUE(DrawFile(dc, skin + L"rem_img.bmp", px, y, 0, 0, 221, 164));
    DrawChoice(dc, px + 23, y + 42, L"最小化到托盘", true, true);
    DrawChoice(dc, px + 23, y + 73, L"直接退出程序", true, false);
    DrawChoice(dc, px + 23, y + 109, L"不再显示", false, false);
    EXPECT_TRUE(DrawButton(dc, skin + L"ok.bmp", px + 39, y + 133, 2));
    EXPECT_TRUE(DrawButton(dc, skin + L"Cancel.bmp", px + 131, y + 133, 1));
    EXPECT_TRUE(DrawFile(dc, skin + L"Close.bmp", px + 200, y + 5));
    // About box, under the close prompt.
    const int ay = y + 164 + 12;
    EXPECT_TRUE(DrawFile(dc, skin + L"Copyright.bmp", px, ay, 0, 0, 263, 73));
    TextOutW(dc, px + 13, ay + 29, L"Pelbo-TamrixBeta2.0.0.5", 23);
    TextOutW(dc, px + 13, ay + 49, L"Copyright (C) Orvex", 19);
    EXPECT_TRUE(DrawFile(dc, skin + L"Close.bmp", px + 242, ay + 8));
    return 304;
}

TEST_F(ShippedSkins, RenderingsForReview) {
    std::wstring folder = ExecutableFolder() + L"screenshots\\";
    CreateDirectoryW(folder.c_str(), nullptr);
    const int frameW = 960, frameH = 400, gap = 12;
    for (const wchar_t* name : kFolders) {
        std::unique_ptr<SkinSet> skins = Loaded(name);
        std::unique_ptr<SkinSet> gray = Loaded(name, true);
        const FrameMetrics& m = skins->Metrics();
        const int stripsTop = frameH + gap;
        const int stripsH = 8 * (m.rowHeight + 4);
        const int grayTop = stripsTop + stripsH + gap;
        const int sheetW = std::max(frameW + gap + 500, kStripRows * (m.strip.width + 8));
        const int sheetH = grayTop + frameH;
        MemoryCanvas sheet(sheetW, sheetH);
        sheet.Fill(0, 0, sheetW, sheetH, RGB(250, 250, 250));

        // The main window: the page strip on the right shows the loading picture, the
        // toggle column left of it; the player area is left empty.
        auto window = [&](SkinSet& set, int y, bool topmost) {
            MemoryCanvas canvas(frameW, frameH);
            canvas.Fill(0, 0, frameW, frameH, RGB(8, 8, 10));
            const int right = frameW - set.RightWidth(), top = set.TopHeight();
            const int clientH = frameH - top - set.BottomHeight();
            EXPECT_TRUE(DrawFile(canvas.Dc(), set.Folder() + L"load.bmp", right - 300, top, 0, 300,
                                 300, clientH));
            EXPECT_TRUE(DrawToggle(canvas.Dc(), set.Folder() + L"op_right.bmp", right - 309, top, 9,
                                   clientH));
            set.ComputeFrameRects(0, frameW);
            set.DrawFrame(canvas.Dc(), 0, 0, frameW, frameH, true);
            set.DrawCaptionButtons(canvas.Dc(), topmost, false, false, 0);
            BitBlt(sheet.Dc(), 0, y, frameW, frameH, canvas.Dc(), 0, 0, SRCCOPY);
        };
        window(*skins, 0, false);
        window(*gray, grayTop, true);

        // Each strip in its six states, side by side: the button row is put at x 0.
        const int rowRight = m.strip.width + m.W(kTopRightCorner) + m_graphics.SizingFrameWidth();
        skins->ComputeFrameRects(0, rowRight);
        MemoryCanvas row(m.strip.width, m.rowHeight);
        for (int strip = 0; strip < 8; ++strip) {
            bool maximised = strip % 4 < 2, topmost = strip % 2 == 0, pressed = strip >= 4;
            for (int state = 0; state < kStripRows; ++state) {
                skins->DrawCaptionButtons(row.Dc(), topmost, maximised, pressed, state);
                BitBlt(sheet.Dc(), state * (m.strip.width + 8),
                       stripsTop + strip * (m.rowHeight + 4), m.strip.width, m.rowHeight, row.Dc(),
                       0, 0, SRCCOPY);
            }
        }

        MemoryCanvas mini(291, 241);
        mini.Fill(0, 0, 291, 241, RGB(8, 8, 10));
        skins->DrawMiniFrame(mini.Dc(), 0, 0, 291, 241);
        BitBlt(sheet.Dc(), frameW + gap, grayTop, 291, 241, mini.Dc(), 0, 0, SRCCOPY);

        DrawDialogs(sheet.Dc(), skins->Folder(), frameW + gap, 0);

        EXPECT_TRUE(sheet.Save(folder + L"skin-" + name + L".bmp"));
    }
}

}  // namespace
}  // namespace skin
