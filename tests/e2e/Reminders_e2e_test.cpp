// Reminders of reserved programmes with the real program: with a programme in the guide's
// reservation list, the client reminds of it with a balloon from the tray icon while its
// window is hidden, a click on the balloon plays the programme on the stand-in player, and
// a restart reminds of nothing it reminded of before.
#include <windows.h>
#include <shellapi.h>
#include <shlobj.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ClientScenario_win.h"
#include "Driver_win.h"
#include "ScenarioSupport_win.h"

namespace {

using e2e::ClassName;
using e2e::DeleteValue;
using e2e::ReadDword;
using e2e::SetDword;
using e2e::WriteFileBytes;

using Journal = e2e::PlayerJournal;

const std::wstring kMainTitle = L"Pelbo-Tamrix客户端";
const wchar_t* const kSettingsKey = L"Software\\Orvex\\Zereru\\Config\\Other";
constexpr UINT kTrayNotify = WM_USER + 1001;  // 2025
constexpr WPARAM kHideToTrayCommand = 32781;
constexpr WPARAM kRemindersCommand = 32779;
constexpr DWORD kWait = 15000;

std::wstring PelboFile(const wchar_t* name) {
    return e2e::SpecialFolder(CSIDL_APPDATA) + L"\\Pelbo\\" + name;
}

// The guide's reservation list as the page stores it through the client: one programme
// that starts `seconds` from now, its start written as the client reads it.
bool ReserveProgrammeIn(int seconds) {
    SYSTEMTIME now = {};
    GetLocalTime(&now);
    FILETIME time = {};
    SystemTimeToFileTime(&now, &time);
    ULARGE_INTEGER units = {};
    units.LowPart = time.dwLowDateTime;
    units.HighPart = time.dwHighDateTime;
    units.QuadPart += static_cast<ULONGLONG>(seconds) * 10000000;
    time.dwLowDateTime = units.LowPart;
    time.dwHighDateTime = units.HighPart;
    SYSTEMTIME start = {};
    FileTimeToSystemTime(&time, &start);
    wchar_t when[32];
    swprintf(when, 32, L"%04u-%02u-%02u %02u:%02u:%02u", start.wYear, start.wMonth, start.wDay,
             start.wHour, start.wMinute, start.wSecond);
    const std::wstring path = PelboFile(L"System.ini");
    CreateDirectoryW((e2e::SpecialFolder(CSIDL_APPDATA) + L"\\Pelbo").c_str(), nullptr);
    // A new file is UTF-16, as the client makes it, so the Chinese texts survive.
    if (GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES &&
        !WriteFileBytes(path, "\xFF\xFE")) {
        return false;
    }
    const std::wstring json =
        std::wstring(L"{ \"sports_reserve\":[{ \"rid\":\"4242\", \"rchannel\":\"篮球频道\", ") +
        L"\"rtitle\":\"CBA 北京—新疆\", \"rstarttime\":\"" + when +
        L"\", \"rmediaid\":\"pelbo://live/3\" }] }";
    return WritePrivateProfileStringW(L"sports_reserve", L"Json", json.c_str(), path.c_str()) !=
           FALSE;
}

// The balloon the shell shows from a tray icon: a tooltip in balloon style owned by one of
// the notification area's icon windows.
BOOL CALLBACK TakeBalloon(HWND window, LPARAM out) {
    if (ClassName(window) != L"tooltips_class32" || !IsWindowVisible(window) ||
        !(GetWindowLongW(window, GWL_STYLE) & TTS_BALLOON)) {
        return TRUE;
    }
    *reinterpret_cast<HWND*>(out) = window;
    return FALSE;
}

HWND FindBalloon() {
    HWND found = nullptr;
    EnumWindows(TakeBalloon, reinterpret_cast<LPARAM>(&found));
    return found;
}

// The balloon's text, read from the shell's process: the tooltip names its one tool, then
// hands over the tool's text.
std::wstring BalloonText(HWND balloon) {
    DWORD shellId = 0;
    GetWindowThreadProcessId(balloon, &shellId);
    HANDLE shell = OpenProcess(
        PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE | PROCESS_QUERY_INFORMATION,
        FALSE, shellId);
    if (!shell) return L"(the shell's process cannot be opened)";
    void* remote =
        VirtualAllocEx(shell, nullptr, sizeof(TOOLINFOW), MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
    TOOLINFOW tool = {};
    tool.cbSize = sizeof(tool);
    SIZE_T done = 0;
    DWORD_PTR found = 0;
    bool named = remote && WriteProcessMemory(shell, remote, &tool, sizeof(tool), &done) &&
                 SendMessageTimeoutW(balloon, TTM_ENUMTOOLSW, 0, reinterpret_cast<LPARAM>(remote),
                                     SMTO_ABORTIFHUNG, 5000, &found) != 0 &&
                 found && ReadProcessMemory(shell, remote, &tool, sizeof(tool), &done);
    if (remote) VirtualFreeEx(shell, remote, 0, MEM_RELEASE);
    std::wstring text = L"(the balloon names no tool)";
    if (named) e2e::ReadTooltipText(shell, balloon, tool.hwnd, tool.uId, text);
    CloseHandle(shell);
    return text;
}

class Reminders : public e2e::ClientScenario {
protected:
    Reminders() : ClientScenario(L"pelbo-e2e-reminder-journal") {}

    void SetUp() override {
        ClientScenario::SetUp();
        ForgetReminders();
    }
    void TearDown() override {
        ClientScenario::TearDown();
        ForgetReminders();
    }

    static void ForgetReminders() {
        WritePrivateProfileStringW(L"sports_reserve", nullptr, nullptr,
                                   PelboFile(L"System.ini").c_str());
        DeleteFileW(PelboFile(L"Reminders.ini").c_str());
        DeleteValue(kSettingsKey, L"Reminders");
        DeleteValue(kSettingsKey, L"RemindMinutes");
    }

    // Starts the client and waits until its window shows.
    void Start() {
        ASSERT_NO_FATAL_FAILURE(Launch());
        ASSERT_TRUE(e2e::WaitUntil([&] { return IsWindowVisible(m_main) != FALSE; }, kWait));
    }
};

TEST_F(Reminders, AReservedProgrammeRaisesABalloonWhoseClickPlaysItAndARestartRemindsNoMore) {
    // Only the start reminder: the early one would come at once for a programme this close.
    SetDword(kSettingsKey, L"RemindMinutes", 0);
    ASSERT_TRUE(ReserveProgrammeIn(8));
    Start();
    if (HasFatalFailure()) return;
    PostMessageW(m_main, WM_COMMAND, kHideToTrayCommand, 0);
    ASSERT_TRUE(e2e::WaitUntil([&] { return !IsWindowVisible(m_main); }, kWait));

    // The balloon comes at the start, with the window still in the tray.
    HWND balloon = nullptr;
    ASSERT_TRUE(e2e::WaitUntil([&] { return (balloon = FindBalloon()) != nullptr; }, 30000))
        << "no balloon from the tray";
    EXPECT_FALSE(IsWindowVisible(m_main));
    const std::wstring text = BalloonText(balloon);
    EXPECT_NE(text.find(L"CBA 北京—新疆"), std::wstring::npos) << e2e::Utf8(text);
    EXPECT_NE(text.find(L"篮球频道"), std::wstring::npos) << e2e::Utf8(text);
    EXPECT_NE(text.find(L"点击这里观看"), std::wstring::npos) << e2e::Utf8(text);
    Sleep(300);  // the balloon paints
    e2e::SaveScreenshot(e2e::ScreenshotFolder() + L"reminder-balloon.bmp");

    // Wine's balloon reports no click to the icon's owner: the shell's message for it is
    // posted as the shell posts it.
    const size_t from = Mark();
    PostMessageW(m_main, kTrayNotify, 0, NIN_BALLOONUSERCLICK);
    EXPECT_TRUE(e2e::WaitUntil([&] { return IsWindowVisible(m_main) != FALSE; }, kWait));
    ASSERT_TRUE(m_journal->WaitFor("window", "method 12 (\"pelbo://live/3\") -> true", from, kWait))
        << Journal::Dump(m_journal->Lines(), from);
    const std::vector<Journal::Line> lines = m_journal->Lines();
    EXPECT_LT(Journal::Find(lines, "core", "put 11 (3)", from), lines.size())
        << Journal::Dump(lines, from);
    EXPECT_LT(Journal::Find(lines, "core", u8"put 12 (\"篮球频道\")", from), lines.size())
        << Journal::Dump(lines, from);
    Sleep(500);
    e2e::SaveScreenshot(e2e::ScreenshotFolder() + L"reminder-clicked.bmp");

    // Started again within the time a start reminder still shows, it shows nothing.
    ASSERT_NO_FATAL_FAILURE(CloseClient());
    e2e::WaitUntil([] { return FindBalloon() == nullptr; }, kWait);
    Start();
    if (HasFatalFailure()) return;
    // The shell raises a balloon two seconds after it is asked to.
    EXPECT_FALSE(e2e::WaitUntil([] { return FindBalloon() != nullptr; }, 5000))
        << e2e::Utf8(BalloonText(FindBalloon()));
}

TEST_F(Reminders, TheTrayMenuItemTurnsRemindersOffAndOnAndKeepsTheChoice) {
    Start();
    if (HasFatalFailure()) return;
    DWORD value = 7;
    EXPECT_FALSE(ReadDword(kSettingsKey, L"Reminders", value)) << "on without a value";
    PostMessageW(m_main, WM_COMMAND, kRemindersCommand, 0);
    ASSERT_TRUE(
        e2e::WaitUntil([&] { return ReadDword(kSettingsKey, L"Reminders", value); }, kWait));
    EXPECT_EQ(value, 0u);
    PostMessageW(m_main, WM_COMMAND, kRemindersCommand, 0);
    EXPECT_TRUE(e2e::WaitUntil(
        [&] { return ReadDword(kSettingsKey, L"Reminders", value) && value == 1; }, kWait));
}

}  // namespace
