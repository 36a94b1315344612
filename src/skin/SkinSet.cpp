/*
 * Owns the frame bitmaps of one skin and draws through the ISkinPlatform it was given. Load fills
 * the bitmap array and m_metrics, ComputeFrameRects turns the metrics into m_rects for a window
 * width, and each Draw method asks the geometry functions for a list of blit operations and runs
 * it against the loaded bitmaps. The metrics and rects are read as they stand, so they must be
 * ready before drawing; an empty bitmap slot is simply not copied.
 */
#include "skin/SkinSet.h"

#include <utility>

namespace skin {

SkinSet::SkinSet(platform::Platform& platform, ISkinPlatform& graphics, std::wstring productName)
    : m_platform(platform), m_graphics(graphics), m_productName(std::move(productName)) {}

SkinSet::~SkinSet() { Unload(); }

bool SkinSet::Load() {
    for (int i = 0; i < kFrameBitmapCount; ++i) {
        // m_lastPath keeps the file last tried, so after a failure it names the missing one.
        m_lastPath = m_folder + kFrameBitmapFiles[i];
        if (!m_platform.files.FileExists(m_lastPath)) {
            int answer =
                m_platform.messages.Show(nullptr, m_platform.strings.Text(kIdsDamagedInstall),
                                         m_productName, platform::kMbIconWarning);
            // Only an OK answer ends the message loop; either way loading stops, and later slots
            // keep what they held.
            if (answer == platform::kIdOk) m_graphics.PostQuit();
            return false;
        }
        // A bitmap loaded earlier into this slot (Load without Unload) is not leaked.
        if (m_bitmaps[i]) m_graphics.ReleaseBitmap(m_bitmaps[i]);
        m_bitmaps[i] = m_graphics.LoadBitmapFile(m_lastPath);
        // A file that exists but does not load leaves a null slot and a zero size, and loading
        // carries on.
        m_metrics.sizes[i] = m_bitmaps[i] ? m_graphics.BitmapSize(m_bitmaps[i]) : Size{};
        // Greying happens as each bitmap loads, so a change of SetGray needs another Load.
        if (m_gray && m_bitmaps[i]) m_graphics.TurnGray(m_bitmaps[i]);
        // The strip size takes whatever size is already recorded for kStripTopMax at this point in
        // the loop.
        if (i == kStripNoTopMinClick) SetStripSize(m_metrics, m_metrics.sizes[kStripTopMax]);
    }
    return true;
}

void SkinSet::Unload() {
    for (BitmapHandle& bitmap : m_bitmaps) {
        if (bitmap) m_graphics.ReleaseBitmap(bitmap);
        // Slots are cleared so a later Unload or the destructor does not release them twice.
        bitmap = nullptr;
    }
}

void SkinSet::ComputeFrameRects(int left, int right) {
    m_rects = skin::ComputeFrameRects(m_metrics, left, right, m_graphics.SizingFrameWidth());
}

void SkinSet::Run(DeviceContext dc, const BlitOp& op) {
    // An empty slot makes the operation do nothing.
    if (m_bitmaps[op.bitmap]) m_graphics.Copy(dc, m_bitmaps[op.bitmap], op);
}

void SkinSet::DrawFrame(DeviceContext dc, int left, int top, int right, int bottom,
                        bool offerUpdate) {
    if (!dc) return;
    for (const BlitOp& op :
         FrameDrawList(m_metrics, m_rects, right - left, bottom - top, offerUpdate)) {
        Run(dc, op);
    }
}

void SkinSet::DrawMiniFrame(DeviceContext dc, int left, int top, int right, int bottom) {
    if (!dc) return;
    for (const BlitOp& op : MiniFrameDrawList(right - left, bottom - top)) Run(dc, op);
}

void SkinSet::DrawCaptionButtons(DeviceContext dc, bool topmost, bool maximised, bool pressed,
                                 int state) {
    if (!dc) return;
    // The chosen strip is kept for CurrentStrip.
    m_currentStrip = ChooseStrip(topmost, maximised, pressed);
    Run(dc, CaptionButtonsOp(m_metrics, m_rects, m_currentStrip, state));
}

}  // namespace skin
