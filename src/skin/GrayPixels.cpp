/*
 * Applies the weighted grey formula to four-byte pixels in place, writing the same level into the
 * first three bytes of each.
 */
#include "skin/GrayPixels.h"

namespace skin {

std::uint8_t GrayLevel(std::uint8_t blue, std::uint8_t green, std::uint8_t red) {
    // Each product is truncated on its own: grey 100 gives 11 + 58 + 29 = 98, not 100.
    int b = static_cast<int>(blue * 0.114);
    int g = static_cast<int>(green * 0.587);
    int r = static_cast<int>(red * 0.299);
    return static_cast<std::uint8_t>(b + g + r);  // at most 29 + 149 + 76 = 254
}

void ConvertToGray(std::uint8_t* pixels, std::size_t pixelCount) {
    // The pointer moves four bytes per pixel, so the buffer must hold 4 * pixelCount bytes.
    for (std::size_t i = 0; i < pixelCount; ++i, pixels += 4) {
        std::uint8_t level = GrayLevel(pixels[0], pixels[1], pixels[2]);
        pixels[0] = pixels[1] = pixels[2] = level;
    }
}

}  // namespace skin
