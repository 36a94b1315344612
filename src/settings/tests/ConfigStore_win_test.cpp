// The configuration store on the real registry and profile functions, in a scratch folder.
#include "settings/ConfigStore.h"

#include <windows.h>
#include <shellapi.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

#include "platform/Text.h"
#include "platform/Win32Platform_win.h"

namespace settings {
namespace {

// The Win32 file system, with the special folders moved into a scratch folder.
class ScratchFolders : public platform::IFileSystem {
public:
    // Special folders are mapped to numbered subfolders of a scratch root. Every other call goes
    // to the real Win32 file system.
    explicit ScratchFolders(std::wstring root) : m_root(std::move(root)) {}
    // The folder is named by its numeric id and created on each call, ignoring the result, so
    // AppData and CommonAppData land in separate existing folders.
    std::wstring SpecialFolder(int folderId) override {
        std::wstring folder = m_root + L"\\" + std::to_wstring(folderId);
        CreateDirectoryW(folder.c_str(), nullptr);
        return folder;
    }
    bool FileExists(const std::wstring& path) override { return m_win32->FileExists(path); }
    bool MakeDirectory(const std::wstring& path) override { return m_win32->MakeDirectory(path); }
    std::vector<platform::FolderEntry> ListFolder(const std::wstring& pattern) override {
        return m_win32->ListFolder(pattern);
    }

private:
    std::wstring m_root;
    std::unique_ptr<platform::IFileSystem> m_win32 = platform::MakeWin32FileSystem();
};

// The temp path plus the process id gives each test process its own scratch root.
std::wstring ScratchRoot() {
    wchar_t temp[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, temp);
    std::wstring root =
        std::wstring(temp) + L"pelbo-store-" + std::to_wstring(GetCurrentProcessId());
    CreateDirectoryW(root.c_str(), nullptr);
    return root;
}

// Reads the whole file byte by byte. A file that cannot be opened yields an empty vector.
std::vector<unsigned char> FileBytes(const std::wstring& path) {
    std::vector<unsigned char> bytes;
    if (FILE* f = _wfopen(path.c_str(), L"rb")) {
        int c;
        while ((c = fgetc(f)) != EOF) bytes.push_back(static_cast<unsigned char>(c));
        fclose(f);
    }
    return bytes;
}

// Writes raw bytes with no byte order mark, which is how the tests plant ANSI-encoded files.
void PutFile(const std::wstring& path, const std::string& bytes) {
    if (FILE* f = _wfopen(path.c_str(), L"wb")) {
        fwrite(bytes.data(), 1, bytes.size(), f);
        fclose(f);
    }
}

// The text in the ANSI code page, empty when the code page cannot hold all of it.
std::string AnsiText(const std::wstring& text) {
    char narrow[256] = {};
    BOOL lost = FALSE;
    // Length -1 converts up to and including the terminator. With WC_NO_BEST_FIT_CHARS, any
    // character without an exact mapping sets lost. A result too long for 256 bytes makes the call
    // return 0. Both cases give an empty string.
    int length = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, text.c_str(), -1, narrow,
                                     sizeof narrow, nullptr, &lost);
    return length > 0 && !lost ? std::string(narrow) : std::string();
}

class ConfigStoreOnWin32 : public ::testing::Test {
protected:
    void TearDown() override {
        SHFILEOPSTRUCTW op = {};
        // SHFileOperationW takes a list ended by two NULs: the appended L'\0' plus the one c_str
        // adds.
        std::wstring from = m_root + L'\0';
        op.wFunc = FO_DELETE;
        op.pFrom = from.c_str();
        op.fFlags = FOF_NOCONFIRMATION | FOF_NOERRORUI | FOF_SILENT;
        SHFileOperationW(&op);
    }

    std::wstring UserFile(const wchar_t* name) {
        return m_folders.SpecialFolder(platform::kFolderAppData) + L"\\Pelbo\\" + name;
    }

