#pragma once
// What the skin set asks of the windowing system: bitmap files, copies into a device
// context, the sizing-frame metric, and the end of the user-interface thread's message
// loop. The program uses the GDI implementation (SkinPlatform_win.h); tests record.

#include <string>

#include "skin/FrameGeometry.h"

namespace skin {

using BitmapHandle = void*;   // null: no bitmap
using DeviceContext = void*;  // null: nothing to draw on

class ISkinPlatform {
public:
    virtual ~ISkinPlatform() = default;

    // Null when the file is not a loadable bitmap.
    virtual BitmapHandle LoadBitmapFile(const std::wstring& path) = 0;
    virtual Size BitmapSize(BitmapHandle bitmap) = 0;
    // Turns the bitmap's pixels grey (ConvertToGray).
    virtual void TurnGray(BitmapHandle bitmap) = 0;
    virtual void ReleaseBitmap(BitmapHandle bitmap) = 0;
    // Copies the op's source part of `bitmap` to its target in `dc`.
    virtual void Copy(DeviceContext dc, BitmapHandle bitmap, const BlitOp& op) = 0;
    virtual int SizingFrameWidth() = 0;
    // Asks the user-interface thread's message loop to end.
    virtual void PostQuit() = 0;
};

}  // namespace skin
