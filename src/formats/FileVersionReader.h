#pragma once
// The version information of an executable file: its fixed version record and twelve
// named strings from the string table that suits the user's language. The product name
// captions the program's message boxes; the client version string goes to the update
// service and the usage reports.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace formats {

// The platform's fixed file-information record, 13 words copied as they stand.
struct FixedFileInfo {
    uint32_t words[13] = {};

    uint32_t Signature() const { return words[0]; }  // 0xFEEF04BD when present
    uint32_t StructVersion() const { return words[1]; }
    uint32_t FileVersionMs() const { return words[2]; }
    uint32_t FileVersionLs() const { return words[3]; }
    uint32_t ProductVersionMs() const { return words[4]; }
    uint32_t ProductVersionLs() const { return words[5]; }
    uint32_t FileFlagsMask() const { return words[6]; }
    uint32_t FileFlags() const { return words[7]; }
    uint32_t FileOs() const { return words[8]; }
    uint32_t FileType() const { return words[9]; }
    uint32_t FileSubtype() const { return words[10]; }
    uint32_t FileDateMs() const { return words[11]; }
    uint32_t FileDateLs() const { return words[12]; }
};

// The string names read, in order. "OriginalFileName" is spelled so on purpose; the
// lookup ignores case, so files that write "OriginalFilename" match it.
inline constexpr std::array<const wchar_t*, 12> kVersionValueNames = {
    L"CompanyName",    L"FileDescription",  L"FileVersion",  L"InternalName",
    L"LegalCopyright", L"OriginalFileName", L"ProductName",  L"ProductVersion",
    L"Comments",       L"LegalTrademarks",  L"PrivateBuild", L"SpecialBuild",
};

class FileVersionReader {
public:
    // `userLanguage`: the user's default language id. The string table read is that of
    // the first translation in this language, else the first in the same primary language
    // (low 8 bits), then the same two tests for neutral (0) and for English (9), else the
    // first translation.
    explicit FileVersionReader(uint16_t userLanguage);
    // The user's default language of the system (0x0409 where there is no such setting).
    FileVersionReader();

    // Reads the version resource of the file. False, with everything empty and the fixed
    // record zero, when the file cannot be read, is not a PE image, has no version
    // resource or a malformed one. A resource without a translation list loads with
    // empty strings.
    bool Load(const std::wstring& path);
    // The same for an image already in memory.
    bool LoadFromMemory(const std::vector<uint8_t>& image);
#ifdef _WIN32
    // Load of the running program's own file.
    bool LoadSelf();
#endif

    std::wstring FileVersion() const;
    std::wstring LegalCopyright() const;
    std::wstring ProductName() const;
    // The file version followed by ".Zereru" (just ".Zereru" when nothing was loaded).
    std::wstring ClientVersionString() const;
    // The value of one of kVersionValueNames; empty for any other name.
    std::wstring Value(const std::wstring& name) const;
    const FixedFileInfo& Fixed() const { return m_fixed; }

private:
    void Reset();
    bool ReadResource(const std::vector<uint8_t>& data);

    uint16_t m_userLanguage;
    FixedFileInfo m_fixed;
    std::array<std::wstring, kVersionValueNames.size()> m_values;
};

}  // namespace formats
