// The shipped skins, read from the program folder and drawn with GDI into memory device
// contexts. Renderings of every skin are saved to screenshots\ for people to look at.

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cwchar>
#include <memory>
#include <string>

#include "platform/Win32Platform_win.h"
#include "platform/fakes/FakePlatform.h"
#include "skin/GrayPixels.h"
#include "skin/SkinList.h"
#include "skin/SkinPlatform_win.h"
#include "skin/SkinSet.h"

namespace skin {
namespace {

std::wstring ExecutableFolder() {
    wchar_t path[MAX_PATH] = {};
    DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring folder(path, length);
    return folder.substr(0, folder.find_last_of(L'\\') + 1);
}

std::wstring SkinBase() { return ExecutableFolder() + L"Pelbo-Tamrix\\Resource\\Skin\\"; }

constexpr COLORREF kUntouched = RGB(255, 0, 255);

// A 32-bit top-down DIB selected into a memory device context.
class MemoryCanvas {
public:
    MemoryCanvas(int width, int height) : m_width(width), m_height(height) {
        BITMAPINFO info = {};
        info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        info.bmiHeader.biWidth = width;
        info.bmiHeader.biHeight = -height;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        m_dc = CreateCompatibleDC(nullptr);
        m_bitmap = CreateDIBSection(m_dc, &info, DIB_RGB_COLORS, &m_bits, nullptr, 0);
        m_old = SelectObject(m_dc, m_bitmap);
        Fill(0, 0, width, height, kUntouched);
    }
    ~MemoryCanvas() {
        SelectObject(m_dc, m_old);
        DeleteObject(m_bitmap);
        DeleteDC(m_dc);
    }
    MemoryCanvas(const MemoryCanvas&) = delete;
    MemoryCanvas& operator=(const MemoryCanvas&) = delete;

    HDC Dc() const { return m_dc; }
    COLORREF Pixel(int x, int y) const { return GetPixel(m_dc, x, y); }
    void Fill(int left, int top, int right, int bottom, COLORREF colour) {
        RECT rect = {left, top, right, bottom};
        HBRUSH brush = CreateSolidBrush(colour);
        FillRect(m_dc, &rect, brush);
        DeleteObject(brush);
    }
    bool Save(const std::wstring& path) const {
        GdiFlush();
        BITMAPINFOHEADER header = {};
        header.biSize = sizeof(header);
        header.biWidth = m_width;
        header.biHeight = -m_height;
        header.biPlanes = 1;
        header.biBitCount = 32;
        header.biCompression = BI_RGB;
        DWORD bytes = static_cast<DWORD>(m_width) * m_height * 4;
        BITMAPFILEHEADER file = {};
        file.bfType = 0x4D42;
        file.bfOffBits = sizeof(file) + sizeof(header);
        file.bfSize = file.bfOffBits + bytes;
        FILE* out = _wfopen(path.c_str(), L"wb");
        if (!out) return false;
        bool ok = fwrite(&file, sizeof(file), 1, out) == 1 &&
                  fwrite(&header, sizeof(header), 1, out) == 1 &&
                  fwrite(m_bits, bytes, 1, out) == 1;
        return fclose(out) == 0 && ok;
    }

private:
    int m_width, m_height;
    HDC m_dc = nullptr;
    HBITMAP m_bitmap = nullptr;
    HGDIOBJ m_old = nullptr;
    void* m_bits = nullptr;
};

// A pixel of a loaded bitmap.
COLORREF BitmapPixel(BitmapHandle bitmap, int x, int y) {
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, static_cast<HBITMAP>(bitmap));
    COLORREF colour = GetPixel(dc, x, y);
    SelectObject(dc, old);
    DeleteDC(dc);
    return colour;
}

// Skin sets over the real files and GDI; message boxes are recorded, not shown.
class ShippedSkins : public ::testing::Test {
protected:
    ShippedSkins()
        : m_files(platform::MakeWin32FileSystem()),
          m_services{m_fake.Registry(), m_fake.Profiles(), *m_files,
                     m_fake.Clock(),    m_fake.Messages(), m_fake.Strings()} {}

    std::unique_ptr<SkinSet> Loaded(const std::wstring& folder, bool gray = false) {
        auto skins = std::make_unique<SkinSet>(m_services, m_graphics, L"Pelbo-Tamrix");
        skins->SetFolder(SkinBase() + folder + L"\\");
        skins->SetGray(gray);
        EXPECT_TRUE(skins->Load()) << "skin " << std::string(folder.begin(), folder.end());
        return skins;
    }

