// Start-up scenarios with the real program folder: the forced-update prompt, the single
// instance, the companion-module check, the last run day and the screen saver.
#include <windows.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <ctime>

#include "ClientScenario_win.h"
#include "Driver_win.h"
#include "ScenarioSupport_win.h"
#include "services/DemoUpdateService_win.h"

namespace {

// The main window's title, which the tests use both to find the client's window and to give a
// window of this process the same title.
const std::wstring kMainTitle = L"Pelbo-Tamrix客户端";
const std::wstring kPromptTitle = L"Orvex-Pelbo 网络电视客户端 升级提示";
const wchar_t* const kSetupKey = L"Software\\Orvex\\Zereru\\SetupInfo\\main.exe";
// Fifteen seconds, in milliseconds; the upper bound for every wait on a window, an exit or a file
// in these scenarios.
constexpr DWORD kWait = 15000;

void SetString(const wchar_t* name, const std::wstring& value) {
    // The byte count includes the terminating null: "abc" gives (3 + 1) * 2 = 8 bytes.
    RegSetKeyValueW(HKEY_CURRENT_USER, kSetupKey, name, REG_SZ, value.c_str(),
                    static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
}

void SetForce(DWORD value) {
    // Force decides the start-up path: 1 brings up the update prompt, and the test below shows
    // that 2 starts the program normally.
    RegSetKeyValueW(HKEY_CURRENT_USER, kSetupKey, L"Force", REG_DWORD, &value, sizeof(value));
}

bool FileExists(const std::wstring& path) {
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Polls every 50 ms. The unsigned difference of two tick counts stays correct when the counter
// wraps.
bool WaitForFile(const std::wstring& path, DWORD timeoutMs) {
    DWORD start = GetTickCount();
    while (!FileExists(path)) {
        if (GetTickCount() - start > timeoutMs) return false;
        Sleep(50);
    }
    return true;
}

// Puts a stand-in installer into `folder` and records it, as the update client records a
// download (signed with the key the build trusts), as the pending mandatory update of the
// program; empty when it could not be put there.
std::wstring RecordInstaller(const std::wstring& folder, const std::wstring& name) {
    std::wstring setup = folder + name;
    // The copy overwrites any file of the same name left by an earlier run.
    if (!CopyFileW((e2e::ExecutableFolder() + L"fake_setup.exe").c_str(), setup.c_str(), FALSE)) {
        return {};
    }
    // Clears a marker left by an earlier run, so that only a start during this test can make it
    // appear.
    DeleteFileW((setup + L".started").c_str());
    SetForce(1);
    SetString(L"Path", setup);
    SetString(L"CabID", L"main-e2e");
    SetString(L"Version", L"1.0.0.2.Zereru");
    // The signature covers the file's contents together with the recorded CabID, program name and
    // version, so each must match what is written just above.
    SetString(L"Signature",
              testsupport::SignWithDemoKey(setup, L"main-e2e", L"main.exe", L"1.0.0.2.Zereru"));
    return setup;
}

class Startup : public e2e::ClientScenario {
protected:
    Startup() : ClientScenario(L"pelbo-e2e-startup-journal") {}

    void SetUp() override {
        // Fails early with a message when the program is missing, before the base fixture does its
        // own set-up.
        ASSERT_TRUE(FileExists(e2e::ProgramExe())) << "program folder missing";
        ClientScenario::SetUp();
    }
};

TEST_F(Startup, ForcedUpdateRunsOnlyThePromptAndConfirmStartsTheInstaller) {
    std::wstring setup = RecordInstaller(e2e::UpdateDownloadFolder(), L"pelbo-e2e-setup.exe");
    ASSERT_FALSE(setup.empty());
    SetString(L"Note", L"1. 新增回看功能\r\n2. 修正直播卡顿");

    ASSERT_TRUE(m_client.Start(e2e::ProgramExe()));
    // Searches only among the started process's windows, so a stray prompt from another copy
    // cannot match.
    HWND prompt = e2e::WaitForWindow(kPromptTitle, kWait, m_client.Id());
    ASSERT_NE(prompt, nullptr);
    // Gives the prompt time to paint before the screenshot.
    Sleep(500);
    e2e::SaveScreenshot(e2e::ScreenshotFolder() + L"force-update.bmp");
    EXPECT_EQ(e2e::WaitForWindow(kMainTitle, 0), nullptr);  // nothing else of start-up ran
    // Control 1035 of the prompt shows the recorded Note text unchanged, CR-LF line breaks
    // included.
    EXPECT_EQ(e2e::WindowText(GetDlgItem(prompt, 1035)), L"1. 新增回看功能\r\n2. 修正直播卡顿");

    e2e::ClickButton(prompt, IDOK);
    EXPECT_TRUE(m_client.WaitForExit(kWait));
    // Once the program has exited, the marker next to the setup is the only evidence that the
    // installer was started.
    EXPECT_TRUE(WaitForFile(setup + L".started", kWait));
    // Gives the installer a moment before its marker and file are deleted.
    Sleep(300);
    DeleteFileW((setup + L".started").c_str());
    DeleteFileW(setup.c_str());
}

TEST_F(Startup, ForcedUpdateCancelEndsWithoutStartingAnything) {
    std::wstring setup = RecordInstaller(e2e::UpdateDownloadFolder(), L"pelbo-e2e-cancel.exe");
    ASSERT_FALSE(setup.empty());
    ASSERT_TRUE(m_client.Start(e2e::ProgramExe()));
    HWND prompt = e2e::WaitForWindow(kPromptTitle, kWait, m_client.Id());
    ASSERT_NE(prompt, nullptr);
    e2e::ClickButton(prompt, IDCANCEL);
    EXPECT_TRUE(m_client.WaitForExit(kWait));
    Sleep(500);
    EXPECT_FALSE(FileExists(setup + L".started"));
    DeleteFileW(setup.c_str());
}

// Confirm starts only the client's own downloaded installer, and only while it checks out:
// otherwise the record goes (the next start runs the program) and nothing is started; a
// file outside the download folder is left alone.
TEST_F(Startup, ForcedUpdateConfirmStartsNoInstallerThatFailsItsCheck) {
    // Each case breaks the recorded installer in one way only, so either check alone must stop the
    // start.
    struct Case {
        const char* name;
        bool outside;  // recorded elsewhere than the download folder
        bool changed;  // changed after it was signed
    } cases[] = {{"outside the download folder", true, false},
                 {"changed after signing", false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The trailing backslash is needed because RecordInstaller joins folder and name directly.
        std::wstring folder = c.outside ? e2e::TempFolder(L"pelbo-e2e-elsewhere") + L"\\"
                                        : e2e::UpdateDownloadFolder();
        std::wstring setup = RecordInstaller(folder, L"pelbo-e2e-checked.exe");
        ASSERT_FALSE(setup.empty());
        if (c.changed) {
            // Changing one byte after signing makes the stored signature stop matching the file.
            ASSERT_TRUE(e2e::AppendByte(setup));
        }
        ASSERT_TRUE(m_client.Start(e2e::ProgramExe()));
        HWND prompt = e2e::WaitForWindow(kPromptTitle, kWait, m_client.Id());
        ASSERT_NE(prompt, nullptr);
        e2e::ClickButton(prompt, IDOK);
        EXPECT_TRUE(m_client.WaitForExit(kWait));
        // Gives a wrongly started installer time to write its marker before the absence is
        // checked.
        Sleep(1000);
        EXPECT_FALSE(FileExists(setup + L".started")) << "nothing was started";
        EXPECT_FALSE(e2e::KeyExists(kSetupKey)) << "the record is purged";
        EXPECT_EQ(FileExists(setup), c.outside) << "only a file of the download folder is deleted";
        DeleteFileW(setup.c_str());
        // Strips the trailing backslash added above before the folder is removed.
        if (c.outside) e2e::DeleteFolder(folder.substr(0, folder.size() - 1));
    }
}

TEST_F(Startup, ForceOtherThanOneStartsTheProgram) {
    // Any value other than 1 counts as no forced update.
    SetForce(2);
    ASSERT_TRUE(m_client.Start(e2e::ProgramExe()));
    EXPECT_NE(e2e::WaitForWindow(kMainTitle, kWait, m_client.Id()), nullptr);
    EXPECT_EQ(e2e::WaitForWindow(kPromptTitle, 0), nullptr);
    CloseClient();
}

TEST_F(Startup, SecondInstanceBringsTheFirstForwardAndEnds) {
    ASSERT_TRUE(m_client.Start(e2e::ProgramExe()));
    HWND main = e2e::WaitForWindow(kMainTitle, kWait, m_client.Id());
    ASSERT_NE(main, nullptr);
    Sleep(300);
    e2e::SaveScreenshot(e2e::ScreenshotFolder() + L"main-window.bmp");
    // Hiding the window lets the test see the second copy's restore as the window becoming visible
    // again.
    ShowWindow(main, SW_HIDE);
    ASSERT_FALSE(IsWindowVisible(main));

    e2e::Process second;
    ASSERT_TRUE(second.Start(e2e::ProgramExe()));
    EXPECT_TRUE(second.WaitForExit(kWait));
    // Polls visibility every 50 ms for up to kWait.
    DWORD start = GetTickCount();
    while (!IsWindowVisible(main) && GetTickCount() - start < kWait) Sleep(50);
    EXPECT_TRUE(IsWindowVisible(main));
    EXPECT_TRUE(m_client.Running());
    CloseClient();
}

// A window of another program that carries the exact title.
struct ForeignWindow {
    // The starting values differ from the ones expected, so the checks pass only if Proc actually
    // stored the message.
    static inline UINT message = 0;
    static inline WPARAM wParam = 99;
    static inline LPARAM lParam = 0;

    static LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
        // Only the tray callback message, WM_USER + 1001, is recorded; everything else goes to the
        // default handling.
        if (msg == WM_USER + 1001) {
            message = msg;
            wParam = wp;
            lParam = lp;
            return 0;
        }
        return DefWindowProcW(hwnd, msg, wp, lp);
    }
};

TEST_F(Startup, WindowOfAnotherProgramWithTheTitleGetsTheRestoreMessage) {
    WNDCLASSW wc = {};
    wc.lpfnWndProc = ForeignWindow::Proc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"PelboE2EForeign";
    RegisterClassW(&wc);
    // A top-level window with exactly the main title but a class of this test, so the starting
    // copy finds it as if it were the first instance.
    HWND foreign = CreateWindowW(L"PelboE2EForeign", kMainTitle.c_str(), WS_OVERLAPPEDWINDOW, 0, 0,
                                 200, 100, nullptr, nullptr, wc.hInstance, nullptr);
    ASSERT_NE(foreign, nullptr);

    ASSERT_TRUE(m_client.Start(e2e::ProgramExe()));
    EXPECT_TRUE(m_client.WaitForExit(kWait));  // pumps our messages meanwhile
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    // 2025 is WM_USER + 1001, the tray callback message.
    EXPECT_EQ(ForeignWindow::message, static_cast<UINT>(2025));
    EXPECT_EQ(ForeignWindow::wParam, 0u);
    // 515 is the value of WM_LBUTTONDBLCLK, the same lParam that restores the window in the /start
    // test.
    EXPECT_EQ(ForeignWindow::lParam, 515);
    DestroyWindow(foreign);
}

TEST_F(Startup, InstanceMutexWithoutAWindowEndsTheNewCopySilently) {
    // Holding the instance mutex with no window of the main title lets the test check that the new
    // copy ends without opening anything.
    HANDLE mutex = CreateMutexW(nullptr, FALSE, L"{E02D94D6-E89C-4d9f-9C96-B592093948A1}");
    ASSERT_NE(mutex, nullptr);
    ASSERT_TRUE(m_client.Start(e2e::ProgramExe()));
    EXPECT_TRUE(m_client.WaitForExit(kWait));
    EXPECT_EQ(e2e::WaitForWindow(kMainTitle, 0), nullptr);
    CloseHandle(mutex);
}

TEST_F(Startup, MissingPeerEngineShowsOneErrorBoxAndChecksNoFurther) {
    std::wstring folder = e2e::TempFolder(L"pelbo-e2e-broken");
    // The copy leaves out the two listed DLLs, so the copied program starts without them.
    ASSERT_TRUE(e2e::CopyFolder(e2e::ProgramFolder(), folder, {L"Quenz_Tamri.dll", L"VEZiz.dll"}));
    ASSERT_TRUE(m_client.Start(folder + L"\\Pelbo-Tamrix.exe"));
    std::vector<e2e::MessageBoxInfo> boxes = e2e::WaitForMessageBoxes(m_client.Id(), kWait);
    ASSERT_EQ(boxes.size(), 1u);
    Sleep(300);
    e2e::SaveScreenshot(e2e::ScreenshotFolder() + L"module-error.bmp");
    EXPECT_EQ(boxes[0].caption, L"Pelbo-Tamrix警告");
    EXPECT_EQ(boxes[0].text, L"客户端程序已经被破坏，请重新安装!");
    e2e::ClickButton(boxes[0].hwnd, IDOK);
    // Had the check gone on to the missing data module, a second box would come now.
    EXPECT_TRUE(m_client.WaitForExit(kWait));
    EXPECT_EQ(e2e::WaitForWindow(kMainTitle, 0), nullptr);
    e2e::DeleteFolder(folder);
}

TEST_F(Startup, LastRunDayIsWritten) {
    std::wstring ini = e2e::SpecialFolder(CSIDL_COMMON_APPDATA) + L"\\Pelbo\\Pelbo.ini";
    // Deleting the ini first means any LastRunDay value found afterwards was written by this
    // start.
    DeleteFileW(ini.c_str());
    ASSERT_TRUE(m_client.Start(e2e::ProgramExe()));
    ASSERT_NE(e2e::WaitForWindow(kMainTitle, kWait, m_client.Id()), nullptr);
    wchar_t value[64] = {};
    GetPrivateProfileStringW(L"Setting", L"LastRunDay", L"", value, 64, ini.c_str());
    SYSTEMTIME now;
    GetLocalTime(&now);
    wchar_t today[16];
    // Zero-padded year, month and day: month 3 gives "03", day 7 gives "07".
    swprintf(today, 16, L"%04d-%02d-%02d", now.wYear, now.wMonth, now.wDay);
    EXPECT_STREQ(value, today);
    CloseClient();
}

TEST_F(Startup, StartSwitchKeepsTheWindowHiddenUntilRestored) {
    // The /start switch starts the program with its main window created but hidden.
    ASSERT_TRUE(m_client.Start(e2e::ProgramExe(), L"/start"));
    HWND main = e2e::WaitForWindow(kMainTitle, kWait, m_client.Id());
    ASSERT_NE(main, nullptr);
    // Waits long enough that a window shown late would already be visible.
    Sleep(1000);
    EXPECT_FALSE(IsWindowVisible(main));
    // Posts a tray double-click, the same callback that the tray icon would send.
    PostMessageW(main, WM_USER + 1001, 0, WM_LBUTTONDBLCLK);
    DWORD start = GetTickCount();
    while (!IsWindowVisible(main) && GetTickCount() - start < kWait) Sleep(50);
    EXPECT_TRUE(IsWindowVisible(main));
    CloseClient();
}

struct ScreenSaver {
    BOOL active;
    int timeout;
};

// Asks a fresh process: a process keeps the system parameters it has read once, so this
// one would not see what the client changed.
ScreenSaver ScreenSaverCall(const std::wstring& arguments) {
    // A separate driver process reads or writes the setting, and its exit code carries the answer.
    e2e::Process driver;
    DWORD code = 0;
    if (!driver.Start(e2e::ExecutableFolder() + L"e2e_driver.exe", arguments) ||
        !driver.WaitForExit(kWait, &code)) {
        ADD_FAILURE() << "could not read the screen-saver setting";
    }
    // The code packs both values: 1000300 means active with a 300 s timeout, and 300 means
    // inactive with the same timeout.
    return ScreenSaver{code >= 1000000 ? TRUE : FALSE, static_cast<int>(code % 1000000)};
}

ScreenSaver ReadScreenSaver() { return ScreenSaverCall(L"screensaver"); }

void WriteScreenSaver(BOOL active, int timeout) {
    // With two arguments the driver writes the active flag and timeout; with none, ReadScreenSaver
    // only reads them.
    ScreenSaverCall(L"screensaver " + std::to_wstring(active) + L" " + std::to_wstring(timeout));
}

TEST_F(Startup, ScreenSaverIsSwitchedOffWhileRunningAndPutBackAtExit) {
    ScreenSaver before = ReadScreenSaver();
    // Sets a known active state first, so that the switch-off and the putting back can both be
    // observed.
    WriteScreenSaver(TRUE, 300);
    ASSERT_TRUE(m_client.Start(e2e::ProgramExe()));
    ASSERT_NE(e2e::WaitForWindow(kMainTitle, kWait, m_client.Id()), nullptr);
    EXPECT_FALSE(ReadScreenSaver().active);
    CloseClient();
    // Read after the program has closed, so it shows what was restored at exit.
    ScreenSaver after = ReadScreenSaver();
    EXPECT_TRUE(after.active);
    EXPECT_EQ(after.timeout, 300);
    // Puts back the user's setting read at the beginning of the test.
    WriteScreenSaver(before.active, before.timeout);
}

TEST_F(Startup, InactiveScreenSaverStaysInactive) {
    ScreenSaver before = ReadScreenSaver();
    WriteScreenSaver(FALSE, 300);
    ASSERT_TRUE(m_client.Start(e2e::ProgramExe()));
    ASSERT_NE(e2e::WaitForWindow(kMainTitle, kWait, m_client.Id()), nullptr);
    CloseClient();
    EXPECT_FALSE(ReadScreenSaver().active);
    WriteScreenSaver(before.active, before.timeout);
}

TEST_F(Startup, ForcedUpdatePathLeavesTheScreenSaverAlone) {
    ScreenSaver before = ReadScreenSaver();
    WriteScreenSaver(TRUE, 240);
    // Only the Force flag is set here, without an installer record, and it is enough to bring up
    // the prompt.
    SetForce(1);
    ASSERT_TRUE(m_client.Start(e2e::ProgramExe()));
    HWND prompt = e2e::WaitForWindow(kPromptTitle, kWait, m_client.Id());
    ASSERT_NE(prompt, nullptr);
    // Checked while the prompt is still open: the forced-update path has not touched the screen
    // saver.
    EXPECT_TRUE(ReadScreenSaver().active);
    e2e::ClickButton(prompt, IDCANCEL);
    EXPECT_TRUE(m_client.WaitForExit(kWait));
    EXPECT_TRUE(ReadScreenSaver().active);
    WriteScreenSaver(before.active, before.timeout);
}

}  // namespace
