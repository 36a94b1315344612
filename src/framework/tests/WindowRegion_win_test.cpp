/*
 * Tests SetRoundedWindowRegion. Rounded corners cut the top-left pixel while a square region keeps
 * it. Repeated calls on a live window, a destroyed window, a null window or a zero width must
 * leave at most one extra GDI object, the region the window holds.
 */
#include "framework/WindowRegion_win.h"

#include <gtest/gtest.h>

#include "framework/tests/GdiObjectCount_win.h"

namespace framework {
namespace {

struct Window {
    Window() {
        hwnd = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 200, 100, nullptr, nullptr,
                               GetModuleHandleW(nullptr), nullptr);
    }
    ~Window() { DestroyWindow(hwnd); }
    HWND hwnd = nullptr;
};

TEST(WindowRegion, RoundedCornersAreCutAndSquareOnesKept) {
    struct Case {
        const char* name;
        int right, bottom, ellipse;
        // Each flag is the expected PtInRegion result for the point named beside it; (right,
        // bottom) is expected outside in both rows.
        bool corner, edgeMiddle, outside;  // (0, 0), (100, 0), (right, bottom) inside?
    } cases[] = {
        {"rounded", 201, 101, 8, false, true, false},
        {"square", 200, 100, 0, true, true, false},
    };
    for (const Case& c : cases) {
        Window window;
        ASSERT_TRUE(SetRoundedWindowRegion(window.hwnd, c.right, c.bottom, c.ellipse)) << c.name;
        // The empty region is only a target that GetWindowRgn copies the window's region into;
        // this handle is deleted after each case while the window keeps its own.
        HRGN region = CreateRectRgn(0, 0, 0, 0);
        ASSERT_NE(GetWindowRgn(window.hwnd, region), ERROR) << c.name;
        EXPECT_EQ(PtInRegion(region, 0, 0) != FALSE, c.corner) << c.name;
        EXPECT_EQ(PtInRegion(region, 100, 0) != FALSE, c.edgeMiddle) << c.name;
        EXPECT_EQ(PtInRegion(region, c.right, c.bottom) != FALSE, c.outside) << c.name;
        DeleteObject(region);
    }
}

TEST(WindowRegion, RegionsBelongToTheWindowAndFailedOnesAreFreed) {
    Window window;
    HWND gone = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                GetModuleHandleW(nullptr), nullptr);
    DestroyWindow(gone);
    const long before = testing::GdiObjectCount();
    for (int i = 0; i < 50; ++i) {
        EXPECT_TRUE(SetRoundedWindowRegion(window.hwnd, 201, 101, 8));
        EXPECT_FALSE(SetRoundedWindowRegion(gone, 201, 101, 8));
        EXPECT_FALSE(SetRoundedWindowRegion(nullptr, 201, 101, 8));
        EXPECT_FALSE(SetRoundedWindowRegion(window.hwnd, 0, 101, 8));
    }
    // Fifty rounds of three failing calls each would pile up objects if failed regions were kept;
    // the bound allows only the one held by the window.
    EXPECT_LE(testing::GdiObjectCount(), before + 1);  // the region the window holds
}

}  // namespace
}  // namespace framework
