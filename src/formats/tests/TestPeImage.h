#pragma once
// Builds small PE images with a version resource for the reader's tests: the version
// record tree as the resource compiler lays it out, wrapped in a PE32 or PE32+ image
// with a code section and a resource section.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace formats {
namespace test_image {

struct VersionRecord {
    std::u16string key;
    uint16_t type = 0;  // 0 binary, 1 text
    std::vector<uint8_t> value;
    uint16_t valueLength = 0;  // as recorded
    std::vector<VersionRecord> children;
};

// How the lengths of text values are recorded: the resource compiler counts characters
// with the terminator; other tools leave the terminator out or count bytes.
enum class TextLength { kCharacters, kCharactersWithoutTerminator, kBytes };

struct StringTable {
    std::u16string key;  // "080404B0"
    std::vector<std::pair<std::u16string, std::u16string>> strings;
};

struct VersionInfoContent {
    std::vector<uint32_t> fixed;  // 13 words; empty: no fixed record
    bool hasTranslation = true;
    std::vector<std::pair<uint16_t, uint16_t>> translations;  // language, code page
    std::vector<StringTable> tables;
    bool varFileInfoFirst = false;
    TextLength textLength = TextLength::kCharacters;
};

std::vector<uint32_t> SampleFixedRecord();
VersionRecord MakeVersionInfo(const VersionInfoContent& content);
std::vector<uint8_t> Serialize(const VersionRecord& root);

struct PeOptions {
    bool pe32Plus = false;
    // Bytes placed before the version data, so that it starts off a 4-byte boundary of
    // the file.
    std::size_t dataShift = 0;
};

// File offsets of the parts of a built image that tests change.
struct PeImage {
    std::vector<uint8_t> bytes;
    std::size_t peHeader = 0;  // the "PE\0\0" signature
    std::size_t optionalHeader = 0;
    std::size_t resourceSectionHeader = 0;
    std::size_t resourceRoot = 0;
    std::size_t versionTypeEntry = 0;  // the root entry of type 16
    std::size_t nameDirectory = 0;
    std::size_t languageDirectory = 0;
    std::size_t dataEntry = 0;
    std::size_t versionData = 0;

    // Offset of the first version record with that key at or after `from` (default: the
    // version data's start); aborts the test program when there is none.
    std::size_t RecordOf(const std::u16string& key, std::size_t from = 0) const;
    void PutU16(std::size_t offset, uint16_t value);
    void PutU32(std::size_t offset, uint32_t value);
    uint16_t U16(std::size_t offset) const;
};

// An image whose resource section holds `versionData` as its version resource; without
// data the section has other resources only.
PeImage BuildPe(const std::vector<uint8_t>& versionData, const PeOptions& options = {});

}  // namespace test_image
}  // namespace formats
