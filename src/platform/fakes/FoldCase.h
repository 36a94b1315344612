#pragma once
// Names compared as the platform compares registry, profile and file names. ASCII case
// folding is all the program's own names need.

#include <string>

namespace platform {

inline wchar_t FoldAscii(wchar_t c) { return c >= L'A' && c <= L'Z' ? c - L'A' + L'a' : c; }

inline std::wstring FoldAscii(std::wstring text) {
    for (wchar_t& c : text) c = FoldAscii(c);
    return text;
}

inline bool EqualsIgnoreAsciiCase(const std::wstring& a, const std::wstring& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (FoldAscii(a[i]) != FoldAscii(b[i])) return false;
    }
    return true;
}

}  // namespace platform
