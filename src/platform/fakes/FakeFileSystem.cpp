/*
 * Simulates folders and files in memory for tests. m_entries maps each Normal path to whether it
 * is a folder, and m_spelling keeps the path as added so listings show the original case.
 * Special-folder IDs map to paths that are also added as folders. ListFolder filters the direct
 * children of a folder with a simple wildcard match and returns them in key order.
 */
#include "platform/fakes/FakeFileSystem.h"

#include "platform/fakes/FoldCase.h"

namespace platform {

// Both application-data folders exist from the start, together with their parents up to "c:".
FakeFileSystem::FakeFileSystem() {
    SetSpecialFolder(kFolderAppData, kAppData);
    SetSpecialFolder(kFolderCommonAppData, kCommonAppData);
}

std::wstring FakeFileSystem::Normal(const std::wstring& path) {
    std::wstring normal = FoldAscii(path);
    while (!normal.empty() && normal.back() == L'\\') normal.pop_back();
    return normal;
}

std::wstring FakeFileSystem::ParentOf(const std::wstring& path) {
    std::wstring trimmed = path;
    while (!trimmed.empty() && trimmed.back() == L'\\') trimmed.pop_back();
    std::size_t slash = trimmed.rfind(L'\\');
    return slash == std::wstring::npos ? std::wstring() : trimmed.substr(0, slash);
}

std::wstring FakeFileSystem::SpecialFolder(int folderId) {
    auto it = m_specialFolders.find(folderId);
    return it == m_specialFolders.end() ? std::wstring() : it->second;
}

bool FakeFileSystem::FileExists(const std::wstring& path) {
    return m_entries.count(Normal(path)) != 0;
}

bool FakeFileSystem::IsFolder(const std::wstring& path) const {
    std::wstring normal = Normal(path);
    // A drive ("C:") is always there.
    if (normal.size() == 2 && normal[1] == L':') return true;
    auto it = m_entries.find(normal);
    return it != m_entries.end() && it->second;
}

bool FakeFileSystem::MakeDirectory(const std::wstring& path) {
    // The failure switch is checked first. A top-level path such as "C:\x" has "C:" as its parent,
    // which always counts as a folder.
    if (m_makeDirectoryFails || FileExists(path)) return false;
    std::wstring parent = ParentOf(path);
    if (parent.empty() || !IsFolder(parent)) return false;
    m_entries[Normal(path)] = true;
    return true;
}

void FakeFileSystem::SetSpecialFolder(int folderId, const std::wstring& path) {
    if (path.empty()) {
        // Only the mapping is dropped; the folder itself stays in the entries.
        m_specialFolders.erase(folderId);
        return;
    }
    m_specialFolders[folderId] = path;
    AddFolder(path);
}

void FakeFileSystem::AddFolder(const std::wstring& path) {
    for (std::wstring folder = path; !folder.empty(); folder = ParentOf(folder)) {
        m_entries[Normal(folder)] = true;
        // emplace keeps the first spelling of a folder, so adding "C:\Data" and later "c:\data\x"
        // still lists "Data".
        m_spelling.emplace(Normal(folder), folder);
    }
}

void FakeFileSystem::AddFile(const std::wstring& path) {
    std::wstring parent = ParentOf(path);
    if (!parent.empty()) AddFolder(parent);
    // A file replaces a folder of the same path, and its spelling is updated.
    m_entries[Normal(path)] = false;
    m_spelling[Normal(path)] = path;
}

void FakeFileSystem::Remove(const std::wstring& path) {
    // Removes one entry only; anything below it stays listed.
    m_entries.erase(Normal(path));
    m_spelling.erase(Normal(path));
}

// '?' matches one character and '*' any run, including none. Case is not folded here: the keys are
// folded and ListFolder folds the wildcard. "ab.ini" against "*.ini": the star is recorded, '.'
// fails against 'a' and then 'b', and the retry from "b.ini"'s tail matches ".ini" to the end.
bool FakeFileSystem::Matches(const std::wstring& name, const std::wstring& wildcard) {
    // Iterative match with one backtrack point for the last "*".
    std::size_t n = 0, w = 0, starW = std::wstring::npos, starN = 0;
    while (n < name.size()) {
        if (w < wildcard.size() && (wildcard[w] == L'?' || wildcard[w] == name[n])) {
            ++n;
            ++w;
        } else if (w < wildcard.size() && wildcard[w] == L'*') {
            starW = w++;
            starN = n;
        } else if (starW != std::wstring::npos) {
            w = starW + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    while (w < wildcard.size() && wildcard[w] == L'*') ++w;
    return w == wildcard.size();
}

std::vector<FolderEntry> FakeFileSystem::ListFolder(const std::wstring& pattern) {
    std::wstring folder = ParentOf(pattern);
    // The wildcard is what follows the folder and its separator: "C:\Data\*.ini" gives folder
    // "C:\Data" and wildcard "*.ini"; a pattern with no backslash is all wildcard.
    std::wstring wildcard = FoldAscii(pattern.substr(folder.size() + (folder.empty() ? 0 : 1)));
    // "*.*" matches names without a dot too, as on the platform.
    if (wildcard == L"*.*") wildcard = L"*";
    std::vector<FolderEntry> entries;
    if (!IsFolder(folder)) return entries;
    std::wstring prefix = Normal(folder) + L"\\";
    for (const auto& [path, isFolder] : m_entries) {
        if (path.compare(0, prefix.size(), prefix) != 0) continue;
        std::wstring name = path.substr(prefix.size());
        // Only direct children: deeper paths also start with the prefix but contain another
        // backslash.
        if (name.empty() || name.find(L'\\') != std::wstring::npos) continue;
        if (!Matches(name, wildcard)) continue;
        std::wstring spelled = m_spelling.count(path) ? m_spelling[path] : path;
        // The name is cut from the end of the spelled path, which has the same length as the key.
        entries.push_back({spelled.substr(spelled.size() - name.size()), isFolder});
    }
    return entries;
}

}  // namespace platform
