/*
 * Tests XmlReader's node walk, attribute navigation, text reading, path selection, resource limits
 * and file loading. Walk records the type, name, value and depth of each node Read reaches, so
 * expectations for a whole document compare as one vector. The path tests run one fixed document
 * through parameterized cases, collecting ids or names in selection order. The XmlFiles fixture
 * gives each test its own scratch folder and clears the static base directory in SetUp and
 * TearDown, because a load by full path changes it for every reader.
 */
#include "formats/XmlReader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace formats {
namespace {

namespace fs = std::filesystem;

struct Visit {
    int kind;
    std::wstring name;
    std::wstring value;
    int depth;
    // Compares all four fields, while the printer below leaves the value out.
    bool operator==(const Visit& o) const {
        return kind == o.kind && name == o.name && value == o.value && depth == o.depth;
    }
};

// Narrows each wide character to a char by truncation, which is enough for the ASCII names printed
// here.
std::ostream& operator<<(std::ostream& out, const Visit& v) {
    return out << "{" << v.kind << ", " << std::string(v.name.begin(), v.name.end()) << ", "
               << v.depth << "}";
}

// Stops when Read returns false, so the reader is left past the end.
std::vector<Visit> Walk(XmlReader& reader) {
    std::vector<Visit> visits;
    while (reader.Read()) {
        visits.push_back({reader.NodeType(), reader.Name(), reader.Value(), reader.Depth()});
    }
    return visits;
}

// A scratch folder of its own per test, removed afterwards.
class XmlFiles : public ::testing::Test {
protected:
    void SetUp() override {
        // Named after the current test so that tests never share files.
        m_folder = fs::temp_directory_path() /
                   ("pelbo-xml-" +
                    std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::create_directories(m_folder);
        // The base directory is static, so one left by an earlier test would change how bare names
        // resolve here.
        XmlReader::SetBaseDirectory(L"");
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(m_folder, ignored);
        XmlReader::SetBaseDirectory(L"");
    }
    // Writes the bytes unchanged in binary mode and returns the full path.
    std::wstring Write(const std::string& name, const std::string& content) {
        fs::path path = m_folder / name;
        std::ofstream(path, std::ios::binary) << content;
        return path.wstring();
    }
    std::wstring Folder() const {
        // Includes the trailing separator, the form BaseDirectory is compared with.
        return m_folder.wstring() + static_cast<wchar_t>(fs::path::preferred_separator);
    }

    fs::path m_folder;
};

TEST(XmlReader, WalkVisitsEveryNodeInDocumentOrderWithDepth) {
    XmlReader reader;
    ASSERT_TRUE(reader.LoadXml(
        L"<?xml version=\"1.0\"?>\n"
        L"<string a=\"x\"><root><!-- c --><result>0</result><release/></root></string>"));
    // The XML declaration and the attribute are not visited. The result element reports its text
    // "0" as its value, as does the text node one level deeper, and the comment's value is empty.
    std::vector<Visit> expected = {
        {XmlReader::kElement, L"string", L"", 0}, {XmlReader::kElement, L"root", L"", 1},
        {XmlReader::kComment, L"", L"", 2},       {XmlReader::kElement, L"result", L"0", 2},
        {XmlReader::kText, L"", L"0", 3},         {XmlReader::kElement, L"release", L"", 2},
    };
    EXPECT_EQ(Walk(reader), expected);
    EXPECT_EQ(reader.NodeType(), XmlReader::kUnknown) << "no current node after the end";
}

TEST(XmlReader, LeadingBlanksAreSkippedButNoOtherCharacter) {
    XmlReader blanks;
    ASSERT_TRUE(blanks.LoadXml(L"\r\n\t \n<a/>"));
    ASSERT_TRUE(blanks.Read());
    EXPECT_EQ(blanks.Name(), L"a");

    // Malformed text still loads, with nothing to read.
    XmlReader other;
    // A leading character other than a blank still loads, but Read then finds nothing.
    EXPECT_TRUE(other.LoadXml(L"x<a/>"));
    EXPECT_FALSE(other.Read());

    XmlReader marked;
    ASSERT_TRUE(marked.LoadXml(L"\uFEFF<a/>")) << "a byte-order mark belongs to the document";
    EXPECT_TRUE(marked.Read());

    XmlReader empty;
    // A document of blanks alone fails to load.
    EXPECT_FALSE(empty.LoadXml(L" \t\r\n"));
}

TEST(XmlReader, AttributesInOrder) {
    XmlReader reader;
    ASSERT_TRUE(reader.LoadXml(L"<r><plain/><e a=\"1\" b=\"2\"/></r>"));
    ASSERT_TRUE(reader.Read());
    ASSERT_TRUE(reader.Read());
    EXPECT_FALSE(reader.HasAttributes());
    // Fails on an element without attributes and leaves that element current.
    EXPECT_FALSE(reader.MoveToFirstAttribute());
    EXPECT_EQ(reader.Name(), L"plain");

    ASSERT_TRUE(reader.Read());
    EXPECT_TRUE(reader.HasAttributes());
    EXPECT_TRUE(reader.MoveToFirstAttribute());
    EXPECT_EQ(reader.NodeType(), XmlReader::kAttribute);
    EXPECT_EQ(reader.Name(), L"a");
    EXPECT_EQ(reader.Value(), L"1");
    EXPECT_TRUE(reader.MoveToNextAttribute());
    EXPECT_EQ(reader.Name(), L"b");
    EXPECT_EQ(reader.Value(), L"2");
    EXPECT_FALSE(reader.MoveToNextAttribute());
    EXPECT_EQ(reader.Name(), L"e") << "past the last attribute the element is current";

    EXPECT_FALSE(reader.MoveToAttribute(L"B")) << "attribute names are case-sensitive";
    EXPECT_TRUE(reader.MoveToAttribute(L"b"));
    EXPECT_EQ(reader.Value(), L"2");
}

TEST(XmlReader, NamesAndValuesAreConvertedFromUtf8AndEntitiesResolved) {
    XmlReader reader;
    ASSERT_TRUE(reader.LoadXml(L"<theme title=\"经典黑 &amp; 红\">体育 &lt;直播&gt;</theme>"));
    ASSERT_TRUE(reader.Read());
    // The element's value is its text with the entities resolved.
    EXPECT_EQ(reader.Value(), L"体育 <直播>");
    ASSERT_TRUE(reader.MoveToAttribute(L"title"));
    EXPECT_EQ(reader.Value(), L"经典黑 & 红");
}

TEST(XmlReader, ReadStringTakesTheTextAndStandsOnTheNextSibling) {
    XmlReader reader;
    ASSERT_TRUE(reader.LoadXml(L"<root><result>0</result><empty/><after/></root>"));
    ASSERT_TRUE(reader.Read());
    ASSERT_TRUE(reader.Read());
    ASSERT_EQ(reader.Name(), L"result");
    // Returns the current element's text and moves to its next sibling, keeping depth 1.
    EXPECT_EQ(reader.ReadString(), L"0");
    EXPECT_EQ(reader.Name(), L"empty");
    EXPECT_EQ(reader.Depth(), 1);
    EXPECT_EQ(reader.ReadString(), L"") << "an element without text";
    EXPECT_EQ(reader.Name(), L"after");
}

TEST(XmlReader, SkipToReturnsToTheGivenDepthOrEndsWithTheDocument) {
    XmlReader reader;
    ASSERT_TRUE(reader.LoadXml(L"<a><b><c><d/></c></b><e/></a>"));
    while (reader.Read() && reader.Name() != L"d") {
    }
    ASSERT_EQ(reader.Depth(), 3);
    // From d at depth 3, SkipTo reads on to the next node at depth 1, which is e; from e nothing
    // is left, so it returns -1.
    EXPECT_EQ(reader.SkipTo(1), 1);
    EXPECT_EQ(reader.Name(), L"e");
    EXPECT_EQ(reader.SkipTo(1), -1) << "the walk ran out";
}

struct PathCase {
    const char* name;
    const wchar_t* path;
    std::vector<std::wstring> matches;  // names, or values for nodes that are not elements
};

void PrintTo(const PathCase& c, std::ostream* out) { *out << c.name; }

class XmlPath : public ::testing::TestWithParam<PathCase> {};

TEST_P(XmlPath, SelectsInWalkOrder) {
    XmlReader reader;
    ASSERT_TRUE(
        reader.LoadXml(L"<?xml version=\"1.0\"?><top><item id=\"1\"><item id=\"2\"/></item>"
                       L"<other><item id=\"3\"/>text</other></top>"));
    std::vector<std::wstring> found;
    // Elements with an id push the id, other elements push their name, and other nodes push their
    // value.
    for (bool ok = reader.SelectFirst(GetParam().path); ok; ok = reader.SelectNext()) {
        if (reader.NodeType() == XmlReader::kElement && reader.MoveToAttribute(L"id")) {
            found.push_back(reader.Value());
        } else {
            found.push_back(reader.NodeType() == XmlReader::kElement ? reader.Name()
                                                                     : reader.Value());
        }
    }
    EXPECT_EQ(found, GetParam().matches);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, XmlPath,
    ::testing::Values(PathCase{"RootByName", L"/top", {L"top"}},
                      PathCase{"ChildByName", L"/top/item", {L"1"}},
                      PathCase{"AnyDepthByName", L"//item", {L"1", L"2", L"3"}},
                      PathCase{"EveryChildOfTheTopElements", L"/top/*", {L"1", L"other"}},
                      PathCase{"ChildrenOfAChild", L"/top/other/*", {L"3", L"text"}},
                      PathCase{"NamesAreCaseSensitive", L"//ITEM", {}},
                      PathCase{"NoSuchChild", L"/top/item/item/item", {}}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(XmlReader, SelectedNodeGetsItsDepthAndAttributes) {
    XmlReader reader;
    ASSERT_TRUE(reader.LoadXml(L"<a><b><c k=\"v\"/></b></a>"));
    // The selected node has the same depth and attributes it would have when reached by Read; c is
    // the last node, so the next Read fails.
    ASSERT_TRUE(reader.SelectSingle(L"//c"));
    EXPECT_EQ(reader.Depth(), 2);
    EXPECT_TRUE(reader.HasAttributes());
    EXPECT_FALSE(reader.HasChildren());
    // The walk goes on from the selected node.
    EXPECT_FALSE(reader.Read());

    ASSERT_TRUE(reader.SelectFirst(L"/a"));
    EXPECT_EQ(reader.Depth(), 0);
    EXPECT_TRUE(reader.HasChildren());
    EXPECT_FALSE(reader.SelectNext());
    // After SelectNext has run out, SelectSingle on the same path also fails.
    EXPECT_FALSE(reader.SelectSingle(L"/a")) << "the index stands past the only match";
}

TEST(XmlReader, HostileDocumentsEndInAHandledFailure) {
    // Nesting deeper than the parser allows yields no element instead of a deep recursion.
    std::wstring deep;
    for (int i = 0; i < 100000; ++i) deep += L"<a>";
    XmlReader nested;
    EXPECT_TRUE(nested.LoadXml(deep));
    EXPECT_FALSE(nested.Read());
    EXPECT_FALSE(nested.SelectFirst(L"//a"));

    // The tags add 7 characters beyond kMaxDocumentBytes of text, so the document is over the
    // limit.
    std::wstring huge = L"<a>" + std::wstring(XmlReader::kMaxDocumentBytes, L'x') + L"</a>";
    XmlReader large;
    EXPECT_FALSE(large.LoadXml(huge));
    EXPECT_FALSE(large.Read());
}

TEST(XmlReader, DescendantWildcardsOnADeepDocumentFindNoMoreThanTheBound) {
    // A small document nested 50 deep: five descendant steps have C(50, 5), over two
    // million, ways through it; unbounded, each is a match and time and memory follow.
    std::wstring deep;
    for (int i = 0; i < 50; ++i) deep += L"<e>";
    for (int i = 0; i < 50; ++i) deep += L"</e>";
    XmlReader reader;
    ASSERT_TRUE(reader.LoadXml(deep));
    ASSERT_TRUE(reader.SelectFirst(L"//*//*//*//*//*"));
    // Starts at 1 for the match SelectFirst already returned.
    std::size_t found = 1;
    while (reader.SelectNext()) ++found;
    EXPECT_LE(found, XmlReader::kMaxPathSteps);
    // The reader is still usable afterwards.
    EXPECT_TRUE(reader.SelectFirst(L"/e/e/e"));
    EXPECT_EQ(reader.Depth(), 2);
}

TEST(XmlReader, PathsWithManyWildcardsStopAfterBoundedWork) {
    std::wstring wide = L"<r>";
    for (int i = 0; i < 60; ++i) {
        wide += L"<a>";
        for (int j = 0; j < 60; ++j) wide += L"<b><c/></b>";
        wide += L"</a>";
    }
    wide += L"</r>";
    XmlReader reader;
    ASSERT_TRUE(reader.LoadXml(wide));
    // Every combination of four descendant steps is far more than the bound allows.
    reader.SelectFirst(L"//*//*//*//*//*");
    std::wstring longPath;
    // A path of 5000 wildcard steps must fail, and a short exact path must still select
    // afterwards.
    for (int i = 0; i < 5000; ++i) longPath += L"/*";
    EXPECT_FALSE(reader.SelectFirst(longPath));
    EXPECT_TRUE(reader.SelectFirst(L"/r/a/b/c"));
}

TEST(XmlReader, ALoadedReaderWalksTheNewDocumentFromItsStart) {
    XmlReader reader;
    ASSERT_TRUE(reader.LoadXml(L"<a><b/></a>"));
    ASSERT_TRUE(reader.Read());
    ASSERT_TRUE(reader.Read());
    // Loading again discards the old position, so the walk restarts at depth 0.
    ASSERT_TRUE(reader.LoadXml(L"<c/>"));
    ASSERT_TRUE(reader.Read());
    EXPECT_EQ(reader.Name(), L"c");
    EXPECT_EQ(reader.Depth(), 0);
}

TEST_F(XmlFiles, LoadByFullPathSetsTheBaseForBareNames) {
    std::wstring first = Write("first.xml", "<first/>");
    Write("second.xml", "<second/>");

    XmlReader before;
    // Before any load by full path, a bare name resolves against the current folder, which is not
    // the scratch folder.
    EXPECT_FALSE(before.Load(L"second.xml")) << "no base yet: the current folder";

    XmlReader reader;
    ASSERT_TRUE(reader.Load(first));
    EXPECT_EQ(XmlReader::BaseDirectory(), Folder());
    XmlReader bare;
    ASSERT_TRUE(bare.Load(L"second.xml"));
    ASSERT_TRUE(bare.Read());
    EXPECT_EQ(bare.Name(), L"second");
}

TEST_F(XmlFiles, BareNamesBeforeAnyBaseAreRelativeToTheCurrentFolder) {
    Write("here.xml", "<here/>");
    fs::path previous = fs::current_path();
    // The current folder is restored before any check runs.
    fs::current_path(m_folder);
    XmlReader reader;
    bool loaded = reader.Load(L"here.xml");
    XmlReader dotted;
    bool dottedLoaded = dotted.Load(L"./here.xml");
    fs::current_path(previous);
    EXPECT_TRUE(loaded);
    EXPECT_TRUE(dottedLoaded);
    EXPECT_EQ(XmlReader::BaseDirectory(), L"") << "relative loads leave the base alone";
}

TEST_F(XmlFiles, MissingUnreadableAndMalformedFilesFail) {
    std::wstring malformed = Write("bad.xml", "<a><b></a>");
    XmlReader reader;
    EXPECT_FALSE(reader.Load(Folder() + L"missing.xml"));
    EXPECT_FALSE(reader.Load(malformed));
    EXPECT_FALSE(reader.Read());
    // A folder, a missing file, a malformed file and a resource path all fail, and after a failed
    // load Read has nothing to visit.
    EXPECT_FALSE(reader.Load(Folder())) << "a folder";
    EXPECT_FALSE(reader.Load(L"res://module/name")) << "no module resources in this reader";
    EXPECT_EQ(XmlReader::BaseDirectory(), L"") << "failed loads leave the base alone";
}

}  // namespace
}  // namespace formats
