/*
 * Checks ChooseSkinFolder and InitialPlacement. The skin choice builds the skin list only for a
 * stored index up to 0x7FFFFFFF. A listed index whose folder exists gives
 * "Resource\Skin\<folder>\". An unlisted or out-of-range index gives red if present, and anything
 * else gives black. Placement picks a wide or narrow window by screen width and centres it.
 */
#include "mainwnd/StartupChoices.h"

#include <gtest/gtest.h>

#include <set>

namespace mainwnd {
namespace {

skin::SkinList ShippedSkins() {
    skin::SkinList list;
    list[0] = {0, L"经典黑", L"black"};
    list[1] = {1, L"热情红", L"red"};
    list[7] = {7, L"运动", L"sport"};
    return list;
}

struct SkinCase {
    const char* name;
    std::optional<std::uint32_t> stored;
    std::set<std::wstring> existing;  // folders present in the program folder
    const wchar_t* expected;
};

class SkinChoiceTest : public ::testing::TestWithParam<SkinCase> {};

TEST_P(SkinChoiceTest, PicksTheFolder) {
    const SkinCase& c = GetParam();
    int listBuilds = 0;
    const skin::SkinList list = ShippedSkins();
    SkinChoiceServices services;
    // Counts how often the chooser asks for the list, so a lazily built list can be checked.
    services.skinList = [&]() -> const skin::SkinList& {
        ++listBuilds;
        return list;
    };
    services.folderExists = [&](const std::wstring& folder) {
        return c.existing.count(folder) > 0;
    };
    EXPECT_EQ(ChooseSkinFolder(c.stored, services), c.expected);
    // Expects one list build for a stored index up to 0x7FFFFFFF, and none when nothing is stored
    // or the index is past that range.
    EXPECT_EQ(listBuilds, c.stored ? (*c.stored <= 0x7FFFFFFFu ? 1 : 0) : 0);
}

const std::set<std::wstring> kAll = {L"Resource\\Skin\\black\\", L"Resource\\Skin\\red\\",
                                     L"Resource\\Skin\\sport\\"};

INSTANTIATE_TEST_SUITE_P(
    Cases, SkinChoiceTest,
    ::testing::Values(
        SkinCase{"NothingStoredIsBlack", std::nullopt, kAll, L"Resource\\Skin\\black\\"},
        SkinCase{"ListedIndexUsesItsFolder", 7u, kAll, L"Resource\\Skin\\sport\\"},
        SkinCase{"ListedBlack", 0u, kAll, L"Resource\\Skin\\black\\"},
        SkinCase{"UnlistedIndexIsRed", 5u, kAll, L"Resource\\Skin\\red\\"},
        SkinCase{"IndexPastTheIdRangeIsRed", 0x80000000u, kAll, L"Resource\\Skin\\red\\"},
        SkinCase{"UnlistedIndexWithoutRedFallsBackToBlack",
                 5u,
                 {L"Resource\\Skin\\black\\"},
                 L"Resource\\Skin\\black\\"},
        SkinCase{"ListedSkinWhoseFolderIsGoneFallsBack",
                 7u,
                 {L"Resource\\Skin\\black\\", L"Resource\\Skin\\red\\"},
                 L"Resource\\Skin\\black\\"}),
    [](const ::testing::TestParamInfo<SkinCase>& param) { return std::string(param.param.name); });

// Width 1280 takes the wide size. It is centred at (1280 - 1080) / 2 = 100 and (1024 - 510) / 2 =
// 257, and the player is 325 narrower and 85 shorter than the window.
TEST(InitialPlacement, WideScreenGetsTheWidePlayerCentred) {
    const Placement p = InitialPlacement(1280, 1024);
    EXPECT_EQ(p.width, 1080);
    EXPECT_EQ(p.playerWidth, 755);
    EXPECT_EQ(p.height, 510);
    EXPECT_EQ(p.playerHeight, 425);
    EXPECT_EQ(p.x, 100);
    EXPECT_EQ(p.y, 257);
}

TEST(InitialPlacement, NarrowScreenGetsTheNarrowPlayer) {
    // Width 1279 takes the narrow size. The odd remainder rounds down, (1279 - 1020) / 2 = 129,
    // and (768 - 510) / 2 = 129.
    const Placement p = InitialPlacement(1279, 768);
    EXPECT_EQ(p.width, 1020);
    EXPECT_EQ(p.playerWidth, 695);
    EXPECT_EQ(p.x, 129);
    EXPECT_EQ(p.y, 129);
}

}  // namespace
}  // namespace mainwnd
