#include "update/ReleaseVersion.h"

#include <vector>

namespace update {

namespace {

bool IsVersionChar(wchar_t c) {
    return (c >= L'0' && c <= L'9') || (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') ||
           c == L'.' || c == L'_' || c == L'-';
}

// The leading dot-separated parts that are all digits, each as its digits without leading
// zeros (so that numbers of any length compare without overflow).
std::vector<std::wstring> NumericParts(const std::wstring& version) {
    std::vector<std::wstring> parts;
    std::size_t start = 0;
    while (start <= version.size()) {
        std::size_t end = version.find(L'.', start);
        if (end == std::wstring::npos) end = version.size();
        std::wstring part = version.substr(start, end - start);
        if (part.empty()) break;
        for (wchar_t c : part) {
            if (c < L'0' || c > L'9') return parts;
        }
        std::size_t first = part.find_first_not_of(L'0');
        parts.push_back(first == std::wstring::npos ? std::wstring() : part.substr(first));
        start = end + 1;
    }
    return parts;
}

// <0, 0, >0 as the number a is less than, equal to or greater than b.
int CompareNumbers(const std::wstring& a, const std::wstring& b) {
    if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
    return a.compare(b);
}

}  // namespace

bool IsAcceptableVersionText(const std::wstring& version) {
    if (version.empty() || version.size() > kMaxVersionText) return false;
    for (wchar_t c : version) {
        if (!IsVersionChar(c)) return false;
    }
    return true;
}

bool IsNewerVersion(const std::wstring& offered, const std::wstring& installed) {
    const std::vector<std::wstring> a = NumericParts(offered);
    const std::vector<std::wstring> b = NumericParts(installed);
    const std::size_t count = a.size() > b.size() ? a.size() : b.size();
    for (std::size_t i = 0; i < count; ++i) {
        int order = CompareNumbers(i < a.size() ? a[i] : std::wstring(),
                                   i < b.size() ? b[i] : std::wstring());
        if (order != 0) return order > 0;
    }
    return false;
}

}  // namespace update
