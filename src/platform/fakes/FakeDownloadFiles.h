#pragma once
// In-memory files for the update client: each file is its bytes, folders are implied by
// the files in them or made explicitly. Paths compare ignoring ASCII case. Tests can make
// files unreadable or writes fail after a number of bytes.

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/DownloadFiles.h"

namespace platform {

class FakeDownloadFiles final : public IDownloadFiles {
public:
    static constexpr const wchar_t* kTemp = L"C:\\Users\\Tester\\AppData\\Local\\Temp\\";
    static constexpr const wchar_t* kProgram = L"Pelbo-Tamrix.exe";

    FakeDownloadFiles();

    std::wstring TempFolder() override { return m_temp; }
    std::wstring ProgramFileName() override { return kProgram; }
    bool IsFolder(const std::wstring& path) override;
    bool IsFile(const std::wstring& path) override;
    bool CreateFolders(const std::wstring& path) override;
    // Names count up from 0x1000 in lower-case hexadecimal.
    bool CreateUniqueFile(const std::wstring& folder, const std::wstring& prefix,
                          const std::wstring& suffix, std::wstring* path) override;
    std::vector<FolderEntry> ListFolder(const std::wstring& pattern) override;
    bool DeleteFile(const std::wstring& path) override;
    bool MoveReplace(const std::wstring& from, const std::wstring& to) override;
    std::unique_ptr<IFile> OpenReadWrite(const std::wstring& path, bool* existed) override;
    std::unique_ptr<IFile> OpenRead(const std::wstring& path) override;

    void SetTempFolder(const std::wstring& path) { m_temp = path; }
    void PutFile(const std::wstring& path, std::string content);
    bool HasFile(const std::wstring& path) const;
    std::string Content(const std::wstring& path) const;
    // Every file path, as spelled when created.
    std::vector<std::wstring> AllFiles() const;
    void SetUnreadable(const std::wstring& path) { m_unreadable.insert(Normal(path)); }
    // How many times a file was opened for reading only.
    int OpenReads() const { return m_openReads; }
    // Writes fail once the file would grow past this many bytes.
    void SetWriteLimit(uint64_t bytes) { m_writeLimit = bytes; }

    struct Entry {
        std::wstring spelling;
        std::string content;
    };

private:
    static std::wstring Normal(const std::wstring& path);
    static std::wstring Parent(const std::wstring& path);

    std::wstring m_temp = kTemp;
    std::map<std::wstring, std::shared_ptr<Entry>> m_files;  // normal path -> file
    std::set<std::wstring> m_folders;                        // normal paths
    std::set<std::wstring> m_unreadable;
    std::atomic<int> m_openReads{0};
    uint64_t m_writeLimit = UINT64_MAX;
    unsigned m_nextUnique = 0x1000;
};

}  // namespace platform
