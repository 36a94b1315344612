/*
 * Tests BuildSkinList and ParseThemeId against theme files that exist only in a fake file system.
 * ThemeFolder registers each file's path in the fake file system and keeps its text in a map under
 * the same full path. Build hands BuildSkinList a factory that makes one TextReader per use; each
 * reader logs the path it is asked to load in `read` and parses the stored text with LoadXml. The
 * tests compare the returned SkinList, keyed by theme id, with the expected entries, and some also
 * check how many paths were read.
 */
#include "skin/SkinList.h"

#include <gtest/gtest.h>

#include <climits>
#include <cwchar>
#include <map>

#include "platform/fakes/FakeFileSystem.h"
#include "formats/XmlReader.h"

namespace skin {

// Lets gtest print ThemeEntry values when a comparison fails. The title is printed as a character
// count because the stream cannot print wide text, and each folder character is narrowed to char,
// so only ASCII folder names print as written.
std::ostream& operator<<(std::ostream& out, const ThemeEntry& t) {
    return out << "{" << t.id << ", " << t.title.size() << " chars, "
               << std::string(t.folder.begin(), t.folder.end()) << "}";
}

namespace {

// Theme files live in the fake file system; their text is kept here.
class ThemeFolder {
public:
    const std::wstring base = L"C:\\Pelbo\\Resource\\Skin\\";

    // The file system entry and the text share one full path, which is the key TextReader looks
    // up; an empty text still registers the file.
    void Add(const std::wstring& relative, const std::wstring& text) {
        files.AddFile(base + relative);
        m_texts[base + relative] = text;
    }
    // The factory captures `this`, so the folder must outlive the call, and every reader it makes
    // appends to the same `read` vector.
    SkinList Build(const std::wstring& extension = L"xml") {
        return BuildSkinList(files, base, extension, [this] {
            return std::unique_ptr<formats::XmlReader>(new TextReader(*this));
        });
    }

    platform::FakeFileSystem files;
    std::vector<std::wstring> read;  // paths handed to the reader, in order

private:
    // Reads a file's text from the folder instead of the disk.
    class TextReader : public formats::XmlReader {
    public:
        explicit TextReader(ThemeFolder& folder) : m_folder(folder) {}
        // The path is logged before the lookup, so failed reads are counted too; a path with no
        // stored text gives false, and otherwise the result is whatever LoadXml returns.
        bool Load(const std::wstring& path) override {
            m_folder.read.push_back(path);
            auto it = m_folder.m_texts.find(path);
            return it != m_folder.m_texts.end() && LoadXml(it->second);
        }

    private:
        ThemeFolder& m_folder;
    };

