#pragma once
// The frame bitmaps of one skin folder: loaded (optionally turned grey) and measured, the
// caption rectangles computed for a window width, and the normal frame, the mini frame
// and the caption buttons drawn.

#include <array>
#include <string>

#include "platform/Platform.h"
#include "skin/FrameGeometry.h"
#include "skin/SkinPlatform.h"

namespace skin {

// String resource: the installation is damaged.
constexpr unsigned kIdsDamagedInstall = 192;

class SkinSet {
public:
    // `productName` is the caption of the warning about a missing file.
    SkinSet(platform::Platform& platform, ISkinPlatform& graphics, std::wstring productName);
    ~SkinSet();
    SkinSet(const SkinSet&) = delete;
    SkinSet& operator=(const SkinSet&) = delete;

    // The full skin folder, ending with a backslash; set before Load.
    void SetFolder(std::wstring folder) { m_folder = std::move(folder); }
    const std::wstring& Folder() const { return m_folder; }
    // Turn every bitmap grey while loading; set before Load.
    void SetGray(bool gray) { m_gray = gray; }
    bool Gray() const { return m_gray; }

    // Loads the frame bitmaps in order. A missing file tells the user (and ends the message
    // loop when the user confirms) and stops: false, with the files before it kept.
    bool Load();
    void Unload();

    void ComputeFrameRects(int left, int right);
    void DrawFrame(DeviceContext dc, int left, int top, int right, int bottom, bool offerUpdate);
    void DrawMiniFrame(DeviceContext dc, int left, int top, int right, int bottom);
    void DrawCaptionButtons(DeviceContext dc, bool topmost, bool maximised, bool pressed,
                            int state);

    const FrameMetrics& Metrics() const { return m_metrics; }
    const FrameRects& Rects() const { return m_rects; }
    BitmapHandle Bitmap(int index) const { return m_bitmaps[index]; }
    int CurrentStrip() const { return m_currentStrip; }
    const std::wstring& LastPath() const { return m_lastPath; }

    // Border sizes the window reserves for the frame.
    int TopHeight() const { return m_metrics.H(kTopLeftCorner); }
    int LeftWidth() const { return m_metrics.W(kLeftFiller); }
    int RightWidth() const { return m_metrics.W(kRightFiller); }
    int BottomHeight() const { return m_metrics.H(kBottomFiller); }

private:
    void Run(DeviceContext dc, const BlitOp& op);

    platform::Platform& m_platform;
    ISkinPlatform& m_graphics;
    std::wstring m_productName;
    std::wstring m_folder;
    bool m_gray = false;
    std::array<BitmapHandle, kFrameBitmapCount> m_bitmaps{};
    FrameMetrics m_metrics;
    FrameRects m_rects;
    int m_currentStrip = kStripNoTopMin;
    std::wstring m_lastPath;
};

}  // namespace skin
