// Installer scenarios: the real installers of two client versions (1.0.0.1 and 1.0.0.2, and
// a 1.0.0.2 whose player module does not load) installed, upgraded and removed in the
// test prefix, the installed client started, and the client's own hand-over to the
// updater carried through to the new version.
#include <windows.h>
#include <objbase.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "Driver_win.h"
#include "ScenarioSupport_win.h"
#include "services/DemoUpdateService_win.h"

namespace {

const std::wstring kMainTitle = L"Pelbo-Tamrix客户端";
const std::wstring kSetupTitle = L"Pelbo-Tamrix客户端 安装";
// NSIS's Chinese caption of the uninstaller ends in a space.
const std::wstring kUninstallTitle = L"Pelbo-Tamrix客户端 卸载 ";
const wchar_t* const kUninstallKey =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Pelbo-Tamrix";
const wchar_t* const kProductKey = L"Software\\Orvex\\Zereru";
const wchar_t* const kOtherKey = L"Software\\Orvex\\Zereru\\Config\\Other\\";
const wchar_t* const kSkinKey = L"Software\\Orvex\\Zereru\\Config\\Skin\\";
const wchar_t* const kSetupKey = L"Software\\Orvex\\Zereru\\SetupInfo";
const wchar_t* const kRunKey = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
const wchar_t* const kPlayerClass =
    L"CLSID\\{C728DAB8-FDF5-4CD7-89DD-879D25794C77}\\InprocServer32";
const wchar_t* const kEngineKey = L"Quenz_Tamri.Engine";
constexpr DWORD kWait = 60000;

constexpr DWORD kExitClientRunning = 3;
constexpr DWORD kExitFailed = 4;

bool Exists(const std::wstring& path) {
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::wstring InstallFolder() { return e2e::SpecialFolder(CSIDL_PROGRAM_FILES) + L"\\Pelbo-Tamrix"; }

std::wstring InstalledExe() { return InstallFolder() + L"\\Pelbo-Tamrix.exe"; }

// A package the build made for the scenarios: "Setup-<name>" or "Resource-<name>".
std::wstring PackageFile(const std::wstring& name) {
    wchar_t full[MAX_PATH] = {};
    GetFullPathNameW(
        (e2e::ExecutableFolder() + L"..\\..\\installer-tests\\Pelbo-Tamrix-" + name + L".exe")
            .c_str(),
        MAX_PATH, full, nullptr);
    return full;
}

std::wstring InstallerFile(const std::wstring& name) { return PackageFile(L"Setup-" + name); }

bool ReadString(HKEY root, const std::wstring& key, const wchar_t* name, std::wstring& value) {
    wchar_t buffer[1024] = {};
    DWORD size = sizeof(buffer);
    if (RegGetValueW(root, key.c_str(), name, RRF_RT_REG_SZ, nullptr, buffer, &size) !=
        ERROR_SUCCESS) {
        return false;
    }
    value = buffer;
    return true;
}

std::wstring StringOr(HKEY root, const std::wstring& key, const wchar_t* name,
                      const std::wstring& absent = L"(absent)") {
    std::wstring value;
    return ReadString(root, key, name, value) ? value : absent;
}

bool ValueExists(HKEY root, const std::wstring& key, const wchar_t* name) {
    return RegGetValueW(root, key.c_str(), name, RRF_RT_ANY, nullptr, nullptr, nullptr) ==
           ERROR_SUCCESS;
}

bool KeyExists(HKEY root, const std::wstring& key) {
    HKEY opened = nullptr;
    if (RegOpenKeyExW(root, key.c_str(), 0, KEY_READ, &opened) != ERROR_SUCCESS) return false;
    RegCloseKey(opened);
    return true;
}

// "a.b.c.d" of a file's fixed version record; empty without one.
std::wstring FileVersion(const std::wstring& path) {
    DWORD handle = 0;
    const DWORD size = GetFileVersionInfoSizeW(path.c_str(), &handle);
    if (size == 0) return {};
    std::vector<BYTE> data(size);
    if (!GetFileVersionInfoW(path.c_str(), 0, size, data.data())) return {};
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    if (!VerQueryValueW(data.data(), L"\\", reinterpret_cast<void**>(&fixed), &length) ||
        length < sizeof(VS_FIXEDFILEINFO)) {
        return {};
    }
    return std::to_wstring(HIWORD(fixed->dwFileVersionMS)) + L"." +
           std::to_wstring(LOWORD(fixed->dwFileVersionMS)) + L"." +
           std::to_wstring(HIWORD(fixed->dwFileVersionLS)) + L"." +
           std::to_wstring(LOWORD(fixed->dwFileVersionLS));
}

// The file a shell link points at; empty when it cannot be read.
std::wstring ShortcutTarget(const std::wstring& link) {
    std::wstring target;
    IShellLinkW* shellLink = nullptr;
    if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                reinterpret_cast<void**>(&shellLink)))) {
        return target;
    }
    IPersistFile* file = nullptr;
    if (SUCCEEDED(shellLink->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)))) {
        if (SUCCEEDED(file->Load(link.c_str(), STGM_READ))) {
            wchar_t path[MAX_PATH] = {};
            if (SUCCEEDED(shellLink->GetPath(path, MAX_PATH, nullptr, 0))) target = path;
        }
        file->Release();
    }
    shellLink->Release();
    return target;
}

std::wstring StartMenuLink() {
    return e2e::SpecialFolder(CSIDL_COMMON_PROGRAMS) + L"\\" + kMainTitle + L"\\" + kMainTitle +
           L".lnk";
}

std::wstring DesktopLink() {
    return e2e::SpecialFolder(CSIDL_COMMON_DESKTOPDIRECTORY) + L"\\" + kMainTitle + L".lnk";
}

bool SameFile(const std::wstring& a, const std::wstring& b) {
    wchar_t shortA[MAX_PATH] = {};
    wchar_t shortB[MAX_PATH] = {};
    if (!GetShortPathNameW(a.c_str(), shortA, MAX_PATH)) return false;
    if (!GetShortPathNameW(b.c_str(), shortB, MAX_PATH)) return false;
    return lstrcmpiW(shortA, shortB) == 0;
}

