#pragma once
// The files the update client works with: its download folder below the user's temporary
// folder, partial downloads written piece by piece, finished packages moved into place.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/FileSystem.h"

namespace platform {

// An open file. Positions are byte offsets from the start.
class IFile {
public:
    virtual ~IFile() = default;
    virtual uint64_t Size() = 0;
    virtual bool Seek(uint64_t position) = 0;
    // Writes all bytes at the current position and moves past them.
    virtual bool Write(const void* data, uint32_t size) = 0;
    // Reads up to `capacity` bytes; *read == 0 at the end of the file.
    virtual bool Read(void* buffer, uint32_t capacity, uint32_t* read) = 0;
    // Cuts the file at the current position.
    virtual bool Truncate() = 0;
};

class IDownloadFiles {
public:
    virtual ~IDownloadFiles() = default;

    // The user's temporary folder with its trailing backslash; empty when unknown.
    virtual std::wstring TempFolder() = 0;
    // The running program's file name without its folder ("Pelbo-Tamrix.exe").
    virtual std::wstring ProgramFileName() = 0;

    virtual bool IsFolder(const std::wstring& path) = 0;
    virtual bool IsFile(const std::wstring& path) = 0;
    // Creates the folder with every missing level; true when it exists afterwards.
    virtual bool CreateFolders(const std::wstring& path) = 0;
    // Creates a new empty file `folder` + prefix + four hexadecimal digits + suffix whose
    // name was not taken, and gives its full path.
    virtual bool CreateUniqueFile(const std::wstring& folder, const std::wstring& prefix,
                                  const std::wstring& suffix, std::wstring* path) = 0;
    // As IFileSystem::ListFolder.
    virtual std::vector<FolderEntry> ListFolder(const std::wstring& pattern) = 0;
    virtual bool DeleteFile(const std::wstring& path) = 0;
    // Renames a file, replacing a file of the new name.
    virtual bool MoveReplace(const std::wstring& from, const std::wstring& to) = 0;

    // Opens a file for reading and writing (shared for both), creating it when missing;
    // `existed` tells whether it was there before. Null when it cannot be opened.
    virtual std::unique_ptr<IFile> OpenReadWrite(const std::wstring& path, bool* existed) = 0;
    // Opens an existing file for reading. Null when it cannot be opened.
    virtual std::unique_ptr<IFile> OpenRead(const std::wstring& path) = 0;
};

}  // namespace platform
