// The shipped skins, read from the program folder and drawn with GDI into memory device
// contexts.

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cwchar>
#include <memory>
#include <string>

#include "skin/GrayPixels.h"
#include "skin/SkinList.h"
#include "skin/SkinSet.h"
#include "skin/tests/ShippedSkins_win.h"

namespace skin {
namespace {

using test::BitmapPixel;
using test::kFolders;
using test::kUntouched;
using test::MemoryCanvas;
using test::ShippedSkins;
using test::SkinBase;

// The real skin folder gives ids 0 to 2, each with its title and folder.
TEST_F(ShippedSkins, ListNamesTheThreeSkins) {
    SkinList list = BuildSkinList(*m_files, SkinBase(), L"xml");
    EXPECT_EQ(list, (SkinList{{0, {0, L"经典黑", L"black"}},
                              {1, {1, L"喜庆红", L"red"}},
                              {2, {2, L"体育", L"sport"}}}));
}

TEST_F(ShippedSkins, EverySkinLoadsAndHoldsTheFilesTheWindowsRead) {
    for (const wchar_t* folder : kFolders) {
        std::unique_ptr<SkinSet> skins = Loaded(folder);
        const FrameMetrics& m = skins->Metrics();
        // All strips share one size, and that size splits evenly into buttons and state rows, so
        // each cell is a whole button in one state.
        for (int strip = kStripTopMax; strip <= kStripNoTopMinClick; ++strip) {
            EXPECT_EQ(m.sizes[strip], m.strip) << kFrameBitmapFiles[strip];
        }
        EXPECT_EQ(m.strip.width % kCaptionButtonCount, 0);
        EXPECT_EQ(m.strip.height % kStripRows, 0);
        // Every caption piece is as tall as the caption, or the frame shows gaps.
        for (int piece : {kTopLeftCorner, kTopRightCorner, kTopFiller, kMenuRow, kUpdateBadge}) {
            EXPECT_EQ(m.H(piece), m.rowHeight) << kFrameBitmapFiles[piece];
        }
        EXPECT_GE(m.W(kMenuRow), 153);  // the feedback button ends at 152
        EXPECT_EQ(m.sizes[kMini], (Size{3, 3}));

        for (const wchar_t* file :
             {L"load.bmp", L"op_left.bmp", L"op_right.bmp", L"set_img.bmp", L"rem_img.bmp",
              L"Copyright.bmp", L"ok.bmp", L"Cancel.bmp", L"Close.bmp"}) {
            // The dialog and page bitmaps are not part of SkinSet, so each is loaded and released
            // here only to check that it exists and how wide it is.
            BitmapHandle bitmap = m_graphics.LoadBitmapFile(skins->Folder() + file);
            EXPECT_NE(bitmap, nullptr) << std::string(folder, folder + wcslen(folder)) << " "
                                       << std::string(file, file + wcslen(file));
            if (!bitmap) continue;
            Size size = m_graphics.BitmapSize(bitmap);
            if (std::wstring(file) == L"ok.bmp" || std::wstring(file) == L"Cancel.bmp") {
                EXPECT_EQ(size.width % 3, 0);  // normal, pressed and hover looks
            }
            m_graphics.ReleaseBitmap(bitmap);
        }
        EXPECT_TRUE(m_files->FileExists(skins->Folder() + L"player\\tamriconfig.xml"));
    }
    // No skin load across all folders showed a message box.
    EXPECT_TRUE(m_fake.Messages().Calls().empty());
}

// Every pixel of the frame band is drawn, the client area is not, and sample pixels come
// from the bitmaps that belong there.
TEST_F(ShippedSkins, FrameIsDrawnIntoAMemoryContext) {
    const int width = 800, height = 480;
    for (const wchar_t* folder : kFolders) {
        SCOPED_TRACE(std::string(folder, folder + wcslen(folder)));
        std::unique_ptr<SkinSet> skins = Loaded(folder);
        MemoryCanvas canvas(width, height);
        skins->ComputeFrameRects(0, width);
        skins->DrawFrame(canvas.Dc(), 0, 0, width, height, true);
        skins->DrawCaptionButtons(canvas.Dc(), false, false, false, 0);

        const int top = skins->TopHeight(), left = skins->LeftWidth();
        const int right = skins->RightWidth(), bottom = skins->BottomHeight();
        int undrawn = 0, overdrawn = 0;
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                bool frame = y < top || x < left || x >= width - right || y >= height - bottom;
                // A frame pixel still left at kUntouched counts as undrawn, and a changed client
                // pixel counts as overdrawn.
                if (frame == (canvas.Pixel(x, y) == kUntouched)) ++(frame ? undrawn : overdrawn);
            }
        }
        EXPECT_EQ(undrawn, 0);
        EXPECT_EQ(overdrawn, 0);

