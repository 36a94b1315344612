#pragma once
// Private-profile (INI) files: sections and keys as the platform's profile functions
// treat them (names case-insensitive, surrounding blanks and one pair of quotes around a
// value dropped on reading).

#include <string>
#include <vector>

namespace platform {

class IProfileFiles {
public:
    virtual ~IProfileFiles() = default;

    // Writes one value. A file that does not exist yet is created as UTF-16 (with a
    // byte-order mark), so that every text survives whatever the system's code page. An
    // existing file in the ANSI code page stays so until a section, key or value arrives
    // that the code page cannot hold: the file is then rewritten as UTF-16 with all it
    // held, and the write fails, writing nothing, when that cannot be done.
    virtual bool WriteString(const std::wstring& path, const std::wstring& section,
                             const std::wstring& key, const std::wstring& value) = 0;
    // The whole value; empty when the file, section or key is missing.
    virtual std::wstring ReadString(const std::wstring& path, const std::wstring& section,
                                    const std::wstring& key) = 0;
    // The names of the file's sections in the order they stand; none when the file is
    // missing.
    virtual std::vector<std::wstring> SectionNames(const std::wstring& path) = 0;
};

}  // namespace platform
