#pragma once
// The skin set's windowing services on GDI: bitmap files loaded as device-dependent
// bitmaps, copies through a temporary memory context with SRCCOPY.

#include <windows.h>

#include "skin/SkinPlatform.h"

namespace skin {

// Turns a bitmap grey in place, whatever the display's depth.
void TurnBitmapGray(HBITMAP bitmap);

class Win32SkinPlatform final : public ISkinPlatform {
public:
    // The calling thread is the user-interface thread whose message loop PostQuit ends.
    Win32SkinPlatform();

    BitmapHandle LoadBitmapFile(const std::wstring& path) override;
    Size BitmapSize(BitmapHandle bitmap) override;
    void TurnGray(BitmapHandle bitmap) override;
    void ReleaseBitmap(BitmapHandle bitmap) override;
    void Copy(DeviceContext dc, BitmapHandle bitmap, const BlitOp& op) override;
    int SizingFrameWidth() override;
    void PostQuit() override;

private:
    DWORD m_uiThread;
};

}  // namespace skin
