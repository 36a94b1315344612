#pragma once
// In-memory INI files with the reading and writing rules of the platform's profile
// functions: section and key names compared ignoring case and surrounding blanks, blanks
// around a value and one pair of matching quotes dropped on reading, a write rewriting the
// whole file. A new file is UTF-16 with a byte-order mark; an existing file keeps its
// encoding (a file without a mark stands for the ANSI code page and is held as UTF-8).

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/ProfileFiles.h"

namespace platform {

class FakeFileSystem;

class FakeProfileFiles final : public IProfileFiles {
public:
    // With a file system, a write needs the file's folder to exist there, as on the
    // platform, and a file it creates shows up in it.
    explicit FakeProfileFiles(FakeFileSystem* files = nullptr);

    bool WriteString(const std::wstring& path, const std::wstring& section, const std::wstring& key,
                     const std::wstring& value) override;
    std::wstring ReadString(const std::wstring& path, const std::wstring& section,
                            const std::wstring& key) override;

    // Every write fails (a read-only file or folder).
    void SetReadOnly(bool readOnly) { m_readOnly = readOnly; }
    // A file as it lies on disk: FF FE starts UTF-16LE, EF BB BF UTF-8, anything else is
    // taken as narrow text.
    void PutFile(const std::wstring& path, const std::vector<uint8_t>& bytes);
    bool Exists(const std::wstring& path) const;
    std::optional<std::vector<uint8_t>> FileBytes(const std::wstring& path) const;
    // The file's text without its byte-order mark.
    std::optional<std::wstring> FileText(const std::wstring& path) const;
    // How many writes changed a file.
    std::size_t WriteCount() const { return m_writeCount; }

private:
    enum class Encoding { Narrow, Utf16, Utf8WithMark };
    struct File {
        Encoding encoding = Encoding::Utf16;
        std::wstring text;
    };

    static std::wstring Key(const std::wstring& path);

    FakeFileSystem* m_fileSystem;
    std::map<std::wstring, File> m_files;  // by folded path
    bool m_readOnly = false;
    std::size_t m_writeCount = 0;
};

}  // namespace platform