struct CaptionSearch {
    const std::wstring* prefix;
    HWND found;
};

BOOL CALLBACK MatchCaption(HWND window, LPARAM data) {
    auto* search = reinterpret_cast<CaptionSearch*>(data);
    if (!IsWindowVisible(window) || e2e::WindowText(window).rfind(*search->prefix, 0) != 0) {
        return TRUE;
    }
    search->found = window;
    return FALSE;
}

// A visible top-level window whose caption starts with `prefix`, or null.
HWND TopLevelWindowStartingWith(const std::wstring& prefix) {
    CaptionSearch search{&prefix, nullptr};
    EnumWindows(&MatchCaption, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// Runs an installer or uninstaller and waits for it; false when it did not end in time.
bool RunToEnd(const std::wstring& exe, const std::wstring& arguments, DWORD& exitCode,
              DWORD* elapsedMs = nullptr) {
    e2e::Process process;
    const DWORD start = GetTickCount();
    if (!process.Start(exe, arguments)) return false;
    const bool ended = process.WaitForExit(kWait, &exitCode);
    if (elapsedMs) *elapsedMs = GetTickCount() - start;
    if (!ended) process.Kill();
    return ended;
}

// The user's data the scenarios write before an upgrade or removal and look for after it.
std::wstring UserDataFolder() { return e2e::SpecialFolder(CSIDL_APPDATA) + L"\\Pelbo"; }

void WriteUserData() {
    CreateDirectoryW(UserDataFolder().c_str(), nullptr);
    e2e::SetDword(kOtherKey, L"CloseAction", 2);
    e2e::SetDword(kSkinKey, L"Skin", 1);
    ASSERT_TRUE(e2e::WriteFileBytes(UserDataFolder() + L"\\EPGCookies.ini",
                                    "[region]\r\nCookies=north\r\n"));
    ASSERT_TRUE(e2e::WriteFileBytes(UserDataFolder() + L"\\System.ini",
                                    "[ord]\r\nJson={\"ord\": [{\"rid\": \"7\"}]}\r\n"));
}

void ExpectUserDataKept() {
    DWORD value = 0;
    EXPECT_TRUE(e2e::ReadDword(kOtherKey, L"CloseAction", value));
    EXPECT_EQ(value, 2u);
    EXPECT_TRUE(e2e::ReadDword(kSkinKey, L"Skin", value));
    EXPECT_EQ(value, 1u);
    EXPECT_EQ(e2e::ReadFileBytes(UserDataFolder() + L"\\EPGCookies.ini"),
              "[region]\r\nCookies=north\r\n");
    EXPECT_EQ(e2e::ReadFileBytes(UserDataFolder() + L"\\System.ini"),
              "[ord]\r\nJson={\"ord\": [{\"rid\": \"7\"}]}\r\n");
}

// A main window that takes the exit message and stays: a dialog-class window with the
// client's title that counts the exit messages it gets (the scenario's waits dispatch them).
class StubbornClient {
public:
    StubbornClient() {
        m_window = CreateWindowExW(0, L"#32770", kMainTitle.c_str(), WS_POPUP, 0, 0, 10, 10,
                                   nullptr, nullptr, nullptr, nullptr);
        s_exitMessages = 0;
        s_dialogProc = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrW(m_window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&Proc)));
    }
    ~StubbornClient() { DestroyWindow(m_window); }
    StubbornClient(const StubbornClient&) = delete;
    StubbornClient& operator=(const StubbornClient&) = delete;

    bool Created() const { return m_window != nullptr; }
    static int ExitMessages() { return s_exitMessages; }

private:
    static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        if (message == 2029) {
            ++s_exitMessages;
            return 0;
        }
        return CallWindowProcW(s_dialogProc, window, message, wParam, lParam);
    }

    HWND m_window = nullptr;
    static inline int s_exitMessages = 0;
    static inline WNDPROC s_dialogProc = nullptr;
};

class Installer : public ::testing::Test {
protected:
    static void SetUpTestSuite() { CoInitialize(nullptr); }
    static void TearDownTestSuite() { CoUninitialize(); }

    void SetUp() override {
        for (const wchar_t* name : {L"1.0.0.1", L"1.0.0.2", L"1.0.0.2-broken"}) {
            ASSERT_TRUE(Exists(InstallerFile(name))) << "installer missing: " << e2e::Utf8(name);
        }
        EndStrayClient();
        RemoveInstallation();
        RegDeleteTreeW(HKEY_CURRENT_USER, kSetupKey);
        e2e::DeleteValue(kOtherKey, L"FirstRun");
        e2e::DeleteValue(kOtherKey, L"ClearCache");
        e2e::DeleteValue(kProductKey, L"VersionInfo");
    }

    void TearDown() override {
        EndStrayClient();
        RemoveInstallation();
        RegDeleteTreeW(HKEY_CURRENT_USER, kSetupKey);
        RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\Orvex\\Zereru\\Upd");
        e2e::DeleteValue(kOtherKey, L"FirstRun");
        e2e::DeleteValue(kOtherKey, L"ClearCache");
        e2e::DeleteValue(kOtherKey, L"CloseAction");
        e2e::DeleteValue(kSkinKey, L"Skin");
    }

    static void EndStrayClient() {
        for (int i = 0; i < 10; ++i) {
            HWND stray = e2e::WaitForWindow(kMainTitle, 0);
            if (!stray) return;
            PostMessageW(stray, 2029, 0, 0);
            Sleep(500);
        }
    }

    // Takes away whatever an earlier scenario left installed, as the user would.
    static void RemoveInstallation() {
        if (Exists(InstallFolder() + L"\\uninst.exe")) {
            DWORD code = 0;
            RunToEnd(InstallFolder() + L"\\uninst.exe", L"/S _?=" + InstallFolder(), code);
        }
        e2e::DeleteFolder(InstallFolder());
        e2e::DeleteFolder(InstallFolder() + L".old");
        e2e::DeleteFolder(InstallFolder() + L".new");
        RegDeleteTreeW(HKEY_LOCAL_MACHINE, kUninstallKey);
    }

