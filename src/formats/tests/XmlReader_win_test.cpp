/*
 * Tests XmlReader loading documents from a resource of a loaded module through the Win32 module
 * resources, reporting missing modules and resources as not found, and opening files whose paths
 * no single ANSI code page can spell. The base directory is static and shared by every reader, so
 * each test leaves it empty.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/Handle_win.h"
#include "platform/Win32Platform_win.h"
#include "formats/XmlReader.h"

namespace formats {
namespace {

// xml_fixture.dll is built next to the tests and holds THEME.XML as an HTML resource.
class XmlResources : public ::testing::Test {
protected:
    // The base directory is static, so a value left by an earlier test would change how names
    // resolve here.
    void SetUp() override {
        XmlReader::SetBaseDirectory(L"");
        m_module = platform::UniqueModule(LoadLibraryW(L"xml_fixture.dll"));
        ASSERT_TRUE(m_module) << "xml_fixture.dll beside the tests";
    }
    void TearDown() override { XmlReader::SetBaseDirectory(L""); }

    std::unique_ptr<platform::IModuleResources> m_resources = platform::MakeWin32ModuleResources();
    platform::UniqueModule m_module;
};

TEST_F(XmlResources, DocumentOfALoadedModuleIsReadAndBecomesTheBase) {
    XmlReader reader(m_resources.get());
    ASSERT_TRUE(reader.Load(L"RES://xml_fixture.dll/THEME.XML"));
    ASSERT_TRUE(reader.Read());
    EXPECT_EQ(reader.Name(), L"theme");
    ASSERT_TRUE(reader.MoveToAttribute(L"title"));
    EXPECT_EQ(reader.Value(), L"资源主题");
    // A successful resource load makes the module address, with its trailing slash, the base for
    // later loads by any reader.
    EXPECT_EQ(XmlReader::BaseDirectory(), L"RES://xml_fixture.dll/");

    XmlReader bare(m_resources.get());
    EXPECT_TRUE(bare.Load(L"theme.xml")) << "a bare name resolves against the module address";
}

TEST_F(XmlResources, MissingModulesAndResourcesAreNotFound) {
    XmlReader reader(m_resources.get());
    EXPECT_FALSE(reader.Load(L"res://xml_fixture.dll/NONE.XML"));
    EXPECT_FALSE(reader.Load(L"res://not_loaded_module.dll/THEME.XML"));
    // A module address with no resource name after it is not found either.
    EXPECT_FALSE(reader.Load(L"res://xml_fixture.dll"));
    // Failed loads leave the base as SetUp cleared it.
    EXPECT_EQ(XmlReader::BaseDirectory(), L"");
}

TEST(XmlReaderFiles, PathsOutsideTheAnsiCodePageLoad) {
    // Greek and Chinese together cannot be written in any one ANSI code page.
    std::filesystem::path folder =
        std::filesystem::temp_directory_path() / L"pelbo-xml-\u03b1\u03b2-\u4f53\u80b2";
    std::filesystem::create_directories(folder);
    std::ofstream(folder / L"theme.xml", std::ios::binary) << "<theme id=\"2\"/>";
    XmlReader reader;
    bool loaded = reader.Load((folder / L"theme.xml").wstring());
    std::error_code ignored;
    // The folder is removed before the assertions, so a failure does not leave it in the temporary
    // directory.
    std::filesystem::remove_all(folder, ignored);
    XmlReader::SetBaseDirectory(L"");
    ASSERT_TRUE(loaded);
    EXPECT_TRUE(reader.Read());
}

}  // namespace
}  // namespace formats
