/*
 * Tests SkinSet against two fakes. FakePlatform supplies files, the string table and message
 * boxes, and FakeSkinPlatform records bitmap loads, sizes, copies, greying and releases. The
 * fixture registers every frame bitmap file in one folder, gives the files sizes and sets the
 * folder. Tests call Load first, then ComputeFrameRects, then the draw calls, and compare the
 * recorded copies with FrameDrawList or with fixed boxes. A missing file makes Load show the
 * damaged-install string, captioned with the product name.
 */
#include "skin/SkinSet.h"

#include <gtest/gtest.h>

#include "platform/fakes/FakePlatform.h"
#include "skin/tests/FakeSkinPlatform.h"

namespace skin {
namespace {

const std::wstring kFolder = L"C:\\Pelbo\\Resource\\Skin\\black\\";
const std::wstring kDamaged = L"客户端程序已经被破坏，请重新安装!";
const std::wstring kProduct = L"Pelbo-Tamrix";
// A non-null device context value, so that draw calls go ahead; tests only compare it with the
// context each copy records.
const DeviceContext kDc = reinterpret_cast<DeviceContext>(0x40);

class SkinSetTest : public ::testing::Test {
protected:
    SkinSetTest() : skins(fake.Services(), graphics, kProduct) {
        fake.Strings().Set(kIdsDamagedInstall, kDamaged);
        for (const wchar_t* file : kFrameBitmapFiles) fake.Files().AddFile(kFolder + file);
        // Every caption strip is 150 x 120, so Load measures buttonWidth 150 / 5 = 30 and
        // rowHeight 120 / 6 = 20.
        for (int strip = kStripTopMax; strip <= kStripNoTopMinClick; ++strip) {
            graphics.sizes[kFrameBitmapFiles[strip]] = {150, 120};
        }
        // The caption pieces are 20 tall, which gives TopHeight 20, and the side and bottom lines
        // give widths 5 and 6 and height 7.
        graphics.sizes[L"top_left_corner.bmp"] = {8, 20};
        graphics.sizes[L"top_right_corner.bmp"] = {10, 20};
        graphics.sizes[L"top_text.bmp"] = {160, 20};
        graphics.sizes[L"leftside_gradient_line.bmp"] = {5, 2};
        graphics.sizes[L"rightside_gradient_line.bmp"] = {6, 2};
        graphics.sizes[L"bottomside_gradient_line.bmp"] = {2, 7};
        skins.SetFolder(kFolder);
    }

