#pragma once
// Files and folders, and the shell's special folders.

#include <string>
#include <vector>

namespace platform {

// Shell special folder ids (the platform's CSIDL numbers).
constexpr int kFolderAppData = 26;        // the user's application data
constexpr int kFolderCommonAppData = 35;  // application data of all users

// One match of a folder listing.
struct FolderEntry {
    std::wstring name;  // the name within its folder
    bool folder = false;
};

class IFileSystem {
public:
    virtual ~IFileSystem() = default;

    // The folder's path without a trailing backslash; empty when unknown.
    virtual std::wstring SpecialFolder(int folderId) = 0;
    virtual bool FileExists(const std::wstring& path) = 0;     // a file or a folder
    virtual bool MakeDirectory(const std::wstring& path) = 0;  // one level
    // The files and folders that match a pattern whose last part may hold the wildcards
    // "*" and "?" ("C:\\a\\*.xml"), in the order the platform returns them, without "."
    // and "..". Empty when the folder does not exist.
    virtual std::vector<FolderEntry> ListFolder(const std::wstring& pattern) = 0;
};

}  // namespace platform
