// Scenarios of the main window with the stand-in player in the real program folder: the
// player's initialisation in every shipped skin and in the gray period, hiding to the tray
// and coming back, the exit sequence from each of its triggers, the player's command
// words, play requests posted from outside, and GUI objects under a stream of events.
#include <windows.h>
#include <shellapi.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <cwchar>
#include <memory>
#include <string>
#include <vector>

#include "ClientScenario_win.h"
#include "Driver_win.h"
#include "ScenarioSupport_win.h"
#include "settings/PlayRequestMessage.h"

namespace {

using e2e::CaseName;
using e2e::ClassName;
using e2e::DeleteValue;
using e2e::IsTopmost;
using e2e::PrintCase;
using e2e::ReadDword;
using e2e::SetDword;
using e2e::SetString;
using e2e::Utf8;

using Journal = e2e::PlayerJournal;

const std::wstring kMainTitle = L"Pelbo-Tamrix客户端";
const wchar_t* const kSettingsKey = L"Software\\Orvex\\Zereru\\Config\\Other";
const wchar_t* const kSkinKey = L"Software\\Orvex\\Zereru\\Config\\Skin";
constexpr int kPlayerId = 1012;
constexpr int kEventSourceId = 1001;
constexpr UINT kTrayIconId = 0;
constexpr UINT kTrayNotify = WM_USER + 1001;   // 2025
constexpr UINT kPlayRequest = WM_USER + 1004;  // 2028
constexpr UINT kUpdateExit = WM_USER + 1005;   // 2029
constexpr UINT kLastPrivate = WM_USER + 1016;  // 2040
constexpr WPARAM kHideToTrayCommand = 32781;
constexpr WPARAM kTrayExitCommand = 32778;
constexpr WPARAM kTaskBarCloseCommand = 32789;
constexpr LPARAM kDoubleClick = 515;
constexpr DWORD kWait = 15000;

// A text value as the player's journal writes it.
std::string Quoted(const std::wstring& text) {
    std::string result = "\"";
    for (char c : Utf8(text)) {
        if (c == '"' || c == '\\') result.push_back('\\');
        result.push_back(c);
    }
    return result + "\"";
}

size_t FindStarting(const std::vector<Journal::Line>& lines, const std::string& object,
                    const std::string& start, size_t from = 0) {
    for (size_t i = from; i < lines.size(); ++i) {
        if (lines[i].object.compare(0, object.size(), object) == 0 &&
            lines[i].text.compare(0, start.size(), start) == 0) {
            return i;
        }
    }
    return lines.size();
}

size_t CountStarting(const std::vector<Journal::Line>& lines, const std::string& object,
                     const std::string& start, size_t from = 0) {
    size_t count = 0;
    for (size_t i = FindStarting(lines, object, start, from); i < lines.size();
         i = FindStarting(lines, object, start, i + 1)) {
        ++count;
    }
    return count;
}

// What a person sees of the window, compared before and after something that must not
// change it.
struct WindowLook {
    bool visible;
    bool iconic;
    bool topmost;
    RECT rect;

    static WindowLook Of(HWND window) {
        WindowLook look{
            IsWindowVisible(window) != FALSE, IsIconic(window) != FALSE, IsTopmost(window), {}};
        GetWindowRect(window, &look.rect);
        return look;
    }
    bool operator==(const WindowLook& other) const {
        return visible == other.visible && iconic == other.iconic && topmost == other.topmost &&
               EqualRect(&rect, &other.rect);
    }
};

std::ostream& operator<<(std::ostream& out, const WindowLook& look) {
    return out << "visible " << look.visible << " iconic " << look.iconic << " topmost "
               << look.topmost << " rect (" << look.rect.left << "," << look.rect.top << ")-("
               << look.rect.right << "," << look.rect.bottom << ")";
}

class MainWindowTest : public e2e::ClientScenario {
protected:
    MainWindowTest() : ClientScenario(L"pelbo-e2e-player-journal") {}

