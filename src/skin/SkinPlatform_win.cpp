/*
 * Implements the skin set's graphics services on GDI. Bitmaps are loaded from files with
 * LoadImageW and handed out as opaque handles that ReleaseBitmap deletes; Copy selects a bitmap
 * into a temporary memory context for each blit. TurnBitmapGray reads the pixels out, turns them
 * grey with ConvertToGray and writes them back into the same bitmap. PostQuit posts to the thread
 * recorded at construction, whichever thread calls it.
 */
#include "skin/SkinPlatform_win.h"

#include <vector>

#include "skin/GrayPixels.h"

namespace skin {

Win32SkinPlatform::Win32SkinPlatform() : m_uiThread(GetCurrentThreadId()) {}

BitmapHandle Win32SkinPlatform::LoadBitmapFile(const std::wstring& path) {
    // Zero sizes keep the file's own dimensions; a failed load yields null.
    return LoadImageW(nullptr, path.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE);
}

Size Win32SkinPlatform::BitmapSize(BitmapHandle bitmap) {
    BITMAP info = {};
    // An unreadable handle gives a zero size.
    if (!GetObjectW(static_cast<HBITMAP>(bitmap), sizeof(info), &info)) return {};
    return {info.bmWidth, info.bmHeight};
}

void Win32SkinPlatform::TurnGray(BitmapHandle handle) {
    TurnBitmapGray(static_cast<HBITMAP>(handle));
}

void TurnBitmapGray(HBITMAP bitmap) {
    BITMAP bits = {};
    if (!bitmap || !GetObjectW(bitmap, sizeof(bits), &bits)) return;
    const Size size = {bits.bmWidth, bits.bmHeight};
    // An empty size would give a zero buffer and a failed read, so it stops here.
    if (size.width <= 0 || size.height <= 0) return;
    // The pixels are read and written as 32-bit DIB rows, which is the same four bytes per
    // pixel whatever the display's own depth is.
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = size.width;
    // A negative height asks for top-down rows; GetDIBits and SetDIBits share this header, so rows
    // go back where they came from.
    info.bmiHeader.biHeight = -size.height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    // Four bytes per pixel and no row padding, since 32-bit rows are always DWORD aligned; e.g. 10
    // by 3 gives 120 bytes.
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(size.width) * size.height * 4);
    HDC screen = GetDC(nullptr);
    if (!screen) return;
    // Pixels are written back only when every row was read, so a partial read never leaves the
    // bitmap half converted.
    if (GetDIBits(screen, bitmap, 0, size.height, pixels.data(), &info, DIB_RGB_COLORS) ==
        size.height) {
        // ConvertToGray takes the pixel count, not the byte count.
        ConvertToGray(pixels.data(), pixels.size() / 4);
        SetDIBits(screen, bitmap, 0, size.height, pixels.data(), &info, DIB_RGB_COLORS);
    }
    ReleaseDC(nullptr, screen);
}

void Win32SkinPlatform::ReleaseBitmap(BitmapHandle bitmap) {
    DeleteObject(static_cast<HBITMAP>(bitmap));
}

void Win32SkinPlatform::Copy(DeviceContext target, BitmapHandle bitmap, const BlitOp& op) {
    auto dc = static_cast<HDC>(target);
    HDC memory = CreateCompatibleDC(dc);
    if (!memory) return;
    // The bitmap is selected out again before DeleteDC so it stays usable for later copies.
    HGDIOBJ old = SelectObject(memory, static_cast<HBITMAP>(bitmap));
    if (op.stretch) {
        StretchBlt(dc, op.target.x, op.target.y, op.target.width, op.target.height, memory,
                   op.source.x, op.source.y, op.source.width, op.source.height, SRCCOPY);
    } else {
        // BitBlt copies one to one, so the source takes the target's size.
        BitBlt(dc, op.target.x, op.target.y, op.target.width, op.target.height, memory, op.source.x,
               op.source.y, SRCCOPY);
    }
    SelectObject(memory, old);
    DeleteDC(memory);
}

int Win32SkinPlatform::SizingFrameWidth() { return GetSystemMetrics(SM_CXFRAME); }

void Win32SkinPlatform::PostQuit() { PostThreadMessageW(m_uiThread, WM_QUIT, 0, 0); }

}  // namespace skin
