/*
 * Tests FileVersionReader on Windows by comparing what it reads with what GetFileVersionInfoW and
 * VerQueryValueW return for the same query paths, on the fixture program, on the test program
 * itself and, when it is built, on the client program. PlatformVersion loads the platform's
 * version block once in its constructor and answers translation, fixed-record and string queries
 * from it. ExpectAgreementWithThePlatform walks every translation the platform reports and builds
 * a fresh reader per language. One test checks literal fixture values, so that two empty answers
 * cannot pass as agreement.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <vector>

#include "platform/Text.h"
#include "formats/FileVersionReader.h"

namespace formats {
namespace {

// The low half of the 0x04B00804 translation that the client test queries, so the same table is
// read both ways.
constexpr uint16_t kChinese = 0x0804;

// The length GetModuleFileNameW returns excludes the terminator, so the string carries no trailing
// zero.
std::wstring OwnPath() {
    wchar_t path[MAX_PATH] = {};
    const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    return std::wstring(path, length);
}

// Four upper-case, zero-padded hex digits, e.g. 0x0804 gives "0804"; the 5-character buffer holds
// them plus the terminator.
std::wstring Hex4(uint16_t value) {
    wchar_t text[5] = {};
    swprintf(text, 5, L"%04X", value);
    return text;
}

// What the platform's version functions find in a file, for comparison.
class PlatformVersion {
public:
    // Asks for the size first, then fills the buffer. A zero size or a failed fill leaves m_data
    // empty, which Loaded and every Query treat as no version information.
    explicit PlatformVersion(const std::wstring& path) {
        DWORD ignored = 0;
        const DWORD size = GetFileVersionInfoSizeW(path.c_str(), &ignored);
        if (size == 0) return;
        m_data.resize(size);
        if (!GetFileVersionInfoW(path.c_str(), 0, size, m_data.data())) m_data.clear();
    }

    bool Loaded() const { return !m_data.empty(); }

    // Each entry is 4 bytes, with the language in the low word and the code page in the high word
    // as read on little-endian Windows; a trailing partial entry is dropped by the division.
    std::vector<uint32_t> Translations() const {
        void* value = nullptr;
        UINT length = 0;
        std::vector<uint32_t> entries;
        if (Query(L"\\VarFileInfo\\Translation", &value, &length)) {
            entries.resize(length / 4);
            std::memcpy(entries.data(), value, entries.size() * 4);
        }
        return entries;
    }

    // Copies the whole VS_FIXEDFILEINFO as 13 32-bit words (52 bytes); any other length or a
    // missing root value gives an empty vector, which the caller replaces with zeros.
    std::vector<uint32_t> Fixed() const {
        void* value = nullptr;
        UINT length = 0;
        if (!Query(L"\\", &value, &length) || length != sizeof(VS_FIXEDFILEINFO)) return {};
        std::vector<uint32_t> words(13);
        std::memcpy(words.data(), value, sizeof(VS_FIXEDFILEINFO));
        return words;
    }

    // Language comes before code page in the path, e.g. 0x04B00804 gives
    // \StringFileInfo\080404B0\ProductName; a zero-length value comes back as an empty string.
    std::wstring Text(uint32_t translation, const wchar_t* name) const {
        const std::wstring path = L"\\StringFileInfo\\" + Hex4(translation & 0xFFFF) +
                                  Hex4(static_cast<uint16_t>(translation >> 16)) + L"\\" + name;
        void* value = nullptr;
        UINT length = 0;
        if (!Query(path, &value, &length) || length == 0) return std::wstring();
        return static_cast<const wchar_t*>(value);
    }

private:
    // Fails on an unloaded block, a failed query or a null value pointer, so callers never
    // dereference a missing value.
    bool Query(const std::wstring& path, void** value, UINT* length) const {
        return Loaded() && VerQueryValueW(m_data.data(), path.c_str(), value, length) && *value;
    }

    std::vector<uint8_t> m_data;
};

// Expects the fixture beside the test executable: keeps OwnPath up to and including its last
// backslash.
std::wstring FixturePath() {
    const std::wstring own = OwnPath();
    return own.substr(0, own.find_last_of(L'\\') + 1) + L"version_fixture.exe";
}

// Reads `path` (or, without one, the running program through LoadSelf) in the language of
// each of its translations and compares every value and the fixed record with the
// platform's answers for the same query paths. A file the platform finds no version
// information in must fail to load.
void ExpectAgreementWithThePlatform(const std::wstring& path, std::size_t minimumTranslations) {
    // An empty path selects LoadSelf, so one comparison covers both ways of loading.
    auto load = [&path](FileVersionReader& reader) {
        return path.empty() ? reader.LoadSelf() : reader.Load(path);
    };
    // The platform always needs a file path, so the self case reads OwnPath.
    const PlatformVersion platformVersion(path.empty() ? OwnPath() : path);
    if (!platformVersion.Loaded()) {
        // Any language would do here, because only the failed load is checked.
        FileVersionReader reader(0x0409);
        EXPECT_FALSE(load(reader));
        return;
    }
    const std::vector<uint32_t> translations = platformVersion.Translations();
    // The fixture must carry at least two translations so that per-language selection is
    // exercised; the running program may have none, and then the loop does nothing.
    ASSERT_GE(translations.size(), minimumTranslations);

    for (uint32_t translation : translations) {
        const uint16_t language = static_cast<uint16_t>(translation & 0xFFFF);
        SCOPED_TRACE(language);
        FileVersionReader reader(language);
        ASSERT_TRUE(load(reader));
        for (const wchar_t* name : kVersionValueNames) {
            EXPECT_EQ(reader.Value(name), platformVersion.Text(translation, name))
                << platform::ToUtf8(name);
        }
        std::vector<uint32_t> fixed = platformVersion.Fixed();
        // Where the platform finds no fixed record, the reader must report all 13 words as zero.
        if (fixed.empty()) fixed.assign(13, 0);  // no fixed record
        EXPECT_TRUE(std::equal(fixed.begin(), fixed.end(), std::begin(reader.Fixed().words)));
    }
}

TEST(FileVersionReaderWin, AgreesWithThePlatformOnTheFixture) {
    ExpectAgreementWithThePlatform(FixturePath(), 2);
}

TEST(FileVersionReaderWin, AgreesWithThePlatformOnTheRunningProgram) {
    ExpectAgreementWithThePlatform(std::wstring(), 0);
}

TEST(FileVersionReaderWin, ReadsTheFixturesValues) {
    // Guards the comparisons above against two empty answers agreeing.
    FileVersionReader reader(kChinese);
    ASSERT_TRUE(reader.Load(FixturePath()));
    EXPECT_EQ(reader.ProductName(), L"佩尔博测试");
    EXPECT_EQ(reader.LegalCopyright(), L"版权所有 (C) 2024");
    EXPECT_EQ(reader.Value(L"OriginalFileName"), L"version_fixture.exe");
    EXPECT_EQ(reader.Value(L"SpecialBuild"), L"");
    EXPECT_EQ(reader.ClientVersionString(), L"3.1.4.15.Zereru");
    EXPECT_EQ(reader.Fixed().Signature(), 0xFEEF04BDu);
    EXPECT_EQ(reader.Fixed().FileVersionMs(), 0x00030001u);
    EXPECT_EQ(reader.Fixed().FileVersionLs(), 0x0004000Fu);
    EXPECT_EQ(reader.Fixed().ProductVersionLs(), 0x00010008u);

    // The same file read with 0x0409 must come from its other table.
    FileVersionReader english(0x0409);
    ASSERT_TRUE(english.Load(FixturePath()));
    EXPECT_EQ(english.ProductName(), L"Pelbo-Tamrix Tests");
}

TEST(FileVersionReaderWin, DefaultReaderUsesTheUsersLanguage) {
    // Skipped unless the user's default language is kChinese; a reader built without a language
    // must then choose the Chinese table.
    if (GetUserDefaultLangID() != kChinese) GTEST_SKIP() << "needs a Chinese user language";
    FileVersionReader reader;
    ASSERT_TRUE(reader.Load(FixturePath()));
    EXPECT_EQ(reader.ProductName(), L"佩尔博测试");
}

TEST(FileVersionReaderWin, ReadsTheClientProgram) {
    // A relative path resolves against the current folder, so the test only runs where the
    // client's build output is reachable from there.
    const std::wstring path = L"Pelbo-Tamrix\\Pelbo-Tamrix.exe";
    if (!std::filesystem::exists(std::filesystem::path(path))) {
        GTEST_SKIP() << "the client program is not built";
    }
    FileVersionReader reader(kChinese);
    ASSERT_TRUE(reader.Load(path));
    EXPECT_EQ(reader.ClientVersionString(), L"1.0.0.0.Zereru");
    EXPECT_EQ(reader.ProductName(), PlatformVersion(path).Text(0x04B00804, L"ProductName"));
}

}  // namespace
}  // namespace formats