    static void InstallSilently(const std::wstring& name, DWORD* elapsedMs = nullptr) {
        DWORD code = 99;
        ASSERT_TRUE(RunToEnd(InstallerFile(name), L"/S", code, elapsedMs));
        ASSERT_EQ(code, 0u) << e2e::Utf8(name);
    }

    // Starts the installed client and waits for its main window.
    HWND StartInstalledClient(const std::wstring& arguments = L"") {
        if (!m_client.Start(InstalledExe(), arguments)) return nullptr;
        return e2e::WaitForWindow(kMainTitle, kWait, m_client.Id());
    }

    // The client's main window once the updater has brought it back, or null.
    static HWND WaitForClientBack() {
        HWND back = nullptr;
        e2e::WaitUntil(
            [&] {
                back = e2e::WaitForWindow(kMainTitle, 0);
                return back != nullptr;
            },
            kWait);
        return back;
    }

    // Ends a client that some other process started and waits for it to go.
    static void EndClientWindow(HWND main) {
        DWORD process = 0;
        GetWindowThreadProcessId(main, &process);
        HANDLE handle = OpenProcess(SYNCHRONIZE, FALSE, process);
        PostMessageW(main, 2029, 0, 0);
        if (handle) {
            EXPECT_EQ(WaitForSingleObject(handle, kWait), WAIT_OBJECT_0);
            CloseHandle(handle);
        }
    }

    e2e::Process m_client;
};

TEST_F(Installer, SilentInstallCopiesRegistersRecordsAndRemovesCleanly) {
    DWORD installMs = 0;
    InstallSilently(L"1.0.0.1", &installMs);
    std::printf("silent install of 1.0.0.1: %lu ms\n", static_cast<unsigned long>(installMs));

    // The program folder, with the client of this version.
    for (const wchar_t* file :
         {L"Pelbo-Tamrix.exe", L"TamriPlayer.ocx", L"Quenz_Tamri.dll", L"d3dx9_30.dll",
          L"VEZiz.dll", L"uninst.exe", L"Resource\\Info\\err404.html",
          L"Resource\\Skin\\black\\player\\tamriconfig.xml"}) {
        EXPECT_TRUE(Exists(InstallFolder() + L"\\" + file)) << e2e::Utf8(file);
    }
    EXPECT_EQ(FileVersion(InstalledExe()), L"1.0.0.1");
    EXPECT_FALSE(Exists(InstallFolder() + L".new"));
    EXPECT_FALSE(Exists(InstallFolder() + L".old"));

    // What the client reads from the installer, and no cache flag on a first install.
    EXPECT_EQ(StringOr(HKEY_CURRENT_USER, kProductKey, L"VersionInfo"), L"1.0.0.1.Zereru");
    EXPECT_TRUE(ValueExists(HKEY_CURRENT_USER, kOtherKey, L"FirstRun"));
    EXPECT_FALSE(ValueExists(HKEY_CURRENT_USER, kOtherKey, L"ClearCache"));

    // The companion modules registered from the installed folder.
    std::wstring registered;
    ASSERT_TRUE(ReadString(HKEY_CLASSES_ROOT, kPlayerClass, L"", registered));
    EXPECT_TRUE(SameFile(registered, InstallFolder() + L"\\TamriPlayer.ocx"))
        << e2e::Utf8(registered);
    ASSERT_TRUE(ReadString(HKEY_CLASSES_ROOT, kEngineKey, L"Module", registered));
    EXPECT_TRUE(SameFile(registered, InstallFolder() + L"\\Quenz_Tamri.dll"))
        << e2e::Utf8(registered);

    // Shortcuts and the Add/Remove Programs entry.
    EXPECT_TRUE(SameFile(ShortcutTarget(StartMenuLink()), InstalledExe()));
    EXPECT_TRUE(SameFile(ShortcutTarget(DesktopLink()), InstalledExe()));
    EXPECT_EQ(StringOr(HKEY_LOCAL_MACHINE, kUninstallKey, L"DisplayName"), kMainTitle);
    EXPECT_EQ(StringOr(HKEY_LOCAL_MACHINE, kUninstallKey, L"DisplayVersion"), L"1.0.0.1");
    EXPECT_EQ(StringOr(HKEY_LOCAL_MACHINE, kUninstallKey, L"Publisher"), L"Orvex");
    EXPECT_EQ(StringOr(HKEY_LOCAL_MACHINE, kUninstallKey, L"DisplayIcon"), InstalledExe() + L",0");
    EXPECT_TRUE(
        SameFile(StringOr(HKEY_LOCAL_MACHINE, kUninstallKey, L"InstallLocation"), InstallFolder()));
    EXPECT_EQ(StringOr(HKEY_LOCAL_MACHINE, kUninstallKey, L"UninstallString"),
              L"\"" + InstallFolder() + L"\\uninst.exe\"");
    const std::wstring quiet = StringOr(HKEY_LOCAL_MACHINE, kUninstallKey, L"QuietUninstallString");
    EXPECT_EQ(quiet, L"\"" + InstallFolder() + L"\\uninst.exe\" /S");
    DWORD sizeKb = 0;
    DWORD bytes = sizeof(sizeKb);
    EXPECT_EQ(RegGetValueW(HKEY_LOCAL_MACHINE, kUninstallKey, L"EstimatedSize", RRF_RT_REG_DWORD,
                           nullptr, &sizeKb, &bytes),
              ERROR_SUCCESS);
    EXPECT_GT(sizeKb, 100u);

    // The installed client runs (its module check passes), then ends.
    HWND main = StartInstalledClient();
    ASSERT_NE(main, nullptr);
    PostMessageW(main, 2029, 0, 0);
    ASSERT_TRUE(m_client.WaitForExit(kWait));

    // The quiet uninstall command, as Add/Remove Programs runs it, with the user's data and
    // a start at log-on in place.
    WriteUserData();
    e2e::SetString(kRunKey, L"Pelbo", L"\"" + InstalledExe() + L"\" /start");
    e2e::Process uninstaller;
    ASSERT_TRUE(uninstaller.Start(InstallFolder() + L"\\uninst.exe", L"/S"));
    // The uninstaller hands over to a copy of itself that outlives it.
    EXPECT_TRUE(e2e::WaitUntil(
        [] { return !Exists(InstallFolder()) && !KeyExists(HKEY_LOCAL_MACHINE, kUninstallKey); },
        kWait));
    EXPECT_FALSE(Exists(StartMenuLink()));
    EXPECT_FALSE(Exists(DesktopLink()));
    EXPECT_FALSE(ValueExists(HKEY_CURRENT_USER, kRunKey, L"Pelbo"));
    EXPECT_FALSE(ValueExists(HKEY_CURRENT_USER, kProductKey, L"VersionInfo"));
    EXPECT_FALSE(KeyExists(HKEY_CLASSES_ROOT, kEngineKey));
    EXPECT_TRUE(!ReadString(HKEY_CLASSES_ROOT, kPlayerClass, L"", registered) ||
                registered.find(L"Program Files") == std::wstring::npos)
        << e2e::Utf8(registered);
    ExpectUserDataKept();
}