    // Members are built in declaration order: m_root before m_folders, and all services before
    // m_services and m_store, which hold references to them.
    std::wstring m_root = ScratchRoot();
    ScratchFolders m_folders{m_root};
    std::unique_ptr<platform::IRegistry> m_registry = platform::MakeWin32Registry();
    std::unique_ptr<platform::IProfileFiles> m_profiles = platform::MakeWin32ProfileFiles();
    std::unique_ptr<platform::IClock> m_clock = platform::MakeWin32Clock();
    std::unique_ptr<platform::IMessageBox> m_messages = platform::MakeWin32MessageBox();
    std::unique_ptr<platform::IStringTable> m_strings = platform::MakeWin32StringTable();
    platform::Platform m_services{*m_registry, *m_profiles, m_folders,
                                  *m_clock,    *m_messages, *m_strings};
    ConfigStore m_store{m_services, L"Pelbo-Tamrix"};
};

TEST_F(ConfigStoreOnWin32, CookiesComeBackAsTheyWereSetInAUtf16File) {
    const std::wstring values[] = {
        L"会员=是&频道=体育", L" padded ", L"\"quoted\"", L"'single'", L"\"half", L"한국어 ñ", L""};
    for (const std::wstring& value : values) {
        ASSERT_TRUE(m_store.SetCookie(L"会话", value));
        EXPECT_EQ(m_store.GetCookie(L"会话"), value) << platform::ToUtf8(value);
    }
    std::vector<unsigned char> bytes = FileBytes(UserFile(L"EPGCookies.ini"));
    ASSERT_GE(bytes.size(), 2u);
    // The first two bytes FF FE are the UTF-16 little-endian byte order mark, so the cookie file
    // is written as UTF-16.
    EXPECT_EQ(bytes[0], 0xFF);
    EXPECT_EQ(bytes[1], 0xFE);
    EXPECT_TRUE(m_store.DelCookie(L"会话"));
    EXPECT_EQ(m_store.GetCookie(L"会话"), L"");
}

TEST_F(ConfigStoreOnWin32, QuotedCookiesThatJustFillAReadBufferComeBackWhole) {
    // Lengths just below and at 1024 and 4096 characters, first with quote marks at both ends,
    // then with spaces.
    for (std::size_t length : {1023u, 1024u, 4095u, 4096u}) {
        std::wstring value(length, L'节');
        value.front() = value.back() = L'"';
        ASSERT_TRUE(m_store.SetCookie(L"prefs", value));
        EXPECT_TRUE(m_store.GetCookie(L"prefs") == value) << "length " << length;
        value.front() = value.back() = L' ';
        ASSERT_TRUE(m_store.SetCookie(L"prefs", value));
        EXPECT_TRUE(m_store.GetCookie(L"prefs") == value) << "padded, length " << length;
    }
}

TEST_F(ConfigStoreOnWin32, AnOlderAnsiFileKeepsItsCookiesWhenATextItsCodePageLacksArrives) {
    // Non-ASCII text of the code page: Chinese on the users' machines, Latin letters where
    // the code page is a Western one (and Chinese is then what it lacks).
    std::wstring held = L"会员=是";
    auto olderFile = [&held] {
        return AnsiText(L"[old]\r\nCookies=" + held + L"\r\n[sid]\r\nCookies=abc\r\n");
    };
    std::string older = olderFile();
    // When the ANSI code page cannot hold the Chinese text, German text is used as the held value
    // instead.
    if (older.empty()) {
        held = L"Grüße";
        older = olderFile();
    }
    ASSERT_FALSE(older.empty());
    CreateDirectoryW((m_folders.SpecialFolder(platform::kFolderAppData) + L"\\Pelbo").c_str(),
                     nullptr);
    PutFile(UserFile(L"EPGCookies.ini"), older);

    const std::wstring foreign = L"中文 ไทย 😀";
    // The new text is outside the code page, so the store must rewrite the older file as UTF-16
    // while keeping its entries.
    ASSERT_TRUE(AnsiText(foreign).empty());
    ASSERT_TRUE(m_store.SetCookie(L"泰文", foreign));
    EXPECT_EQ(m_store.GetCookie(L"泰文"), foreign);
    EXPECT_EQ(m_store.GetCookie(L"old"), held);
    EXPECT_EQ(m_store.GetCookie(L"sid"), L"abc");
    std::vector<unsigned char> bytes = FileBytes(UserFile(L"EPGCookies.ini"));
    ASSERT_GE(bytes.size(), 2u);
    EXPECT_EQ(bytes[0], 0xFF);
    EXPECT_EQ(bytes[1], 0xFE);

    // The same check for the reservation list in System.ini: the held title must be kept and the
    // new one added.
    PutFile(
        UserFile(L"System.ini"),
        AnsiText(L"[ch5]\r\nJson={\"ch5\":[{\"rid\":\"1\",\"rtitle\":\"" + held + L"\"}]}\r\n"));
    ASSERT_EQ(m_store.SendReservation(L"ch5", L"2", L"c", foreign, L"20:00", L"m"), 1);
    const std::wstring list = m_store.GetAllReservation(L"ch5");
    EXPECT_NE(list.find(L"\"rtitle\":\"" + held + L"\""), std::wstring::npos) << "kept";
    EXPECT_NE(list.find(L"\"rtitle\":\"" + foreign + L"\""), std::wstring::npos) << "added";
}

TEST_F(ConfigStoreOnWin32, RefusedNamesAndValuesLeaveTheFileAsItWas) {
    ASSERT_TRUE(m_store.SetCookie(L"sid", L"kept"));
    std::vector<unsigned char> before = FileBytes(UserFile(L"EPGCookies.ini"));
    // A name carrying a line break and a section header, a two-line value, and a list key with a
    // line break must all leave the file's bytes unchanged.
    EXPECT_FALSE(m_store.SetCookie(L"bad\r\n[sid]", L"x"));
    EXPECT_FALSE(m_store.SetCookie(L"sid", L"two\r\nCookies=lines"));
    EXPECT_EQ(m_store.SendReservation(L"list\nkey", L"1", L"c", L"t", L"s", L"m"), 0);
    EXPECT_EQ(FileBytes(UserFile(L"EPGCookies.ini")), before);
    EXPECT_EQ(m_store.GetCookie(L"sid"), L"kept");
}

TEST_F(ConfigStoreOnWin32, ReservationsKeepChineseAndTheLastDeletionEmptiesTheList) {
    ASSERT_EQ(m_store.SendReservation(L"ch5", L"7", L"五频道", L"决赛\n下半场", L"20:00", L"m1"),
              1);
    ASSERT_EQ(m_store.SendReservation(L"ch5", L"007", L"x", L"dup", L"x", L"x"), 1);
    std::wstring stored = m_store.GetAllReservation(L"ch5");
    EXPECT_NE(stored.find(L"五频道"), std::wstring::npos);
    // The line break in the title is stored escaped as \n in the JSON text. "007" repeats record
    // 7, so "dup" is never stored.
    EXPECT_NE(stored.find(L"决赛\\n下半场"), std::wstring::npos);
    EXPECT_EQ(stored.find(L"dup"), std::wstring::npos);

    ASSERT_EQ(m_store.DeleteReservation(L"ch5", L"7"), 1);
    EXPECT_EQ(m_store.GetAllReservation(L"ch5"), L"{ \"ch5\":[] }");
}

}  // namespace
}  // namespace settings
