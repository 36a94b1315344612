/*
 * Reads a PE image from disk or takes one already in memory, finds its version resource with
 * FindVersionResource, and parses that resource with VersionBlock into the 13-word fixed record
 * and one string for each name in kVersionValueNames. Load and LoadFromMemory call Reset on entry
 * and again on any failure or exception, so a false result always leaves empty strings and a zero
 * fixed record. ReadResource reads the root value first, then the translation list. It picks one
 * translation for the user's language and looks up each name under "\StringFileInfo\" plus that
 * translation's eight hex digits. The accessors index m_values, which follows the order of
 * kVersionValueNames.
 */
#include "formats/FileVersionReader.h"

#include <exception>
#include <filesystem>
#include <fstream>

#include "platform/Text.h"
#include "formats/PeResources.h"
#include "formats/VersionBlock.h"

namespace formats {

namespace {

// Far above any executable of ours; keeps a stray path from filling the memory of a
// 32-bit process.
constexpr std::uintmax_t kMaxImageSize = std::uintmax_t{256} << 20;
// 13 words of 4 bytes, so 52 bytes; the root value's declared length must equal this exactly.
constexpr std::size_t kFixedRecordSize = sizeof(FixedFileInfo::words);
// These indices must match the positions in kVersionValueNames: 2 is FileVersion, 4 is
// LegalCopyright and 6 is ProductName.
constexpr std::size_t kFileVersionIndex = 2;
constexpr std::size_t kLegalCopyrightIndex = 4;
constexpr std::size_t kProductNameIndex = 6;

// False for an empty path, a missing or non-regular file, a size error, a file over the cap, an
// open failure or a short read. The error_code overloads keep the filesystem queries from
// throwing.
bool ReadWholeFile(const std::wstring& path, std::vector<uint8_t>* bytes) {
    if (path.empty()) return false;
    // u8path gives the platform's wide name on Windows and UTF-8 bytes elsewhere, so
    // names outside the ANSI code page open too.
    const std::filesystem::path file = std::filesystem::u8path(platform::ToUtf8(path));
    std::error_code error;
    if (!std::filesystem::is_regular_file(file, error)) return false;
    const std::uintmax_t size = std::filesystem::file_size(file, error);
    if (error || size > kMaxImageSize) return false;
    std::ifstream in(file, std::ios::binary);
    if (!in) return false;
    // The size cap keeps this cast within size_t; an allocation failure throws and is caught in
    // Load.
    bytes->resize(static_cast<std::size_t>(size));
    in.read(reinterpret_cast<char*>(bytes->data()), static_cast<std::streamsize>(size));
    return in.gcount() == static_cast<std::streamsize>(size);
}

// Little-endian, and the caller must guarantee four readable bytes. For example, bytes BD 04 EF FE
// give 0xFEEF04BD.
uint32_t ReadU32(const uint8_t* data) {
    return static_cast<uint32_t>(data[0]) | (static_cast<uint32_t>(data[1]) << 8) |
           (static_cast<uint32_t>(data[2]) << 16) | (static_cast<uint32_t>(data[3]) << 24);
}

// Four uppercase hex digits, most significant first: 0x0409 gives "0409" and 0x04B0 gives "04B0".
void AppendHex4(uint16_t value, std::u16string* out) {
    static const char16_t kDigits[] = u"0123456789ABCDEF";
    for (int shift = 12; shift >= 0; shift -= 4) out->push_back(kDigits[(value >> shift) & 0xF]);
}

uint16_t LanguageOf(uint32_t translation) { return static_cast<uint16_t>(translation & 0xFFFF); }

// Translations hold the language in the low word and the code page in the high word. The
// low-8-bit test stands for "same primary language" (the platform's field is 10 bits).
uint32_t ChooseTranslation(const std::vector<uint32_t>& translations, uint16_t userLanguage) {
    // For each wanted language, an exact match wins before a low-byte match. Example: with
    // translations {0x04B00407, 0x04B00809} and user language 0x0409, neither entry matches
    // exactly, and the low-byte test picks 0x04B00809.
    for (uint16_t wanted : {userLanguage, uint16_t{0}, uint16_t{9}}) {
        for (uint32_t entry : translations) {
            if (LanguageOf(entry) == wanted) return entry;
        }
        for (uint32_t entry : translations) {
            if ((LanguageOf(entry) & 0xFF) == (wanted & 0xFF)) return entry;
        }
    }
    // The list is never empty here, because ReadResource returns before this call when it is.
    return translations.front();
}

}  // namespace

#ifndef _WIN32
// Windows asks the system for the user's language (FileVersionReader_win.cpp).
FileVersionReader::FileVersionReader() : FileVersionReader(0x0409) {}
#endif

FileVersionReader::FileVersionReader(uint16_t userLanguage) : m_userLanguage(userLanguage) {}

// m_userLanguage survives Reset; only the loaded results are cleared.
void FileVersionReader::Reset() {
    m_fixed = FixedFileInfo();
    for (std::wstring& value : m_values) value.clear();
}

bool FileVersionReader::Load(const std::wstring& path) {
    Reset();
    try {
        std::vector<uint8_t> image;
        // LoadFromMemory runs only after the whole file has been read.
        return ReadWholeFile(path, &image) && LoadFromMemory(image);
    } catch (const std::exception&) {
        Reset();
        return false;
    }
}

bool FileVersionReader::LoadFromMemory(const std::vector<uint8_t>& image) {
    Reset();
    try {
        ByteRange range;
        // FindVersionResource only reports a range that lies inside the image, so these iterators
        // stay in bounds. The copy starts the block at offset 0, which is where VersionBlock's
        // alignment counts from.
        if (FindVersionResource(image, &range) &&
            ReadResource(std::vector<uint8_t>(image.begin() + range.offset,
                                              image.begin() + range.offset + range.size))) {
            return true;
        }
    } catch (const std::exception&) {
    }
    // ReadResource may have filled the fixed record or some strings before failing, so the partial
    // results are cleared.
    Reset();
    return false;
}

bool FileVersionReader::ReadResource(const std::vector<uint8_t>& data) {
    const VersionBlock block(data);
    VersionBlock::Value value;

    // Every component of "\\" is empty, so Find returns the root record's own value.
    switch (block.Find(u"\\", &value)) {
        case VersionBlock::Lookup::kMalformed:
        case VersionBlock::Lookup::kAbsent:
            return false;
        case VersionBlock::Lookup::kFound:
            break;
    }
    // A zero length leaves the fixed record all zeros and is accepted.
    if (value.length != 0) {
        if (value.length != kFixedRecordSize || value.available < kFixedRecordSize) return false;
        for (std::size_t i = 0; i < 13; ++i) m_fixed.words[i] = ReadU32(value.data + 4 * i);
    }

    switch (block.Find(u"\\VarFileInfo\\Translation", &value)) {
        case VersionBlock::Lookup::kMalformed:
            return false;
        case VersionBlock::Lookup::kAbsent:
            return true;
        case VersionBlock::Lookup::kFound:
            break;
    }
    // A list of whole 32-bit entries, all inside the record.
    if (value.length % 4 != 0 || value.length > value.available) return false;
    std::vector<uint32_t> translations;
    for (std::size_t at = 0; at < value.length; at += 4) {
        translations.push_back(ReadU32(value.data + at));
    }
    // A zero-length list loads successfully with empty strings.
    if (translations.empty()) return true;

    const uint32_t chosen = ChooseTranslation(translations, m_userLanguage);
    std::u16string prefix = u"\\StringFileInfo\\";
    AppendHex4(LanguageOf(chosen), &prefix);
    AppendHex4(static_cast<uint16_t>(chosen >> 16), &prefix);
    prefix += u'\\';

    // A missing name leaves its string empty, but a malformed record fails the whole load.
    for (std::size_t i = 0; i < kVersionValueNames.size(); ++i) {
        switch (block.Find(prefix + platform::ToUtf16(kVersionValueNames[i]), &value)) {
            case VersionBlock::Lookup::kMalformed:
                return false;
            case VersionBlock::Lookup::kAbsent:
                continue;
            case VersionBlock::Lookup::kFound:
                break;
        }
        std::u16string text;
        // Fails when no terminator appears within the record's bytes.
        if (!VersionBlock::ReadText(value, &text)) return false;
        m_values[i] = platform::FromUtf16(text);
    }
    return true;
}

std::wstring FileVersionReader::FileVersion() const { return m_values[kFileVersionIndex]; }

std::wstring FileVersionReader::LegalCopyright() const { return m_values[kLegalCopyrightIndex]; }

std::wstring FileVersionReader::ProductName() const { return m_values[kProductNameIndex]; }

std::wstring FileVersionReader::ClientVersionString() const { return FileVersion() + L".Zereru"; }

// This match is case-sensitive, unlike the resource lookup, which folds ASCII case.
std::wstring FileVersionReader::Value(const std::wstring& name) const {
    for (std::size_t i = 0; i < kVersionValueNames.size(); ++i) {
        if (name == kVersionValueNames[i]) return m_values[i];
    }
    return std::wstring();
}

}  // namespace formats