TEST_F(Installer, UninstallSwitchRemovesTheUserDataToo) {
    InstallSilently(L"1.0.0.1");
    WriteUserData();
    DWORD code = 99;
    ASSERT_TRUE(
        RunToEnd(InstallFolder() + L"\\uninst.exe", L"/S /REMOVEDATA _?=" + InstallFolder(), code));
    EXPECT_EQ(code, 0u);
    EXPECT_FALSE(Exists(InstalledExe()));
    EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, kProductKey));
    EXPECT_FALSE(Exists(UserDataFolder() + L"\\EPGCookies.ini"));
    EXPECT_FALSE(Exists(UserDataFolder() + L"\\System.ini"));
}

TEST_F(Installer, UpgradeEndsTheRunningClientAndKeepsTheUsersData) {
    InstallSilently(L"1.0.0.1");
    e2e::DeleteValue(kOtherKey, L"FirstRun");
    WriteUserData();
    ASSERT_NE(StartInstalledClient(), nullptr);

    DWORD upgradeMs = 0;
    InstallSilently(L"1.0.0.2", &upgradeMs);
    std::printf("silent upgrade 1.0.0.1 -> 1.0.0.2 with the client running: %lu ms\n",
                static_cast<unsigned long>(upgradeMs));
    // The running client was asked to end, and did.
    EXPECT_TRUE(m_client.WaitForExit(0));

    EXPECT_EQ(FileVersion(InstalledExe()), L"1.0.0.2");
    EXPECT_EQ(StringOr(HKEY_CURRENT_USER, kProductKey, L"VersionInfo"), L"1.0.0.2.Zereru");
    EXPECT_EQ(StringOr(HKEY_LOCAL_MACHINE, kUninstallKey, L"DisplayVersion"), L"1.0.0.2");
    EXPECT_TRUE(ValueExists(HKEY_CURRENT_USER, kOtherKey, L"FirstRun"));
    EXPECT_TRUE(ValueExists(HKEY_CURRENT_USER, kOtherKey, L"ClearCache"));
    EXPECT_FALSE(Exists(InstallFolder() + L".old"));
    EXPECT_FALSE(Exists(InstallFolder() + L".new"));
    ExpectUserDataKept();

    // The new client starts and takes the flags the installer left for it.
    HWND main = StartInstalledClient();
    ASSERT_NE(main, nullptr);
    EXPECT_TRUE(e2e::WaitUntil(
        [] { return !ValueExists(HKEY_CURRENT_USER, kOtherKey, L"ClearCache"); }, kWait));
    PostMessageW(main, 2029, 0, 0);
    EXPECT_TRUE(m_client.WaitForExit(kWait));
}

TEST_F(Installer, FailedUpgradeLeavesThePreviousVersionWorking) {
    InstallSilently(L"1.0.0.1");
    e2e::DeleteValue(kOtherKey, L"FirstRun");
    DWORD code = 99;
    ASSERT_TRUE(RunToEnd(InstallerFile(L"1.0.0.2-broken"), L"/S", code));
    EXPECT_EQ(code, kExitFailed);

    EXPECT_EQ(FileVersion(InstalledExe()), L"1.0.0.1");
    EXPECT_EQ(StringOr(HKEY_CURRENT_USER, kProductKey, L"VersionInfo"), L"1.0.0.1.Zereru");
    EXPECT_EQ(StringOr(HKEY_LOCAL_MACHINE, kUninstallKey, L"DisplayVersion"), L"1.0.0.1");
    EXPECT_FALSE(ValueExists(HKEY_CURRENT_USER, kOtherKey, L"ClearCache"));
    EXPECT_FALSE(ValueExists(HKEY_CURRENT_USER, kOtherKey, L"FirstRun"));
    EXPECT_FALSE(Exists(InstallFolder() + L".old"));
    EXPECT_FALSE(Exists(InstallFolder() + L".new"));
    std::wstring registered;
    ASSERT_TRUE(ReadString(HKEY_CLASSES_ROOT, kEngineKey, L"Module", registered));
    EXPECT_TRUE(SameFile(registered, InstallFolder() + L"\\Quenz_Tamri.dll"));

    // The old client still passes its module check and runs.
    HWND main = StartInstalledClient();
    ASSERT_NE(main, nullptr);
    PostMessageW(main, 2029, 0, 0);
    EXPECT_TRUE(m_client.WaitForExit(kWait));
}

TEST_F(Installer, UpgradeInterruptedBetweenTheFoldersIsPutBackFirst) {
    InstallSilently(L"1.0.0.1");
    // What a run that ended after moving the old folder aside leaves: the old folder as the
    // backup and a half-filled new one in its place.
    ASSERT_TRUE(MoveFileW(InstallFolder().c_str(), (InstallFolder() + L".old").c_str()));
    ASSERT_TRUE(CreateDirectoryW(InstallFolder().c_str(), nullptr));
    ASSERT_TRUE(e2e::WriteFileBytes(InstallFolder() + L"\\VEZiz.dll", "half"));

    // The next run puts the old version back before it starts; this one then fails on
    // purpose, so what stays is what it put back.
    DWORD code = 99;
    ASSERT_TRUE(RunToEnd(InstallerFile(L"1.0.0.2-broken"), L"/S", code));
    EXPECT_EQ(code, kExitFailed);
    EXPECT_EQ(FileVersion(InstalledExe()), L"1.0.0.1");
    EXPECT_EQ(e2e::ReadFileBytes(InstallFolder() + L"\\VEZiz.dll").substr(0, 2), "MZ");
    EXPECT_FALSE(Exists(InstallFolder() + L".old"));
}