    platform::FakePlatform fake;
    FakeSkinPlatform graphics;
    SkinSet skins;
};

TEST_F(SkinSetTest, LoadsEveryFrameBitmapInOrderAndMeasuresIt) {
    ASSERT_TRUE(skins.Load());
    ASSERT_EQ(graphics.loaded.size(), 25u);
    for (int i = 0; i < kFrameBitmapCount; ++i) {
        EXPECT_EQ(graphics.loaded[i], kFolder + kFrameBitmapFiles[i]);
        ASSERT_NE(skins.Bitmap(i), nullptr);
        EXPECT_EQ(graphics.NameOf(skins.Bitmap(i)), kFrameBitmapFiles[i]);
    }
    EXPECT_EQ(skins.Metrics().buttonWidth, 30);
    EXPECT_EQ(skins.Metrics().rowHeight, 20);
    EXPECT_EQ(skins.Metrics().sizes[kMenuRow], (Size{160, 20}));
    EXPECT_EQ(skins.TopHeight(), 20);
    EXPECT_EQ(skins.LeftWidth(), 5);
    EXPECT_EQ(skins.RightWidth(), 6);
    EXPECT_EQ(skins.BottomHeight(), 7);
    EXPECT_EQ(skins.LastPath(), kFolder + L"Mini_3_3.bmp");
    EXPECT_TRUE(fake.Messages().Calls().empty());
    EXPECT_TRUE(graphics.grayed.empty());
}

// Both answers make Load return false and keep every bitmap before kMini. Only OK posts a quit.
// Unload runs before each pass, and the message box calls pile up across the two passes to 2.
TEST_F(SkinSetTest, MissingLastFileWarnsAndKeepsTheBitmapsBeforeIt) {
    struct Case {
        const char* name;
        int answer;
        int quitPosts;
    } cases[] = {{"confirmed", platform::kIdOk, 1}, {"dismissed", platform::kIdCancel, 0}};
    fake.Files().Remove(kFolder + L"Mini_3_3.bmp");
    for (const Case& c : cases) {
        graphics.quitPosts = 0;
        skins.Unload();
        fake.Messages().Script(c.answer);
        EXPECT_FALSE(skins.Load()) << c.name;
        for (int i = 0; i < kMini; ++i) EXPECT_NE(skins.Bitmap(i), nullptr) << c.name << i;
        EXPECT_EQ(skins.Bitmap(kMini), nullptr) << c.name;
        EXPECT_EQ(skins.LastPath(), kFolder + L"Mini_3_3.bmp") << c.name;
        EXPECT_EQ(graphics.quitPosts, c.quitPosts) << c.name;
    }
    ASSERT_EQ(fake.Messages().Calls().size(), 2u);
    const platform::MessageBoxCall& box = fake.Messages().Calls()[0];
    EXPECT_EQ(box.owner, nullptr);
    EXPECT_EQ(box.text, kDamaged);
    EXPECT_EQ(box.caption, kProduct);
    EXPECT_EQ(box.flags, platform::kMbIconWarning);
}

// Only the two files before the removed one reach the loader, and no later bitmap such as kMenuRow
// is loaded.
TEST_F(SkinSetTest, MissingFileStopsTheLoadThere) {
    fake.Files().Remove(kFolder + L"topside_gradient_line.bmp");
    EXPECT_FALSE(skins.Load());
    EXPECT_EQ(graphics.loaded.size(), 2u);
    EXPECT_EQ(skins.Bitmap(kMenuRow), nullptr);
    EXPECT_EQ(fake.Messages().Calls().size(), 1u);
}

// A file the loader rejects leaves a null bitmap, Load still succeeds, and greying skips it; the
// rest are greyed in load order, from kTopLeftCorner to kMini.
TEST_F(SkinSetTest, GrayTurnsEveryLoadedBitmapGrey) {
    graphics.unloadable = {L"top_NewVersion.bmp"};
    skins.SetGray(true);
    ASSERT_TRUE(skins.Load());
    EXPECT_EQ(graphics.grayed.size(), 24u);  // not the file that did not load
    EXPECT_EQ(graphics.grayed.front(), skins.Bitmap(kTopLeftCorner));
    EXPECT_EQ(graphics.grayed.back(), skins.Bitmap(kMini));
}

// The second Unload releases nothing more, because the handles were cleared by the first.
TEST_F(SkinSetTest, UnloadReleasesEveryBitmapOnce) {
    ASSERT_TRUE(skins.Load());
    skins.Unload();
    EXPECT_EQ(graphics.released.size(), 25u);
    for (int i = 0; i < kFrameBitmapCount; ++i) EXPECT_EQ(skins.Bitmap(i), nullptr);
    skins.Unload();
    EXPECT_EQ(graphics.released.size(), 25u);
}

// DrawFrame takes right and bottom coordinates, so 100..700 by 50..450 is the 600 x 400 passed to
// FrameDrawList. Each copy must match its op and the bitmap loaded at that op's index.
TEST_F(SkinSetTest, FrameIsDrawnFromTheDrawListWithTheLoadedBitmaps) {
    ASSERT_TRUE(skins.Load());
    skins.ComputeFrameRects(100, 700);
    EXPECT_EQ(skins.Rects().buttonsRight, 586);  // 600 - 4 - 10
    skins.DrawFrame(kDc, 100, 50, 700, 450, false);
    std::vector<BlitOp> expected = FrameDrawList(skins.Metrics(), skins.Rects(), 600, 400, false);
    ASSERT_EQ(graphics.copies.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(graphics.copies[i].dc, kDc);
        EXPECT_TRUE(graphics.copies[i].op == expected[i]) << i;
        EXPECT_EQ(graphics.copies[i].bitmap, skins.Bitmap(expected[i].bitmap)) << i;
    }
}

// The missing corner measures 0 x 0 and its copies are skipped, which leaves 16 copies, the first
// from the left corner.
TEST_F(SkinSetTest, BitmapThatDidNotLoadIsNotDrawn) {
    graphics.unloadable = {L"top_right_corner.bmp"};
    ASSERT_TRUE(skins.Load());
    EXPECT_EQ(skins.Metrics().sizes[kTopRightCorner], (Size{0, 0}));
    skins.ComputeFrameRects(0, 600);
    skins.DrawFrame(kDc, 0, 0, 600, 400, true);
    EXPECT_EQ(graphics.copies.size(), 16u);
    EXPECT_EQ(graphics.NameOf(graphics.copies[0].bitmap), L"top_left_corner.bmp");
}

// Topmost, not maximised and pressed pick kStripTopMinClick. State 3 takes source row 3 * 20 = 60,
// and the target x is 436 = 586 - 150, so the strip ends at buttonsRight.
TEST_F(SkinSetTest, CaptionButtonsComeFromTheChosenStrip) {
    ASSERT_TRUE(skins.Load());
    skins.ComputeFrameRects(0, 600);
    skins.DrawCaptionButtons(kDc, true, false, true, 3);
    EXPECT_EQ(skins.CurrentStrip(), kStripTopMinClick);
    ASSERT_EQ(graphics.copies.size(), 1u);
    EXPECT_EQ(graphics.NameOf(graphics.copies[0].bitmap), L"top_min_click.bmp");
    EXPECT_TRUE(graphics.copies[0].op ==
                (BlitOp{kStripTopMinClick, {0, 60, 150, 20}, {436, 0, 150, 20}, true}));
}

// The region is 291 x 241, and the right edge's target x is 288 = 291 - 3 rather than 298, so
// mini-frame targets are relative to the given left and top.
TEST_F(SkinSetTest, MiniFrameComesFromTheMiniBitmap) {
    ASSERT_TRUE(skins.Load());
    skins.DrawMiniFrame(kDc, 10, 10, 301, 251);
    ASSERT_EQ(graphics.copies.size(), 4u);
    for (const RecordedCopy& copy : graphics.copies) {
        EXPECT_EQ(copy.bitmap, skins.Bitmap(kMini));
    }
    EXPECT_EQ(graphics.copies[3].op.target, (Box{288, 0, 3, 242}));
}

TEST_F(SkinSetTest, NoDeviceContextDrawsNothing) {
    ASSERT_TRUE(skins.Load());
    skins.ComputeFrameRects(0, 600);
    skins.DrawFrame(nullptr, 0, 0, 600, 400, true);
    skins.DrawMiniFrame(nullptr, 0, 0, 291, 241);
    skins.DrawCaptionButtons(nullptr, true, true, false, 1);
    EXPECT_TRUE(graphics.copies.empty());
}

}  // namespace
}  // namespace skin
