/*
 * Supplies the real-window pieces the control tests need. BitmapFolder writes bitmap files byte by
 * byte so a test knows every pixel a control loads, and deletes them with their folder when it
 * goes out of scope. Canvas gives a control a magenta background to paint onto through
 * WM_PRINTCLIENT, so GetPixel can tell what was drawn from what was left. HostDialog builds its
 * controls from an in-memory template and keeps every WM_COMMAND it gets in commands, in arrival
 * order.
 */
#pragma once
// Fixtures of the control tests: bitmap files written into a temporary folder, a canvas
// that a control paints on for WM_PRINTCLIENT, and a dialog that hosts the controls.

#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "framework/Dialog_win.h"
#include "framework/tests/TestTemplates_win.h"

namespace skin::testing {

class BitmapFolder {
public:
    BitmapFolder() {
        // The process id and a counter shared by all instances keep the folders of one run, and of
        // runs side by side, apart.
        static unsigned counter = 0;
        wchar_t temp[MAX_PATH] = {};
        GetTempPathW(MAX_PATH, temp);
        m_folder = std::wstring(temp) + L"pelbo-controls-" +
                   std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(++counter);
        // A failure here is not reported; later writes then fail, and Write still returns the
        // path.
        CreateDirectoryW(m_folder.c_str(), nullptr);
    }
    ~BitmapFolder() {
        // Only files written successfully are listed and deleted; the folder goes only once it is
        // empty.
        for (const std::wstring& file : m_files) DeleteFileW(file.c_str());
        RemoveDirectoryW(m_folder.c_str());
    }
    BitmapFolder(const BitmapFolder&) = delete;
    BitmapFolder& operator=(const BitmapFolder&) = delete;

    std::wstring PathOf(const std::wstring& name) const { return m_folder + L"\\" + name; }

    // A 24-bit bitmap file whose pixel (x, y) has colour(x, y); returns its path.
    std::wstring Write(const std::wstring& name, int width, int height,
                       const std::function<COLORREF(int x, int y)>& colour) {
        // 24-bit rows are padded to a multiple of four bytes; for width 5, 15 bytes round up to
        // 16.
        const int stride = (width * 3 + 3) & ~3;
        std::vector<std::uint8_t> pixels(static_cast<size_t>(stride) * height);
        for (int y = 0; y < height; ++y) {
            // Rows are stored bottom-up.
            std::uint8_t* row = pixels.data() + static_cast<size_t>(height - 1 - y) * stride;
            for (int x = 0; x < width; ++x) {
                const COLORREF c = colour(x, y);
                // Bitmap files store each pixel as blue, green, red.
                row[x * 3] = GetBValue(c);
                row[x * 3 + 1] = GetGValue(c);
                row[x * 3 + 2] = GetRValue(c);
            }
        }
        BITMAPINFOHEADER info = {};
        info.biSize = sizeof(info);
        info.biWidth = width;
        // A positive height marks the bottom-up row order used above.
        info.biHeight = height;
        info.biPlanes = 1;
        info.biBitCount = 24;
        info.biCompression = BI_RGB;
        BITMAPFILEHEADER file = {};
        // The bitmap file signature.
        file.bfType = 0x4D42;
        // The pixels follow both headers directly; a 24-bit image has no colour table.
        file.bfOffBits = sizeof(file) + sizeof(info);
        file.bfSize = file.bfOffBits + static_cast<DWORD>(pixels.size());
        std::string bytes(reinterpret_cast<const char*>(&file), sizeof(file));
        bytes.append(reinterpret_cast<const char*>(&info), sizeof(info));
        bytes.append(reinterpret_cast<const char*>(pixels.data()), pixels.size());
        return WriteRaw(name, bytes);
    }

    std::wstring WriteRaw(const std::wstring& name, const std::string& bytes) {
        const std::wstring path = PathOf(name);
        // CREATE_ALWAYS overwrites a file of the same name; the path is returned even when the
        // file could not be opened.
        HANDLE handle = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle != INVALID_HANDLE_VALUE) {
            DWORD written = 0;
            WriteFile(handle, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
            CloseHandle(handle);
            m_files.push_back(path);
        }
        return path;
    }

private:
    std::wstring m_folder;
    std::vector<std::wstring> m_files;
};

// A memory bitmap of the screen's format that a window paints on through WM_PRINTCLIENT.
class Canvas {
public:
    Canvas(int width, int height) {
        HDC screen = GetDC(nullptr);
        m_dc = CreateCompatibleDC(screen);
        m_bitmap = CreateCompatibleBitmap(screen, width, height);
        ReleaseDC(nullptr, screen);
        // The initial bitmap is kept so the destructor can select it back, since DeleteObject does
        // not delete a bitmap still selected into a context.
        m_old = SelectObject(m_dc, m_bitmap);
        RECT all = {0, 0, width, height};
        // Magenta marks pixels the window did not paint.
        HBRUSH magenta = CreateSolidBrush(RGB(255, 0, 255));
        FillRect(m_dc, &all, magenta);
        DeleteObject(magenta);
    }
    ~Canvas() {
        SelectObject(m_dc, m_old);
        DeleteObject(m_bitmap);
        DeleteDC(m_dc);
    }
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    // Lets `window` paint its client area here.
    Canvas& Print(HWND window) {
        // PRF_ERASEBKGND also asks for the background to be erased into this context.
        SendMessageW(window, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(m_dc),
                     PRF_CLIENT | PRF_ERASEBKGND);
        return *this;
    }
    // Reads from the memory bitmap, as a COLORREF.
    COLORREF At(int x, int y) const { return GetPixel(m_dc, x, y); }
    HDC Dc() const { return m_dc; }

private:
    HDC m_dc = nullptr;
    HBITMAP m_bitmap = nullptr;
    HGDIOBJ m_old = nullptr;
};

// A modeless dialog with an owner-drawn button (1001) and a notifying static (1002); it
// records the commands it receives.
class HostDialog : public framework::CDialog {
public:
    static constexpr UINT kButton = 1001;
    static constexpr UINT kLabel = 1002;

    HostDialog() : CDialog(0) {
        using framework::testing_templates::Control;
        using framework::testing_templates::Template;
        SetTemplate(
            Template({Control(kButton, u"BUTTON", BS_OWNERDRAW | WS_VISIBLE, 10, 10, 60, 20),
                      Control(kLabel, u"STATIC", SS_NOTIFY | WS_VISIBLE, 100, 5, 9, 100)},
                     WS_POPUP | WS_CAPTION | WS_VISIBLE));
    }

    std::vector<std::pair<UINT, UINT>> commands;

protected:
    // Records each command as its id and notification code, e.g. a click on the label arrives as
    // {kLabel, STN_CLICKED}.
    bool OnCommand(UINT id, UINT code, HWND) override {
        commands.push_back({id, code});
        return true;
    }
};

}  // namespace skin::testing