TEST_F(Installer, ClientThatDoesNotEndLeavesEverythingUnchanged) {
    InstallSilently(L"1.0.0.1");
    e2e::DeleteValue(kOtherKey, L"FirstRun");
    {
        StubbornClient stubborn;
        ASSERT_TRUE(stubborn.Created());
        DWORD code = 99;
        ASSERT_TRUE(RunToEnd(InstallerFile(L"1.0.0.2"), L"/S", code));
        EXPECT_GT(StubbornClient::ExitMessages(), 0);
        EXPECT_EQ(code, kExitClientRunning);
    }
    EXPECT_EQ(FileVersion(InstalledExe()), L"1.0.0.1");
    EXPECT_EQ(StringOr(HKEY_CURRENT_USER, kProductKey, L"VersionInfo"), L"1.0.0.1.Zereru");
    EXPECT_FALSE(ValueExists(HKEY_CURRENT_USER, kOtherKey, L"FirstRun"));
    EXPECT_FALSE(Exists(InstallFolder() + L".new"));

    // The uninstaller refuses the same way and removes nothing.
    {
        StubbornClient stubborn;
        DWORD code = 99;
        ASSERT_TRUE(RunToEnd(InstallFolder() + L"\\uninst.exe", L"/S _?=" + InstallFolder(), code));
        EXPECT_GT(StubbornClient::ExitMessages(), 0);
        EXPECT_EQ(code, kExitClientRunning);
    }
    EXPECT_TRUE(Exists(InstalledExe()));
    EXPECT_TRUE(KeyExists(HKEY_LOCAL_MACHINE, kUninstallKey));
}

// The client's own hand-over: a recorded 1.0.0.2 main package and a resource package are
// offered at start; "yes" starts the updater and ends the client; the updater upgrades,
// runs the resource package silently, records the offered version, deletes the package
// files and brings the client back.
TEST_F(Installer, AcceptedOfferUpgradesAndRestartsTheClient) {
    InstallSilently(L"1.0.0.1");
    e2e::DeleteValue(kOtherKey, L"FirstRun");
    WriteUserData();
    // The packages wait in the client's download folder, the only place it starts one from.
    // Unquoted paths on the updater's command line: spaces and an apostrophe in them.
    const std::wstring downloads = e2e::UpdateDownloadFolder();
    const std::wstring mainPackage = downloads + L"pelbo e2e o'main.exe";
    const std::wstring resourcePackage = downloads + L"pelbo e2e o'resource.exe";
    const std::wstring journal = e2e::TempFolder(L"pelbo-e2e-upgrade") + L"\\journal.txt";
    ASSERT_TRUE(CopyFileW(InstallerFile(L"1.0.0.2").c_str(), mainPackage.c_str(), FALSE));
    ASSERT_TRUE(CopyFileW((e2e::ExecutableFolder() + L"..\\..\\packages\\updatepkg.exe").c_str(),
                          resourcePackage.c_str(), FALSE));
    SetEnvironmentVariableW(L"PELBO_UPDATEPKG_JOURNAL", journal.c_str());
    e2e::SetDword(kSetupKey, L"NUM", 1);
    const std::wstring mainKey = std::wstring(kSetupKey) + L"\\main.exe";
    const std::wstring resourceKey = std::wstring(kSetupKey) + L"\\resource.exe";
    // Recorded as the update client records a download: signed with the key the build trusts.
    const std::wstring offered = L"1.0.0.2.Zereru";
    e2e::SetString(mainKey.c_str(), L"Path", mainPackage);
    e2e::SetString(mainKey.c_str(), L"CabID", L"7");
    e2e::SetString(mainKey.c_str(), L"Note", L"新版本");
    e2e::SetString(mainKey.c_str(), L"Version", offered);
    e2e::SetString(mainKey.c_str(), L"Signature",
                   testsupport::SignWithDemoKey(mainPackage, L"7", L"main.exe", offered));
    e2e::SetString(resourceKey.c_str(), L"Path", resourcePackage);
    e2e::SetString(resourceKey.c_str(), L"CabID", L"8");
    e2e::SetString(resourceKey.c_str(), L"Version", offered);
    e2e::SetString(resourceKey.c_str(), L"Signature",
                   testsupport::SignWithDemoKey(resourcePackage, L"8", L"resource.exe", offered));
    e2e::SetString(L"Software\\Orvex\\Zereru\\Upd", L"", L"1.0.0.2.Zereru");
    e2e::DeleteValue(kOtherKey, L"UpgradePopup");

    const DWORD start = GetTickCount();
    ASSERT_TRUE(m_client.Start(InstalledExe()));
    std::vector<e2e::MessageBoxInfo> boxes = e2e::WaitForMessageBoxes(m_client.Id(), kWait);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].text.find(L"1.0.0.2"), std::wstring::npos);
    e2e::ClickButton(boxes[0].hwnd, IDYES);
    // The updater asks nothing but shows its progress (the caption then names the step).
    HWND progress = nullptr;
    EXPECT_TRUE(e2e::WaitUntil(
        [&] {
            progress = TopLevelWindowStartingWith(kSetupTitle);
            return progress != nullptr;
        },
        kWait));
    if (progress) {
        Sleep(300);
        e2e::SaveScreenshot(e2e::ScreenshotFolder() + L"updater-progress.bmp");
    }
    EXPECT_TRUE(m_client.WaitForExit(kWait));

    // The updater's own progress window comes and goes; the client comes back.
    const HWND back = WaitForClientBack();
    ASSERT_NE(back, nullptr) << "the updater did not bring the client back";
    std::printf("upgrade through the client's hand-over, offer answered to client back: %lu ms\n",
                static_cast<unsigned long>(GetTickCount() - start));

    EXPECT_EQ(FileVersion(InstalledExe()), L"1.0.0.2");
    EXPECT_EQ(StringOr(HKEY_CURRENT_USER, kProductKey, L"VersionInfo"), L"1.0.0.2.Zereru");
    EXPECT_FALSE(Exists(mainPackage));
    EXPECT_FALSE(Exists(resourcePackage));
    const std::string ran = e2e::ReadFileBytes(journal);
    EXPECT_NE(ran.find("resource.exe\" /S"), std::string::npos) << ran;
    // The restarted client found the package files gone and forgot the record.
    EXPECT_TRUE(e2e::WaitUntil([] { return !KeyExists(HKEY_CURRENT_USER, kSetupKey); }, kWait));
    ExpectUserDataKept();

    EndClientWindow(back);
    SetEnvironmentVariableW(L"PELBO_UPDATEPKG_JOURNAL", nullptr);
    e2e::DeleteFolder(downloads);
}

