// The stand-in update package records how it was started.

#include <windows.h>

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

namespace {

std::wstring BesideTests(const wchar_t* relative) {
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring folder(path);
    folder.erase(folder.find_last_of(L'\\') + 1);
    return folder + relative;
}

DWORD RunAndWait(const std::wstring& commandLine) {
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process = {};
    std::wstring mutableLine = commandLine;
    if (!CreateProcessW(nullptr, mutableLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process)) {
        return 0xFFFFFFFF;
    }
    WaitForSingleObject(process.hProcess, 30000);
    DWORD code = 0xFFFFFFFE;
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return code;
}

std::string ReadAll(const std::wstring& path) {
    std::ifstream in(path.c_str(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(UpdatePackage, AppendsEachCommandLineToTheJournalOfTheEnvironment) {
    const std::wstring program = BesideTests(L"packages\\updatepkg.exe");
    ASSERT_NE(GetFileAttributesW(program.c_str()), INVALID_FILE_ATTRIBUTES);
    wchar_t temp[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, temp);
    const std::wstring journal = std::wstring(temp) + L"updatepkg-test-journal.txt";
    DeleteFileW(journal.c_str());
    SetEnvironmentVariableW(L"PELBO_UPDATEPKG_JOURNAL", journal.c_str());

    const std::wstring first = L"\"" + program + L"\" /exe=Quenz /ver=1.0.0.2.Zereru";
    const std::wstring second = L"\"" + program + L"\" /res=体育";
    EXPECT_EQ(RunAndWait(first), 0u);
    EXPECT_EQ(RunAndWait(second), 0u);
    SetEnvironmentVariableW(L"PELBO_UPDATEPKG_JOURNAL", nullptr);

    auto utf8 = [](const std::wstring& text) {
        int size = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
        std::string bytes(static_cast<std::size_t>(size), '\0');
        WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, bytes.data(), size, nullptr, nullptr);
        bytes.pop_back();
        return bytes;
    };
    EXPECT_EQ(ReadAll(journal), utf8(first) + "\r\n" + utf8(second) + "\r\n");
    DeleteFileW(journal.c_str());
}

}  // namespace