    void InjectWord(const std::wstring& word) { Inject({L"event", L"208", word, L"0", L"0"}); }
};

using MainWindow = MainWindowTest;

// --- Start-up in each skin -------------------------------------------------------------

struct SkinCase {
    const char* name;
    bool hasSkinValue;
    DWORD skin;
    bool grayPeriod;
    const wchar_t* folder;
    const char* scheme;
    const wchar_t* screenshot;  // null: none
};
void PrintTo(const SkinCase& c, std::ostream* out) { PrintCase(c, out); }

class MainWindowStartup : public MainWindowTest, public ::testing::WithParamInterface<SkinCase> {};

TEST_P(MainWindowStartup, HostsThePlayerAndInitialisesItInOrder) {
    const SkinCase& c = GetParam();
    if (c.hasSkinValue) SetDword(kSkinKey, L"skin", c.skin);
    if (c.grayPeriod) {
        SetString(kSettingsKey, L"GrayStartTime", L"2000-01-01 00:00:00");
        SetString(kSettingsKey, L"GrayEndTime", L"2999-12-31 23:59:59");
    }
    StartClient();
    if (HasFatalFailure()) return;

    EXPECT_EQ(e2e::WindowText(m_main), kMainTitle);
    EXPECT_TRUE(IsWindowVisible(m_player));
    EXPECT_EQ(ClassName(m_player), L"TamriPlayerWindow");
    HWND source = GetDlgItem(m_main, kEventSourceId);
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(ClassName(source), L"TamriPlayerEventSource");

    const std::string configuration = Quoted(e2e::ProgramFolder() + L"Resource\\Skin\\" + c.folder +
                                             L"\\player\\tamriconfig.xml");
    const std::vector<Journal::Line> lines = m_journal->Lines();
    const std::string dump = Journal::Dump(lines);
    const size_t core = Journal::Find(lines, "window", "method 29 () -> unknown");
    const size_t configured = Journal::Find(lines, "core", "put 13 (" + configuration + ")");
    const size_t advised = Journal::Find(lines, "core", "advise 1");
    const size_t scheme =
        Journal::Find(lines, "core", std::string("put 22 (\"") + c.scheme + "\")");
    ASSERT_LT(scheme, lines.size()) << dump;
    EXPECT_LT(core, configured) << dump;
    EXPECT_LT(configured, advised) << dump;
    EXPECT_LT(advised, scheme) << dump;
    EXPECT_EQ(CountStarting(lines, "window", "method 29 "), 1u) << dump;
    EXPECT_EQ(CountStarting(lines, "core", "put 22 "), 1u) << dump;
    // The hidden control has the same configuration through the site's property bag.
    EXPECT_LT(Journal::Find(lines, "source", "bag read configuration " + configuration),
              lines.size())
        << dump;

    if (c.screenshot) {
        Sleep(700);  // the player paints what it was told
        e2e::SaveScreenshot(e2e::ScreenshotFolder() + c.screenshot);
    }
}

const SkinCase kSkinCases[] = {
    {"BlackSkin", true, 0, false, L"black", "colorfull", L"main-black.bmp"},
    {"RedSkin", true, 1, false, L"red", "colorfull", L"main-red.bmp"},
    {"SportSkin", true, 2, false, L"sport", "colorfull", L"main-sport.bmp"},
    {"GrayPeriod", true, 0, true, L"black", "gray", L"main-gray.bmp"},
    {"NoSkinValueIsBlack", false, 0, false, L"black", "colorfull", nullptr},
    // A stored skin that no theme file lists falls back to red, not to the default.
    {"UnlistedSkinIsRed", true, 7, false, L"red", "colorfull", nullptr},
};

INSTANTIATE_TEST_SUITE_P(Skins, MainWindowStartup, ::testing::ValuesIn(kSkinCases),
                         CaseName<SkinCase>);

// A resource CONTROL statement is visible unless it says NOT WS_VISIBLE.
TEST_F(MainWindow, EventSourceControlIsNeverShown) {
    StartClient();
    if (HasFatalFailure()) return;
    HWND source = GetDlgItem(m_main, kEventSourceId);
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(GetWindowLongW(source, GWL_STYLE) & WS_VISIBLE, 0);
}

// --- Tray ------------------------------------------------------------------------------

TEST_F(MainWindow, HidesToTheTrayComesBackOnTheTrayCallbackAndItsWParamOneCloses) {
    StartClient();
    if (HasFatalFailure()) return;
    EXPECT_TRUE(e2e::TrayIconExists(m_main, kTrayIconId));

    size_t from = Mark();
    PostMessageW(m_main, WM_COMMAND, kHideToTrayCommand, 0);
    EXPECT_TRUE(e2e::WaitUntil([&] { return !IsWindowVisible(m_main); }, kWait));
    EXPECT_TRUE(m_journal->WaitFor("core", "method 104 ()", from, kWait))
        << Journal::Dump(m_journal->Lines(), from);
    EXPECT_TRUE(e2e::TrayIconExists(m_main, kTrayIconId));
    EXPECT_TRUE(m_client.Running());

    PostMessageW(m_main, kTrayNotify, 0, kDoubleClick);
    EXPECT_TRUE(e2e::WaitUntil([&] { return IsWindowVisible(m_main) != FALSE; }, kWait));
    EXPECT_FALSE(IsIconic(m_main));

    // A minimised window is restored the same way.
    InjectWord(L"iconic");
    EXPECT_TRUE(e2e::WaitUntil([&] { return IsIconic(m_main) != FALSE; }, kWait));
    PostMessageW(m_main, kTrayNotify, 0, kDoubleClick);
    EXPECT_TRUE(
        e2e::WaitUntil([&] { return !IsIconic(m_main) && IsWindowVisible(m_main); }, kWait));

    from = Mark();
    PostMessageW(m_main, kTrayNotify, 1, 0);
    EXPECT_TRUE(m_client.WaitForExit(kWait));
    EXPECT_LT(Journal::Find(m_journal->Lines(), "core", "method 102 ()", from),
              m_journal->Lines().size())
        << Journal::Dump(m_journal->Lines(), from);
}

// A hide that comes before the modal loop first goes idle is not undone by it.
TEST_F(MainWindow, HideAsSoonAsTheWindowShowsStaysHidden) {
    ASSERT_TRUE(m_client.Start(e2e::ProgramExe()));
    m_main = e2e::WaitForWindow(kMainTitle, kWait, m_client.Id());
    ASSERT_NE(m_main, nullptr);
    ASSERT_TRUE(e2e::WaitUntil([&] { return IsWindowVisible(m_main) != FALSE; }, kWait));
    PostMessageW(m_main, WM_COMMAND, kHideToTrayCommand, 0);
    ASSERT_TRUE(e2e::WaitUntil([&] { return !IsWindowVisible(m_main); }, kWait));
    ASSERT_TRUE(m_journal->WaitFor("core", "method 104 ()", 0, kWait));
    m_player = GetDlgItem(m_main, kPlayerId);
    ASSERT_NE(m_player, nullptr);
    ASSERT_EQ(WaitForInputIdle(m_client.Handle(), kWait), 0u);
    Settle();
    EXPECT_FALSE(IsWindowVisible(m_main));
}

TEST_F(MainWindow, EnterAndEscapeDoNothingAndAltF4HidesToTheTray) {
    StartClient();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(e2e::BringToFront(m_main, kWait));
    const size_t from = Mark();
    ASSERT_TRUE(e2e::PressChord({VK_RETURN}));
    ASSERT_TRUE(e2e::PressChord({VK_ESCAPE}));
    // Keys are taken in order: once Alt+F4 has hidden the window, Enter and Escape are done.
    ASSERT_TRUE(e2e::PressChord({VK_MENU, VK_F4}));
    EXPECT_TRUE(e2e::WaitUntil([&] { return !IsWindowVisible(m_main); }, kWait));
    Settle();
    EXPECT_TRUE(m_client.Running());
    EXPECT_TRUE(e2e::TrayIconExists(m_main, kTrayIconId));
    const std::vector<Journal::Line> lines = m_journal->Lines();
    EXPECT_EQ(CountStarting(lines, "core", "method 104 ", from), 1u) << Journal::Dump(lines, from);
    EXPECT_EQ(CountStarting(lines, "core", "method 102 ", from), 0u) << Journal::Dump(lines, from);
    EXPECT_EQ(CountStarting(lines, "core", "unadvise ", from), 0u) << Journal::Dump(lines, from);
}

// --- Tray and task-bar menus -----------------------------------------------------------

struct MenuLine {
    std::wstring text;
    UINT id;
    bool grayed;
    bool separator;
};

struct MenuSearch {
    DWORD processId;
    HWND found;
};

BOOL CALLBACK FindShownMenu(HWND window, LPARAM lParam) {
    auto* search = reinterpret_cast<MenuSearch*>(lParam);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    if (owner != search->processId || !IsWindowVisible(window) || ClassName(window) != L"#32768") {
        return TRUE;
    }
    search->found = window;
    return FALSE;
}

// The pop-up menu the client shows, or null.
HWND ShownMenu(DWORD processId) {
    MenuSearch search{processId, nullptr};
    EnumWindows(FindShownMenu, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// The first pop-up of a menu resource of the program as it is built. (Wine keeps a
// process's menus to itself: the menu the client shows cannot be read from here.)
std::vector<MenuLine> ReadProgramMenu(UINT menuId) {
    std::vector<MenuLine> lines;
    HMODULE program = LoadLibraryExW(e2e::ProgramExe().c_str(), nullptr,
                                     LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    if (!program) return lines;
    HMENU menu = LoadMenuW(program, MAKEINTRESOURCEW(menuId));
    HMENU popup = menu ? GetSubMenu(menu, 0) : nullptr;
    const int count = popup ? GetMenuItemCount(popup) : 0;
    for (int i = 0; i < count; ++i) {
        wchar_t text[128] = {};
        MENUITEMINFOW item = {};
        item.cbSize = sizeof(item);
        item.fMask = MIIM_STRING | MIIM_ID | MIIM_STATE | MIIM_FTYPE;
        item.dwTypeData = text;
        item.cch = 127;
        if (!GetMenuItemInfoW(popup, static_cast<UINT>(i), TRUE, &item)) break;
        lines.push_back(
            {text, item.wID, (item.fState & MFS_GRAYED) != 0, (item.fType & MFT_SEPARATOR) != 0});
    }
    if (menu) DestroyMenu(menu);
    FreeLibrary(program);
    return lines;
}

std::wstring ProgramString(UINT id) {
    HMODULE program = LoadLibraryExW(e2e::ProgramExe().c_str(), nullptr,
                                     LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    if (!program) return {};
    wchar_t text[128] = {};
    LoadStringW(program, id, text, 128);
    FreeLibrary(program);
    return text;
}

std::string Describe(const std::vector<MenuLine>& lines) {
    std::string out;
    for (const MenuLine& line : lines) {
        out += std::to_string(line.id) + " " + Utf8(line.text) + (line.grayed ? " (grayed)" : "") +
               (line.separator ? " (separator)" : "") + "\n";
    }
    return out;
}

// Opens the tray menu with a click on the icon and picks its first item with the keys.
// A screenshot of the open menu goes to `screenshot` when one is named.
bool PickFirstTrayItem(HWND main, DWORD processId, const wchar_t* screenshot = nullptr) {
    PostMessageW(main, kTrayNotify, 0, WM_RBUTTONDOWN);
    HWND menu = nullptr;
    if (!e2e::WaitUntil([&] { return (menu = ShownMenu(processId)) != nullptr; }, kWait)) {
        return false;
    }
    if (screenshot) e2e::SaveScreenshot(e2e::ScreenshotFolder() + screenshot);
    PostMessageW(menu, WM_KEYDOWN, VK_DOWN, 0);
    PostMessageW(menu, WM_KEYDOWN, VK_RETURN, 0);
    return e2e::WaitUntil([&] { return ShownMenu(processId) == nullptr; }, kWait);
}

TEST(ProgramMenus, TheTrayAndTaskBarMenusHoldTheirItems) {
    std::vector<MenuLine> tray = ReadProgramMenu(168);
    ASSERT_EQ(tray.size(), 5u) << Describe(tray);
    const UINT trayIds[] = {32775, 32776, 32779, 32777, 32778};
    const wchar_t* trayTexts[] = {L"打开主窗口", L"打开官方网站", L"节目提醒", L"关于", L"退出"};
    for (size_t i = 0; i < tray.size(); ++i) {
        EXPECT_EQ(tray[i].id, trayIds[i]) << Describe(tray);
        EXPECT_EQ(tray[i].text, trayTexts[i]) << Describe(tray);
    }
    EXPECT_EQ(ProgramString(200), L"隐藏主窗口");
    EXPECT_EQ(ProgramString(201), L"打开主窗口");

    std::vector<MenuLine> taskBar = ReadProgramMenu(179);
    ASSERT_EQ(taskBar.size(), 7u) << Describe(taskBar);
    const UINT ids[] = {32794, 32793, 32792, 32791, 32790, 0, 32789};
    const bool grayed[] = {false, true, true, false, false, false, false};
    const wchar_t* texts[] = {
        L"还原", L"移动", L"大小", L"最小化", L"最大化", L"", L"关闭(&C)        ALT+F4"};
    for (size_t i = 0; i < taskBar.size(); ++i) {
        EXPECT_EQ(taskBar[i].separator, i == 5) << Describe(taskBar);
        if (i == 5) continue;
        EXPECT_EQ(taskBar[i].id, ids[i]) << Describe(taskBar);
        EXPECT_EQ(taskBar[i].grayed, grayed[i]) << Describe(taskBar);
        EXPECT_EQ(taskBar[i].text, texts[i]) << Describe(taskBar);
    }
}

// The first tray item hides a visible window and opens a hidden one.
TEST_F(MainWindow, TheTrayMenusFirstItemHidesAndOpensTheWindow) {
    StartClient();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(PickFirstTrayItem(m_main, m_client.Id(), L"tray-menu-window-shown.png"));
    EXPECT_TRUE(e2e::WaitUntil([&] { return !IsWindowVisible(m_main); }, kWait));
    ASSERT_TRUE(PickFirstTrayItem(m_main, m_client.Id(), L"tray-menu-window-hidden.png"));
    EXPECT_TRUE(e2e::WaitUntil([&] { return IsWindowVisible(m_main) != FALSE; }, kWait));
    EXPECT_TRUE(m_client.Running());
}

TEST_F(MainWindow, ADoubleClickOnTheTrayIconShowsNoMenu) {
    StartClient();
    if (HasFatalFailure()) return;
    PostMessageW(m_main, WM_COMMAND, kHideToTrayCommand, 0);
    ASSERT_TRUE(e2e::WaitUntil([&] { return !IsWindowVisible(m_main); }, kWait));
    // The shell reports the press of a double click first.
    PostMessageW(m_main, kTrayNotify, 0, WM_LBUTTONDOWN);
    PostMessageW(m_main, kTrayNotify, 0, kDoubleClick);
    ASSERT_TRUE(e2e::WaitUntil([&] { return IsWindowVisible(m_main) != FALSE; }, kWait));
    // Well past the half second the menu waits.
    Sleep(1500);
    EXPECT_EQ(ShownMenu(m_client.Id()), nullptr);
    // The window answered all along: the wait is a timer, not a sleep.
    DWORD_PTR answer = 0;
    EXPECT_NE(SendMessageTimeoutW(m_main, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 200, &answer), 0);
}

TEST_F(MainWindow, TheTaskBarButtonShowsItsMenuAndItsItemsWork) {
    StartClient();
    if (HasFatalFailure()) return;
    PostMessageW(m_main, 0x0313, 0, 0);
    ASSERT_TRUE(e2e::WaitUntil([&] { return ShownMenu(m_client.Id()) != nullptr; }, kWait));
    e2e::SaveScreenshot(e2e::ScreenshotFolder() + L"task-bar-menu.png");
    PostMessageW(m_main, WM_CANCELMODE, 0, 0);
    ASSERT_TRUE(e2e::WaitUntil([&] { return ShownMenu(m_client.Id()) == nullptr; }, kWait));

    PostMessageW(m_main, WM_COMMAND, 32790, 0);
    EXPECT_TRUE(e2e::WaitUntil([&] { return IsZoomed(m_main) != FALSE; }, kWait));
    PostMessageW(m_main, WM_COMMAND, 32794, 0);
    EXPECT_TRUE(e2e::WaitUntil([&] { return !IsZoomed(m_main); }, kWait));
    PostMessageW(m_main, WM_COMMAND, 32791, 0);
    EXPECT_TRUE(e2e::WaitUntil([&] { return IsIconic(m_main) != FALSE; }, kWait));
    EXPECT_TRUE(m_client.Running());
}

TEST_F(MainWindow, TheTrayIconComesBackWhenTheShellRestarts) {
    StartClient();
    if (HasFatalFailure()) return;
    NOTIFYICONDATAW data = {};
    data.cbSize = sizeof(data);
    data.hWnd = m_main;
    data.uID = kTrayIconId;
    ASSERT_TRUE(Shell_NotifyIconW(NIM_DELETE, &data));
    ASSERT_FALSE(e2e::TrayIconExists(m_main, kTrayIconId));
    PostMessageW(m_main, RegisterWindowMessageW(L"TaskbarCreated"), 0, 0);
    EXPECT_TRUE(e2e::WaitUntil([&] { return e2e::TrayIconExists(m_main, kTrayIconId); }, kWait));
}

// --- Pages opened in the user's browser -------------------------------------------------

// Registers the address recorder as the handler of http addresses for as long as it
// lives (the machine's class: Wine does not let a user's class override it), and reads
// what it was asked to open.
class BrowserStandIn {
public:
    BrowserStandIn() : m_record(e2e::TempFolder(L"pelbo-browser") + L"\\addresses.txt") {
        wchar_t previous[1024] = {};
        DWORD size = sizeof(previous);
        if (RegGetValueW(HKEY_CLASSES_ROOT, kCommandKey, nullptr, RRF_RT_REG_SZ, nullptr, previous,
                         &size) == ERROR_SUCCESS) {
            m_previous = previous;
            m_hadPrevious = true;
        }
        const std::wstring command =
            L"\"" + e2e::ExecutableFolder() + L"address_recorder.exe\" \"%1\"";
        SetCommand(command);
        SetEnvironmentVariableW(L"PELBO_ADDRESS_RECORD", m_record.c_str());
    }
    ~BrowserStandIn() {
        if (m_hadPrevious) {
            SetCommand(m_previous);
        } else {
            RegDeleteKeyValueW(HKEY_CLASSES_ROOT, kCommandKey, nullptr);
        }
        SetEnvironmentVariableW(L"PELBO_ADDRESS_RECORD", nullptr);
        DeleteFileW(m_record.c_str());
    }
    BrowserStandIn(const BrowserStandIn&) = delete;
    BrowserStandIn& operator=(const BrowserStandIn&) = delete;

    std::vector<std::string> Addresses() const {
        std::vector<std::string> lines;
        FILE* f = _wfopen(m_record.c_str(), L"rb");
        if (!f) return lines;
        char buffer[4096];
        while (fgets(buffer, sizeof(buffer), f)) {
            std::string line(buffer);
            while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
            lines.push_back(line);
        }
        fclose(f);
        return lines;
    }

private:
    static void SetCommand(const std::wstring& command) {
        RegSetKeyValueW(HKEY_CLASSES_ROOT, kCommandKey, nullptr, REG_SZ, command.c_str(),
                        static_cast<DWORD>((command.size() + 1) * sizeof(wchar_t)));
    }

    static constexpr const wchar_t* kCommandKey = L"http\\shell\\open\\command";
    std::wstring m_record;
    std::wstring m_previous;
    bool m_hadPrevious = false;
};

TEST_F(MainWindow, TheOfficialSiteOpensInTheUsersBrowser) {
    BrowserStandIn browser;
    StartClient();
    if (HasFatalFailure()) return;
    PostMessageW(m_main, WM_COMMAND, 32776, 0);
    ASSERT_TRUE(e2e::WaitUntil([&] { return !browser.Addresses().empty(); }, kWait));
    const std::vector<std::string> addresses = browser.Addresses();
    ASSERT_EQ(addresses.size(), 1u);
    EXPECT_EQ(addresses[0], Utf8(std::wstring(PELBO_WEB_HOST) + L"/sports/"));
    EXPECT_TRUE(m_client.Running());
}

// --- The about box ---------------------------------------------------------------------

double CpuSeconds(HANDLE process) {
    FILETIME created, exited, kernel, user;
    if (!GetProcessTimes(process, &created, &exited, &kernel, &user)) return -1;
    const auto seconds = [](const FILETIME& time) {
        return (static_cast<double>(time.dwHighDateTime) * 4294967296.0 + time.dwLowDateTime) / 1e7;
    };
    return seconds(kernel) + seconds(user);
}

TEST_F(MainWindow, TheAboutBoxOpensOnceAndRestsWhileOpenAndTheExitClosesIt) {
    StartClient();
    if (HasFatalFailure()) return;
    PostMessageW(m_main, WM_COMMAND, 32777, 0);
    ASSERT_TRUE(e2e::WaitUntil([&] { return e2e::OwnedDialogs(m_main).size() == 1; }, kWait));
    HWND first = e2e::OwnedDialogs(m_main)[0];
    PostMessageW(m_main, WM_COMMAND, 32777, 0);
    // The second opening replaces the first box.
    ASSERT_TRUE(e2e::WaitUntil([&] { return !IsWindow(first); }, kWait));
    ASSERT_TRUE(e2e::WaitUntil([&] { return e2e::OwnedDialogs(m_main).size() == 1; }, kWait));
    e2e::SaveScreenshot(e2e::ScreenshotFolder() + L"about-over-main.png");

    // A box that painted itself over and over would burn the processor and pile up
    // objects while it is left alone.
    Sleep(500);
    const e2e::GuiObjects before = e2e::CountGuiObjects(m_client.Handle(), m_client.Id());
    const double cpuBefore = CpuSeconds(m_client.Handle());
    Sleep(2000);
    const double cpuUsed = CpuSeconds(m_client.Handle()) - cpuBefore;
    const e2e::GuiObjects after = e2e::CountGuiObjects(m_client.Handle(), m_client.Id());
    ASSERT_GT(before.gdi, 0);
    EXPECT_LT(cpuUsed, 0.5);
    EXPECT_EQ(after.gdi, before.gdi);
    EXPECT_EQ(after.user, before.user);

    PostMessageW(m_main, WM_COMMAND, kTrayExitCommand, 0);
    EXPECT_TRUE(m_client.WaitForExit(kWait));
}

// --- The exit sequence -----------------------------------------------------------------

enum class Trigger { WindowMessage, ThreadMessage };

struct ExitCase {
    const char* name;
    Trigger trigger;
    UINT message;
    WPARAM wParam;
};
void PrintTo(const ExitCase& c, std::ostream* out) { PrintCase(c, out); }

class MainWindowExit : public MainWindowTest, public ::testing::WithParamInterface<ExitCase> {};

TEST_P(MainWindowExit, RunsTheExitSequenceOnceAndEnds) {
    const ExitCase& c = GetParam();
    StartClient();
    if (HasFatalFailure()) return;
    const size_t from = Mark();
    // Twice in a row: the sequence must run only once.
    for (int i = 0; i < 2; ++i) {
        if (c.trigger == Trigger::WindowMessage) {
            PostMessageW(m_main, c.message, c.wParam, 0);
        } else {
            ASSERT_TRUE(e2e::PostToWindowThread(m_main, c.message, c.wParam, 0));
        }
    }
    ASSERT_TRUE(m_client.WaitForExit(kWait));

    const std::vector<Journal::Line> lines = m_journal->Lines();
    const std::string dump = Journal::Dump(lines, from);
    const size_t stopped = Journal::Find(lines, "core", "method 104 ()", from);
    const size_t state = FindStarting(lines, "core", "get 15 () -> ", from);
    const size_t liveStopped = Journal::Find(lines, "window", "method 13 ()", from);
    const size_t itemStopped = Journal::Find(lines, "core", "method 102 ()", from);
    const size_t unadvised = Journal::Find(lines, "core", "unadvise 1", from);
    const size_t released = Journal::Find(lines, "core", "release", from);
    ASSERT_LT(released, lines.size()) << dump;
    EXPECT_LT(stopped, state) << dump;
    EXPECT_LT(state, liveStopped) << dump;
    EXPECT_LT(liveStopped, itemStopped) << dump;
    EXPECT_LT(itemStopped, unadvised) << dump;
    EXPECT_LT(unadvised, released) << dump;
    // In on-demand play mode the play state is read once, without the wait of live play.
    EXPECT_EQ(CountStarting(lines, "core", "get 15 ", from), 1u) << dump;
    EXPECT_EQ(CountStarting(lines, "core", "method 102 ", from), 1u) << dump;
    EXPECT_EQ(CountStarting(lines, "core", "unadvise ", from), 1u) << dump;
}

const ExitCase kExitCases[] = {
    {"Close", Trigger::WindowMessage, WM_CLOSE, 0},
    {"UpdaterStartedToTheWindow", Trigger::WindowMessage, kUpdateExit, 0},
    {"UpdaterStartedToTheThread", Trigger::ThreadMessage, kUpdateExit, 0},
    {"TrayMenuExit", Trigger::WindowMessage, WM_COMMAND, kTrayExitCommand},
    {"TaskBarMenuClose", Trigger::WindowMessage, WM_COMMAND, kTaskBarCloseCommand},
};

INSTANTIATE_TEST_SUITE_P(Triggers, MainWindowExit, ::testing::ValuesIn(kExitCases),
                         CaseName<ExitCase>);

// --- The player's command words --------------------------------------------------------

struct CloseCase {
    const char* name;
    bool hasValue;
    DWORD closeAction;
    bool ends;
};
void PrintTo(const CloseCase& c, std::ostream* out) { PrintCase(c, out); }

class MainWindowCloseWord : public MainWindowTest,
                            public ::testing::WithParamInterface<CloseCase> {};

TEST_P(MainWindowCloseWord, FollowsTheCloseAction) {
    const CloseCase& c = GetParam();
    if (c.hasValue) SetDword(kSettingsKey, L"CloseAction", c.closeAction);
    StartClient();
    if (HasFatalFailure()) return;
    DWORD stored = 99;
    ASSERT_TRUE(ReadDword(kSettingsKey, L"CloseAction", stored));
    // A first run writes the missing value as 0; a stored value stays.
    EXPECT_EQ(stored, c.hasValue ? c.closeAction : 0u);

    const size_t from = Mark();
    InjectWord(L"close");
    if (c.ends) {
        EXPECT_TRUE(m_client.WaitForExit(kWait));
        return;
    }
    EXPECT_TRUE(e2e::WaitUntil([&] { return !IsWindowVisible(m_main); }, kWait));
    Settle();
    const std::vector<Journal::Line> lines = m_journal->Lines();
    // The player leaves full screen first, then stops for the tray.
    const size_t fullScreen = FindStarting(lines, "core", "get 2 () -> ", from);
    const size_t stopped = Journal::Find(lines, "core", "method 104 ()", from);
    EXPECT_LT(fullScreen, stopped) << Journal::Dump(lines, from);
    EXPECT_LT(stopped, lines.size()) << Journal::Dump(lines, from);
    EXPECT_TRUE(m_client.Running());
    EXPECT_TRUE(e2e::TrayIconExists(m_main, kTrayIconId));
}

const CloseCase kCloseCases[] = {
    {"MissingHidesToTheTray", false, 0, false},
    {"TwoHidesToTheTray", true, 2, false},
    {"OneEndsTheProgram", true, 1, true},
};

INSTANTIATE_TEST_SUITE_P(CloseAction, MainWindowCloseWord, ::testing::ValuesIn(kCloseCases),
                         CaseName<CloseCase>);

TEST_F(MainWindow, TopmostWordsEachToggleTheWindowAndTellThePlayer) {
    StartClient();
    if (HasFatalFailure()) return;
    ASSERT_FALSE(IsTopmost(m_main));
    struct Step {
        const wchar_t* word;
        bool topmost;  // afterwards
    };
    // "notopmost" toggles as "topmost" does, whatever the window's state.
    const Step steps[] = {
        {L"topmost", true}, {L"topmost", false}, {L"notopmost", true}, {L"notopmost", false}};
    for (const Step& step : steps) {
        SCOPED_TRACE(Utf8(step.word));
        const size_t from = Mark();
        InjectWord(step.word);
        Settle();
        const std::vector<Journal::Line> lines = m_journal->Lines();
        const std::string told = step.topmost ? "\"topmost\"" : "\"notopmost\"";
        EXPECT_LT(Journal::Find(lines, "core", "method 130 (80, " + told + ")", from), lines.size())
            << Journal::Dump(lines, from);
        EXPECT_EQ(CountStarting(lines, "core", "method 130 ", from), 1u)
            << Journal::Dump(lines, from);
        EXPECT_EQ(IsTopmost(m_main), step.topmost);
    }
}

TEST_F(MainWindow, IconicWordMinimisesTheWindow) {
    StartClient();
    if (HasFatalFailure()) return;
    const size_t from = Mark();
    InjectWord(L"iconic");
    EXPECT_TRUE(e2e::WaitUntil([&] { return IsIconic(m_main) != FALSE; }, kWait));
    Settle();
    const std::vector<Journal::Line> lines = m_journal->Lines();
    // The player is asked for its full screen first, so that restoring can bring it back.
    EXPECT_LT(FindStarting(lines, "core", "get 2 () -> ", from), lines.size())
        << Journal::Dump(lines, from);
    EXPECT_TRUE(m_client.Running());
}

// Words that the window takes without doing anything a person or the player could see:
// the mute flag waits for the next play request, full-screen words are swallowed, and
// words match whole and case-sensitively.
TEST_F(MainWindow, InertWordsChangeNothing) {
    StartClient();
    if (HasFatalFailure()) return;
    const wchar_t* const words[] = {
        L"mute",          L"notmute",       L"fullscreen", L"nofullscreen",
        L"fullscreen_on", L"nofullscreen2", L"Mute",       L"MINI",
        L"mute ",         L"iconic2",       L"",
    };
    for (const wchar_t* word : words) {
        SCOPED_TRACE("word \"" + Utf8(word) + "\"");
        const WindowLook before = WindowLook::Of(m_main);
        const size_t from = Mark();
        InjectWord(word);
        Settle();
        const std::vector<Journal::Line> lines = m_journal->Lines();
        // Only the injections and the events themselves: no call reached the player.
        for (size_t i = from; i < lines.size(); ++i) {
            const std::string& text = lines[i].text;
            EXPECT_TRUE(text.compare(0, 13, "inject event ") == 0 ||
                        text.compare(0, 6, "event ") == 0)
                << Journal::Dump(lines, from);
        }
        EXPECT_EQ(WindowLook::Of(m_main), before);
    }
    EXPECT_TRUE(m_client.Running());
}

TEST_F(MainWindow, OpenAndPlayStatesKeepTheClientRunning) {
    StartClient();
    if (HasFatalFailure()) return;
    const WindowLook before = WindowLook::Of(m_main);
    for (const wchar_t* state : {L"21", L"22", L"23", L"24"}) Inject({L"event", L"5001", state});
    for (const wchar_t* state : {L"7", L"3", L"1", L"8", L"3", L"0"}) {
        Inject({L"event", L"5101", state});
    }
    Settle();
    EXPECT_TRUE(m_client.Running());
    EXPECT_TRUE(IsWindow(m_main));
    EXPECT_EQ(WindowLook::Of(m_main), before);
}

// --- Play requests from the player ----------------------------------------------------

TEST_F(MainWindow, ThePlayersPlayRequestPlaysAndTheMuteWordReachesTheNextOne) {
    StartClient();
    if (HasFatalFailure()) return;
    const std::string first = "http://127.0.0.1:18080/vod/final.mp4";
    size_t from = Mark();
    Inject({L"play", L"vod", L"http://127.0.0.1:18080/vod/final.mp4", L"12", L"决赛回放", L"", L"",
            L"", L""});
    ASSERT_TRUE(m_journal->WaitFor("core", "method 127 (\"" + first + "\")", from, kWait))
        << Journal::Dump(m_journal->Lines(), from);
    std::vector<Journal::Line> lines = m_journal->Lines();
    const size_t number = Journal::Find(lines, "core", "put 11 (12)", from);
    const size_t name = Journal::Find(lines, "core", "put 12 (\"决赛回放\")", from);
    const size_t mute = Journal::Find(lines, "core", "method 111 (0)", from);
    const size_t connecting =
        Journal::Find(lines, "core", "method 130 (0, \"正在连接 决赛回放......\")", from);
    const size_t play = Journal::Find(lines, "core", "method 127 (\"" + first + "\")", from);
    EXPECT_LT(number, name) << Journal::Dump(lines, from);
    EXPECT_LT(name, mute) << Journal::Dump(lines, from);
    EXPECT_LT(mute, connecting) << Journal::Dump(lines, from);
    EXPECT_LT(connecting, play) << Journal::Dump(lines, from);

    // The player raises its events in turn after the injection returns: the word is in
    // once a marker event after it is.
    InjectWord(L"mute");
    Settle();
    from = Mark();
    Inject({L"play", L"vod", L"lback://final/2", L"13", L"回看", L"", L"", L"", L""});
    ASSERT_TRUE(m_journal->WaitFor("core", "put 1 (\"lback://final/2\")", from, kWait))
        << Journal::Dump(m_journal->Lines(), from);
    lines = m_journal->Lines();
    EXPECT_LT(Journal::Find(lines, "core", "method 111 (1)", from), lines.size())
        << Journal::Dump(lines, from);
}

TEST_F(MainWindow, ClosingWhileALiveStreamPlaysGivesThePeersTheirTime) {
    StartClient();
    if (HasFatalFailure()) return;
    const size_t from = Mark();
    Inject({L"play", L"p2p", L"pelbo://live/5", L"5", L"体育频道", L"", L"", L"", L""});
    ASSERT_TRUE(m_journal->WaitFor("core", "event 5101 (3) sinks=1", from, kWait))
        << Journal::Dump(m_journal->Lines(), from);
    const size_t closing = Mark();
    PostMessageW(m_main, WM_CLOSE, 0, 0);
    ASSERT_TRUE(m_client.WaitForExit(kWait));
    const std::vector<Journal::Line> lines = m_journal->Lines();
    // The first read and one after each of the twenty pauses, all before the player goes.
    EXPECT_EQ(CountStarting(lines, "core", "get 15 ", closing), 21u)
        << Journal::Dump(lines, closing);
    size_t lastRead = closing;
    for (size_t i = FindStarting(lines, "core", "get 15 ", closing); i < lines.size();
         i = FindStarting(lines, "core", "get 15 ", i + 1)) {
        lastRead = i;
    }
    EXPECT_LT(lastRead, Journal::Find(lines, "core", "unadvise 1", closing))
        << Journal::Dump(lines, closing);
}

// --- Play requests from outside --------------------------------------------------------

// Writes a valid play request (a live address with its number and name) into `process`;
// returns its address there, or null.
void* PlantPlayRequest(HANDLE process) {
    constexpr size_t kBlock = 4096;
    constexpr size_t kTexts = 256;  // where the field texts start in the block
    auto* remote = static_cast<BYTE*>(
        VirtualAllocEx(process, nullptr, kBlock, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
    if (!remote) return nullptr;
    std::vector<BYTE> block(kBlock, 0);
    auto* record = reinterpret_cast<settings::PlayRequestMessage*>(block.data());
    record->magic = settings::kPlayRequestMagic;
    record->size = sizeof(settings::PlayRequestMessage);
    const wchar_t* const texts[settings::kPlayRequestFieldCount] = {
        L"p2p", L"p2p://127.0.0.1/channel", L"5", L"体育频道", L"a", L"b", L"c", L"d"};
    size_t offset = kTexts;
    for (unsigned i = 0; i < settings::kPlayRequestFieldCount; ++i) {
        const size_t length = wcslen(texts[i]);
        memcpy(block.data() + offset, texts[i], (length + 1) * sizeof(wchar_t));
        record->fields[i] = reinterpret_cast<const wchar_t*>(remote + offset);
        record->lengths[i] = static_cast<std::uint32_t>(length);
        offset += (length + 1) * sizeof(wchar_t);
    }
    SIZE_T written = 0;
    if (!WriteProcessMemory(process, remote, block.data(), block.size(), &written) ||
        written != block.size()) {
        VirtualFreeEx(process, remote, 0, MEM_RELEASE);
        return nullptr;
    }
    return remote;
}

TEST_F(MainWindow, PlayRequestFromAnotherProcessChangesNothing) {
    StartClient();
    if (HasFatalFailure()) return;
    // Hidden first: a play request that were carried out would bring the window forward.
    PostMessageW(m_main, WM_COMMAND, kHideToTrayCommand, 0);
    ASSERT_TRUE(e2e::WaitUntil([&] { return !IsWindowVisible(m_main); }, kWait));
    Settle();
    const WindowLook before = WindowLook::Of(m_main);
    const size_t from = Mark();

    // A well-formed record, but in this process: its address means nothing over there.
    static const wchar_t kField[] = L"p2p";
    settings::PlayRequestMessage record = {settings::kPlayRequestMagic, sizeof(record), {}, {}};
    for (unsigned i = 0; i < settings::kPlayRequestFieldCount; ++i) {
        record.fields[i] = kField;
        record.lengths[i] = 3;
    }
    // A well-formed record in the client's own memory: readable there, yet it comes in a
    // posted message, which no component of the client sends.
    void* planted = PlantPlayRequest(m_client.Handle());
    ASSERT_NE(planted, nullptr);
    const WPARAM garbage[] = {0x12345678, 1, reinterpret_cast<WPARAM>(&record), 0};
    for (WPARAM pointer : garbage) PostMessageW(m_main, kPlayRequest, pointer, 0);
    PostMessageW(m_main, kPlayRequest, reinterpret_cast<WPARAM>(planted), 0);
    // Sent rather than posted, a pointer that the client cannot read is refused as well.
    for (WPARAM pointer : garbage) {
        DWORD_PTR answer = 0;
        EXPECT_NE(
            SendMessageTimeoutW(m_main, kPlayRequest, pointer, 0, SMTO_ABORTIFHUNG, kWait, &answer),
            0);
    }
    // Twice: what the requests posted in turn is done once the second marker is in.
    Settle();
    Settle();
    EXPECT_TRUE(m_client.Running());
    EXPECT_EQ(WindowLook::Of(m_main), before);
    const std::vector<Journal::Line> lines = m_journal->Lines();
    for (size_t i = from; i < lines.size(); ++i) {
        const std::string& text = lines[i].text;
        EXPECT_TRUE(text.compare(0, 13, "inject event ") == 0 || text.compare(0, 6, "event ") == 0)
            << Journal::Dump(lines, from);
    }
}

// --- Messages from other processes ----------------------------------------------------

BOOL CALLBACK CountVisibleWindow(HWND window, LPARAM lParam) {
    auto* state = reinterpret_cast<std::pair<DWORD, int>*>(lParam);
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    if (process == state->first && IsWindowVisible(window)) ++state->second;
    return TRUE;
}

// The visible top-level windows of a process.
int VisibleWindows(DWORD processId) {
    std::pair<DWORD, int> state(processId, 0);
    EnumWindows(CountVisibleWindow, reinterpret_cast<LPARAM>(&state));
    return state.second;
}

// Every private message number, posted and sent to the window and posted to its thread,
// with parameters that are no memory of the client's, or that are memory of it holding a
// well-formed play request. Only what closes the program by design is left out.
TEST_F(MainWindow, GarbageInEveryPrivateMessageChangesNothingAndTheGuideStillPlays) {
    DeleteValue(kSettingsKey, L"UpgradePopup");
    const std::wstring crashes = e2e::SpecialFolder(CSIDL_APPDATA) + L"\\Pelbo\\Crashes";
    const size_t crashRecords = e2e::FilesIn(crashes).size();
    StartClient();
    if (HasFatalFailure()) return;
    Settle();
    const WindowLook before = WindowLook::Of(m_main);
    const int windows = VisibleWindows(m_client.Id());
    void* planted = PlantPlayRequest(m_client.Handle());
    ASSERT_NE(planted, nullptr);
    const size_t from = Mark();

    const e2e::GarbageThrown thrown = e2e::ThrowGarbageMessages(
        m_main, kTrayNotify, kLastPrivate, reinterpret_cast<ULONG_PTR>(planted),
        [](UINT message, WPARAM wParam, LPARAM) {
            return (message == kTrayNotify && wParam == 1) || message == kUpdateExit;
        });
    EXPECT_GT(thrown.posted, 0);
    EXPECT_EQ(thrown.sendFailed, 0);
    // Twice: what was posted in turn is done once the second marker is in.
    Settle();
    Settle();

    ASSERT_TRUE(m_client.Running());
    EXPECT_EQ(WindowLook::Of(m_main), before);
    EXPECT_EQ(VisibleWindows(m_client.Id()), windows);
    EXPECT_TRUE(e2e::FindMessageBoxes(m_client.Id()).empty());
    EXPECT_EQ(e2e::FilesIn(crashes).size(), crashRecords);
    // The update offer's record is the update client's to write, not a stranger's.
    DWORD popup = 0;
    EXPECT_FALSE(ReadDword(kSettingsKey, L"UpgradePopup", popup)) << popup;
    std::vector<Journal::Line> lines = m_journal->Lines();
    for (size_t i = from; i < lines.size(); ++i) {
        const std::string& text = lines[i].text;
        EXPECT_TRUE(text.compare(0, 13, "inject event ") == 0 || text.compare(0, 6, "event ") == 0)
            << Journal::Dump(lines, from);
    }

    // The next request of the guide inside the player plays as ever.
    const size_t click = Mark();
    InjectWord(L"epg_live:clickitem(0,pelbo://live/9,\u4f53\u80b2,9,wall,a,b,c)");
    EXPECT_TRUE(
        m_journal->WaitFor("window", "method 12 (\"pelbo://live/9\") -> true", click, kWait))
        << Journal::Dump(m_journal->Lines(), click);
    e2e::SaveScreenshot(e2e::ScreenshotFolder() + L"main-after-garbage.bmp");
}

// The player's "close" in full screen hides the window and remembers to go back to full
// screen; whatever brings the window back shows it before the player goes full screen.
struct ComeBackCase {
    const char* name;
    bool playRequest;  // else a double click on the tray icon
};
void PrintTo(const ComeBackCase& c, std::ostream* out) { PrintCase(c, out); }

class MainWindowComeBack : public MainWindowTest,
                           public ::testing::WithParamInterface<ComeBackCase> {};

TEST_P(MainWindowComeBack, AWindowHiddenFromFullScreenShowsBeforeThePlayerGoesBack) {
    const ComeBackCase& c = GetParam();
    SetDword(kSettingsKey, L"CloseAction", 2);
    StartClient();
    if (HasFatalFailure()) return;
    Inject({L"fullscreen", L"1"});
    InjectWord(L"close");
    ASSERT_TRUE(e2e::WaitUntil([&] { return !IsWindowVisible(m_main); }, kWait));
    Settle();

    const size_t from = Mark();
    if (c.playRequest) {
        Inject({L"play", L"p2p", L"pelbo://live/3", L"3", L"\u4f53\u80b2", L"a", L"b", L"c", L"d"});
    } else {
        PostMessageW(m_main, kTrayNotify, 0, kDoubleClick);
    }
    EXPECT_TRUE(m_journal->WaitFor("core", "put 2 (1)", from, kWait))
        << Journal::Dump(m_journal->Lines(), from);
    Settle();
    EXPECT_TRUE(IsWindowVisible(m_main));
    EXPECT_FALSE(IsIconic(m_main));
    EXPECT_TRUE(m_client.Running());
}

const ComeBackCase kComeBackCases[] = {
    {"TrayDoubleClick", false},
    {"PlayRequest", true},
};

INSTANTIATE_TEST_SUITE_P(FullScreenClose, MainWindowComeBack, ::testing::ValuesIn(kComeBackCases),
                         CaseName<ComeBackCase>);

// --- GUI objects -----------------------------------------------------------------------

// The lowest count over a few samples: a paint in progress holds a DC and a bitmap for a
// moment, which is no leak.
e2e::GuiObjects QuietCount(const e2e::Process& process) {
    e2e::GuiObjects lowest;
    for (int i = 0; i < 6; ++i) {
        e2e::WaitUntil([] { return false; }, 100);
        e2e::GuiObjects now = e2e::CountGuiObjects(process.Handle(), process.Id());
        if (lowest.gdi < 0 || now.gdi < lowest.gdi) lowest.gdi = now.gdi;
        if (lowest.user < 0 || now.user < lowest.user) lowest.user = now.user;
    }
    return lowest;
}

void InjectStream(HWND player, int rounds) {
    const wchar_t* const states[] = {L"7", L"3", L"1", L"8"};
    for (int i = 0; i < rounds; ++i) {
        ASSERT_TRUE(e2e::InjectIntoPlayer(
            player, {L"event", L"208", i % 2 ? L"notopmost" : L"topmost", L"0", L"0"}));
        ASSERT_TRUE(e2e::InjectIntoPlayer(player, {L"event", L"5101", states[i % 4]}));
        ASSERT_TRUE(e2e::InjectIntoPlayer(player, {L"event", L"5001", L"22"}));
    }
}

TEST_F(MainWindow, GuiObjectsStayFlatUnderAStreamOfEvents) {
    StartClient();
    if (HasFatalFailure()) return;
    // Whatever is made once, on first use, is made before the count starts.
    InjectStream(m_player, 10);
    Settle();
    const e2e::GuiObjects before = QuietCount(m_client);
    ASSERT_GT(before.gdi, 0);
    ASSERT_GT(before.user, 0);

    InjectStream(m_player, 100);
    Settle();
    const e2e::GuiObjects after = QuietCount(m_client);
    EXPECT_TRUE(m_client.Running());
    EXPECT_FALSE(IsTopmost(m_main));  // an even number of toggles
    // 300 events: one object kept by one kind of event in four would add 25 or more.
    EXPECT_LE(after.gdi, before.gdi + 4) << "GDI objects " << before.gdi << " -> " << after.gdi;
    EXPECT_LE(after.user, before.user + 2)
        << "USER objects " << before.user << " -> " << after.user;
}

// The counts the scenario above relies on follow objects as they come and go.
TEST(GuiObjectCount, FollowsObjectsOfAProcessAsTheyComeAndGo) {
    HANDLE self = GetCurrentProcess();
    const DWORD id = GetCurrentProcessId();
    auto makeWindow = [] {
        return CreateWindowW(L"STATIC", L"count", 0, 0, 0, 10, 10, nullptr, nullptr,
                             GetModuleHandleW(nullptr), nullptr);
    };
    // The first window of a process makes objects that stay for the process's life.
    DestroyWindow(makeWindow());
    const e2e::GuiObjects before = e2e::CountGuiObjects(self, id);
    ASSERT_GE(before.gdi, 0);
    ASSERT_GE(before.user, 0);
    std::vector<HGDIOBJ> brushes;
    for (int i = 0; i < 20; ++i) brushes.push_back(CreateSolidBrush(RGB(i, 0, 0)));
    std::vector<HWND> windows;
    for (int i = 0; i < 3; ++i) {
        windows.push_back(makeWindow());
    }
    const e2e::GuiObjects more = e2e::CountGuiObjects(self, id);
    for (HGDIOBJ brush : brushes) DeleteObject(brush);
    for (HWND window : windows) DestroyWindow(window);
    const e2e::GuiObjects after = e2e::CountGuiObjects(self, id);
    EXPECT_GE(more.gdi, before.gdi + 20);
    EXPECT_GE(more.user, before.user + 3);
    EXPECT_EQ(after.gdi, before.gdi);
    EXPECT_EQ(after.user, before.user);
}

}  // namespace