// A resource-only update: the client starts the recorded resource package as its updater
// without ending; the package puts the release's resources in place while the client
// runs, records the offered version and deletes itself, and the client's next start
// forgets the record.
TEST_F(Installer, ResourcePackageUpdatesTheResourcesWhileTheClientRuns) {
    InstallSilently(L"1.0.0.1");
    e2e::DeleteValue(kOtherKey, L"FirstRun");
    const std::wstring releaseFile = InstallFolder() + L"\\Resource\\Info\\release.txt";
    ASSERT_EQ(e2e::ReadFileBytes(releaseFile), "1.0.0.1\n");
    const std::wstring downloads = e2e::UpdateDownloadFolder();
    const std::wstring package = downloads + L"pelbo e2e o'resource.exe";
    ASSERT_TRUE(CopyFileW(PackageFile(L"Resource-1.0.0.2").c_str(), package.c_str(), FALSE));
    const std::wstring offered = L"1.0.0.2.Zereru";
    const std::wstring resourceKey = std::wstring(kSetupKey) + L"\\resource.exe";
    e2e::SetDword(kSetupKey, L"NUM", 1);
    e2e::SetString(resourceKey.c_str(), L"Path", package);
    e2e::SetString(resourceKey.c_str(), L"CabID", L"8");
    e2e::SetString(resourceKey.c_str(), L"Version", offered);
    e2e::SetString(resourceKey.c_str(), L"Signature",
                   testsupport::SignWithDemoKey(package, L"8", L"resource.exe", offered));
    e2e::SetString(L"Software\\Orvex\\Zereru\\Upd", L"", offered);

    HWND main = StartInstalledClient();
    ASSERT_NE(main, nullptr);
    EXPECT_TRUE(e2e::WaitUntil(
        [&] { return e2e::ReadFileBytes(releaseFile) == "1.0.0.2\n" && !Exists(package); }, kWait))
        << e2e::ReadFileBytes(releaseFile);
    EXPECT_TRUE(e2e::WaitUntil(
        [] {
            return StringOr(HKEY_CURRENT_USER, kProductKey, L"VersionInfo") == L"1.0.0.2.Zereru";
        },
        kWait));
    // The client was never asked to end, and nothing was offered.
    EXPECT_TRUE(m_client.Running());
    EXPECT_TRUE(IsWindow(main));
    EXPECT_TRUE(e2e::FindMessageBoxes(m_client.Id()).empty());
    EXPECT_EQ(FileVersion(InstalledExe()), L"1.0.0.1");
    EXPECT_TRUE(Exists(InstallFolder() + L"\\Resource\\Skin\\black\\player\\tamriconfig.xml"));
    EXPECT_FALSE(Exists(InstallFolder() + L"\\Resource.new"));
    EXPECT_FALSE(Exists(InstallFolder() + L"\\Resource.old"));
    PostMessageW(main, 2029, 0, 0);
    ASSERT_TRUE(m_client.WaitForExit(kWait));

    // The next start finds the package gone and forgets the record.
    main = StartInstalledClient();
    ASSERT_NE(main, nullptr);
    EXPECT_TRUE(e2e::WaitUntil([] { return !KeyExists(HKEY_CURRENT_USER, kSetupKey); }, kWait));
    PostMessageW(main, 2029, 0, 0);
    EXPECT_TRUE(m_client.WaitForExit(kWait));
    e2e::DeleteFolder(downloads);
}

// The updater started while the client sits in the tray: the client is asked to end and
// comes back in the tray; the recorded version is the offered one cut to 15 characters.
TEST_F(Installer, UpdaterBringsBackAClientFromTheTrayHidden) {
    InstallSilently(L"1.0.0.1");
    const std::wstring downloads = e2e::TempFolder(L"pelbo-e2e-updater");
    const std::wstring package = downloads + L"\\main.exe";
    ASSERT_TRUE(CopyFileW(InstallerFile(L"1.0.0.2").c_str(), package.c_str(), FALSE));
    HWND hidden = StartInstalledClient(L"/start");
    ASSERT_NE(hidden, nullptr);
    ASSERT_FALSE(IsWindowVisible(hidden));

    // The package hands over to a copy of itself and ends at once; the copy does the work.
    DWORD code = 99;
    ASSERT_TRUE(RunToEnd(package, package + L" /ver=1.0.0.2.Zereru.beta", code));
    EXPECT_EQ(code, 0u);
    EXPECT_TRUE(m_client.WaitForExit(kWait));
    const HWND back = WaitForClientBack();
    ASSERT_NE(back, nullptr) << "the updater did not bring the client back";
    EXPECT_EQ(FileVersion(InstalledExe()), L"1.0.0.2");
    EXPECT_EQ(StringOr(HKEY_CURRENT_USER, kProductKey, L"VersionInfo"), L"1.0.0.2.Zereru.");
    EXPECT_FALSE(IsWindowVisible(back));
    EndClientWindow(back);
    e2e::DeleteFolder(downloads);
}

// The update service's log lines that ask for this package whole (the size query asks for
// its first byte only).
size_t WholePackageRequests(const testsupport::DemoUpdateService& service,
                            const std::string& package) {
    size_t count = 0;
    for (const std::string& line : e2e::Lines(service.Log())) {
        count += line.find("\"GET\"") != std::string::npos &&
                 line.find("/packages/" + package) != std::string::npos &&
                 line.find("\"range\": null") != std::string::npos;
    }
    return count;
}

