#pragma once
// In-memory files and folders. Paths are opaque strings compared ignoring ASCII case; a
// trailing backslash is ignored. The user's and the common application-data folders exist
// from the start.

#include <map>
#include <string>

#include "platform/FileSystem.h"

namespace platform {

class FakeFileSystem final : public IFileSystem {
public:
    static constexpr const wchar_t* kAppData = L"C:\\Users\\Tester\\AppData\\Roaming";
    static constexpr const wchar_t* kCommonAppData = L"C:\\ProgramData";

    FakeFileSystem();

    std::wstring SpecialFolder(int folderId) override;
    bool FileExists(const std::wstring& path) override;
    // One level: fails when the path exists or its parent folder does not.
    bool MakeDirectory(const std::wstring& path) override;
    // Entries in the order of their names (ignoring ASCII case), as NTFS returns them.
    std::vector<FolderEntry> ListFolder(const std::wstring& pattern) override;

    // An empty path makes the folder unknown; another path is added as a folder.
    void SetSpecialFolder(int folderId, const std::wstring& path);
    void AddFolder(const std::wstring& path);
    void AddFile(const std::wstring& path);
    void Remove(const std::wstring& path);
    bool IsFolder(const std::wstring& path) const;
    // The folder part of a path ("C:\a\b.ini" -> "C:\a"); empty when there is none.
    static std::wstring ParentOf(const std::wstring& path);
    void SetMakeDirectoryFails(bool fails) { m_makeDirectoryFails = fails; }

private:
    static std::wstring Normal(const std::wstring& path);

    static bool Matches(const std::wstring& name, const std::wstring& wildcard);

    std::map<std::wstring, bool> m_entries;  // normal path -> is a folder
    std::map<std::wstring, std::wstring> m_spelling;  // normal path -> path as added
    std::map<int, std::wstring> m_specialFolders;
    bool m_makeDirectoryFails = false;
};

}  // namespace platform
