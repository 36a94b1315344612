/*
 * Gives each test a private records folder under the temp path, absent at first, plus small file
 * helpers around it. The constructor picks a root named after the process id and a per-process
 * counter and clears any leftover tree there. Put creates the root and records folder on demand
 * and writes a file with a chosen last write time. Has, Read and Names look into the records
 * folder, and the destructor removes the whole root. ToGbk converts wide text to code page 936 so
 * it can be compared with record bytes.
 */
#include "app/tests/CrashTestFolder_win.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/Handle_win.h"

namespace app::crashtest {

namespace {

using platform::FileHandleTraits;
using platform::FindHandleTraits;
using platform::UniqueHandle;

// Removes depth first, files and subfolders before the folder itself, since RemoveDirectoryW
// removes only empty folders. For a folder that does not exist, both the search and the removal
// simply fail.
void RemoveTree(const std::wstring& folder) {
    WIN32_FIND_DATAW found;
    UniqueHandle<FindHandleTraits> search(FindFirstFileW((folder + L"\\*").c_str(), &found));
    if (search) {
        do {
            const std::wstring name = found.cFileName;
            if (name == L"." || name == L"..") continue;
            const std::wstring path = folder + L"\\" + name;
            if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                RemoveTree(path);
            } else {
                DeleteFileW(path.c_str());
            }
        } while (FindNextFileW(search.Get(), &found));
    }
    // The search handle is closed before the folder it was searching is removed.
    search.Reset();
    RemoveDirectoryW(folder.c_str());
}

}  // namespace

TestFolder::TestFolder() {
    // The counter keeps the folders of several TestFolders in one process apart; the process id
    // keeps concurrent test processes apart.
    static unsigned counter = 0;
    wchar_t temp[MAX_PATH];
    const DWORD length = GetTempPathW(MAX_PATH, temp);
    EXPECT_GT(length, 0u);
    m_root = std::wstring(temp, length) + L"pelbo-crash-" + std::to_wstring(GetCurrentProcessId()) +
             L"-" + std::to_wstring(++counter);
    // Only leftovers are removed here and nothing is created, so each test starts with neither
    // level present.
    RemoveTree(m_root);
    m_records = m_root + L"\\Crashes";
}

TestFolder::~TestFolder() { RemoveTree(m_root); }

void TestFolder::Put(const std::wstring& name, const std::string& bytes,
                     const SYSTEMTIME& written) {
    // Both calls fail harmlessly when the folder already exists. The root must come first because
    // CreateDirectoryW makes only one level.
    CreateDirectoryW(m_root.c_str(), nullptr);
    CreateDirectoryW(m_records.c_str(), nullptr);
    UniqueHandle<FileHandleTraits> file(
        CreateFileW(PathOf(name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
    ASSERT_TRUE(file) << "cannot create a test file";
    DWORD count = 0;
    ASSERT_TRUE(
        WriteFile(file.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), &count, nullptr));
    FILETIME local;
    FILETIME utc;
    // written is taken as local time, and SetFileTime wants UTC. Only the last write time is set,
    // since that is what pruning orders by.
    ASSERT_TRUE(SystemTimeToFileTime(&written, &local));
    ASSERT_TRUE(LocalFileTimeToFileTime(&local, &utc));
    ASSERT_TRUE(SetFileTime(file.Get(), nullptr, nullptr, &utc));
}

bool TestFolder::Has(const std::wstring& name) const {
    // Also true for a directory of that name.
    return GetFileAttributesW(PathOf(name).c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::string TestFolder::Read(const std::wstring& name) const {
    UniqueHandle<FileHandleTraits> file(CreateFileW(
        PathOf(name).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
    // A missing or unopenable file reads as an empty string, so a check such as the "MDMP" prefix
    // simply fails.
    if (!file) return {};
    std::string bytes;
    char chunk[4096];
    DWORD count = 0;
    // ReadFile reports a count of 0 at end of file, which ends the loop.
    while (ReadFile(file.Get(), chunk, sizeof(chunk), &count, nullptr) && count > 0) {
        bytes.append(chunk, count);
    }
    return bytes;
}

std::vector<std::wstring> TestFolder::Names(const wchar_t* pattern) const {
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW found;
    UniqueHandle<FindHandleTraits> search(
        FindFirstFileW((m_records + L"\\" + pattern).c_str(), &found));
    // With no records folder or no match, the result is empty.
    if (!search) return names;
    do {
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) names.push_back(found.cFileName);
    } while (FindNextFileW(search.Get(), &found));
    // Sorted because the find order is not something to compare against.
    std::sort(names.begin(), names.end());
    return names;
}

std::string ToGbk(const std::wstring& text) {
    // The first call, with no output buffer, measures the bytes and the second converts. The
    // length is passed explicitly, so no terminator is included.
    const int size = WideCharToMultiByte(936, 0, text.c_str(), static_cast<int>(text.size()),
                                         nullptr, 0, nullptr, nullptr);
    std::string bytes(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(936, 0, text.c_str(), static_cast<int>(text.size()), bytes.data(), size,
                        nullptr, nullptr);
    return bytes;
}

}  // namespace app::crashtest