// The versions the client sent as "clientVersionInfo", in order.
std::vector<std::string> ReportedVersions(const testsupport::DemoUpdateService& service) {
    std::vector<std::string> versions;
    const std::string log = service.Log();
    const std::string field = "\"clientVersionInfo\": \"";
    for (size_t at = log.find(field); at != std::string::npos; at = log.find(field, at + 1)) {
        const size_t from = at + field.size();
        versions.push_back(log.substr(from, log.find('"', from) - from));
    }
    return versions;
}

bool HoldsAPartialFile(const std::wstring& folder) {
    for (const e2e::FileInFolder& file : e2e::FilesIn(folder)) {
        const std::wstring& name = file.name;
        if (name.size() > 4 && name.compare(name.size() - 4, 4, L".tmp") == 0) return true;
    }
    return false;
}

// The update client keeps an empty file as the name of a pending download: only a file
// that holds anything holds a package's bytes.
bool HoldsBytes(const std::wstring& folder) {
    for (const e2e::FileInFolder& file : e2e::FilesIn(folder)) {
        if (file.size != 0) return true;
    }
    return false;
}

std::string Names(const std::vector<e2e::FileInFolder>& files) {
    std::string joined;
    for (const e2e::FileInFolder& file : files) joined += e2e::Utf8(file.name) + " ";
    return joined;
}

// The whole way a viewer's copy goes: installed as 1.0.0.1, it asks the demo update service,
// which offers a signed 1.0.0.2; a package changed on the way is fetched, refused and
// thrown away; the genuine one is recorded, offered at the next start and accepted; the
// updater upgrades in place and brings the client back as 1.0.0.2, with the viewer's
// settings and cookies; it then asks the service as 1.0.0.2 and takes nothing older or the
// same; a silent uninstall leaves only the viewer's data.
TEST_F(Installer, RoundTripFromInstallThroughASignedUpdateToUninstall) {
    DWORD installMs = 0;
    InstallSilently(L"1.0.0.1", &installMs);
    std::printf("silent install of 1.0.0.1: %lu ms\n", static_cast<unsigned long>(installMs));
    EXPECT_EQ(FileVersion(InstalledExe()), L"1.0.0.1");
    EXPECT_EQ(StringOr(HKEY_CURRENT_USER, kProductKey, L"VersionInfo"), L"1.0.0.1.Zereru");
    EXPECT_EQ(StringOr(HKEY_LOCAL_MACHINE, kUninstallKey, L"DisplayVersion"), L"1.0.0.1");
    EXPECT_TRUE(SameFile(ShortcutTarget(StartMenuLink()), InstalledExe()));
    EXPECT_TRUE(SameFile(ShortcutTarget(DesktopLink()), InstalledExe()));
    e2e::DeleteValue(kOtherKey, L"FirstRun");
    WriteUserData();
    RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\Orvex\\Zereru\\Upd");
    const std::wstring downloads = e2e::UpdateDownloadFolder();
    e2e::DeleteFolder(downloads);

    // The service offers the 1.0.0.2 installer as the main program, signed with the demo key
    // the release clients trust; at first every byte it serves has one byte changed.
    const std::string package = "Pelbo-Tamrix-Setup-1.0.0.2.exe";
    const std::string catalogue =
        "{\"result\": 0, \"version\": \"1.0.0.2.Zereru\", \"forced\": 0, \"note\": \"新版本\", "
        "\"updates\": [{\"id\": \"main-1002\", \"name\": \"main.exe\", "
        "\"file\": \"../installer-tests/" +
        package + "\"}]}";
    testsupport::DemoUpdateService service;
    ASSERT_TRUE(service.Start(catalogue, "{\"tamper\": true}", PELBO_UPDATE_PORT))
        << e2e::Utf8(service.Error());

    // The changed package is fetched whole, refused and deleted; nothing is recorded.
    HWND main = StartInstalledClient();
    ASSERT_NE(main, nullptr);
    ASSERT_TRUE(e2e::WaitUntil([&] { return WholePackageRequests(service, package) == 1; }, kWait))
        << service.Log();
    // The partial file is opened before the request and goes when the package is kept or
    // dropped.
    EXPECT_TRUE(e2e::WaitUntil([&] { return !HoldsAPartialFile(downloads); }, kWait))
        << Names(e2e::FilesIn(downloads));
    PostMessageW(main, 2029, 0, 0);
    ASSERT_TRUE(m_client.WaitForExit(kWait));
    EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, kSetupKey));
    EXPECT_FALSE(HoldsBytes(downloads)) << Names(e2e::FilesIn(downloads));
    EXPECT_EQ(FileVersion(InstalledExe()), L"1.0.0.1");
    EXPECT_EQ(TopLevelWindowStartingWith(kSetupTitle), nullptr);

    // The next start fetches the genuine package and records it for the updater.
    ASSERT_TRUE(service.Control("{\"tamper\": false}"));
    main = StartInstalledClient();
    ASSERT_NE(main, nullptr);
    const std::wstring mainKey = std::wstring(kSetupKey) + L"\\main.exe";
    ASSERT_TRUE(
        e2e::WaitUntil([&] { return ValueExists(HKEY_CURRENT_USER, mainKey, L"Path"); }, kWait))
        << service.Log();
    EXPECT_EQ(WholePackageRequests(service, package), 2u);
    EXPECT_TRUE(e2e::ReadFileBytes(StringOr(HKEY_CURRENT_USER, mainKey, L"Path")) ==
                e2e::ReadFileBytes(InstallerFile(L"1.0.0.2")))
        << "the recorded package is not the genuine one";
    PostMessageW(main, 2029, 0, 0);
    ASSERT_TRUE(m_client.WaitForExit(kWait));

    // The start after that offers it; "yes" hands over to the updater and ends the client.
    const DWORD offered = GetTickCount();
    ASSERT_TRUE(m_client.Start(InstalledExe()));
    std::vector<e2e::MessageBoxInfo> boxes = e2e::WaitForMessageBoxes(m_client.Id(), kWait);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].text.find(L"1.0.0.2"), std::wstring::npos) << e2e::Utf8(boxes[0].text);
    EXPECT_NE(boxes[0].text.find(L"新版本"), std::wstring::npos) << e2e::Utf8(boxes[0].text);
    e2e::SaveScreenshot(e2e::ScreenshotFolder() + L"round-trip-offer.bmp");
    e2e::ClickButton(boxes[0].hwnd, IDYES);
    EXPECT_TRUE(m_client.WaitForExit(kWait));
    const HWND back = WaitForClientBack();
    ASSERT_NE(back, nullptr) << "the updater did not bring the client back";
    std::printf("upgrade from the offer's answer to the client back: %lu ms\n",
                static_cast<unsigned long>(GetTickCount() - offered));

    // Back as 1.0.0.2: the files, the installer's record, the about box and its next question
    // to the service, which offers the same version again and is not taken up on it.
    EXPECT_EQ(FileVersion(InstalledExe()), L"1.0.0.2");
    EXPECT_EQ(StringOr(HKEY_CURRENT_USER, kProductKey, L"VersionInfo"), L"1.0.0.2.Zereru");
    EXPECT_EQ(StringOr(HKEY_LOCAL_MACHINE, kUninstallKey, L"DisplayVersion"), L"1.0.0.2");
    EXPECT_TRUE(e2e::WaitUntil(
        [&] {
            const std::vector<std::string> versions = ReportedVersions(service);
            return !versions.empty() && versions.back() == "1.0.0.2.Zereru";
        },
        kWait))
        << service.Log();
    EXPECT_EQ(ReportedVersions(service).front(), "1.0.0.1.Zereru");
    PostMessageW(back, WM_COMMAND, 32777, 0);
    ASSERT_TRUE(e2e::WaitUntil([&] { return e2e::OwnedDialogs(back).size() == 1; }, kWait));
    const std::wstring shown = e2e::WindowText(GetDlgItem(e2e::OwnedDialogs(back)[0], 1014));
    EXPECT_NE(shown.find(L"1.0.0.2"), std::wstring::npos) << e2e::Utf8(shown);
    EXPECT_TRUE(e2e::WaitUntil([] { return !KeyExists(HKEY_CURRENT_USER, kSetupKey); }, kWait));
    Sleep(2000);  // time enough for a download it must not start
    EXPECT_EQ(WholePackageRequests(service, package), 2u);
    ExpectUserDataKept();
    EndClientWindow(back);

    // The quiet uninstall leaves the viewer's data and nothing else of the client.
    const std::wstring quiet = StringOr(HKEY_LOCAL_MACHINE, kUninstallKey, L"QuietUninstallString");
    ASSERT_EQ(quiet, L"\"" + InstallFolder() + L"\\uninst.exe\" /S");
    e2e::Process uninstaller;
    ASSERT_TRUE(uninstaller.Start(InstallFolder() + L"\\uninst.exe", L"/S"));
    EXPECT_TRUE(e2e::WaitUntil(
        [] { return !Exists(InstallFolder()) && !KeyExists(HKEY_LOCAL_MACHINE, kUninstallKey); },
        kWait));
    EXPECT_FALSE(Exists(StartMenuLink()));
    EXPECT_FALSE(Exists(DesktopLink()));
    EXPECT_FALSE(ValueExists(HKEY_CURRENT_USER, kProductKey, L"VersionInfo"));
    EXPECT_FALSE(KeyExists(HKEY_CLASSES_ROOT, kEngineKey));
    ExpectUserDataKept();
    e2e::DeleteFolder(downloads);
}

