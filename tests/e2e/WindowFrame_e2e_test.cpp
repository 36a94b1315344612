// Scenarios of the main window's drawn frame and its modes in the real program folder:
// the player's mode words, the caption buttons and the caption under real mouse input with
// their tooltips, the side-panel toggle, the update button, full screen after a restore, a
// narrow desktop, GUI objects across many resizes, and screenshots in every skin.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "ClientScenario_win.h"
#include "Driver_win.h"
#include "ScenarioSupport_win.h"
#include "services/DemoUpdateService_win.h"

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
const wchar_t* const kSetupKey = L"Software\\Orvex\\Zereru\\SetupInfo\\main.exe";
constexpr int kPlayerId = 1012;
constexpr int kToggleId = 1002;
// 2031: the update client's wake-up; wParam 1 once meant a forced update.
constexpr UINT kUpdateProcessed = WM_USER + 1007;
constexpr UINT kTrayNotify = WM_USER + 1001;  // 2025: the tray icon's callback
constexpr UINT kUpdateExit = WM_USER + 1005;  // 2029: the updater ends the client
constexpr DWORD kWait = 15000;

// Fixed sizes of the window.
constexpr int kPageWidth = 300;
constexpr int kPanelGap = 9;
constexpr int kMiniWidth = 291;
constexpr int kMiniHeight = 241;
constexpr int kMiniTrackWidth = 300;
constexpr int kPlayerHeight = 425;

