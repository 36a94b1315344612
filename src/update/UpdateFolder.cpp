#include "update/UpdateFolder.h"

#include <cwctype>
#include <vector>

namespace update {

namespace {

bool SameTextIgnoringCase(const std::wstring& a, const std::wstring& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (std::towlower(a[i]) != std::towlower(b[i])) return false;
    }
    return true;
}

// A full path as Windows resolves it before it opens anything: "/" read as "\", repeated
// separators collapsed, "." steps dropped and ".." steps taken. Only drive-absolute paths
// ("C:\...") are resolved; anything else (relative, device or stream syntax) gives empty.
std::wstring NormalFullPath(const std::wstring& path) {
    if (path.size() < 3 || path[1] != L':' || (path[2] != L'\\' && path[2] != L'/')) return {};
    const wchar_t drive = path[0];
    if (!((drive >= L'A' && drive <= L'Z') || (drive >= L'a' && drive <= L'z'))) return {};
    std::vector<std::wstring> steps;
    std::size_t start = 3;
    while (start <= path.size()) {
        std::size_t end = path.find_first_of(L"\\/", start);
        if (end == std::wstring::npos) end = path.size();
        std::wstring step = path.substr(start, end - start);
        if (step == L"..") {
            if (!steps.empty()) steps.pop_back();
        } else if (!step.empty() && step != L".") {
            steps.push_back(std::move(step));
        }
        start = end + 1;
    }
    std::wstring full = path.substr(0, 2);
    for (const std::wstring& step : steps) full += L"\\" + step;
    return full;
}

}  // namespace

std::wstring UpgradeFolder(std::wstring tempFolder, const std::wstring& programFileName) {
    if (tempFolder.empty() || programFileName.empty()) return {};
    if (tempFolder.back() != L'\\') tempFolder.push_back(L'\\');
    return tempFolder + programFileName + L"\\Upgrade";
}

bool IsInFolder(const std::wstring& path, const std::wstring& folder) {
    const std::wstring full = NormalFullPath(path);
    const std::wstring base = NormalFullPath(folder);
    if (full.empty() || base.empty() || full.size() <= base.size() + 1) return false;
    if (!SameTextIgnoringCase(full.substr(0, base.size()), base)) return false;
    if (full[base.size()] != L'\\') return false;
    // No stream ("x.exe:hidden"), wildcard or other name Windows would not take as a file.
    return full.find_first_of(L":*?\"<>|", base.size()) == std::wstring::npos;
}

}  // namespace update
