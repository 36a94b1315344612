/*
 * Supports skin tests that run the shipped skin folders against the real file system and GDI. It
 * finds the skin folders next to the test executable and provides a 32-bit memory canvas to draw
 * into and save as a bitmap file. It also reads single pixels of loaded bitmaps and offers a
 * fixture that builds loaded SkinSets over fake registry, profile, clock, message and string
 * services. Skins draw into a MemoryCanvas's device context, and tests then read its pixels or
 * save it for inspection.
 */
#pragma once
// The shipped skins over the real files and GDI, and memory device contexts to draw them
// into, for the skin tests under Wine.

#include <windows.h>

#include <cstdio>
#include <string>

#include <gtest/gtest.h>

#include <memory>

#include "platform/Win32Platform_win.h"
#include "platform/fakes/FakePlatform.h"
#include "skin/SkinPlatform_win.h"
#include "skin/SkinSet.h"

namespace skin {
namespace test {

inline std::wstring ExecutableFolder() {
    wchar_t path[MAX_PATH] = {};
    DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring folder(path, length);
    // The folder keeps its trailing backslash; a path with no backslash gives an empty folder,
    // since npos + 1 is 0.
    return folder.substr(0, folder.find_last_of(L'\\') + 1);
}

inline std::wstring SkinBase() { return ExecutableFolder() + L"Pelbo-Tamrix\\Resource\\Skin\\"; }

constexpr COLORREF kUntouched = RGB(255, 0, 255);

// A 32-bit top-down DIB selected into a memory device context.
class MemoryCanvas {
public:
    MemoryCanvas(int width, int height) : m_width(width), m_height(height) {
        BITMAPINFO info = {};
        info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        info.bmiHeader.biWidth = width;
        // A negative height makes the DIB top-down, so row 0 is the top of the picture.
        info.bmiHeader.biHeight = -height;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        m_dc = CreateCompatibleDC(nullptr);
        m_bitmap = CreateDIBSection(m_dc, &info, DIB_RGB_COLORS, &m_bits, nullptr, 0);
        m_old = SelectObject(m_dc, m_bitmap);
        // Pre-filling with kUntouched lets tests tell which pixels a skin never drew.
        Fill(0, 0, width, height, kUntouched);
    }
    ~MemoryCanvas() {
        // The old object goes back in before the bitmap is deleted, because a bitmap still
        // selected into a device context is not deleted.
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
        // Flushes pending GDI drawing, so the bits written out are the final ones.
        GdiFlush();
        BITMAPINFOHEADER header = {};
        header.biSize = sizeof(header);
        header.biWidth = m_width;
        header.biHeight = -m_height;
        header.biPlanes = 1;
        header.biBitCount = 32;
        header.biCompression = BI_RGB;
        // 32-bit rows need no padding, so width times height times four covers the whole image.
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
        // A failed close also counts as failure, even when every write succeeded.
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
inline COLORREF BitmapPixel(BitmapHandle bitmap, int x, int y) {
    HDC dc = CreateCompatibleDC(nullptr);
    // Selecting the bitmap into a scratch context is what lets GetPixel read it; the previous
    // object is restored before the context is deleted.
    HGDIOBJ old = SelectObject(dc, static_cast<HBITMAP>(bitmap));
    COLORREF colour = GetPixel(dc, x, y);
    SelectObject(dc, old);
    DeleteDC(dc);
    return colour;
}

// Skin sets over the real files and GDI; message boxes are recorded, not shown.
class ShippedSkins : public ::testing::Test {
protected:
    // The file system must exist before m_services takes a reference to it, which relies on
    // m_files being declared before m_services.
    ShippedSkins()
        : m_files(platform::MakeWin32FileSystem()),
          m_services{m_fake.Registry(), m_fake.Profiles(), *m_files,
                     m_fake.Clock(),    m_fake.Messages(), m_fake.Strings()} {}

    std::unique_ptr<SkinSet> Loaded(const std::wstring& folder, bool gray = false) {
        auto skins = std::make_unique<SkinSet>(m_services, m_graphics, L"Pelbo-Tamrix");
        skins->SetFolder(SkinBase() + folder + L"\\");
        skins->SetGray(gray);
        // EXPECT_TRUE only records a failure, so the set is returned even when loading failed.
        EXPECT_TRUE(skins->Load()) << "skin " << std::string(folder.begin(), folder.end());
        return skins;
    }

    platform::FakePlatform m_fake;
    std::unique_ptr<platform::IFileSystem> m_files;
    platform::Platform m_services;
    Win32SkinPlatform m_graphics;
};

inline constexpr const wchar_t* kFolders[] = {L"black", L"red", L"sport"};

}  // namespace test
}  // namespace skin