    std::map<std::wstring, std::wstring> m_texts;
};

const wchar_t* kBlack =
    L"<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
    L"<theme id=\"0\" title=\"经典黑\" Folder=\"black\"/>";
const wchar_t* kRed = L"<theme id=\"1\" title=\"喜庆红\" Folder=\"red\"/>";

TEST(SkinList, ReadsEveryThemeFileOfTheBaseFolder) {
    ThemeFolder folder;
    folder.Add(L"black.xml", kBlack);
    folder.Add(L"red.xml", kRed);
    folder.Add(L"sport.xml", L"<theme id=\"2\" title=\"体育\" Folder=\"sport\"></theme>");
    folder.Add(L"black\\top_left_corner.bmp", L"");
    folder.Add(L"readme.txt", L"<theme id=\"9\" Folder=\"txt\"/>");

    SkinList list = folder.Build();
    EXPECT_EQ(list, (SkinList{{0, {0, L"经典黑", L"black"}},
                              {1, {1, L"喜庆红", L"red"}},
                              {2, {2, L"体育", L"sport"}}}));
    // Only the files that match the pattern are read: not the skin folders' bitmaps.
    EXPECT_EQ(folder.read.size(), 3u);
}

// Both files use id 1; the list keeps one entry, and it is b.xml's.
TEST(SkinList, LaterThemeWithTheSameIdWins) {
    ThemeFolder folder;
    folder.Add(L"a.xml", L"<theme id=\"1\" title=\"first\" Folder=\"one\"/>");
    folder.Add(L"b.xml", L"<theme id=\"1\" title=\"second\" Folder=\"two\"/>");
    SkinList list = folder.Build();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[1], (ThemeEntry{1, L"second", L"two"}));
}

// Each case gets a fresh folder, so neither entries nor reads carry over between cases. If the
// stray file cleared or replaced entries, black.xml's entry would be missing from the list.
TEST(SkinList, FilesThatAreNotThemesDoNotHideTheDefaultSkin) {
    struct Case {
        const char* name;
        const wchar_t* text;
    } cases[] = {
        {"another document", L"<configuration><colour>black</colour></configuration>"},
        {"not XML at all", L"this is not a theme"},
        {"empty", L""},
        {"theme without attributes", L"<theme/>"},
        {"theme naming no folder", L"<theme title=\"x\" author=\"y\"/>"},
    };
    for (const Case& c : cases) {
        ThemeFolder folder;
        folder.Add(L"black.xml", kBlack);
        folder.Add(L"stray.xml", c.text);  // listed after black.xml
        SkinList list = folder.Build();
        EXPECT_EQ(list, (SkinList{{0, {0, L"经典黑", L"black"}}})) << c.name;
    }
}

// Element and attribute names match in any case, the leading comment is skipped, unknown
// attributes are ignored, and " +5th" gives 5. The nested theme with id 6 adds nothing, so only
// the root element is read.
TEST(SkinList, NamesAreComparedIgnoringCaseAndOtherAttributesIgnored) {
    ThemeFolder folder;
    folder.Add(L"x.xml",
               L"<!-- a skin -->\n<THEME author=\"me\" FOLDER=\"blue\" Id=\" +5th\" "
               L"TITLE=\"Blue\"><theme id=\"6\" Folder=\"inner\"/></THEME>");
    EXPECT_EQ(folder.Build(), (SkinList{{5, {5, L"Blue", L"blue"}}}));
}

TEST(SkinList, MatchingFoldersAreSearchedForEveryFile) {
    ThemeFolder folder;
    folder.Add(L"more.xml\\one.theme", L"<theme id=\"3\" title=\"三\" Folder=\"three\"/>");
    folder.Add(L"more.xml\\deeper\\two.txt", L"<theme id=\"4\" title=\"四\" Folder=\"four\"/>");
    folder.Add(L"other\\five.xml", L"<theme id=\"5\" title=\"五\" Folder=\"five\"/>");
    SkinList list = folder.Build();
    EXPECT_EQ(list, (SkinList{{3, {3, L"三", L"three"}}, {4, {4, L"四", L"four"}}}));
}

// Nothing was added, so the base folder does not exist.
TEST(SkinList, MissingBaseFolderGivesAnEmptyList) {
    ThemeFolder folder;
    EXPECT_TRUE(folder.Build().empty());
}

// Leading spaces are skipped and one sign is taken. Digits stop at the first non-digit, so "8px"
// gives 8. No digits gives 0, and values out of range are clamped to the int32 limits.
TEST(SkinList, ThemeIdIsReadLikeADecimalNumber) {
    struct Case {
        const wchar_t* text;
        std::int32_t id;
    } cases[] = {
        {L"12", 12},
        {L"  7", 7},
        {L"-3", -3},
        {L"+4", 4},
        {L"8px", 8},
        {L"abc", 0},
        {L"", 0},
        {L"-", 0},
        {L"99999999999", INT32_MAX},
        {L"-99999999999", INT32_MIN},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ParseThemeId(c.text), c.id) << std::string(c.text, c.text + wcslen(c.text));
    }
}

}  // namespace
}  // namespace skin