    platform::FakePlatform m_fake;
    std::unique_ptr<platform::IFileSystem> m_files;
    platform::Platform m_services;
    Win32SkinPlatform m_graphics;
};

const wchar_t* const kFolders[] = {L"black", L"red", L"sport"};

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
                if (frame == (canvas.Pixel(x, y) == kUntouched)) ++(frame ? undrawn : overdrawn);
            }
        }
        EXPECT_EQ(undrawn, 0);
        EXPECT_EQ(overdrawn, 0);

        const FrameRects& r = skins->Rects();
        const FrameMetrics& m = skins->Metrics();
        EXPECT_EQ(canvas.Pixel(20, 16), BitmapPixel(skins->Bitmap(kTopLeftCorner), 20, 16));
        EXPECT_EQ(canvas.Pixel(r.menuLeft + 21, 16), BitmapPixel(skins->Bitmap(kMenuRow), 21, 16));
        int closeX = r.buttons[4].left + m.buttonWidth / 2;
        EXPECT_EQ(canvas.Pixel(closeX - 3, 13),
                  BitmapPixel(skins->Bitmap(kStripNoTopMin),
                              4 * m.buttonWidth + m.buttonWidth / 2 - 3, 13));
        EXPECT_EQ(canvas.Pixel(r.menuLeft - m.W(kUpdateBadge) / 2, 16),
                  BitmapPixel(skins->Bitmap(kUpdateBadge), m.W(kUpdateBadge) / 2, 16));
        EXPECT_EQ(canvas.Pixel(0, height / 2), BitmapPixel(skins->Bitmap(kLeftFiller), 0, 0));
        EXPECT_EQ(canvas.Pixel(width - 1, height / 2),
                  BitmapPixel(skins->Bitmap(kRightFiller), m.W(kRightFiller) - 1, 0));
        EXPECT_EQ(canvas.Pixel(width / 2, height - 1),
                  BitmapPixel(skins->Bitmap(kBottomFiller), 0, m.H(kBottomFiller) - 1));

        // The close button lit, then pressed: its own row of the chosen strip.
        skins->DrawCaptionButtons(canvas.Dc(), false, false, false, 5);
        COLORREF lit = canvas.Pixel(r.buttons[4].left + 2, m.rowHeight / 2);
        EXPECT_EQ(lit, BitmapPixel(skins->Bitmap(kStripNoTopMin), 4 * m.buttonWidth + 2,
                                   5 * m.rowHeight + m.rowHeight / 2));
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
    for (int d = 0; d < 3; ++d) {
        EXPECT_EQ(canvas.Pixel(140, d), BitmapPixel(mini, 0, d));
        EXPECT_EQ(canvas.Pixel(140, 238 + d), BitmapPixel(mini, 0, d));
        EXPECT_EQ(canvas.Pixel(d, 120), BitmapPixel(mini, d, 0));
        EXPECT_EQ(canvas.Pixel(288 + d, 120), BitmapPixel(mini, d, 0));
    }
    EXPECT_EQ(canvas.Pixel(3, 3), kUntouched);
    EXPECT_EQ(canvas.Pixel(287, 237), kUntouched);
}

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

// One sheet per skin: the normal frame, the caption buttons of every strip in every state,
// the mini frame, and the frame in grey.
TEST_F(ShippedSkins, RenderingsForReview) {
    std::wstring folder = ExecutableFolder() + L"screenshots\\";
    CreateDirectoryW(folder.c_str(), nullptr);
    const int frameW = 960, frameH = 360, gap = 12;
    for (const wchar_t* name : kFolders) {
        std::unique_ptr<SkinSet> skins = Loaded(name);
        std::unique_ptr<SkinSet> gray = Loaded(name, true);
        const FrameMetrics& m = skins->Metrics();
        const int stripsTop = frameH + gap;
        const int stripsH = 8 * (m.rowHeight + 4);
        const int sheetW = std::max(frameW + gap + 291, kStripRows * (m.strip.width + 8));
        const int sheetH = stripsTop + stripsH + gap + frameH;
        MemoryCanvas sheet(sheetW, sheetH);
        sheet.Fill(0, 0, sheetW, sheetH, RGB(250, 250, 250));

        auto frame = [&](SkinSet& set, int y, bool topmost) {
            MemoryCanvas window(frameW, frameH);
            window.Fill(0, 0, frameW, frameH, RGB(236, 238, 241));
            set.ComputeFrameRects(0, frameW);
            set.DrawFrame(window.Dc(), 0, 0, frameW, frameH, true);
            set.DrawCaptionButtons(window.Dc(), topmost, false, false, 0);
            BitBlt(sheet.Dc(), 0, y, frameW, frameH, window.Dc(), 0, 0, SRCCOPY);
        };
        frame(*skins, 0, false);
        frame(*gray, stripsTop + stripsH + gap, true);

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
        mini.Fill(0, 0, 291, 241, RGB(20, 20, 20));
        skins->DrawMiniFrame(mini.Dc(), 0, 0, 291, 241);
        BitBlt(sheet.Dc(), frameW + gap, 0, 291, 241, mini.Dc(), 0, 0, SRCCOPY);

        EXPECT_TRUE(sheet.Save(folder + L"skin-" + name + L".bmp"));
    }
}

}  // namespace
}  // namespace skin