        const FrameRects& r = skins->Rects();
        const FrameMetrics& m = skins->Metrics();
        // The left corner is drawn at the origin, so its pixels match the bitmap one to one. The
        // close button is buttons[4], taken from kStripNoTopMin because the call passed not
        // topmost and not maximised.
        EXPECT_EQ(canvas.Pixel(20, 16), BitmapPixel(skins->Bitmap(kTopLeftCorner), 20, 16));
        EXPECT_EQ(canvas.Pixel(r.menuLeft + 21, 16), BitmapPixel(skins->Bitmap(kMenuRow), 21, 16));
        int closeX = r.buttons[4].left + m.buttonWidth / 2;
        EXPECT_EQ(canvas.Pixel(closeX - 3, 13),
                  BitmapPixel(skins->Bitmap(kStripNoTopMin),
                              4 * m.buttonWidth + m.buttonWidth / 2 - 3, 13));
        EXPECT_EQ(canvas.Pixel(r.menuLeft - m.W(kUpdateBadge) / 2, 16),
                  BitmapPixel(skins->Bitmap(kUpdateBadge), m.W(kUpdateBadge) / 2, 16));
        // At mid-height, the side and bottom edges match row 0 or the last row of their fillers,
        // whatever the window height.
        EXPECT_EQ(canvas.Pixel(0, height / 2), BitmapPixel(skins->Bitmap(kLeftFiller), 0, 0));
        EXPECT_EQ(canvas.Pixel(width - 1, height / 2),
                  BitmapPixel(skins->Bitmap(kRightFiller), m.W(kRightFiller) - 1, 0));
        EXPECT_EQ(canvas.Pixel(width / 2, height - 1),
                  BitmapPixel(skins->Bitmap(kBottomFiller), 0, m.H(kBottomFiller) - 1));

        // The close button lit, then pressed: its own row of the chosen strip.
        skins->DrawCaptionButtons(canvas.Dc(), false, false, false, 5);
        // State 5 takes row 5 of the strip, so the source y is 5 * rowHeight plus half a row.
        COLORREF lit = canvas.Pixel(r.buttons[4].left + 2, m.rowHeight / 2);
        EXPECT_EQ(lit, BitmapPixel(skins->Bitmap(kStripNoTopMin), 4 * m.buttonWidth + 2,
                                   5 * m.rowHeight + m.rowHeight / 2));
        // Topmost, maximised and pressed switch to kStripTopMaxClick, and the close button then
        // shows that strip's row 5.
        skins->DrawCaptionButtons(canvas.Dc(), true, true, true, 5);
        EXPECT_EQ(skins->CurrentStrip(), kStripTopMaxClick);
        EXPECT_EQ(canvas.Pixel(r.buttons[4].left + 2, m.rowHeight / 2),
                  BitmapPixel(skins->Bitmap(kStripTopMaxClick), 4 * m.buttonWidth + 2,
                              5 * m.rowHeight + m.rowHeight / 2));
    }
}

TEST_F(ShippedSkins, MiniFrameRunsThreePixelsAroundTheWindow) {
    std::unique_ptr<SkinSet> skins = Loaded(L"black");
    MemoryCanvas canvas(291, 241);
    skins->DrawMiniFrame(canvas.Dc(), 0, 0, 291, 241);
    BitmapHandle mini = skins->Bitmap(kMini);
    // The top and bottom bands both copy mini rows 0 to 2 in the same order, and the side bands
    // copy columns 0 to 2. Pixels just inside the 3-pixel band stay untouched.
    for (int d = 0; d < 3; ++d) {
        EXPECT_EQ(canvas.Pixel(140, d), BitmapPixel(mini, 0, d));
        EXPECT_EQ(canvas.Pixel(140, 238 + d), BitmapPixel(mini, 0, d));
        EXPECT_EQ(canvas.Pixel(d, 120), BitmapPixel(mini, d, 0));
        EXPECT_EQ(canvas.Pixel(288 + d, 120), BitmapPixel(mini, d, 0));
    }
    EXPECT_EQ(canvas.Pixel(3, 3), kUntouched);
    EXPECT_EQ(canvas.Pixel(287, 237), kUntouched);
}

// Every third pixel of five pieces is sampled. GrayLevel takes blue, green and red in that order,
// and the grey skin's pixel must be that level in all three channels.
TEST_F(ShippedSkins, GraySkinDrawsTheGreyOfEveryPixel) {
    std::unique_ptr<SkinSet> colour = Loaded(L"red");
    std::unique_ptr<SkinSet> gray = Loaded(L"red", true);
    for (int piece : {kTopLeftCorner, kMenuRow, kStripTopMin, kLeftFiller, kMini}) {
        Size size = colour->Metrics().sizes[piece];
        for (int y = 0; y < size.height; y += 3) {
            for (int x = 0; x < size.width; x += 3) {
                COLORREF c = BitmapPixel(colour->Bitmap(piece), x, y);
                std::uint8_t level = GrayLevel(GetBValue(c), GetGValue(c), GetRValue(c));
                ASSERT_EQ(BitmapPixel(gray->Bitmap(piece), x, y), RGB(level, level, level))
                    << kFrameBitmapFiles[piece] << " " << x << ", " << y;
            }
        }
    }
}

}  // namespace
}  // namespace skin
