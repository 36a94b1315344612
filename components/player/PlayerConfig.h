#pragma once
// The player's configuration file (the skin's player\tamriconfig.xml): the colours the
// player paints with. Any colour the file does not give keeps its default, and a file that
// is missing or not XML leaves every default in place.

#include <cstdint>
#include <string>

namespace tamriplayer {

// Colours as 0xRRGGBB.
struct Palette {
    std::uint32_t background = 0x101820;
    std::uint32_t panel = 0x1C2A36;
    std::uint32_t text = 0xE8EEF2;
    std::uint32_t accent = 0x2F9BFF;
    std::uint32_t muted = 0x8A99A6;
};

// Reads colours from XML text. A colour is named by an attribute or by an element whose
// name is one of background, panel, text, accent, muted (letter case ignored), with a
// value "#RRGGBB" or "RRGGBB"; the first one found in document order wins. Returns false
// when the text is not well-formed XML (the palette is then left as it was).
bool ReadPalette(const std::string& xmlText, Palette& palette);

// The palette in greys: each colour becomes the grey of its luminance.
Palette GrayPalette(const Palette& palette);

// "#RRGGBB" or "RRGGBB" to 0xRRGGBB; false for anything else.
bool ParseColour(const std::string& text, std::uint32_t& colour);

}  // namespace tamriplayer
