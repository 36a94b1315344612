/*
 * Reads a colour palette from XML and makes a gray copy of it. Walk visits elements in document
 * order: an element's attributes first, then its text when it has no child elements, then its
 * children. Offer matches each name case-insensitively against the five kSlots entries and stores
 * the first value that parses as a colour, so later matches for that slot are ignored. Slots never
 * found keep the values the palette already had.
 */
#include "PlayerConfig.h"

#include <tinyxml2.h>

#include <cctype>

namespace tamriplayer {
namespace {

struct Slot {
    const char* name;
    // Pointer to the Palette member that the slot's name fills.
    std::uint32_t Palette::*colour;
};

const Slot kSlots[] = {
    {"background", &Palette::background}, {"panel", &Palette::panel}, {"text", &Palette::text},
    {"accent", &Palette::accent},         {"muted", &Palette::muted},
};

bool SameName(const char* a, const char* b) {
    for (; *a && *b; ++a, ++b) {
        if (std::tolower(static_cast<unsigned char>(*a)) !=
            std::tolower(static_cast<unsigned char>(*b))) {
            return false;
        }
    }
    return *a == *b;
}

std::string Trimmed(const char* text) {
    std::string value = text ? text : "";
    const size_t first = value.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return {};
    const size_t last = value.find_last_not_of(" \t\r\n");
    return value.substr(first, last - first + 1);
}

void Offer(const char* name, const char* value, Palette& palette, bool (&found)[5]) {
    for (size_t i = 0; i < 5; ++i) {
        // A value that fails to parse leaves the slot open for a later match.
        if (found[i] || !SameName(name, kSlots[i].name)) continue;
        std::uint32_t colour = 0;
        if (ParseColour(Trimmed(value), colour)) {
            palette.*kSlots[i].colour = colour;
            found[i] = true;
        }
    }
}

void Walk(const tinyxml2::XMLElement* element, Palette& palette, bool (&found)[5], int depth) {
    // Deeper nesting than any configuration needs is not followed.
    if (depth > 32) return;
    for (; element; element = element->NextSiblingElement()) {
        for (const tinyxml2::XMLAttribute* attribute = element->FirstAttribute(); attribute;
             attribute = attribute->Next()) {
            Offer(attribute->Name(), attribute->Value(), palette, found);
        }
        if (!element->FirstChildElement())
            Offer(element->Name(), element->GetText(), palette, found);
        Walk(element->FirstChildElement(), palette, found, depth + 1);
    }
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::uint32_t Gray(std::uint32_t colour) {
    const std::uint32_t r = (colour >> 16) & 0xFF, g = (colour >> 8) & 0xFF, b = colour & 0xFF;
    // The usual luma weights, in thousandths. Example: 0xFF0000 gives 255 * 299 / 1000 = 76 =
    // 0x4C, so 0x4C4C4C.
    const std::uint32_t y = (r * 299 + g * 587 + b * 114) / 1000;
    return (y << 16) | (y << 8) | y;
}

}  // namespace

bool ParseColour(const std::string& text, std::uint32_t& colour) {
    // Exactly six hex digits in either case, with or without a leading #: "#1a2B3c" gives
    // 0x1A2B3C, while "fff" and "#1234567" are refused.
    const std::string digits = !text.empty() && text[0] == '#' ? text.substr(1) : text;
    if (digits.size() != 6) return false;
    std::uint32_t value = 0;
    for (char c : digits) {
        const int digit = HexDigit(c);
        if (digit < 0) return false;
        value = value * 16 + static_cast<std::uint32_t>(digit);
    }
    colour = value;
    return true;
}

bool ReadPalette(const std::string& xmlText, Palette& palette) {
    tinyxml2::XMLDocument document;
    if (document.Parse(xmlText.c_str(), xmlText.size()) != tinyxml2::XML_SUCCESS) return false;
    // A parse failure has already returned, leaving palette untouched.
    Palette read = palette;
    bool found[5] = {};
    Walk(document.FirstChildElement(), read, found, 0);
    palette = read;
    return true;
}

Palette GrayPalette(const Palette& palette) {
    Palette gray;
    // Each slot listed in kSlots is converted; bits above the low 24 are dropped by Gray.
    for (const Slot& slot : kSlots) gray.*slot.colour = Gray(palette.*slot.colour);
    return gray;
}

}  // namespace tamriplayer
