#include "mainwnd/MainLayout.h"

#include <gtest/gtest.h>

namespace mainwnd {
namespace {

TEST(MainLayout, ExpandedPanelLeavesThePageStripOnTheRight) {
    // The client area of the window as it opens on a wide screen.
    const MainLayout layout = ComputeMainLayout(1072, 480, false);
    EXPECT_EQ(layout.page, (Box{772, 0, 300, 480}));
    EXPECT_EQ(layout.toggle, (Box{763, 0, 9, 480}));
    EXPECT_EQ(layout.loading, (Box{763, 0, 309, 480}));
    // Inside the frame lines: one pixel from the left, top and bottom, and from the line
    // that ends where the gap begins.
    EXPECT_EQ(layout.player, (Box{1, 1, 761, 478}));
    EXPECT_EQ(layout.lines[0], (Box{0, 0, 1, 480}));
    EXPECT_EQ(layout.lines[1], (Box{0, 0, 763, 1}));
    EXPECT_EQ(layout.lines[2], (Box{762, 0, 1, 480}));
    EXPECT_EQ(layout.lines[3], (Box{0, 479, 763, 1}));
}

TEST(MainLayout, CollapsedPanelGivesThePlayerTheWholeWidthButTheToggle) {
    const MainLayout layout = ComputeMainLayout(772, 480, true);
    EXPECT_EQ(layout.page.width, 0);
    EXPECT_EQ(layout.loading.width, 0);
    EXPECT_EQ(layout.toggle, (Box{763, 0, 9, 480}));
    EXPECT_EQ(layout.player, (Box{1, 1, 761, 478}));
}

TEST(MainLayout, ATinyClientAreaGivesNoNegativeSizes) {
    for (bool collapsed : {false, true}) {
        const MainLayout layout = ComputeMainLayout(5, 1, collapsed);
        for (const Box& box :
             {layout.player, layout.toggle, layout.page, layout.loading, layout.lines[0],
              layout.lines[1], layout.lines[2], layout.lines[3]}) {
            EXPECT_GE(box.x, 0);
            EXPECT_GE(box.width, 0);
            EXPECT_GE(box.height, 0);
        }
    }
}

}  // namespace
}  // namespace mainwnd
