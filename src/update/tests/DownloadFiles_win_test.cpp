// The Win32 files of the update client, in a scratch folder below the temporary folder.

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "platform/UpdatePlatform_win.h"

namespace platform {
namespace {

// Each test works in its own scratch tree below the temporary folder, with the subfolders \a and
// \a\Upgrade, and TearDown takes that tree apart again.
class DownloadFilesWin : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps concurrent runs of the suite out of each other's folder. TempFolder
        // ends in a separator, as the first test checks, so the name is appended without adding
        // one.
        m_root = m_files->TempFolder() + L"pelbo-download-test-" +
                 std::to_wstring(GetCurrentProcessId());
        // The tests use both \a and \a\Upgrade, so the whole chain has to exist before any test
        // runs.
        ASSERT_TRUE(m_files->CreateFolders(m_root + L"\\a\\Upgrade"));
    }
    void TearDown() override {
        // Files are deleted first and the deepest folder first, because RemoveDirectoryW removes
        // only empty folders. Folder entries are skipped here because the explicit removals below
        // deal with them.
        for (const wchar_t* sub : {L"\\a\\Upgrade", L"\\a"}) {
            for (const FolderEntry& entry : m_files->ListFolder(m_root + sub + L"\\*.*")) {
                if (!entry.folder) m_files->DeleteFile(m_root + sub + L"\\" + entry.name);
            }
        }
        RemoveDirectoryW((m_root + L"\\a\\Upgrade").c_str());
        RemoveDirectoryW((m_root + L"\\a").c_str());
        RemoveDirectoryW(m_root.c_str());
    }
    std::string Read(const std::wstring& path) {
        std::unique_ptr<IFile> file = m_files->OpenRead(path);
        if (!file) return "<none>";
        std::string content(static_cast<size_t>(file->Size()), '\0');
        uint32_t read = 0;
        // An empty file is not read at all, so `read` stays 0 and the result is empty.
        if (!content.empty()) file->Read(&content[0], static_cast<uint32_t>(content.size()), &read);
        return content.substr(0, read);
    }

    std::unique_ptr<IDownloadFiles> m_files = MakeWin32DownloadFiles();
    std::wstring m_root;
};

TEST_F(DownloadFilesWin, TempFolderEndsInASeparatorAndProgramNameHasNoFolder) {
    std::wstring temp = m_files->TempFolder();
    ASSERT_FALSE(temp.empty());
    EXPECT_EQ(temp.back(), L'\\');
    EXPECT_TRUE(m_files->IsFolder(temp));
    std::wstring program = m_files->ProgramFileName();
    EXPECT_EQ(program.find(L'\\'), std::wstring::npos);
    EXPECT_EQ(program.substr(program.size() - 4), L".exe");
}

TEST_F(DownloadFilesWin, UniqueFilesAreNewEmptyAndShapedAsAsked) {
    const std::wstring folder = m_root + L"\\a\\Upgrade\\";
    std::wstring first, second;
    ASSERT_TRUE(m_files->CreateUniqueFile(folder, L"pelboupdate.", L".tmp.exe", &first));
    ASSERT_TRUE(m_files->CreateUniqueFile(folder, L"pelboupdate.", L".tmp.exe", &second));
    EXPECT_NE(first, second);
    for (const std::wstring& path : {first, second}) {
        std::wstring name = path.substr(folder.size());
        // A name is the prefix in units 0-11, four lower-case hex digits in units 12-15, and the
        // suffix from unit 16 on.
        ASSERT_EQ(name.size(), std::wstring(L"pelboupdate.0000.tmp.exe").size());
        EXPECT_EQ(name.substr(0, 12), L"pelboupdate.");
        EXPECT_EQ(name.substr(16), L".tmp.exe");
        EXPECT_EQ(name.substr(12, 4).find_first_not_of(L"0123456789abcdef"), std::wstring::npos);
        EXPECT_TRUE(m_files->IsFile(path));
        // A unique file is really created on disk, and it is empty, not just reserved as a name.
        EXPECT_EQ(Read(path), "");
    }
}

TEST_F(DownloadFilesWin, PartialFileIsWrittenAtItsPositionAndCut) {
    const std::wstring path = m_root + L"\\a\\x.exe.tmp";
    // Starts as true, so that the EXPECT_FALSE below proves OpenReadWrite wrote false.
    bool existed = true;
    {
        std::unique_ptr<IFile> file = m_files->OpenReadWrite(path, &existed);
        ASSERT_TRUE(file);
        EXPECT_FALSE(existed);
        // The scope closes the file, so the second open finds it already there.
        ASSERT_TRUE(file->Write("abcdefgh", 8));
    }
    {
        std::unique_ptr<IFile> file = m_files->OpenReadWrite(path, &existed);
        ASSERT_TRUE(file);
        EXPECT_TRUE(existed);
        EXPECT_EQ(file->Size(), 8u);
        // From "abcdefgh", writing "XY" at 4 leaves the position at 6, and Truncate cuts there,
        // dropping "gh" to give "abcdXY".
        ASSERT_TRUE(file->Seek(4));
        ASSERT_TRUE(file->Write("XY", 2));
        ASSERT_TRUE(file->Truncate());
    }
    EXPECT_EQ(Read(path), "abcdXY");
    const std::wstring target = m_root + L"\\a\\x.exe";
    {
        // The target already holds other content, so MoveReplace has to replace it and not only
        // rename onto a free name.
        std::unique_ptr<IFile> old = m_files->OpenReadWrite(target, &existed);
        ASSERT_TRUE(old && old->Write("old", 3));
    }
    ASSERT_TRUE(m_files->MoveReplace(path, target));
    EXPECT_EQ(Read(target), "abcdXY");
    EXPECT_FALSE(m_files->IsFile(path));
    EXPECT_TRUE(m_files->DeleteFile(target));
    EXPECT_FALSE(m_files->OpenRead(target));
}

TEST_F(DownloadFilesWin, ListingShowsFilesAndFolders) {
    bool existed = false;
    // The returned file is destroyed at once; only its creation matters here.
    ASSERT_TRUE(m_files->OpenReadWrite(m_root + L"\\a\\one.exe", &existed));
    bool sawFile = false, sawFolder = false;
    for (const FolderEntry& entry : m_files->ListFolder(m_root + L"\\a\\*.*")) {
        sawFile = sawFile || (entry.name == L"one.exe" && !entry.folder);
        sawFolder = sawFolder || (entry.name == L"Upgrade" && entry.folder);
        // Only the "." entry is checked here; ".." is not tested.
        EXPECT_NE(entry.name, L".");
    }
    EXPECT_TRUE(sawFile);
    EXPECT_TRUE(sawFolder);
}

}  // namespace
}  // namespace platform
