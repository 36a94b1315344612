/*
 * Converts between wide strings, UTF-16, UTF-8 and the byte form of registry string values,
 * without platform calls. Conversions from a wide string walk it with ForEachCodePoint, and each
 * Put helper emits one code point, PutWide producing UTF-16 or UTF-32 to match wchar_t. In the
 * UTF-8 directions invalid input becomes U+FFFD, while the UTF-16 paths keep lone surrogates.
 */
#include "platform/Text.h"

namespace platform {

namespace {

// Appends one code point as UTF-16 units.
void PutUtf16(char32_t cp, std::u16string& out) {
    // Example: U+1F600 minus 0x10000 is 0xF600, giving 0xD800 + 0x3D = 0xD83D and 0xDC00 + 0x200 =
    // 0xDE00.
    if (cp >= 0x10000 && cp <= 0x10FFFF) {
        cp -= 0x10000;
        out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
        out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
        // Below 0x10000 the value passes as one unit, lone surrogates included; values beyond
        // Unicode become U+FFFD.
        out.push_back(static_cast<char16_t>(cp > 0x10FFFF ? 0xFFFD : cp));
    }
}

void PutUtf8(char32_t cp, std::string& out) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        // Example: U+20AC gives 0xE2, 0x82, 0xAC.
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

// Code points of a wide string: UTF-16 where wchar_t is 16-bit, UTF-32 elsewhere. Lone
// surrogates are kept as they are, so that text read from outside survives a round trip.
template <typename Fn>
void ForEachCodePoint(const std::wstring& text, Fn fn) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t c = static_cast<char32_t>(text[i]);
        // Only a high surrogate directly followed by a low one is joined (0xD83D 0xDE00 gives
        // U+1F600); any other surrogate goes out alone, unchanged.
        if (sizeof(wchar_t) == 2 && c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size()) {
            char32_t low = static_cast<char32_t>(text[i + 1]) & 0xFFFF;
            if (low >= 0xDC00 && low <= 0xDFFF) {
                c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
                ++i;
            }
        }
        fn(c & 0x1FFFFF);
    }
}

void PutWide(char32_t cp, std::wstring& out) {
    if (sizeof(wchar_t) == 2 && cp >= 0x10000) {
        cp -= 0x10000;
        out.push_back(static_cast<wchar_t>(0xD800 + (cp >> 10)));
        out.push_back(static_cast<wchar_t>(0xDC00 + (cp & 0x3FF)));
    } else {
        out.push_back(static_cast<wchar_t>(cp));
    }
}

}  // namespace

std::u16string ToUtf16(const std::wstring& text) {
    std::u16string out;
    out.reserve(text.size());
    ForEachCodePoint(text, [&](char32_t cp) { PutUtf16(cp, out); });
    return out;
}

std::wstring FromUtf16(const std::u16string& text) {
    std::wstring out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        }
        PutWide(c, out);
    }
    return out;
}

std::size_t Utf16Length(const std::wstring& text) {
    std::size_t units = 0;
    // Counts what ToUtf16 would produce, two units per supplementary code point and one otherwise,
    // so "a" followed by U+1F600 counts 3.
    ForEachCodePoint(text, [&](char32_t cp) { units += cp >= 0x10000 && cp <= 0x10FFFF ? 2 : 1; });
    return units;
}

std::string ToUtf8(const std::wstring& text) {
    std::string out;
    out.reserve(text.size());
    ForEachCodePoint(text, [&](char32_t cp) {
        bool surrogate = cp >= 0xD800 && cp <= 0xDFFF;
        PutUtf8(surrogate || cp > 0x10FFFF ? 0xFFFD : cp, out);
    });
    return out;
}

std::wstring FromUtf8(const std::string& text) {
    std::wstring out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        unsigned char b = static_cast<unsigned char>(text[i]);
        // `extra` is the number of continuation bytes named by the lead byte: 0xxxxxxx 0, 110xxxxx
        // 1, 1110xxxx 2, 11110xxx 3; a stray continuation byte or 0xF8 and up gives -1.
        int extra = b < 0x80 ? 0 : (b >> 5) == 6 ? 1 : (b >> 4) == 14 ? 2 : (b >> 3) == 30 ? 3 : -1;
        char32_t cp = extra == 0   ? b
                      : extra == 1 ? (b & 0x1F)
                      : extra == 2 ? (b & 0x0F)
                                   : (b & 0x07);
        // For a multi-byte lead, all its continuation bytes must lie inside the text, so a
        // sequence cut off at the end fails here.
        bool ok = extra >= 0 && i + extra < text.size() + (extra == 0 ? 1 : 0);
        for (int k = 1; ok && k <= extra; ++k) {
            unsigned char c = static_cast<unsigned char>(text[i + k]);
            if ((c & 0xC0) != 0x80) {
                ok = false;
            } else {
                cp = (cp << 6) | (c & 0x3F);
            }
        }
        if (ok && extra > 0) {
            // Rejects overlong forms, for example 0xC0 0x80 decoding to 0, below the two-byte
            // minimum 0x80, as well as surrogates and values past 0x10FFFF.
            static const char32_t kMin[] = {0, 0x80, 0x800, 0x10000};
            ok = cp >= kMin[extra] && cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF);
        }
        if (!ok) {
            PutWide(0xFFFD, out);
            // Only the lead byte is skipped, so the bytes after a bad one are decoded afresh: 0xE2
            // 0x41 gives U+FFFD then "A".
            ++i;
            continue;
        }
        PutWide(cp, out);
        i += static_cast<std::size_t>(extra) + 1;
    }
    return out;
}

// UTF-16 little-endian bytes plus a two-byte terminator, so an empty text gives two zero bytes.
std::vector<uint8_t> ToRegString(const std::wstring& text) {
    std::u16string units = ToUtf16(text);
    std::vector<uint8_t> data;
    data.reserve((units.size() + 1) * 2);
    for (char16_t u : units) {
        data.push_back(static_cast<uint8_t>(u & 0xFF));
        data.push_back(static_cast<uint8_t>(u >> 8));
    }
    data.push_back(0);
    data.push_back(0);
    return data;
}

std::wstring FromRegString(const std::vector<uint8_t>& data) {
    std::u16string units;
    // Stops at the first zero unit, so data with or without a terminator reads the same, and an
    // odd last byte is dropped.
    for (std::size_t i = 0; i + 1 < data.size(); i += 2) {
        char16_t u = static_cast<char16_t>(data[i] | (data[i + 1] << 8));
        if (u == 0) break;
        units.push_back(u);
    }
    return FromUtf16(units);
}

}  // namespace platform
