#pragma once
// In-memory INI files with the reading and writing rules of the platform's profile
// functions: section and key names compared ignoring case and surrounding blanks, blanks
// around a value and one pair of matching quotes dropped on reading, a write rewriting the
// whole file. A new file is UTF-16 with a byte-order mark; an existing file keeps its
// encoding. A file without a mark is in the ANSI code page, which the fake takes to be
// Latin-1 (one byte per character up to U+00FF); a write of a text that code page cannot
// hold turns such a file into UTF-16 with all its content.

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
    std::vector<std::wstring> SectionNames(const std::wstring& path) override;

    // Every write fails (a read-only file or folder).
    void SetReadOnly(bool readOnly) { m_readOnly = readOnly; }
    // A text in the fake's ANSI code page; none when that code page cannot hold it.
    static std::optional<std::vector<uint8_t>> AnsiBytes(const std::wstring& text);

    // A file as it lies on disk: FF FE starts UTF-16LE, EF BB BF UTF-8, anything else is
    // taken as text in the ANSI code page.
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
