#pragma once
// The grey look of a skin: every pixel becomes the weighted sum of its colour channels,
// each weighted channel truncated on its own (so white becomes 254, black stays 0).

#include <cstddef>
#include <cstdint>

namespace skin {

// The grey level of one pixel.
std::uint8_t GrayLevel(std::uint8_t blue, std::uint8_t green, std::uint8_t red);

// Turns `pixelCount` pixels of four bytes each (blue, green, red, and a fourth byte that is
// left alone) grey in place.
void ConvertToGray(std::uint8_t* pixels, std::size_t pixelCount);

}  // namespace skin
