#include "platform/fakes/FakeFileSystem.h"

#include "platform/fakes/FoldCase.h"

namespace platform {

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
    if (m_makeDirectoryFails || FileExists(path)) return false;
    std::wstring parent = ParentOf(path);
    if (parent.empty() || !IsFolder(parent)) return false;
    m_entries[Normal(path)] = true;
    return true;
}

void FakeFileSystem::SetSpecialFolder(int folderId, const std::wstring& path) {
    if (path.empty()) {
        m_specialFolders.erase(folderId);
        return;
    }
    m_specialFolders[folderId] = path;
    AddFolder(path);
}

void FakeFileSystem::AddFolder(const std::wstring& path) {
    for (std::wstring folder = path; !folder.empty(); folder = ParentOf(folder)) {
        m_entries[Normal(folder)] = true;
    }
}

void FakeFileSystem::AddFile(const std::wstring& path) {
    std::wstring parent = ParentOf(path);
    if (!parent.empty()) AddFolder(parent);
    m_entries[Normal(path)] = false;
}

void FakeFileSystem::Remove(const std::wstring& path) { m_entries.erase(Normal(path)); }

}  // namespace platform