// The installer's and the uninstaller's pages, in Chinese, for a person to look at.
// Waits until the wizard shows the page whose main button (下一步, 安装, 完成, 卸载) reads
// `label`, lets it paint and saves the screen.
bool ShowsPage(HWND wizard, const std::wstring& label, const std::wstring& shot) {
    const bool shown = e2e::WaitUntil(
        [&] { return e2e::WindowText(GetDlgItem(wizard, IDOK)).rfind(label, 0) == 0; }, 30000);
    Sleep(500);
    e2e::SaveScreenshot(e2e::ScreenshotFolder() + shot);
    return shown;
}

// Ends a wizard that a failed step left open, so that it holds up no later scenario.
struct EndsWhenLeft {
    e2e::Process& process;
    ~EndsWhenLeft() {
        if (process.Running()) process.Kill();
    }
};

TEST_F(Installer, PagesInChinese) {
    e2e::Process setup;
    EndsWhenLeft endSetup{setup};
    ASSERT_TRUE(setup.Start(InstallerFile(L"1.0.0.1")));
    HWND window = e2e::WaitForWindow(kSetupTitle, kWait, setup.Id());
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(ShowsPage(window, L"下一步", L"installer-welcome.bmp"));
    SendMessageW(window, WM_COMMAND, IDOK, 0);
    EXPECT_TRUE(ShowsPage(window, L"安装", L"installer-folder.bmp"));
    SendMessageW(window, WM_COMMAND, IDOK, 0);
    EXPECT_TRUE(ShowsPage(window, L"完成", L"installer-finish.bmp"));
    // 完成, with the box that starts the client ticked as it comes.
    SendMessageW(window, WM_COMMAND, IDOK, 0);
    EXPECT_TRUE(setup.WaitForExit(kWait));
    EXPECT_NE(e2e::WaitForWindow(kMainTitle, kWait), nullptr);
    EndStrayClient();

    e2e::Process uninstaller;
    EndsWhenLeft endUninstaller{uninstaller};
    ASSERT_TRUE(uninstaller.Start(InstallFolder() + L"\\uninst.exe", L"_?=" + InstallFolder()));
    HWND unwindow = e2e::WaitForWindow(kUninstallTitle, kWait, uninstaller.Id());
    ASSERT_NE(unwindow, nullptr);
    EXPECT_TRUE(ShowsPage(unwindow, L"下一步", L"uninstaller-confirm.bmp"));
    SendMessageW(unwindow, WM_COMMAND, IDOK, 0);
    EXPECT_TRUE(ShowsPage(unwindow, L"卸载", L"uninstaller-components.bmp"));
    SendMessageW(unwindow, WM_COMMAND, IDCANCEL, 0);
    EXPECT_TRUE(uninstaller.WaitForExit(kWait));
    EXPECT_TRUE(Exists(InstalledExe()));
}

}  // namespace