bool FileExists(const std::wstring& path) {
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool HasCaption(HWND window) {
    return (GetWindowLongW(window, GWL_STYLE) & WS_CAPTION) == WS_CAPTION;
}

RECT WindowRect(HWND window) {
    RECT rect = {};
    GetWindowRect(window, &rect);
    return rect;
}
int Width(const RECT& rect) { return rect.right - rect.left; }
int Height(const RECT& rect) { return rect.bottom - rect.top; }

std::string Describe(const RECT& rect) {
    std::ostringstream out;
    out << "(" << rect.left << "," << rect.top << ")-(" << rect.right << "," << rect.bottom << ") "
        << Width(rect) << "x" << Height(rect);
    return out.str();
}

RECT WorkArea() {
    RECT work = {};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    return work;
}

// Sizes of a skin's frame, measured from its bitmaps as the window measures them.
struct SkinFrame {
    int top = 0;   // caption height
    int left = 0;  // border widths and the bottom border's height
    int right = 0;
    int bottom = 0;
    int rightCorner = 0;  // width of the caption's right corner
    int stripWidth = 0;   // the five caption buttons side by side
    int rowHeight = 0;
    int menuWidth = 0;   // the menu row image
    int badgeWidth = 0;  // the update button image
};

SIZE BitmapSize(const std::wstring& path) {
    SIZE size = {};
    HANDLE image = LoadImageW(nullptr, path.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE);
    if (!image) return size;
    BITMAP info = {};
    if (GetObjectW(image, sizeof(info), &info)) size = {info.bmWidth, info.bmHeight};
    DeleteObject(image);
    return size;
}

SkinFrame MeasureSkin(const std::wstring& skin) {
    const std::wstring folder = e2e::ProgramFolder() + L"Resource\\Skin\\" + skin + L"\\";
    SkinFrame frame;
    frame.top = BitmapSize(folder + L"top_left_corner.bmp").cy;
    frame.left = BitmapSize(folder + L"leftside_gradient_line.bmp").cx;
    frame.right = BitmapSize(folder + L"rightside_gradient_line.bmp").cx;
    frame.bottom = BitmapSize(folder + L"bottomside_gradient_line.bmp").cy;
    frame.rightCorner = BitmapSize(folder + L"top_right_corner.bmp").cx;
    const SIZE strip = BitmapSize(folder + L"notop_min.bmp");
    frame.stripWidth = strip.cx;
    frame.rowHeight = strip.cy / 6;
    frame.menuWidth = BitmapSize(folder + L"top_text.bmp").cx;
    frame.badgeWidth = BitmapSize(folder + L"top_NewVersion.bmp").cx;
    return frame;
}

enum class Button { FirstSlot, Topmost, Minimise, Maximise, Close };

// The height at which the system's default hit test reports the caption: inside its
// caption band, which the drawn caption row covers.
int CaptionY() { return GetSystemMetrics(SM_CYFRAME) + GetSystemMetrics(SM_CYCAPTION) / 2; }

// Screen points of the drawn caption's parts for the window as it is now. The caption
// buttons end the skin's right corner and the sizing frame before the window's right edge;
// the menu row and the update button are left of them.
struct CaptionPoints {
    SkinFrame skin;

    int ButtonsLeft(HWND window) const {
        RECT rect = WindowRect(window);
        int right = rect.right;
        // A maximised window is drawn as if it ended at the screen's right edge.
        if (IsZoomed(window) && right > GetSystemMetrics(SM_CXSCREEN)) {
            right = GetSystemMetrics(SM_CXSCREEN);
        }
        const int end = right - rect.left - GetSystemMetrics(SM_CXFRAME) - skin.rightCorner;
        return end - skin.stripWidth;
    }
    POINT Of(HWND window, Button button) const {
        const RECT rect = WindowRect(window);
        const int width = skin.stripWidth / 5;
        const int x = ButtonsLeft(window) + static_cast<int>(button) * width + width / 2;
        return {rect.left + x, rect.top + CaptionY()};
    }
    // On the update button, which sits left of the menu row.
    POINT Update(HWND window) const {
        const RECT rect = WindowRect(window);
        const int menuLeft = ButtonsLeft(window) - skin.menuWidth;
        return {rect.left + menuLeft - skin.badgeWidth / 2, rect.top + CaptionY()};
    }
    // The update button's place, in screen coordinates.
    RECT UpdateArea(HWND window) const {
        const RECT rect = WindowRect(window);
        const int menuLeft = ButtonsLeft(window) - skin.menuWidth;
        return {rect.left + menuLeft - skin.badgeWidth, rect.top, rect.left + menuLeft,
                rect.top + skin.rowHeight};
    }
    // On the settings button, the first of the menu row.
    POINT Settings(HWND window) const {
        const RECT rect = WindowRect(window);
        const int menuLeft = ButtonsLeft(window) - skin.menuWidth;
        return {rect.left + menuLeft + 21, rect.top + CaptionY()};
    }
    // An empty stretch of caption, left of everything drawn on it.
    POINT Empty(HWND window) const {
        const RECT rect = WindowRect(window);
        return {rect.left + 40, rect.top + CaptionY()};
    }
    // The right end of the caption with the buttons, for screenshots.
    RECT ButtonArea(HWND window) const {
        const RECT rect = WindowRect(window);
        return {rect.right - skin.stripWidth - skin.menuWidth - skin.badgeWidth - 40, rect.top,
                rect.right, rect.top + skin.top + 12};
    }
};

// The screen's pixels in an area, for comparing what is drawn there before and after.
std::vector<COLORREF> ScreenPixels(const RECT& area) {
    std::vector<COLORREF> pixels;
    HDC screen = GetDC(nullptr);
    for (int y = area.top; y < area.bottom; y += 2) {
        for (int x = area.left; x < area.right; x += 2) pixels.push_back(GetPixel(screen, x, y));
    }
    ReleaseDC(nullptr, screen);
    return pixels;
}

class FrameTest : public e2e::ClientScenario {
protected:
    FrameTest() : ClientScenario(L"pelbo-e2e-frame-journal") {}

    void SetUp() override {
        ClientScenario::SetUp();
        ParkCursor();
    }

    void TearDown() override {
        ClientScenario::TearDown();
        ParkCursor();
    }

    // The cursor waits in the desktop's top-left corner, away from every window.
    static void ParkCursor() { e2e::MouseMoveTo({2, 2}); }

    void StartClient() {
        ASSERT_NO_FATAL_FAILURE(ClientScenario::StartClient());
        Settle();
        m_start = WindowRect(m_main);
    }

    void InjectWord(const std::wstring& word) {
        Inject({L"event", L"208", word, L"0", L"0"});
        Settle();
    }

    bool Foreground() { return e2e::BringToFront(m_main, kWait); }

    // The window's style bits that decide the system's own caption hit test, for failure
    // messages.
    std::string StyleText() const {
        const LONG style = GetWindowLongW(m_main, GWL_STYLE);
        std::string text = "style";
        if (style & WS_SYSMENU) text += " WS_SYSMENU";
        if (style & WS_MINIMIZEBOX) text += " WS_MINIMIZEBOX";
        if (style & WS_MAXIMIZEBOX) text += " WS_MAXIMIZEBOX";
        return text;
    }

    // The window's own hit test at a screen point: every part of the drawn caption must
    // answer HTCAPTION, or its mouse messages never reach the caption buttons.
    LRESULT HitTest(POINT point) const {
        DWORD_PTR answer = HTERROR;
        SendMessageTimeoutW(m_main, WM_NCHITTEST, 0, MAKELPARAM(point.x, point.y), SMTO_ABORTIFHUNG,
                            kWait, &answer);
        return static_cast<LRESULT>(answer);
    }

    // Presses a caption button where the cursor is and waits until the window shows it
    // pressed, so that the next move comes after the press was taken: sent at once, a
    // press on close, a move and a release on the first slot ended the program under
    // Wine as a click on close would.
    bool PressCaptionButton(const CaptionPoints& points) {
        const RECT area = points.ButtonArea(m_main);
        const std::vector<COLORREF> before = ScreenPixels(area);
        return e2e::MouseLeftDown() &&
               e2e::WaitUntil([&] { return ScreenPixels(area) != before; }, kWait);
    }

    // The client holds the mouse (a drag it started) or holds it no more.
    bool WaitForCapture(bool held) {
        return e2e::WaitUntil(
            [&] {
                GUITHREADINFO gui = {};
                gui.cbSize = sizeof(gui);
                return GetGUIThreadInfo(GetWindowThreadProcessId(m_main, nullptr), &gui) &&
                       (gui.hwndCapture == m_main) == held;
            },
            kWait);
    }

    // Hovers over a point as a person would arrive there: from a pixel beside it.
    void Hover(POINT point) {
        EXPECT_EQ(HitTest(point), HTCAPTION) << StyleText();
        // Two moves the window takes one by one: the system folds moves still waiting in
        // the queue into one, and the first move after a press only re-arms the hover.
        ASSERT_TRUE(e2e::MouseMoveTo({point.x - 3, point.y}));
        SettleWindow();
        ASSERT_TRUE(e2e::MouseMoveTo(point));
        SettleWindow();
    }

    std::wstring TipText() {
        HWND tooltip = e2e::FindOwnedTooltip(m_main);
        if (!tooltip) return L"<no tooltip window>";
        std::wstring text;
        if (!e2e::ReadTooltipText(m_client.Handle(), tooltip, m_main,
                                  reinterpret_cast<UINT_PTR>(m_main), text)) {
            return L"<tooltip text unreadable>";
        }
        return text;
    }

    // The tooltip's text once the client has taken the last mouse move.
    void ExpectTip(const std::wstring& expected) {
        std::wstring last;
        const bool came = e2e::WaitUntil(
            [&] {
                last = TipText();
                return last == expected;
            },
            kWait);
        EXPECT_TRUE(came) << "tooltip \"" << Utf8(last) << "\", expected \"" << Utf8(expected)
                          << "\"; " << StyleText();
    }

    void Click(POINT point) {
        ASSERT_TRUE(e2e::MouseClick(point));
        SettleWindow();
    }

    // Checks the region the window has for its mode: rounded corners over the whole
    // window normally, square ones in mini mode.
    void ExpectRegion(bool square) {
        e2e::WindowRegion region;
        ASSERT_TRUE(e2e::ReadWindowRegion(m_main, region)) << "the window has no region";
        const RECT rect = WindowRect(m_main);
        EXPECT_EQ(region.box.left, 0);
        EXPECT_EQ(region.box.top, 0);
        if (square) {
            EXPECT_TRUE(region.topLeftInside) << "mini mode has square corners";
            EXPECT_GE(region.box.right, Width(rect) - 1);
            EXPECT_GE(region.box.bottom, Height(rect) - 1);
        } else {
            EXPECT_FALSE(region.topLeftInside) << "the corners are rounded";
            EXPECT_FALSE(region.bottomRightInside) << "the corners are rounded";
            EXPECT_EQ(region.box.right, Width(rect)) << "the region covers the whole width";
            EXPECT_EQ(region.box.bottom, Height(rect)) << "the region covers the whole height";
        }
    }

    void Shot(const std::wstring& name, const RECT& area) {
        SettleWindow();
        e2e::WaitUntil([] { return false; }, 250);  // the player paints what it was told
        EXPECT_TRUE(e2e::SaveScreenArea(area, e2e::ScreenshotFolder() + name + L".bmp"))
            << Utf8(name);
    }

    // The window with a margin of desktop around it, so that the corners show.
    void ShotOfWindow(const std::wstring& name) {
        RECT area = WindowRect(m_main);
        InflateRect(&area, 6, 6);
        Shot(name, area);
    }

    RECT m_start = {};
};

using WindowFrame = FrameTest;

// --- The driver's readings ------------------------------------------------------------

// The readings the scenarios rest on, taken of a window of this process: a tooltip's text
// through a buffer the reader allocates, a rounded region, and real clicks that land on
// the pixel they aim at.
LONG g_clicks = 0;
POINT g_lastClick = {};

LRESULT CALLBACK CountClicks(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_LBUTTONDOWN) {
        ++g_clicks;
        g_lastClick = {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

TEST(FrameDriver, ReadsTooltipTextAndRegionAndClicksWhereItAims) {
    INITCOMMONCONTROLSEX controls = {sizeof(controls), ICC_BAR_CLASSES};
    ASSERT_TRUE(InitCommonControlsEx(&controls));
    WNDCLASSW windowClass = {};
    windowClass.lpfnWndProc = CountClicks;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = L"PelboFrameDriverCheck";
    RegisterClassW(&windowClass);
    HWND window =
        CreateWindowExW(WS_EX_TOPMOST, windowClass.lpszClassName, L"check", WS_POPUP | WS_VISIBLE,
                        200, 150, 300, 200, nullptr, nullptr, windowClass.hInstance, nullptr);
    ASSERT_NE(window, nullptr);
    SetWindowRgn(window, CreateRoundRectRgn(0, 0, 301, 201, 8, 8), TRUE);
    HWND tooltip = CreateWindowExW(0, TOOLTIPS_CLASSW, nullptr, WS_POPUP, 0, 0, 0, 0, window,
                                   nullptr, windowClass.hInstance, nullptr);
    ASSERT_NE(tooltip, nullptr);
    TOOLINFOW tool = {};
    tool.cbSize = sizeof(tool);
    tool.uFlags = TTF_IDISHWND;
    tool.hwnd = window;
    tool.uId = reinterpret_cast<UINT_PTR>(window);
    tool.lpszText = const_cast<wchar_t*>(L"");
    SendMessageW(tooltip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
    tool.lpszText = const_cast<wchar_t*>(L"取消置顶");
    SendMessageW(tooltip, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&tool));

    EXPECT_EQ(e2e::FindOwnedTooltip(window), tooltip);
    std::wstring text;
    EXPECT_TRUE(e2e::ReadTooltipText(GetCurrentProcess(), tooltip, window,
                                     reinterpret_cast<UINT_PTR>(window), text));
    EXPECT_EQ(Utf8(text), Utf8(L"取消置顶"));

    e2e::WindowRegion region;
    ASSERT_TRUE(e2e::ReadWindowRegion(window, region));
    EXPECT_EQ(region.box.right, 300);
    EXPECT_EQ(region.box.bottom, 200);
    EXPECT_FALSE(region.topLeftInside);
    EXPECT_FALSE(region.bottomRightInside);

    e2e::BringToFront(window, 5000);
    const POINT aims[] = {{210, 160}, {357, 233}, {489, 339}};
    for (const POINT& aim : aims) {
        const LONG before = g_clicks;
        ASSERT_TRUE(e2e::MouseClick(aim));
        EXPECT_TRUE(e2e::WaitUntil([&] { return g_clicks == before + 1; }, 5000));
        EXPECT_EQ(g_lastClick.x, aim.x - 200);
        EXPECT_EQ(g_lastClick.y, aim.y - 150);
    }
    e2e::MouseMoveTo({2, 2});
    DestroyWindow(tooltip);
    DestroyWindow(window);
}

// --- Opening size ----------------------------------------------------------------------

TEST_F(WindowFrame, OpensCentredWithTheWideLayoutOnAWideScreen) {
    StartClient();
    if (HasFatalFailure()) return;
    ASSERT_GE(GetSystemMetrics(SM_CXSCREEN), 1280);
    const RECT rect = WindowRect(m_main);
    EXPECT_EQ(Width(rect), 1080) << Describe(rect);
    EXPECT_EQ(Height(rect), 510) << Describe(rect);
    EXPECT_TRUE(HasCaption(m_main));
    EXPECT_TRUE(GetWindowLongW(m_main, GWL_STYLE) & WS_THICKFRAME);
    ExpectRegion(false);
}

// The width of a desktop's task bar, which spans the desktop; 0 when there is none.
int TaskBarWidth(const std::wstring& desktop) {
    struct Search {
        int width = 0;
        static BOOL CALLBACK Visit(HWND hwnd, LPARAM lParam) {
            wchar_t name[64] = {};
            GetClassNameW(hwnd, name, 64);
            if (std::wstring(name) != L"Shell_TrayWnd") return TRUE;
            reinterpret_cast<Search*>(lParam)->width = Width(WindowRect(hwnd));
            return FALSE;
        }
    } search;
    if (HDESK handle =
            OpenDesktopW(desktop.c_str(), 0, FALSE, DESKTOP_READOBJECTS | DESKTOP_ENUMERATE)) {
        EnumDesktopWindows(handle, Search::Visit, reinterpret_cast<LPARAM>(&search));
        CloseDesktop(handle);
    }
    return search.width;
}

// A desktop one pixel narrower than 1280 opens the narrow layout. It is a Wine desktop of
// its own, sized in the registry before the client starts on it.
TEST(WindowFrameNarrow, OpensTheNarrowLayoutOnA1279PixelDesktop) {
    const std::wstring desktop = L"pelbo-narrow";
    ASSERT_EQ(RegSetKeyValueW(HKEY_CURRENT_USER, L"Software\\Wine\\Explorer\\Desktops",
                              desktop.c_str(), REG_SZ, L"1279x1024", sizeof(L"1279x1024")),
              ERROR_SUCCESS);
    if (HWND stray = e2e::WaitForWindow(kMainTitle, 0)) {
        PostMessageW(stray, WM_CLOSE, 0, 0);
        Sleep(500);
    }
    Journal journal(L"pelbo-e2e-narrow-journal");
    e2e::Process client;
    ASSERT_TRUE(client.StartOnDesktop(e2e::ProgramExe(), desktop));
    HWND main = e2e::WaitForWindowOnDesktop(desktop, kMainTitle, kWait, client.Id());
    EXPECT_NE(main, nullptr);
    if (main) {
        // IsWindowVisible looks at the desktop window of this process's own desktop.
        EXPECT_TRUE(e2e::WaitUntil(
            [&] { return (GetWindowLongW(main, GWL_STYLE) & WS_VISIBLE) != 0; }, kWait));
        EXPECT_TRUE(journal.WaitFor("core", "advise 1", 0, kWait));
        EXPECT_EQ(WaitForInputIdle(client.Handle(), kWait), 0u);
        EXPECT_EQ(TaskBarWidth(desktop), 1279) << "the desktop is not 1279 pixels wide";
        const RECT rect = WindowRect(main);
        EXPECT_EQ(Width(rect), 1020) << Describe(rect);
        EXPECT_EQ(Height(rect), 510) << Describe(rect);
        PostMessageW(main, WM_CLOSE, 0, 0);
    }
    EXPECT_TRUE(client.WaitForExit(kWait));
    if (client.Running()) client.Kill();
}

// --- The player's mode words -----------------------------------------------------------

enum class Expect {
    Opening,    // the rectangle the window opened with
    Mini,       // 291 x 241, centred on the screen
    Unchanged,  // where it was before the word
    OneX,       // at its left and top, with the 1x size
    Iconic,     // minimised
};

struct WordStep {
    const char* name;
    const wchar_t* word;
    Expect rect;
    bool caption;
    bool topmost;
};

TEST_F(WindowFrame, ModeWordsSetTheRectangleStyleAndRegion) {
    StartClient();
    if (HasFatalFailure()) return;
    const SkinFrame skin = MeasureSkin(L"black");
    const int oneXWidth = skin.left + skin.right + 755 + kPageWidth + kPanelGap;
    const int oneXHeight = skin.bottom + 2 * skin.top + kPlayerHeight;
    const WordStep steps[] = {
        {"MiniShrinksAndCentres", L"mini", Expect::Mini, false, false},
        {"NormalGoesBack", L"normal", Expect::Opening, true, false},
        {"OneXKeepsTheCorner", L"size_1x", Expect::OneX, true, false},
        {"TopmostTurnsOn", L"topmost", Expect::Unchanged, true, true},
        {"TopmostAgainTurnsOff", L"topmost", Expect::Unchanged, true, false},
        {"MiniAfterOneX", L"mini", Expect::Mini, false, false},
        // The second "mini" saves the mini window as the normal rectangle: "normal" goes
        // back to its place, at no less than the 1x size.
        {"MiniTwiceStays", L"mini", Expect::Unchanged, false, false},
        {"NormalAfterMiniTwiceKeepsTheMiniPlace", L"normal", Expect::OneX, true, false},
        {"IconicMinimises", L"iconic", Expect::Iconic, true, false},
    };
    for (const WordStep& step : steps) {
        SCOPED_TRACE(step.name);
        const RECT before = WindowRect(m_main);
        InjectWord(step.word);
        if (HasFatalFailure()) return;
        SettleWindow();
        const RECT rect = WindowRect(m_main);
        switch (step.rect) {
            case Expect::Opening:
                EXPECT_TRUE(EqualRect(&rect, &m_start))
                    << Describe(rect) << " opened " << Describe(m_start);
                break;
            case Expect::Mini:
                // Asked for 291 pixels, the window keeps the minimum tracking width the
                // window reports in mini mode, as the system holds every sizable window.
                EXPECT_EQ(Width(rect), kMiniTrackWidth) << Describe(rect);
                EXPECT_EQ(Height(rect), kMiniHeight) << Describe(rect);
                EXPECT_EQ(rect.left, (GetSystemMetrics(SM_CXSCREEN) - kMiniWidth) / 2);
                EXPECT_EQ(rect.top, (GetSystemMetrics(SM_CYSCREEN) - kMiniHeight) / 2);
                break;
            case Expect::Unchanged:
                EXPECT_TRUE(EqualRect(&rect, &before))
                    << Describe(rect) << " was " << Describe(before);
                break;
            case Expect::OneX:
                EXPECT_EQ(rect.left, before.left);
                EXPECT_EQ(rect.top, before.top);
                EXPECT_EQ(Width(rect), oneXWidth) << Describe(rect);
                EXPECT_EQ(Height(rect), oneXHeight) << Describe(rect);
                break;
            case Expect::Iconic:
                EXPECT_TRUE(IsIconic(m_main));
                break;
        }
        EXPECT_EQ(HasCaption(m_main), step.caption);
        EXPECT_EQ(IsTopmost(m_main), step.topmost);
        if (step.rect != Expect::Iconic) {
            EXPECT_FALSE(IsIconic(m_main));
            ExpectRegion(!step.caption);
        }
    }
}

// In mini mode the window has no caption: a press on the player and a move drag the
// whole window along, and a press let go where it was leaves the window in place.
TEST_F(WindowFrame, MiniWindowFollowsADragOnThePlayer) {
    StartClient();
    if (HasFatalFailure()) return;
    InjectWord(L"mini");
    if (HasFatalFailure()) return;
    SettleWindow();
    ASSERT_TRUE(Foreground());
    const RECT start = WindowRect(m_main);
    const RECT player = WindowRect(m_player);
    const POINT grip = {(player.left + player.right) / 2, (player.top + player.bottom) / 2};

    // Pressed, moved in steps and let go: the window moves by as much as the cursor.
    ASSERT_TRUE(e2e::MouseMoveTo(grip));
    ASSERT_TRUE(e2e::MouseLeftDown());
    ASSERT_TRUE(WaitForCapture(true)) << "the player's press did not start a drag";
    const POINT steps[] = {{3, 2}, {10, 5}, {25, 15}, {60, -40}};
    for (const POINT& step : steps) {
        const POINT target = {grip.x + step.x, grip.y + step.y};
        ASSERT_TRUE(e2e::MouseMoveTo(target));
        // The window follows once the client has taken the move.
        EXPECT_TRUE(e2e::WaitUntil(
            [&] {
                if (!e2e::HoldCursorAt(target)) return false;
                const RECT now = WindowRect(m_main);
                return now.left == start.left + step.x && now.top == start.top + step.y;
            },
            kWait))
            << "cursor moved by (" << step.x << "," << step.y << "), window at "
            << Describe(WindowRect(m_main)) << " from " << Describe(start);
    }
    ASSERT_TRUE(e2e::MouseLeftUp());
    // The release gives the mouse back.
    EXPECT_TRUE(WaitForCapture(false));
    const RECT rect = WindowRect(m_main);
    EXPECT_EQ(rect.left, start.left + 60) << Describe(rect) << " was " << Describe(start);
    EXPECT_EQ(rect.top, start.top - 40) << Describe(rect) << " was " << Describe(start);
    EXPECT_EQ(Width(rect), Width(start));
    EXPECT_EQ(Height(rect), Height(start));
    EXPECT_FALSE(HasCaption(m_main));
    ExpectRegion(true);
}

// --- Caption buttons under real input --------------------------------------------------

struct TipCase {
    const char* name;
    Button button;
    const wchar_t* tip;
};

TEST_F(WindowFrame, HoveringEachCaptionButtonSetsItsTooltip) {
    StartClient();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(Foreground());
    const CaptionPoints points{MeasureSkin(L"black")};
    const TipCase cases[] = {
        {"Close", Button::Close, L"关闭"},
        {"Maximise", Button::Maximise, L"最大化"},
        {"Minimise", Button::Minimise, L"最小化"},
        {"Topmost", Button::Topmost, L"置顶"},
        {"FirstSlotHasNone", Button::FirstSlot, L""},
        // Back on a button after the empty slot: the text is set again.
        {"CloseAgain", Button::Close, L"关闭"},
    };
    ASSERT_NE(e2e::FindOwnedTooltip(m_main), nullptr) << "the window has no tooltip";
    for (const TipCase& c : cases) {
        SCOPED_TRACE(c.name);
        Hover(points.Of(m_main, c.button));
        if (HasFatalFailure()) return;
        ExpectTip(c.tip);
    }
    // Hovering changes nothing about the window.
    EXPECT_FALSE(IsZoomed(m_main));
    EXPECT_FALSE(IsIconic(m_main));
    EXPECT_FALSE(IsTopmost(m_main));
}

TEST_F(WindowFrame, MaximiseAndRestoreButtonSwitchesTheWindowAndItsTooltip) {
    StartClient();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(Foreground());
    const CaptionPoints points{MeasureSkin(L"black")};
    Click(points.Of(m_main, Button::Maximise));
    if (HasFatalFailure()) return;
    ASSERT_TRUE(e2e::WaitUntil([&] { return IsZoomed(m_main) != FALSE; }, kWait));
    SettleWindow();
    const RECT work = WorkArea();
    const RECT maximised = WindowRect(m_main);
    EXPECT_TRUE(EqualRect(&maximised, &work))
        << Describe(maximised) << " work area " << Describe(work);
    ExpectRegion(false);
    Hover(points.Of(m_main, Button::Close));
    Hover(points.Of(m_main, Button::Maximise));
    ExpectTip(L"向下还原");

    Click(points.Of(m_main, Button::Maximise));
    ASSERT_TRUE(e2e::WaitUntil([&] { return !IsZoomed(m_main); }, kWait));
    SettleWindow();
    const RECT restored = WindowRect(m_main);
    EXPECT_TRUE(EqualRect(&restored, &m_start))
        << Describe(restored) << " opened " << Describe(m_start);
    ExpectRegion(false);
    Hover(points.Of(m_main, Button::Close));
    Hover(points.Of(m_main, Button::Maximise));
    ExpectTip(L"最大化");
}

TEST_F(WindowFrame, TopmostButtonTogglesAndTellsThePlayer) {
    StartClient();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(Foreground());
    const CaptionPoints points{MeasureSkin(L"black")};
    for (bool topmost : {true, false}) {
        SCOPED_TRACE(topmost ? "on" : "off");
        const size_t from = Mark();
        Click(points.Of(m_main, Button::Topmost));
        EXPECT_TRUE(e2e::WaitUntil([&] { return IsTopmost(m_main) == topmost; }, kWait));
        const std::string told = topmost ? "\"topmost\"" : "\"notopmost\"";
        EXPECT_TRUE(m_journal->WaitFor("core", "method 130 (80, " + told + ")", from, kWait))
            << Journal::Dump(m_journal->Lines(), from);
        Hover(points.Of(m_main, Button::Minimise));
        Hover(points.Of(m_main, Button::Topmost));
        ExpectTip(topmost ? L"取消置顶" : L"置顶");
    }
    const RECT rect = WindowRect(m_main);
    EXPECT_TRUE(EqualRect(&rect, &m_start)) << Describe(rect);
}

TEST_F(WindowFrame, MinimiseButtonMinimises) {
    StartClient();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(Foreground());
    const CaptionPoints points{MeasureSkin(L"black")};
    Click(points.Of(m_main, Button::Minimise));
    EXPECT_TRUE(e2e::WaitUntil([&] { return IsIconic(m_main) != FALSE; }, kWait));
    EXPECT_TRUE(m_client.Running());
}

// A press acts only where the button is let go: pressed on close and released on the
// empty first slot, nothing happens.
TEST_F(WindowFrame, PressOnAButtonReleasedElsewhereDoesNothing) {
    SetDword(kSettingsKey, L"CloseAction", 1);
    StartClient();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(Foreground());
    const CaptionPoints points{MeasureSkin(L"black")};
    for (Button pressed : {Button::Close, Button::Minimise, Button::Maximise}) {
        SCOPED_TRACE(static_cast<int>(pressed));
        Hover(points.Of(m_main, pressed));
        ASSERT_TRUE(PressCaptionButton(points)) << "the button is not drawn pressed";
        ASSERT_TRUE(e2e::MouseMoveTo(points.Of(m_main, Button::FirstSlot)));
        SettleWindow();
        ASSERT_TRUE(e2e::MouseLeftUp());
        // Input is taken in order: once a later hover shows its tip, the release is done.
        Hover(points.Of(m_main, Button::Topmost));
        ExpectTip(L"置顶");
        Hover(points.Of(m_main, Button::FirstSlot));
        ExpectTip(L"");
        EXPECT_TRUE(m_client.Running());
        EXPECT_TRUE(IsWindowVisible(m_main));
        EXPECT_FALSE(IsIconic(m_main));
        EXPECT_FALSE(IsZoomed(m_main));
        const RECT rect = WindowRect(m_main);
        EXPECT_TRUE(EqualRect(&rect, &m_start)) << Describe(rect);
    }
}

struct CloseButtonCase {
    const char* name;
    DWORD closeAction;
    bool ends;
};

void PrintTo(const CloseButtonCase& c, std::ostream* out) { PrintCase(c, out); }

class WindowFrameCloseButton : public FrameTest,
                               public ::testing::WithParamInterface<CloseButtonCase> {};

TEST_P(WindowFrameCloseButton, FollowsTheCloseAction) {
    const CloseButtonCase& c = GetParam();
    SetDword(kSettingsKey, L"CloseAction", c.closeAction);
    StartClient();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(Foreground());
    const CaptionPoints points{MeasureSkin(L"black")};
    const size_t from = Mark();
    ASSERT_TRUE(e2e::MouseClick(points.Of(m_main, Button::Close)));
    if (c.ends) {
        EXPECT_TRUE(m_client.WaitForExit(kWait));
        return;
    }
    EXPECT_TRUE(e2e::WaitUntil([&] { return !IsWindowVisible(m_main); }, kWait));
    Settle();
    EXPECT_TRUE(m_client.Running());
    EXPECT_LT(Journal::Find(m_journal->Lines(), "core", "method 104 ()", from),
              m_journal->Lines().size())
        << Journal::Dump(m_journal->Lines(), from);
}

const CloseButtonCase kCloseButtonCases[] = {
    {"OneEndsTheProgram", 1, true},
    {"TwoHidesToTheTray", 2, false},
};

INSTANTIATE_TEST_SUITE_P(CloseAction, WindowFrameCloseButton,
                         ::testing::ValuesIn(kCloseButtonCases), CaseName<CloseButtonCase>);

// --- The close prompt and the settings dialog -----------------------------------------

// The dialog the main window runs over itself, once it shows.
HWND WaitForOwnedDialog(HWND main) {
    HWND found = nullptr;
    e2e::WaitUntil(
        [&] {
            const std::vector<HWND> dialogs = e2e::OwnedDialogs(main);
            found = dialogs.empty() ? nullptr : dialogs.front();
            return found != nullptr;
        },
        kWait);
    return found;
}

constexpr int kPromptExit = 1018;
constexpr int kPromptMinimise = 1019;
constexpr int kPromptDontAsk = 1020;
constexpr int kSettingSkinSecond = 1029;

enum class PromptChoice { Exit, Minimise, Cancel };

struct PromptCase {
    const char* name;
    bool stored;  // a "CloseAction" value before the start
    DWORD closeAction;
    PromptChoice choice;
    bool dontAsk;
    bool ends;
    bool hidden;
    DWORD storedAfter;
};

void PrintTo(const PromptCase& c, std::ostream* out) { PrintCase(c, out); }

class WindowFrameClosePrompt : public FrameTest,
                               public ::testing::WithParamInterface<PromptCase> {};

// Without a decision stored (the window stores 0 when the value is missing), the close
// button asks; the answer is remembered only when the user asks for it.
TEST_P(WindowFrameClosePrompt, AsksAndFollowsTheAnswer) {
    const PromptCase& c = GetParam();
    if (c.stored) SetDword(kSettingsKey, L"CloseAction", c.closeAction);
    StartClient();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(Foreground());
    const CaptionPoints points{MeasureSkin(L"black")};
    ASSERT_TRUE(e2e::MouseClick(points.Of(m_main, Button::Close)));
    HWND prompt = WaitForOwnedDialog(m_main);
    ASSERT_NE(prompt, nullptr);
    if (c.choice == PromptChoice::Exit) e2e::ClickButton(prompt, kPromptExit);
    if (c.choice == PromptChoice::Minimise) e2e::ClickButton(prompt, kPromptMinimise);
    if (c.dontAsk) e2e::ClickButton(prompt, kPromptDontAsk);
    e2e::ClickButton(prompt, c.choice == PromptChoice::Cancel ? IDCANCEL : IDOK);
    if (c.ends) {
        EXPECT_TRUE(m_client.WaitForExit(kWait));
    } else {
        EXPECT_TRUE(e2e::WaitUntil([&] { return !IsWindow(prompt); }, kWait));
        EXPECT_TRUE(e2e::WaitUntil([&] { return !IsWindowVisible(m_main) == c.hidden; }, kWait));
        Settle();
        EXPECT_TRUE(m_client.Running());
        EXPECT_EQ(!IsWindowVisible(m_main), c.hidden);
    }
    DWORD value = 99;
    DWORD size = sizeof(value);
    ASSERT_EQ(RegGetValueW(HKEY_CURRENT_USER, kSettingsKey, L"CloseAction", RRF_RT_REG_DWORD,
                           nullptr, &value, &size),
              ERROR_SUCCESS);
    EXPECT_EQ(value, c.storedAfter);
}

const PromptCase kPromptCases[] = {
    {"MissingExit", false, 0, PromptChoice::Exit, false, true, false, 0},
    {"MissingExitRemembered", false, 0, PromptChoice::Exit, true, true, false, 1},
    {"MissingMinimise", false, 0, PromptChoice::Minimise, false, false, true, 0},
    {"MissingMinimiseRemembered", false, 0, PromptChoice::Minimise, true, false, true, 2},
    {"MissingCancel", false, 0, PromptChoice::Cancel, false, false, false, 0},
    {"ZeroExit", true, 0, PromptChoice::Exit, false, true, false, 0},
    {"ZeroMinimiseRemembered", true, 0, PromptChoice::Minimise, true, false, true, 2},
    {"ZeroCancelRemembered", true, 0, PromptChoice::Cancel, true, false, false, 0},
};

INSTANTIATE_TEST_SUITE_P(CloseAction, WindowFrameClosePrompt, ::testing::ValuesIn(kPromptCases),
                         CaseName<PromptCase>);

// The updater ending the client while the settings dialog is open ends it cleanly: the
// dialog writes nothing and the tray icon does not come back.
TEST_F(WindowFrame, AnExitWhileTheSettingsAreOpenEndsTheClient) {
    StartClient();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(Foreground());
    const CaptionPoints points{MeasureSkin(L"black")};
    ASSERT_TRUE(e2e::MouseClick(points.Settings(m_main)));
    HWND settings = WaitForOwnedDialog(m_main);
    ASSERT_NE(settings, nullptr);
    e2e::ClickButton(settings, kSettingSkinSecond);
    PostMessageW(m_main, kUpdateExit, 0, 0);
    DWORD exitCode = 1;
    ASSERT_TRUE(m_client.WaitForExit(kWait, &exitCode));
    EXPECT_EQ(exitCode, 0u);
    DWORD skin = 0;
    DWORD size = sizeof(skin);
    EXPECT_NE(
        RegGetValueW(HKEY_CURRENT_USER, kSkinKey, L"skin", RRF_RT_REG_DWORD, nullptr, &skin, &size),
        ERROR_SUCCESS);
}

// A skin chosen in the settings dialog is worn at once: frame, controls and the player.
TEST_F(WindowFrame, ASkinChosenInTheSettingsIsWornAtOnce) {
    StartClient();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(Foreground());
    const CaptionPoints points{MeasureSkin(L"black")};
    const RECT caption = points.ButtonArea(m_main);
    const std::vector<COLORREF> before = ScreenPixels(caption);
    const size_t from = Mark();
    ASSERT_TRUE(e2e::MouseClick(points.Settings(m_main)));
    HWND settings = WaitForOwnedDialog(m_main);
    ASSERT_NE(settings, nullptr);
    e2e::ClickButton(settings, kSettingSkinSecond);
    e2e::ClickButton(settings, IDOK);
    ASSERT_TRUE(e2e::WaitUntil([&] { return !IsWindow(settings); }, kWait));
    DWORD skin = 99;
    DWORD size = sizeof(skin);
    ASSERT_EQ(
        RegGetValueW(HKEY_CURRENT_USER, kSkinKey, L"skin", RRF_RT_REG_DWORD, nullptr, &skin, &size),
        ERROR_SUCCESS);
    EXPECT_EQ(skin, 1u);
    EXPECT_TRUE(e2e::WaitUntil(
        [&] {
            const std::vector<Journal::Line> lines = m_journal->Lines();
            for (size_t i = from; i < lines.size(); ++i) {
                if (lines[i].object.compare(0, 4, "core") == 0 &&
                    lines[i].text.compare(0, 8, "put 21 (") == 0 &&
                    lines[i].text.find("\\\\red\\\\player") != std::string::npos) {
                    return true;
                }
            }
            return false;
        },
        kWait))
        << Journal::Dump(m_journal->Lines(), from);
    EXPECT_TRUE(e2e::WaitUntil([&] { return ScreenPixels(caption) != before; }, kWait));
    SettleWindow();
    e2e::SaveScreenshot(e2e::ScreenshotFolder() + L"settings-skin-applied-red.png");
    EXPECT_TRUE(m_client.Running());
}

TEST_F(WindowFrame, CaptionDoubleClickMaximisesAndRestores) {
    StartClient();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(Foreground());
    const CaptionPoints points{MeasureSkin(L"black")};
    EXPECT_EQ(HitTest(points.Empty(m_main)), HTCAPTION) << StyleText();
    ASSERT_TRUE(e2e::MouseDoubleClick(points.Empty(m_main)));
    EXPECT_TRUE(e2e::WaitUntil([&] { return IsZoomed(m_main) != FALSE; }, kWait));
    SettleWindow();
    const RECT work = WorkArea();
    RECT rect = WindowRect(m_main);
    EXPECT_TRUE(EqualRect(&rect, &work)) << Describe(rect) << " work area " << Describe(work);

    // The second double click waits out the first one's double-click time, so that the
    // system pairs none of its presses with the first one's.
    e2e::WaitUntil([] { return false; }, GetDoubleClickTime() + 100);
    EXPECT_EQ(HitTest(points.Empty(m_main)), HTCAPTION) << StyleText();
    ASSERT_TRUE(e2e::MouseDoubleClick(points.Empty(m_main)));
    EXPECT_TRUE(e2e::WaitUntil([&] { return !IsZoomed(m_main); }, kWait));
    SettleWindow();
    rect = WindowRect(m_main);
    EXPECT_TRUE(EqualRect(&rect, &m_start)) << Describe(rect) << " opened " << Describe(m_start);
    ExpectRegion(false);
}

// --- The side panel --------------------------------------------------------------------

TEST_F(WindowFrame, SidePanelToggleCollapsesAndExpandsByThePageWidth) {
    StartClient();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(Foreground());
    HWND toggle = GetDlgItem(m_main, kToggleId);
    ASSERT_NE(toggle, nullptr);
    auto clickToggle = [&](int width) {
        RECT rect = WindowRect(toggle);
        Click({(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2});
        EXPECT_TRUE(e2e::WaitUntil([&] { return Width(WindowRect(m_main)) == width; }, kWait))
            << Describe(WindowRect(m_main));
        SettleWindow();
    };
    auto playerWidth = [&] {
        RECT player = WindowRect(m_player);
        return Width(player);
    };
    RECT client = {};

    clickToggle(Width(m_start) - kPageWidth);
    RECT rect = WindowRect(m_main);
    EXPECT_EQ(Width(rect), Width(m_start) - kPageWidth) << Describe(rect);
    EXPECT_EQ(Height(rect), Height(m_start));
    EXPECT_EQ(rect.left, m_start.left);
    EXPECT_EQ(rect.top, m_start.top);
    GetClientRect(m_main, &client);
    // Collapsed, the player takes the client width but the toggle column and its lines.
    EXPECT_EQ(playerWidth(), client.right - kPanelGap - 2);
    ExpectRegion(false);

    clickToggle(Width(m_start));
    rect = WindowRect(m_main);
    EXPECT_TRUE(EqualRect(&rect, &m_start)) << Describe(rect) << " opened " << Describe(m_start);
    GetClientRect(m_main, &client);
    EXPECT_EQ(playerWidth(), client.right - kPageWidth - kPanelGap - 2);
}

TEST_F(WindowFrame, SidePanelToggleWhileMaximisedKeepsTheSizeAndRestoreReconciles) {
    StartClient();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(Foreground());
    const CaptionPoints points{MeasureSkin(L"black")};
    Click(points.Of(m_main, Button::Maximise));
    ASSERT_TRUE(e2e::WaitUntil([&] { return IsZoomed(m_main) != FALSE; }, kWait));
    SettleWindow();
    const RECT maximised = WindowRect(m_main);
    HWND toggle = GetDlgItem(m_main, kToggleId);
    ASSERT_NE(toggle, nullptr);
    // Collapsed while maximised: the player takes the page's place, the window stays.
    RECT client = {};
    GetClientRect(m_main, &client);
    RECT at = WindowRect(toggle);
    Click({(at.left + at.right) / 2, (at.top + at.bottom) / 2});
    EXPECT_TRUE(e2e::WaitUntil(
        [&] { return Width(WindowRect(m_player)) == client.right - kPanelGap - 2; }, kWait))
        << "player " << Describe(WindowRect(m_player));
    SettleWindow();
    RECT rect = WindowRect(m_main);
    EXPECT_TRUE(EqualRect(&rect, &maximised)) << Describe(rect);
    EXPECT_TRUE(IsZoomed(m_main));

    // Restored, the window takes the collapsed panel's width once.
    Click(points.Of(m_main, Button::Maximise));
    ASSERT_TRUE(e2e::WaitUntil([&] { return !IsZoomed(m_main); }, kWait));
    EXPECT_TRUE(e2e::WaitUntil(
        [&] { return Width(WindowRect(m_main)) == Width(m_start) - kPageWidth; }, kWait));
    SettleWindow();
    rect = WindowRect(m_main);
    EXPECT_EQ(Width(rect), Width(m_start) - kPageWidth) << Describe(rect);
    EXPECT_EQ(Height(rect), Height(m_start)) << Describe(rect);
}

// --- The update button -----------------------------------------------------------------

enum class UpdateState { Offered, FileMissing, StrangersForcedFlag, ChangedAfterSigning };

struct UpdateCase {
    const char* name;
    UpdateState state;
    bool starts;
};

void PrintTo(const UpdateCase& c, std::ostream* out) { PrintCase(c, out); }

class WindowFrameUpdateButton : public FrameTest,
                                public ::testing::WithParamInterface<UpdateCase> {};

// Whether the update button's place looks other than the plain caption left of it.
bool UpdateButtonDrawn(HWND window, const CaptionPoints& points) {
    const RECT area = points.UpdateArea(window);
    RECT left = area;
    OffsetRect(&left, -(area.right - area.left), 0);
    return ScreenPixels(area) != ScreenPixels(left);
}

TEST_P(WindowFrameUpdateButton, IsOfferedOnlyForAWaitingSetup) {
    const UpdateCase& c = GetParam();
    const std::wstring setup = e2e::UpdateDownloadFolder() + L"pelbo-frame-setup.exe";
    const std::wstring marker = setup + L".started";
    DeleteFileW(marker.c_str());
    ASSERT_TRUE(
        CopyFileW((e2e::ExecutableFolder() + L"fake_setup.exe").c_str(), setup.c_str(), FALSE));
    SetString(kSetupKey, L"Path", setup);
    // Recorded as the update client records a download: signed with the key the build trusts.
    SetString(kSetupKey, L"CabID", L"main-frame");
    SetString(kSetupKey, L"Version", L"1.0.0.2.Zereru");
    SetString(kSetupKey, L"Signature",
              testsupport::SignWithDemoKey(setup, L"main-frame", L"main.exe", L"1.0.0.2.Zereru"));
    StartClient();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(Foreground());
    const CaptionPoints points{MeasureSkin(L"black")};
    SettleWindow();
    EXPECT_TRUE(e2e::WaitUntil([&] { return UpdateButtonDrawn(m_main, points); }, kWait))
        << "a waiting setup shows the update button";
    if (c.state == UpdateState::ChangedAfterSigning) {
        ASSERT_TRUE(e2e::AppendByte(setup));
    }

    if (c.state == UpdateState::FileMissing) {
        ASSERT_TRUE(DeleteFileW(setup.c_str()));
    }
    if (c.state == UpdateState::StrangersForcedFlag) {
        // Only the update client's own report holds the button back; the same message
        // number with a forced flag from another process is nothing to take.
        PostMessageW(m_main, kUpdateProcessed, 1, 0);
        Settle();
    }
    Click(points.Update(m_main));
    Settle();
    EXPECT_EQ(e2e::WaitUntil([&] { return FileExists(marker); }, c.starts ? kWait : 2000),
              c.starts);
    // Without a setup to run, the next frame paint leaves the button out.
    e2e::MouseMoveTo(points.Empty(m_main));
    RedrawWindow(m_main, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_UPDATENOW);
    SettleWindow();
    EXPECT_TRUE(
        e2e::WaitUntil([&] { return UpdateButtonDrawn(m_main, points) == c.starts; }, kWait))
        << "the update button is drawn only while offered";
    EXPECT_TRUE(m_client.Running());
    if (c.state == UpdateState::ChangedAfterSigning) {
        EXPECT_FALSE(FileExists(setup)) << "a package that fails its check is deleted";
        EXPECT_FALSE(e2e::KeyExists(kSetupKey)) << "and its record purged";
    }
    DeleteFileW(marker.c_str());
    DeleteFileW(setup.c_str());
}

const UpdateCase kUpdateCases[] = {
    {"OfferedStartsTheSetup", UpdateState::Offered, true},
    {"FileMissingStartsNothing", UpdateState::FileMissing, false},
    {"AStrangersForcedFlagHoldsNothingBack", UpdateState::StrangersForcedFlag, true},
    {"SetupChangedAfterSigningStartsNothing", UpdateState::ChangedAfterSigning, false},
};

INSTANTIATE_TEST_SUITE_P(States, WindowFrameUpdateButton, ::testing::ValuesIn(kUpdateCases),
                         CaseName<UpdateCase>);

TEST_F(WindowFrame, NoUpdateButtonWithoutARecordedSetup) {
    StartClient();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(Foreground());
    const CaptionPoints points{MeasureSkin(L"black")};
    SettleWindow();
    // Where the button would be, the caption looks as the caption left of it does.
    EXPECT_FALSE(UpdateButtonDrawn(m_main, points));
}

// --- Full screen after a restore -------------------------------------------------------

TEST_F(WindowFrame, MinimisedFromFullScreenRestoresToFullScreen) {
    StartClient();
    if (HasFatalFailure()) return;
    Inject({L"fullscreen", L"1"});
    if (HasFatalFailure()) return;
    size_t from = Mark();
    InjectWord(L"iconic");
    ASSERT_TRUE(e2e::WaitUntil([&] { return IsIconic(m_main) != FALSE; }, kWait));
    std::vector<Journal::Line> lines = m_journal->Lines();
    // The player leaves full screen while the window is minimised.
    EXPECT_LT(Journal::Find(lines, "core", "get 2 () -> 1", from), lines.size())
        << Journal::Dump(lines, from);
    EXPECT_LT(Journal::Find(lines, "core", "put 2 (0)", from), lines.size())
        << Journal::Dump(lines, from);

    from = Mark();
    PostMessageW(m_main, WM_SYSCOMMAND, SC_RESTORE, 0);
    ASSERT_TRUE(e2e::WaitUntil([&] { return !IsIconic(m_main); }, kWait));
    Settle();
    lines = m_journal->Lines();
    EXPECT_LT(Journal::Find(lines, "core", "put 2 (1)", from), lines.size())
        << Journal::Dump(lines, from);

    // Once only: a second minimise and restore, now outside full screen, leaves it alone.
    from = Mark();
    PostMessageW(m_main, WM_SYSCOMMAND, SC_MINIMIZE, 0);
    ASSERT_TRUE(e2e::WaitUntil([&] { return IsIconic(m_main) != FALSE; }, kWait));
    PostMessageW(m_main, WM_SYSCOMMAND, SC_RESTORE, 0);
    ASSERT_TRUE(e2e::WaitUntil([&] { return !IsIconic(m_main); }, kWait));
    Settle();
    lines = m_journal->Lines();
    EXPECT_EQ(Journal::Find(lines, "core", "put 2 (1)", from), lines.size())
        << Journal::Dump(lines, from);
}

// --- GUI objects -----------------------------------------------------------------------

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

TEST_F(WindowFrame, GuiObjectsStayFlatAcrossResizesAndModeChanges) {
    StartClient();
    if (HasFatalFailure()) return;
    // One round of everything, so that what is made once on first use is made.
    auto round = [&](int i) {
        const int width = 1100 + (i % 7) * 20;
        const int height = 520 + (i % 5) * 15;
        SetWindowPos(m_main, nullptr, 0, 0, width, height,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        if (i % 10 == 0) {
            PostMessageW(m_main, WM_COMMAND, MAKEWPARAM(kToggleId, STN_CLICKED),
                         reinterpret_cast<LPARAM>(GetDlgItem(m_main, kToggleId)));
        }
        if (i % 20 == 5) {
            InjectWord(L"mini");
            InjectWord(L"normal");
        }
        if (i % 20 == 15) {
            InjectWord(L"size_1x");
            InjectWord(L"topmost");
        }
    };
    for (int i = 0; i < 20; ++i) round(i);
    Settle();
    if (HasFatalFailure()) return;
    SettleWindow();
    const e2e::GuiObjects before = QuietCount(m_client);
    ASSERT_GT(before.gdi, 0);
    ASSERT_GT(before.user, 0);

    for (int i = 0; i < 200; ++i) round(i);
    Settle();
    SettleWindow();
    const e2e::GuiObjects after = QuietCount(m_client);
    EXPECT_TRUE(m_client.Running());
    // Each layout that kept one bitmap, brush or region would add two hundred.
    EXPECT_LE(after.gdi, before.gdi + 4) << "GDI objects " << before.gdi << " -> " << after.gdi;
    EXPECT_LE(after.user, before.user + 2)
        << "USER objects " << before.user << " -> " << after.user;
}

// --- Screenshots -----------------------------------------------------------------------

struct SkinCase {
    const char* name;
    DWORD skin;
    const wchar_t* folder;
    bool gray;
};

void PrintTo(const SkinCase& c, std::ostream* out) { PrintCase(c, out); }

class WindowFrameLook : public FrameTest, public ::testing::WithParamInterface<SkinCase> {
protected:
    // Puts the window back as it was before a caption button acted.
    void UndoButton(Button button) {
        switch (button) {
            case Button::Topmost:
                ASSERT_TRUE(e2e::WaitUntil([&] { return IsTopmost(m_main); }, kWait));
                InjectWord(L"topmost");
                break;
            case Button::Minimise:
                ASSERT_TRUE(e2e::WaitUntil([&] { return IsIconic(m_main) != FALSE; }, kWait));
                PostMessageW(m_main, WM_SYSCOMMAND, SC_RESTORE, 0);
                ASSERT_TRUE(e2e::WaitUntil([&] { return !IsIconic(m_main); }, kWait));
                break;
            case Button::Maximise:
                ASSERT_TRUE(e2e::WaitUntil([&] { return IsZoomed(m_main) != FALSE; }, kWait));
                PostMessageW(m_main, WM_SYSCOMMAND, SC_RESTORE, 0);
                ASSERT_TRUE(e2e::WaitUntil([&] { return !IsZoomed(m_main); }, kWait));
                break;
            case Button::Close:
                ASSERT_TRUE(e2e::WaitUntil([&] { return !IsWindowVisible(m_main); }, kWait));
                PostMessageW(m_main, kTrayNotify, 0, WM_LBUTTONDBLCLK);
                ASSERT_TRUE(
                    e2e::WaitUntil([&] { return IsWindowVisible(m_main) != FALSE; }, kWait));
                break;
            case Button::FirstSlot:
                break;
        }
        ParkCursor();
        SettleWindow();
        const RECT now = WindowRect(m_main);
        ASSERT_TRUE(EqualRect(&m_start, &now)) << Describe(now);
    }
};

// What a person sees in each mode, saved for a person to look at; the frame's own checks
// are the scenarios above.
TEST_P(WindowFrameLook, ScreenshotsOfEveryModeAndButton) {
    const SkinCase& c = GetParam();
    SetDword(kSkinKey, L"skin", c.skin);
    // The close button hides the window to the tray, whence the pictures go on.
    SetDword(kSettingsKey, L"CloseAction", 2);
    if (c.gray) {
        SetString(kSettingsKey, L"GrayStartTime", L"2000-01-01 00:00:00");
        SetString(kSettingsKey, L"GrayEndTime", L"2999-12-31 23:59:59");
    }
    const std::wstring setup = e2e::UpdateDownloadFolder() + L"pelbo-frame-look.exe";
    ASSERT_TRUE(
        CopyFileW((e2e::ExecutableFolder() + L"fake_setup.exe").c_str(), setup.c_str(), FALSE));
    SetString(kSetupKey, L"Path", setup);
    StartClient();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(Foreground());
    const std::wstring prefix = std::wstring(L"frame-") + c.folder + (c.gray ? L"-gray-" : L"-");
    const CaptionPoints points{MeasureSkin(c.folder)};
    HWND toggle = GetDlgItem(m_main, kToggleId);
    auto clickToggle = [&] {
        if (!toggle) return;
        RECT at = WindowRect(toggle);
        Click({(at.left + at.right) / 2, (at.top + at.bottom) / 2});
        Settle();
        ParkCursor();
    };

    ShotOfWindow(prefix + L"normal-update-button");
    if (c.gray) return;
    RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\Orvex\\Zereru\\SetupInfo");
    DeleteFileW(setup.c_str());
    RedrawWindow(m_main, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_UPDATENOW);
    ShotOfWindow(prefix + L"normal-expanded");
    clickToggle();
    ShotOfWindow(prefix + L"normal-collapsed");
    clickToggle();

    const struct {
        Button button;
        const wchar_t* name;
    } buttons[] = {{Button::FirstSlot, L"first"},
                   {Button::Topmost, L"topmost"},
                   {Button::Minimise, L"minimise"},
                   {Button::Maximise, L"maximise"},
                   {Button::Close, L"close"}};
    for (const auto& b : buttons) {
        Hover(points.Of(m_main, b.button));
        Shot(prefix + L"hover-" + b.name, points.ButtonArea(m_main));
        // The first slot is caption: pressed, it starts a move, and let go in place it
        // ends the move where it began.
        if (b.button == Button::FirstSlot) {
            ASSERT_TRUE(e2e::MouseLeftDown());
            Shot(prefix + L"pressed-" + b.name, points.ButtonArea(m_main));
            ASSERT_TRUE(e2e::MouseLeftUp());
            ParkCursor();
            continue;
        }
        ASSERT_TRUE(PressCaptionButton(points)) << Utf8(b.name);
        Shot(prefix + L"pressed-" + b.name, points.ButtonArea(m_main));
        // Let go in place, the button acts; its action is undone for the next picture.
        ASSERT_TRUE(e2e::MouseLeftUp());
        UndoButton(b.button);
        if (HasFatalFailure()) return;
        ParkCursor();
    }

    Click(points.Of(m_main, Button::Maximise));
    ParkCursor();
    ShotOfWindow(prefix + L"maximised-expanded");
    clickToggle();
    ShotOfWindow(prefix + L"maximised-collapsed");
    clickToggle();
    Click(points.Of(m_main, Button::Maximise));
    ParkCursor();

    InjectWord(L"topmost");
    ShotOfWindow(prefix + L"topmost");
    Shot(prefix + L"topmost-buttons", points.ButtonArea(m_main));
    InjectWord(L"topmost");
    InjectWord(L"size_1x");
    ShotOfWindow(prefix + L"size-1x");
    InjectWord(L"mini");
    ShotOfWindow(prefix + L"mini");
    InjectWord(L"normal");
}

const SkinCase kLookCases[] = {
    {"Black", 0, L"black", false},
    {"Red", 1, L"red", false},
    {"Sport", 2, L"sport", false},
    {"BlackGrayPeriod", 0, L"black", true},
};

INSTANTIATE_TEST_SUITE_P(Skins, WindowFrameLook, ::testing::ValuesIn(kLookCases),
                         CaseName<SkinCase>);

}  // namespace
