#pragma once
// Files and folders, and the shell's special folders.

#include <string>

namespace platform {

// Shell special folder ids (the platform's CSIDL numbers).
constexpr int kFolderAppData = 26;        // the user's application data
constexpr int kFolderCommonAppData = 35;  // application data of all users

class IFileSystem {
public:
    virtual ~IFileSystem() = default;

    // The folder's path without a trailing backslash; empty when unknown.
    virtual std::wstring SpecialFolder(int folderId) = 0;
    virtual bool FileExists(const std::wstring& path) = 0;     // a file or a folder
    virtual bool MakeDirectory(const std::wstring& path) = 0;  // one level
};

}  // namespace platform
