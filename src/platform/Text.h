#pragma once
// Conversions between the program's wide strings and the encodings it meets: UTF-16
// (registry data; wchar_t is 32-bit on Linux, so units are counted explicitly), UTF-8.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

std::u16string ToUtf16(const std::wstring& text);
std::wstring FromUtf16(const std::u16string& text);
// Length in UTF-16 code units.
std::size_t Utf16Length(const std::wstring& text);

std::string ToUtf8(const std::wstring& text);
std::wstring FromUtf8(const std::string& text);

// A string value as the registry stores it: UTF-16LE with a terminator.
std::vector<uint8_t> ToRegString(const std::wstring& text);
// The text of UTF-16LE data up to its first terminator (or its end when there is none;
// an odd last byte is ignored).
std::wstring FromRegString(const std::vector<uint8_t>& data);

}  // namespace platform
