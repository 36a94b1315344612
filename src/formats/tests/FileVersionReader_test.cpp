/*
 * Checks FileVersionReader against synthetic PE images built by the test helpers: a version
 * resource holding an English table and then a Chinese one is serialized, placed in an image, and
 * read from memory or from a file. The cases cover which string table a user language picks, key
 * matching without regard to case, missing and empty values, layout variants that must all give
 * the same values, and damage to headers, resource directories or version records, each of which
 * must make the load fail. Several tests load a good image first, so a failure must also clear
 * what that earlier load left.
 */
#include "formats/FileVersionReader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>

#include "platform/Text.h"
#include "formats/tests/TestPeImage.h"

namespace formats {
namespace {

using test_image::BuildPe;
using test_image::MakeVersionInfo;
using test_image::PeImage;
using test_image::PeOptions;
using test_image::SampleFixedRecord;
using test_image::Serialize;
using test_image::StringTable;
using test_image::TextLength;
using test_image::VersionInfoContent;

// Language 0x0804 with code page 1200 (0x04B0) names its table "080404B0"; its primary language,
// the low 10 bits, is 0x004.
constexpr uint16_t kChinese = 0x0804;

// The values of the Chinese table, in the order of kVersionValueNames.
const std::vector<std::u16string> kChineseValues = {
    u"奥维克斯科技",      u"佩尔博直播客户端", u"2.0.0.5",    u"Pelbo-Tamrix",
    u"版权所有 (C) 2024", u"Pelbo-Tamrix.exe", u"佩尔博直播", u"2.0",
    u"体育直播",          u"Pelbo™",           u"private 7",  u"special 9",
};

// An English table first (so that the reader has to pass over it), then the Chinese one.
VersionInfoContent SampleContent() {
    VersionInfoContent content;
    content.fixed = SampleFixedRecord();
    content.translations = {{0x0409, 1200}, {kChinese, 1200}};
    content.tables.push_back(
        {u"040904B0", {{u"FileVersion", u"9.9.9.9"}, {u"ProductName", u"Pelbo"}}});
    StringTable chinese{u"080404B0", {}};
    // Names and values are paired by index, so kChineseValues needs an entry for each name in
    // kVersionValueNames.
    for (std::size_t i = 0; i < kVersionValueNames.size(); ++i) {
        chinese.strings.emplace_back(platform::ToUtf16(kVersionValueNames[i]), kChineseValues[i]);
    }
    content.tables.push_back(chinese);
    return content;
}

PeImage ImageOf(const VersionInfoContent& content, const PeOptions& options = {}) {
    return BuildPe(Serialize(MakeVersionInfo(content)), options);
}

void ExpectChineseValues(const FileVersionReader& reader) {
    for (std::size_t i = 0; i < kVersionValueNames.size(); ++i) {
        EXPECT_EQ(reader.Value(kVersionValueNames[i]), platform::FromUtf16(kChineseValues[i]))
            << platform::ToUtf8(kVersionValueNames[i]);
    }
    const std::vector<uint32_t> fixed = SampleFixedRecord();
    EXPECT_TRUE(std::equal(fixed.begin(), fixed.end(), std::begin(reader.Fixed().words)));
}

// ClientVersionString is FileVersion followed by ".Zereru" ("2.0.0.5.Zereru" below), so after a
// cleared load only the suffix remains.
void ExpectCleared(const FileVersionReader& reader) {
    for (const wchar_t* name : kVersionValueNames) {
        EXPECT_EQ(reader.Value(name), L"") << platform::ToUtf8(name);
    }
    for (uint32_t word : reader.Fixed().words) EXPECT_EQ(word, 0u);
    EXPECT_EQ(reader.ClientVersionString(), L".Zereru");
}

TEST(FileVersionReader, ReadsTheTwelveValuesAndTheFixedRecord) {
    FileVersionReader reader(kChinese);
    ASSERT_TRUE(reader.LoadFromMemory(ImageOf(SampleContent()).bytes));

    ExpectChineseValues(reader);
    // FileVersion is the table's text, not taken from the fixed record: later tests show it empty
    // without a translation and present without a fixed record.
    EXPECT_EQ(reader.FileVersion(), L"2.0.0.5");
    EXPECT_EQ(reader.LegalCopyright(), L"版权所有 (C) 2024");
    EXPECT_EQ(reader.ProductName(), L"佩尔博直播");
    EXPECT_EQ(reader.ClientVersionString(), L"2.0.0.5.Zereru");
    EXPECT_EQ(reader.Fixed().Signature(), 0xFEEF04BDu);
    EXPECT_EQ(reader.Fixed().FileVersionMs(), 0x00020001u);
    EXPECT_EQ(reader.Fixed().FileDateLs(), 0x89ABCDEFu);
    EXPECT_EQ(reader.Value(L"Bogus"), L"");
}

// Each table's ProductName is its own key, so the expected key shows the table chosen. The cases
// rank the user's exact language first, then its primary language (low 10 bits, so 0x1004 counts
// for 0x0804), then 0x0000, then primary 0x00, then 0x0009, then any English sublanguage, and last
// the first entry. A user language of 0x0000 takes 0x0400 by primary language before 0x0409.
TEST(FileVersionReader, ChoosesTheStringTableByLanguage) {
    struct Case {
        const char* name;
        uint16_t userLanguage;
        std::vector<std::pair<uint16_t, uint16_t>> translations;
        std::u16string expectedTable;
    };
    const Case cases[] = {
        {"English only, Chinese user", kChinese, {{0x0409, 1200}}, u"040904B0"},
        {"exact language", kChinese, {{0x0409, 1200}, {0x0804, 1200}}, u"080404B0"},
        {"exact beats an earlier same primary",
         kChinese,
         {{0x0404, 950}, {0x0804, 936}},
         u"080403A8"},
        {"same primary language", kChinese, {{0x0409, 1200}, {0x0404, 950}}, u"040403B6"},
        {"same primary beats neutral", kChinese, {{0x0000, 1200}, {0x1004, 1200}}, u"100404B0"},
        {"exact neutral", 0x0411, {{0x0409, 1200}, {0x0400, 1252}, {0x0000, 1200}}, u"000004B0"},
        {"neutral primary beats English", 0x0411, {{0x0409, 1200}, {0x0400, 1252}}, u"040004E4"},
        {"exact English beats a sublanguage",
         0x0411,
         {{0x0809, 1200}, {0x0009, 1200}},
         u"000904B0"},
        {"English sublanguage", 0x0411, {{0x0407, 1252}, {0x0C09, 1200}}, u"0C0904B0"},
        {"first entry otherwise", 0x0411, {{0x0407, 1252}, {0x040C, 1252}}, u"040704E4"},
        {"user language neutral", 0x0000, {{0x0409, 1200}, {0x0400, 1200}}, u"040004B0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VersionInfoContent content;
        content.translations = c.translations;
        // Every table names itself, so the product name shows which one was read.
        for (const auto& translation : c.translations) {
            // Four upper-case hex digits of the language, then of the code page: {0x0404, 950}
            // gives "0404" + "03B6" = "040403B6".
            std::u16string key;
            for (uint16_t part : {translation.first, translation.second}) {
                static const char16_t kDigits[] = u"0123456789ABCDEF";
                for (int shift = 12; shift >= 0; shift -= 4) key += kDigits[(part >> shift) & 0xF];
            }
            content.tables.push_back({key, {{u"ProductName", key}}});
        }
        FileVersionReader reader(c.userLanguage);
        ASSERT_TRUE(reader.LoadFromMemory(ImageOf(content).bytes));
        EXPECT_EQ(reader.ProductName(), platform::FromUtf16(c.expectedTable));
    }
}

TEST(FileVersionReader, KeysMatchWithoutRegardToCase) {
    // Resource scripts often write table keys in lower case and "OriginalFilename"; the
    // platform's lookup ignores case, so must ours.
    VersionInfoContent content;
    content.translations = {{kChinese, 1200}};
    content.tables.push_back(
        {u"080404b0", {{u"OriginalFilename", u"Pelbo-Tamrix.exe"}, {u"productname", u"佩尔博"}}});
    FileVersionReader reader(kChinese);
    ASSERT_TRUE(reader.LoadFromMemory(ImageOf(content).bytes));
    EXPECT_EQ(reader.Value(L"OriginalFileName"), L"Pelbo-Tamrix.exe");
    EXPECT_EQ(reader.ProductName(), L"佩尔博");
}

TEST(FileVersionReader, MissingAndEmptyValuesStayEmpty) {
    VersionInfoContent content;
    content.translations = {{kChinese, 1200}};
    content.tables.push_back(
        {u"080404B0", {{u"FileVersion", u"1.0.0.0"}, {u"Comments", u""}, {u"ProductName", u""}}});
    test_image::VersionRecord root = MakeVersionInfo(content);
    // The resource compiler records some empty strings with no value at all.
    test_image::VersionRecord& productName = root.children[0].children[0].children[2];
    // [0][0][2] is the third string of the only table, ProductName; a zero length with no value
    // bytes must read as empty, not fail.
    productName.value.clear();
    productName.valueLength = 0;

    FileVersionReader reader(kChinese);
    ASSERT_TRUE(reader.LoadFromMemory(BuildPe(Serialize(root)).bytes));
    EXPECT_EQ(reader.ClientVersionString(), L"1.0.0.0.Zereru");
    EXPECT_EQ(reader.Value(L"Comments"), L"");
    EXPECT_EQ(reader.ProductName(), L"");
    // A name with no record at all reads as empty without failing the load.
    EXPECT_EQ(reader.LegalCopyright(), L"");
}

TEST(FileVersionReader, WithoutTranslationsTheStringsStayEmpty) {
    struct Case {
        const char* name;
        bool hasTranslation;
    };
    for (const Case& c : {Case{"no translation record", false}, Case{"empty list", true}}) {
        SCOPED_TRACE(c.name);
        VersionInfoContent content = SampleContent();
        // False omits the Translation record; true with the cleared list writes one with no
        // entries. Either way no table is chosen though tables exist, while the fixed record is
        // still read.
        content.hasTranslation = c.hasTranslation;
        content.translations.clear();
        FileVersionReader reader(kChinese);
        ASSERT_TRUE(reader.LoadFromMemory(ImageOf(content).bytes));
        EXPECT_EQ(reader.FileVersion(), L"");
        EXPECT_EQ(reader.ProductName(), L"");
        EXPECT_EQ(reader.Fixed().Signature(), 0xFEEF04BDu);
    }
}

TEST(FileVersionReader, WithoutFixedRecordTheStringsStillLoad) {
    VersionInfoContent content = SampleContent();
    content.fixed.clear();
    FileVersionReader reader(kChinese);
    ASSERT_TRUE(reader.LoadFromMemory(ImageOf(content).bytes));
    EXPECT_EQ(reader.FileVersion(), L"2.0.0.5");
    for (uint32_t word : reader.Fixed().words) EXPECT_EQ(word, 0u);
}

TEST(FileVersionReader, FixedRecordOfAnotherSizeFails) {
    // A fixed record must be exactly 52 bytes (13 words); one word fewer or more fails the whole
    // load.
    for (std::size_t words : {12, 14}) {
        SCOPED_TRACE(words);
        VersionInfoContent content = SampleContent();
        content.fixed.resize(words, 0x11111111);
        FileVersionReader reader(kChinese);
        EXPECT_FALSE(reader.LoadFromMemory(ImageOf(content).bytes));
        ExpectCleared(reader);
    }
}

TEST(FileVersionReader, FilesWithoutVersionResourceFail) {
    FileVersionReader reader(kChinese);
    // The first load succeeds so the failing ones must clear its results; a text starting with
    // "MZ" is far too short to be an image.
    ASSERT_TRUE(reader.LoadFromMemory(ImageOf(SampleContent()).bytes));
    EXPECT_FALSE(reader.LoadFromMemory(BuildPe({}).bytes));
    ExpectCleared(reader);

    const std::string text = "MZ is not enough to make a program";
    EXPECT_FALSE(reader.LoadFromMemory(std::vector<uint8_t>(text.begin(), text.end())));
    ExpectCleared(reader);
}

TEST(FileVersionReader, ImageAndResourceLayoutsGiveTheSameValues) {
    struct Case {
        const char* name;
        std::function<void(VersionInfoContent&, PeOptions&)> change;
    };
    const Case cases[] = {
        {"PE32", [](VersionInfoContent&, PeOptions&) {}},
        {"PE32+", [](VersionInfoContent&, PeOptions& pe) { pe.pe32Plus = true; }},
        {"data off a 4-byte boundary of the file",
         [](VersionInfoContent&, PeOptions& pe) { pe.dataShift = 2; }},
        {"VarFileInfo before StringFileInfo",
         [](VersionInfoContent& content, PeOptions&) { content.varFileInfoFirst = true; }},
        {"text lengths without terminator",
         [](VersionInfoContent& content, PeOptions&) {
             content.textLength = TextLength::kCharactersWithoutTerminator;
         }},
        {"text lengths in bytes",
         [](VersionInfoContent& content, PeOptions&) { content.textLength = TextLength::kBytes; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each variant changes only the encoding, so the same Chinese values must come out. A
        // shift of 2 puts the version data off a 32-bit boundary of the file, so record alignment
        // has to count from the data's start; the text-length variants leave only the terminator
        // to end a string.
        VersionInfoContent content = SampleContent();
        PeOptions options;
        c.change(content, options);
        FileVersionReader reader(kChinese);
        ASSERT_TRUE(reader.LoadFromMemory(ImageOf(content, options).bytes));
        ExpectChineseValues(reader);
    }
}

TEST(FileVersionReader, MalformedImagesFailAndClearEverything) {
    struct Case {
        const char* name;
        std::function<void(PeImage&)> damage;
    };
    auto root = [](const PeImage& pe) { return pe.resourceRoot; };
    // Offsets follow the PE layout: 0x3C holds the PE header offset; PE header +6 is the section
    // count and +20 the optional header size, where 96 + 16 = 112 ends just before the resource
    // directory entry; optional header +92 is the directory count and +112 the resource address; a
    // section header's +8 is its virtual size and +20 its file offset; a resource directory's +14
    // counts id entries and +20 is its first entry's target, the high bit marking a subdirectory;
    // a data entry holds address, then size.
    const Case cases[] = {
        {"empty file", [](PeImage& pe) { pe.bytes.clear(); }},
        {"cut inside the DOS header", [](PeImage& pe) { pe.bytes.resize(0x20); }},
        {"no MZ signature", [](PeImage& pe) { pe.bytes[0] = 'Z'; }},
        {"PE header offset past the end", [](PeImage& pe) { pe.PutU32(0x3C, 0xFFFFFFF0); }},
        {"no PE signature", [](PeImage& pe) { pe.bytes[pe.peHeader + 1] = 'X'; }},
        {"unknown optional header kind", [](PeImage& pe) { pe.PutU16(pe.optionalHeader, 0x107); }},
        {"too few data directories", [](PeImage& pe) { pe.PutU32(pe.optionalHeader + 92, 2); }},
        {"optional header too short for the resource directory",
         [](PeImage& pe) { pe.PutU16(pe.peHeader + 20, 96 + 16); }},
        {"no resource directory", [](PeImage& pe) { pe.PutU32(pe.optionalHeader + 112, 0); }},
        {"section count past the end of the file",
         [](PeImage& pe) { pe.PutU16(pe.peHeader + 6, 0xFFFF); }},
        {"resources outside every section",
         [](PeImage& pe) { pe.PutU32(pe.optionalHeader + 112, 0x9000); }},
        {"resource section data past the end of the file",
         [](PeImage& pe) { pe.PutU32(pe.resourceSectionHeader + 20, 0x7FFFFE00); }},
        {"cut inside the resource directory",
         [](PeImage& pe) { pe.bytes.resize(pe.resourceRoot + 20); }},
        {"cut inside the version data", [](PeImage& pe) { pe.bytes.resize(pe.versionData + 40); }},
        {"type directory counts more entries than there are",
         [](PeImage& pe) { pe.PutU16(pe.resourceRoot + 14, 0xFFFF); }},
        {"no entry of type 16", [](PeImage& pe) { pe.PutU32(pe.versionTypeEntry, 17); }},
        {"type 16 leads to data, not a directory",
         [&](PeImage& pe) {
             // Without the high bit the type entry is read as a data entry, here pointed at the
             // name directory's bytes.
             pe.PutU32(pe.versionTypeEntry + 4, static_cast<uint32_t>(pe.nameDirectory - root(pe)));
         }},
        {"name directory leads back to the root",
         [](PeImage& pe) { pe.PutU32(pe.nameDirectory + 20, 0x80000000u); }},
        {"language directory leads to itself",
         [&](PeImage& pe) {
             // A first entry naming its own directory as subdirectory must be refused, like the
             // name entry above that leads back to offset 0, the root.
             pe.PutU32(pe.languageDirectory + 20,
                       0x80000000u | static_cast<uint32_t>(pe.languageDirectory - root(pe)));
         }},
        {"empty language directory", [](PeImage& pe) { pe.PutU16(pe.languageDirectory + 14, 0); }},
        {"data entry past the resource section",
         [](PeImage& pe) { pe.PutU32(pe.languageDirectory + 20, 0x7FFFFFF0); }},
        {"version data size past the end of the file",
         [](PeImage& pe) { pe.PutU32(pe.dataEntry + 4, 0xFFFFFFFF); }},
        {"version data outside every section", [](PeImage& pe) { pe.PutU32(pe.dataEntry, 0x100); }},
        {"version data runs past its section",
         [](PeImage& pe) { pe.PutU32(pe.dataEntry + 4, pe.U16(pe.versionData) + 4); }},
        {"version data shorter than a record header",
         [](PeImage& pe) { pe.PutU32(pe.dataEntry + 4, 4); }},
        {"root record longer than the data",
         [](PeImage& pe) { pe.PutU16(pe.versionData, pe.U16(pe.versionData) + 4); }},
        {"root record length odd",
         [](PeImage& pe) {
             // One byte more, and the data and its section one byte longer to hold it.
             pe.PutU16(pe.versionData, pe.U16(pe.versionData) + 1);
             // Keeping the data size and the section's virtual size in step leaves the odd length
             // as the only thing wrong with the image.
             pe.PutU32(pe.dataEntry + 4, pe.U16(pe.versionData));
             pe.PutU32(pe.resourceSectionHeader + 8, 0x1000);
         }},
        {"root record length zero", [](PeImage& pe) { pe.PutU16(pe.versionData, 0); }},
        {"root key runs past its record", [](PeImage& pe) { pe.PutU16(pe.versionData, 16); }},
        {"fixed record runs past its record", [](PeImage& pe) { pe.PutU16(pe.versionData, 40); }},
        {"child longer than its parent",
         [](PeImage& pe) {
             const std::size_t at = pe.RecordOf(u"StringFileInfo");
             pe.PutU16(at, pe.U16(at) + 0x400);
         }},
        {"child length zero", [](PeImage& pe) { pe.PutU16(pe.RecordOf(u"StringFileInfo"), 0); }},
        {"table key runs past its record",
         [](PeImage& pe) { pe.PutU16(pe.RecordOf(u"040904B0"), 12); }},
        {"translation list of 6 bytes",
         [](PeImage& pe) { pe.PutU16(pe.RecordOf(u"Translation") + 2, 6); }},
        {"translation list past its record",
         [](PeImage& pe) { pe.PutU16(pe.RecordOf(u"Translation") + 2, 200); }},
        {"chosen string without terminator",
         [](PeImage& pe) {
             const std::size_t at = pe.RecordOf(u"ProductName", pe.RecordOf(u"080404B0"));
             // Overwrites the record's last two bytes, where its value's terminating zero lies, in
             // the Chinese table that kChinese selects; the English table is untouched.
             pe.PutU16(at + pe.U16(at) - 2, u'X');
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PeImage image = ImageOf(SampleContent());
        FileVersionReader reader(kChinese);
        // Each damage is applied to an image that loaded, so the failure comes from that damage
        // alone and must also clear the earlier results.
        ASSERT_TRUE(reader.LoadFromMemory(image.bytes));
        c.damage(image);
        EXPECT_FALSE(reader.LoadFromMemory(image.bytes));
        ExpectCleared(reader);
    }
}

class FileVersionReaderOnDisk : public ::testing::Test {
protected:
    void SetUp() override {
        // Each test starts from an empty folder under the temp directory; TearDown removes it,
        // ignoring errors.
        m_folder = std::filesystem::temp_directory_path() / "pelbo-version-reader-test";
        std::filesystem::remove_all(m_folder);
        std::filesystem::create_directories(m_folder);
    }
    void TearDown() override {
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
    }
    std::wstring WidePath(const std::wstring& name) const {
        // Joined with '/', which the file system accepts on Windows too; Write converts the wide
        // name through UTF-8.
        return platform::FromUtf8(m_folder.u8string()) + L"/" + name;
    }
    void Write(const std::wstring& name, const std::vector<uint8_t>& bytes) const {
        std::ofstream out(std::filesystem::u8path(platform::ToUtf8(WidePath(name))),
                          std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
        ASSERT_TRUE(out.good());
    }

    std::filesystem::path m_folder;
};

TEST_F(FileVersionReaderOnDisk, ReadsTheFileAtAWidePath) {
    // A name with Chinese and Korean characters and a space checks that Load opens wide paths
    // beyond ASCII.
    Write(L"佩尔博 직播.exe", ImageOf(SampleContent()).bytes);
    FileVersionReader reader(kChinese);
    ASSERT_TRUE(reader.Load(WidePath(L"佩尔博 직播.exe")));
    ExpectChineseValues(reader);
}

TEST_F(FileVersionReaderOnDisk, PathsWithoutAnImageFail) {
    Write(L"no-version.exe", BuildPe({}).bytes);
    Write(L"empty.exe", {});
    // WidePath(L"") names the folder itself and L"" names nothing; like a missing file, an image
    // without a version resource or an empty file, each must fail and clear.
    const std::wstring paths[] = {WidePath(L"missing.exe"), WidePath(L"no-version.exe"),
                                  WidePath(L"empty.exe"), WidePath(L""), L""};
    for (const std::wstring& path : paths) {
        SCOPED_TRACE(platform::ToUtf8(path));
        FileVersionReader reader(kChinese);
        ASSERT_TRUE(reader.LoadFromMemory(ImageOf(SampleContent()).bytes));
        EXPECT_FALSE(reader.Load(path));
        ExpectCleared(reader);
    }
}

#ifndef _WIN32
// With no system language setting the default reader uses 0x0409, so the English table's
// ProductName is read.
TEST(FileVersionReader, DefaultLanguageIsUsEnglishWithoutASystemSetting) {
    FileVersionReader reader;
    ASSERT_TRUE(reader.LoadFromMemory(ImageOf(SampleContent()).bytes));
    EXPECT_EQ(reader.ProductName(), L"Pelbo");
}
#endif

}  // namespace
}  // namespace formats
