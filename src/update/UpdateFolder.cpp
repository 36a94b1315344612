#include "update/UpdateFolder.h"

#include <cwctype>

namespace update {

namespace {

bool SameTextIgnoringCase(const std::wstring& a, const std::wstring& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (std::towlower(a[i]) != std::towlower(b[i])) return false;
    }
    return true;
}

// A step that would leave the folder or name something else than a plain file.
bool HasUnsafeStep(const std::wstring& relative) {
    std::size_t start = 0;
    while (start <= relative.size()) {
        std::size_t end = relative.find_first_of(L"\\/", start);
        if (end == std::wstring::npos) end = relative.size();
        const std::wstring step = relative.substr(start, end - start);
        if (step.empty() || step == L"." || step == L"..") return true;
        start = end + 1;
    }
    return relative.find_first_of(L":*?\"<>|") != std::wstring::npos;
}

}  // namespace

std::wstring UpgradeFolder(std::wstring tempFolder, const std::wstring& programFileName) {
    if (tempFolder.empty() || programFileName.empty()) return {};
    if (tempFolder.back() != L'\\') tempFolder.push_back(L'\\');
    return tempFolder + programFileName + L"\\Upgrade";
}

bool IsInFolder(const std::wstring& path, const std::wstring& folder) {
    if (folder.empty() || path.size() <= folder.size() + 1) return false;
    std::wstring base = folder;
    while (!base.empty() && (base.back() == L'\\' || base.back() == L'/')) base.pop_back();
    if (base.empty() || path.size() <= base.size() + 1) return false;
    if (!SameTextIgnoringCase(path.substr(0, base.size()), base)) return false;
    if (path[base.size()] != L'\\' && path[base.size()] != L'/') return false;
    return !HasUnsafeStep(path.substr(base.size() + 1));
}

}  // namespace update
