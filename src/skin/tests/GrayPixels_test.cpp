/*
 * Checks the grey conversion. A pixel's level is the sum of its weighted channels, each truncated
 * on its own. The buffer pass rewrites the three colour bytes of each four-byte pixel and leaves
 * the fourth byte alone.
 */
#include "skin/GrayPixels.h"

#include <gtest/gtest.h>

#include <vector>

namespace skin {
namespace {

TEST(GrayPixels, EachWeightedChannelIsTruncatedOnItsOwn) {
    struct Case {
        const char* name;
        std::uint8_t blue, green, red, level;
    } cases[] = {
        {"white", 255, 255, 255, 254},  // 29 + 149 + 76
        {"black", 0, 0, 0, 0},         {"blue", 255, 0, 0, 29},   {"green", 0, 255, 0, 149},
        {"red", 0, 0, 255, 76},        {"dark grey", 9, 9, 9, 8},  // 1.026 + 5.283 + 2.691: 1 + 5 +
                                                                   // 2, not 9
    };
    for (const Case& c : cases) EXPECT_EQ(GrayLevel(c.blue, c.green, c.red), c.level) << c.name;
}

TEST(GrayPixels, ConvertsEveryPixelAndKeepsTheFourthByte) {
    // Three four-byte pixels in blue, green, red, fourth-byte order: white, black and red.
    std::vector<std::uint8_t> pixels = {255, 255, 255, 7, 0, 0, 0, 200, 0, 0, 255, 0};
    ConvertToGray(pixels.data(), 3);
    EXPECT_EQ(pixels, (std::vector<std::uint8_t>{254, 254, 254, 7, 0, 0, 0, 200, 76, 76, 76, 0}));
}

}  // namespace
}  // namespace skin
