// The close prompt, the settings dialog and the about box over the shipped skins, with
// the configuration store on the in-memory registry (warnings are recorded, not shown).

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <set>
#include <utility>
#include <vector>

#include "dialogs/About_win.h"
#include "dialogs/CloseSetting_win.h"
#include "dialogs/Setting_win.h"
#include "platform/fakes/FakePlatform.h"
#include "res/resource.h"
#include "formats/FileVersionReader.h"

namespace dialogs {
namespace {

using platform::RegRoot;
constexpr RegRoot kUser = RegRoot::CurrentUser;
const std::wstring kOther = L"Software\\Orvex\\Zereru\\Config\\Other\\";
const std::wstring kSkin = L"Software\\Orvex\\Zereru\\Config\\Skin\\";
const std::wstring kRun = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run\\";

// The folder is cut after the last backslash, keeping the separator, e.g. C:\t\app.exe gives
// C:\t\. GetModuleFileNameW truncates paths longer than MAX_PATH.
std::wstring ExecutableFolder() {
    wchar_t path[MAX_PATH] = {};
    DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring folder(path, length);
    return folder.substr(0, folder.find_last_of(L'\\') + 1);
}

// Ends in a backslash, the form SetSkinFolder expects; `name` is the skin's folder name, such as
// black, red or sport.
std::wstring SkinFolder(const wchar_t* name) {
    return ExecutableFolder() + L"Pelbo-Tamrix\\Resource\\Skin\\" + name + L"\\";
}

// The pictures go where the scenarios keep theirs.
std::wstring ScreenshotPath(const wchar_t* name) {
    // Creating a folder that already exists just fails, and that result is ignored.
    const std::wstring folder = ExecutableFolder() + L"screenshots";
    CreateDirectoryW(folder.c_str(), nullptr);
    return folder + L"\\" + name;
}

// What the window shows, as 32-bit pixels, top row first.
std::vector<DWORD> CaptureWindow(HWND window, int& width, int& height) {
    RECT rect = {};
    GetWindowRect(window, &rect);
    width = rect.right - rect.left;
    height = rect.bottom - rect.top;
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    // A negative height makes the DIB top-down, so row 0 is the window's top row.
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    // The window DC covers the frame as well as the client area, matching the size taken from
    // GetWindowRect.
    HDC screen = GetWindowDC(window);
    HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HDC memory = CreateCompatibleDC(screen);
    HGDIOBJ old = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, width, height, screen, 0, 0, SRCCOPY);
    // Flushing makes sure the BitBlt has landed in the DIB's bits before they are copied.
    GdiFlush();
    const auto* pixels = static_cast<const DWORD*>(bits);
    std::vector<DWORD> picture(pixels, pixels + width * height);
    // The screen has no transparency: picture viewers would take a zero fourth byte for it.
    for (DWORD& pixel : picture) pixel |= 0xFF000000u;
    SelectObject(memory, old);
    DeleteDC(memory);
    DeleteObject(bitmap);
    ReleaseDC(window, screen);
    return picture;
}

bool WriteBitmapFile(const std::wstring& path, const std::vector<DWORD>& pixels, int width,
                     int height) {
    BITMAPINFOHEADER header = {};
    header.biSize = sizeof(header);
    header.biWidth = width;
    // A negative height marks the file's rows as top-down, matching the order CaptureWindow
    // returns.
    header.biHeight = -height;
    header.biPlanes = 1;
    header.biBitCount = 32;
    header.biCompression = BI_RGB;
    BITMAPFILEHEADER file = {};
    // The bitmap file signature.
    file.bfType = 0x4D42;
    file.bfOffBits = sizeof(file) + sizeof(header);
    // The pixel data follows 14 + 40 header bytes at 4 bytes per pixel, e.g. 400 x 300 gives 54 +
    // 480000 = 480054.
    file.bfSize = file.bfOffBits + width * height * 4;
    FILE* out = _wfopen(path.c_str(), L"wb");
    if (!out) return false;
    const bool written = fwrite(&file, sizeof(file), 1, out) == 1 &&
                         fwrite(&header, sizeof(header), 1, out) == 1 &&
                         fwrite(pixels.data(), pixels.size() * 4, 1, out) == 1;
    // A failed close can lose buffered data, so it counts as a failed write as well.
    return fclose(out) == 0 && written;
}

// Saves what the window shows once the picture has settled: the system
// shows a window and copies its drawing to the screen a little later, so messages are run
// until two pictures in a row agree and show more than the bare desktop's few colours (a
// bounded number of times). False when that never happens or the file cannot be written.
bool SaveWindowPicture(HWND window, const std::wstring& path) {
    // Forces a full repaint of frame, background and children before any capture.
    RedrawWindow(window, nullptr, nullptr,
                 RDW_ERASE | RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN | RDW_FRAME);
    std::vector<DWORD> previous;
    // At most 100 rounds of 20 ms sleep plus a capture each.
    for (int attempt = 0; attempt < 100; ++attempt) {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        Sleep(20);
        int width = 0, height = 0;
        std::vector<DWORD> picture = CaptureWindow(window, width, height);
        const std::set<DWORD> colours(picture.begin(), picture.end());
        // More than 8 distinct colours rules out a bare or half-drawn window; equality with the
        // previous capture shows the drawing has stopped changing.
        if (colours.size() > 8 && picture == previous) {
            return WriteBitmapFile(path, picture, width, height);
        }
        previous = std::move(picture);
    }
    return false;
}

// Runs `steps` once the message loop runs, from a thread timer.
std::function<void()> g_later;
// Timers made without a window get their own ids, so the callback kills exactly the one it came
// from. The steps are moved out before they run, so they may schedule further steps.
void CALLBACK RunLater(HWND, UINT, UINT_PTR id, DWORD) {
    KillTimer(nullptr, id);
    std::function<void()> steps = std::move(g_later);
    if (steps) steps();
}
// Only one set of steps can wait at a time: a second call before the timer fires replaces the
// first.
void Later(std::function<void()> steps) {
    g_later = std::move(steps);
    SetTimer(nullptr, 0, 1, RunLater);
}

// Runs `steps` once the modal dialog has shown: it shows when its loop first runs idle.
HWND g_shown = nullptr;
// Polls every 20 ms until the dialog is visible. It shares g_later with Later, so only one of the
// two may be pending at a time.
void CALLBACK RunWhenShown(HWND, UINT, UINT_PTR id, DWORD) {
    if (!IsWindowVisible(g_shown)) return;
    KillTimer(nullptr, id);
    std::function<void()> steps = std::move(g_later);
    if (steps) steps();
}
void WhenShown(HWND dialog, std::function<void()> steps) {
    g_later = std::move(steps);
    g_shown = dialog;
    SetTimer(nullptr, 0, 20, RunWhenShown);
}

// A dialog that lets a probe act once it is initialised.
template <class Dialog>
class Probed : public Dialog {
public:
    // The probe comes first; every further argument goes to the dialog's constructor.
    template <class... Args>
    explicit Probed(std::function<void(HWND)> probe, Args&&... args)
        : Dialog(std::forward<Args>(args)...), m_probe(std::move(probe)) {}

protected:
    // The base initialises first so the probe sees filled-in controls.
    BOOL OnInitDialog() override {
        const BOOL result = Dialog::OnInitDialog();
        m_probe(this->m_hWnd);
        return result;
    }

private:
    std::function<void(HWND)> m_probe;
};

bool Checked(HWND dialog, int id) { return IsDlgButtonChecked(dialog, id) == BST_CHECKED; }
// Posted, so the click happens inside the modal loop in the order the steps were queued, before
// any timer-driven steps.
void Click(HWND dialog, int id) { PostMessageW(GetDlgItem(dialog, id), BM_CLICK, 0, 0); }
// Posts the WM_COMMAND a button sends when clicked, with its id, BN_CLICKED and its handle.
void Command(HWND dialog, int id) {
    PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}
// Ends the dialog as the main window's exit does.
void EndFromOutside(HWND dialog) {
    // Ends the dialog with 0 from a timer, so DoModal returns 0 without going through the OK or
    // Cancel handling.
    Later([dialog]() { framework::EndDialogWindow(dialog, 0); });
}

class SkinnedDialogsTest : public ::testing::Test {
protected:
    // The Run key has to exist for the log-on value to be written or removed.
    SkinnedDialogsTest() {
        platform::RegKey key = nullptr;
        fake.Registry().CreateKey(kUser, kRun, &key);
        fake.Registry().CloseKey(key);
    }

    std::optional<std::uint32_t> Dword(const std::wstring& path, const wchar_t* name) {
        return fake.Registry().GetDword(kUser, path, name);
    }

    platform::FakePlatform fake;
    settings::ConfigStore config{fake.Services(), L"Pelbo-Tamrix"};
};

// --- Close prompt ---------------------------------------------------------------------

TEST_F(SkinnedDialogsTest, ClosePromptShowsItsControlsInTheSkin) {
    bool controls = false, minimiseFirst = false, pictured = false;
    HBITMAP picture = nullptr;
    Probed<CCloseSetting> prompt(
        [&](HWND dialog) {
            controls = true;
            for (int id : {IDC_PROMPT_EXIT, IDC_PROMPT_MINIMISE, IDC_PROMPT_DONT_ASK,
                           IDC_CLOSE_PICTURE, IDOK, IDCANCEL}) {
                controls = controls && GetDlgItem(dialog, id) != nullptr;
            }
            // With nothing stored, minimise is preselected, while exit and don't-ask start clear.
            minimiseFirst = Checked(dialog, IDC_PROMPT_MINIMISE) &&
                            !Checked(dialog, IDC_PROMPT_EXIT) &&
                            !Checked(dialog, IDC_PROMPT_DONT_ASK);
            picture = reinterpret_cast<HBITMAP>(
                SendDlgItemMessageW(dialog, IDC_CLOSE_PICTURE, STM_GETIMAGE, IMAGE_BITMAP, 0));
            // The picture is taken once the dialog is visible, and the cancel follows it.
            WhenShown(dialog, [&, dialog]() {
                pictured = SaveWindowPicture(dialog, ScreenshotPath(L"close-prompt.bmp"));
                PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
            });
        },
        config);
    prompt.SetSkinFolder(SkinFolder(L"black"));
    EXPECT_EQ(prompt.DoModal(), IDCANCEL);
    EXPECT_TRUE(controls);
    EXPECT_TRUE(minimiseFirst);
    EXPECT_NE(picture, nullptr);
    EXPECT_TRUE(pictured);
}

// Don't-ask is ticked in most cases, yet only OK stores anything: exit remembered stores 1, and
// tray chosen over a preselected exit stores 2. Cancel, the close picture and an end from outside
// leave the stored value as it was.
TEST_F(SkinnedDialogsTest, ClosePromptResultsAndWhatIsStored) {
    struct Case {
        const char* name;
        std::optional<std::uint32_t> stored;
        std::function<void(HWND)> act;
        INT_PTR result;
        int exit;
        std::optional<std::uint32_t> storedAfter;
    } cases[] = {
        {"exit once", 0,
         [](HWND d) {
             Click(d, IDC_PROMPT_EXIT);
             Command(d, IDOK);
         },
         IDOK, 1, 0},
        {"exit remembered", std::nullopt,
         [](HWND d) {
             Click(d, IDC_PROMPT_EXIT);
             Click(d, IDC_PROMPT_DONT_ASK);
             Command(d, IDOK);
         },
         IDOK, 1, 1},
        {"tray remembered", 1,  // exit preselected
         [](HWND d) {
             Click(d, IDC_PROMPT_MINIMISE);
             Click(d, IDC_PROMPT_DONT_ASK);
             Command(d, IDOK);
         },
         IDOK, 0, 2},
        {"cancel", 0,
         [](HWND d) {
             Click(d, IDC_PROMPT_DONT_ASK);
             Command(d, IDCANCEL);
         },
         IDCANCEL, 0, 0},
        {"close picture", 0,
         [](HWND d) {
             Click(d, IDC_PROMPT_DONT_ASK);
             PostMessageW(d, WM_COMMAND, MAKEWPARAM(IDC_CLOSE_PICTURE, STN_CLICKED),
                          reinterpret_cast<LPARAM>(GetDlgItem(d, IDC_CLOSE_PICTURE)));
         },
         IDCANCEL, 0, 0},
        {"ended from outside", 0,
         [](HWND d) {
             Click(d, IDC_PROMPT_EXIT);
             Click(d, IDC_PROMPT_DONT_ASK);
             EndFromOutside(d);
         },
         0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fake.Registry().DeleteTree(kUser, kOther);
        if (c.stored) fake.Registry().PutDword(kUser, kOther, L"CloseAction", *c.stored);
        Probed<CCloseSetting> prompt([&](HWND dialog) { c.act(dialog); }, config);
        prompt.SetSkinFolder(SkinFolder(L"red"));
        EXPECT_EQ(prompt.DoModal(), c.result);
        // ExitChosen is only meaningful once OK ends the dialog.
        if (c.result == IDOK) {
            EXPECT_EQ(prompt.ExitChosen(), c.exit);
        }
        EXPECT_EQ(Dword(kOther, L"CloseAction"), c.storedAfter);
    }
    // No case may raise a warning.
    EXPECT_TRUE(fake.Messages().Calls().empty());
}

TEST_F(SkinnedDialogsTest, ClosePromptChoicesStayExclusive) {
    bool exitOnly = false, minimiseOnly = false;
    Probed<CCloseSetting> prompt(
        [&](HWND dialog) {
            Click(dialog, IDC_PROMPT_EXIT);
            // Timer messages are only produced when no posted messages are waiting, so the posted
            // click on exit has been handled before these steps run.
            Later([&, dialog]() {
                exitOnly =
                    Checked(dialog, IDC_PROMPT_EXIT) && !Checked(dialog, IDC_PROMPT_MINIMISE);
                // Sent rather than posted, so the click is complete and the check states can be
                // read right after.
                SendMessageW(GetDlgItem(dialog, IDC_PROMPT_MINIMISE), BM_CLICK, 0, 0);
                minimiseOnly =
                    Checked(dialog, IDC_PROMPT_MINIMISE) && !Checked(dialog, IDC_PROMPT_EXIT);
                PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
            });
        },
        config);
    prompt.SetSkinFolder(SkinFolder(L"black"));
    prompt.DoModal();
    EXPECT_TRUE(exitOnly);
    EXPECT_TRUE(minimiseOnly);
}

// --- Settings -------------------------------------------------------------------------

skin::SkinList ShippedSkins(bool withSport) {
    // Ids 0 and 1 always present, with 2 added on request; the third field is the skin's folder
    // name.
    skin::SkinList list;
    list[0] = {0, L"经典黑", L"black"};
    list[1] = {1, L"喜庆红", L"red"};
    if (withSport) list[2] = {2, L"体育", L"sport"};
    return list;
}

struct SettingsView {
    bool controls = false;
    bool visible[3] = {};
    bool checked[3] = {};
    std::wstring texts[3];
    bool exit = false, minimise = false, logOn = false;
};

// Visibility comes from the WS_VISIBLE style, not IsWindowVisible, because the probe runs before
// the dialog itself is shown and IsWindowVisible would report every child hidden.
SettingsView ReadView(HWND dialog) {
    SettingsView view;
    view.controls = true;
    for (int id : {IDC_SET_LOGON, IDC_SET_MINIMISE, IDC_SET_EXIT, IDC_SET_SKIN_FIRST,
                   IDC_SET_SKIN_SECOND, IDC_SET_SKIN_OTHER, IDC_CLOSE_PICTURE, IDOK, IDCANCEL}) {
        view.controls = view.controls && GetDlgItem(dialog, id) != nullptr;
    }
    const int skins[] = {IDC_SET_SKIN_FIRST, IDC_SET_SKIN_SECOND, IDC_SET_SKIN_OTHER};
    for (int i = 0; i < 3; ++i) {
        view.visible[i] =
            (GetWindowLongW(GetDlgItem(dialog, skins[i]), GWL_STYLE) & WS_VISIBLE) != 0;
        view.checked[i] = Checked(dialog, skins[i]);
        wchar_t text[64] = {};
        GetDlgItemTextW(dialog, skins[i], text, 64);
        view.texts[i] = text;
    }
    view.exit = Checked(dialog, IDC_SET_EXIT);
    view.minimise = Checked(dialog, IDC_SET_MINIMISE);
    view.logOn = Checked(dialog, IDC_SET_LOGON);
    return view;
}

// The choices shown follow the list: with two skins the other slot is hidden, and a stored 2 then
// checks nothing. OK without a change must keep whatever skin value was stored.
TEST_F(SkinnedDialogsTest, SettingsShowTheSkinChoicesOfTheList) {
    struct Case {
        const char* name;
        const wchar_t* skin;
        bool sport;
        std::optional<std::uint32_t> stored;
        bool visible[3];
        bool checked[3];
        const wchar_t* picture;
    } cases[] = {
        {"three skins, black",
         L"black",
         true,
         0,
         {true, true, true},
         {true, false, false},
         L"settings-black.bmp"},
        {"three skins, sport",
         L"sport",
         true,
         2,
         {true, true, true},
         {false, false, true},
         L"settings-sport.bmp"},
        {"two skins",
         L"red",
         false,
         1,
         {true, true, false},
         {false, true, false},
         L"settings-two-skins.bmp"},
        {"two skins, third stored",
         L"red",
         false,
         2,
         {true, true, false},
         {false, false, false},
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fake.Registry().DeleteTree(kUser, kSkin);
        if (c.stored) fake.Registry().PutDword(kUser, kSkin, L"Skin", *c.stored);
        SettingsView view;
        // Starts true so a case that takes no picture still passes.
        bool pictured = true;
        Probed<CSETTING> settings(
            [&](HWND dialog) {
                view = ReadView(dialog);
                WhenShown(dialog, [&, dialog]() {
                    if (c.picture) pictured = SaveWindowPicture(dialog, ScreenshotPath(c.picture));
                    PostMessageW(dialog, WM_COMMAND, IDOK, 0);
                });
            },
            config);
        settings.SetSkinFolder(SkinFolder(c.skin));
        settings.SetSkinList(ShippedSkins(c.sport));
        EXPECT_EQ(settings.DoModal(), IDOK);
        EXPECT_TRUE(view.controls);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(view.visible[i], c.visible[i]) << "choice " << i;
            EXPECT_EQ(view.checked[i], c.checked[i]) << "choice " << i;
        }
        EXPECT_EQ(view.texts[0], L"经典黑");
        EXPECT_EQ(view.texts[1], L"喜庆红");
        if (c.sport) {
            EXPECT_EQ(view.texts[2], L"体育");
        }
        // OK without a change keeps the stored skin, shown or not.
        EXPECT_EQ(Dword(kSkin, L"Skin"), c.stored);
        EXPECT_TRUE(pictured);
    }
}

TEST_F(SkinnedDialogsTest, SettingsWriteWhatTheUserChoseOnOkOnly) {
    // The dialog writes the real running program's path, so the expected value is built from it;
    // "?" keeps a failed read from matching anything.
    const std::wstring quoted = L"\"" + RunningProgramPath().value_or(L"?") + L"\" /start";
    struct Case {
        const char* name;
        std::function<void(HWND)> act;
        INT_PTR result;
        std::optional<std::uint32_t> closeAfter, skinAfter;
        std::optional<std::wstring> runAfter;
    } cases[] = {
        {"all changed",
         [](HWND d) {
             Click(d, IDC_SET_EXIT);
             Click(d, IDC_SET_SKIN_OTHER);
             Click(d, IDC_SET_LOGON);
             Command(d, IDOK);
         },
         IDOK, 1, 2, quoted},
        {"cancel",
         [](HWND d) {
             Click(d, IDC_SET_EXIT);
             Click(d, IDC_SET_LOGON);
             Command(d, IDCANCEL);
         },
         IDCANCEL, 2, 0, std::nullopt},
        {"ended from outside",
         [](HWND d) {
             Click(d, IDC_SET_SKIN_SECOND);
             Click(d, IDC_SET_LOGON);
             EndFromOutside(d);
         },
         0, 2, 0, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from tray, the first skin and an empty Run key, so any change from
        // those values comes from the case's own clicks.
        fake.Registry().PutDword(kUser, kOther, L"CloseAction", 2);
        fake.Registry().PutDword(kUser, kSkin, L"Skin", 0);
        fake.Registry().DeleteTree(kUser, kRun);
        platform::RegKey key = nullptr;
        fake.Registry().CreateKey(kUser, kRun, &key);
        fake.Registry().CloseKey(key);
        Probed<CSETTING> settings([&](HWND dialog) { c.act(dialog); }, config);
        settings.SetSkinFolder(SkinFolder(L"black"));
        settings.SetSkinList(ShippedSkins(true));
        EXPECT_EQ(settings.DoModal(), c.result);
        EXPECT_EQ(Dword(kOther, L"CloseAction"), c.closeAfter);
        EXPECT_EQ(Dword(kSkin, L"Skin"), c.skinAfter);
        EXPECT_EQ(fake.Registry().GetString(kUser, kRun, L"Pelbo"), c.runAfter);
    }
    EXPECT_TRUE(fake.Messages().Calls().empty());
}

TEST(RunningProgramPath, IsThisProgramsWholePath) {
    const std::optional<std::wstring> path = RunningProgramPath();
    ASSERT_TRUE(path);
    // GetFileAttributesW returns all bits set for a missing file, the directory bit included, so
    // this also fails when the path does not exist.
    EXPECT_EQ(GetFileAttributesW(path->c_str()) & FILE_ATTRIBUTE_DIRECTORY, 0u);
    EXPECT_EQ(path->substr(path->size() - 4), L".exe");
}

// --- About box ------------------------------------------------------------------------

// A visible owner for the about box.
class OwnerWindow {
public:
    OwnerWindow() {
        // A visible popup at (200, 150) sized 600 x 400, so its centre is (500, 350).
        m_window = CreateWindowExW(0, L"Static", L"owner", WS_POPUP | WS_VISIBLE, 200, 150, 600,
                                   400, nullptr, nullptr, nullptr, nullptr);
    }
    ~OwnerWindow() { DestroyWindow(m_window); }
    HWND Get() const { return m_window; }

private:
    HWND m_window;
};

// Reads at most 255 characters into a zeroed buffer.
std::wstring ControlText(HWND dialog, int id) {
    wchar_t text[256] = {};
    GetDlgItemTextW(dialog, id, text, 256);
    return text;
}

TEST(About, ShowsTheVersionBlocksTextsCentredOnItsOwner) {
    formats::FileVersionReader version;
    ASSERT_TRUE(version.LoadSelf());
    ASSERT_FALSE(version.ProductName().empty());
    OwnerWindow owner;
    CAbout about;
    ASSERT_TRUE(about.Open(owner.Get(), SkinFolder(L"black")));
    // Product name, "Beta" and file version are joined with no separator between them.
    const std::wstring expected = version.ProductName() + L"Beta" + version.FileVersion();
    EXPECT_EQ(ControlText(about.m_hWnd, IDC_ABOUT_VERSION), expected);
    EXPECT_EQ(ControlText(about.m_hWnd, IDC_ABOUT_COPYRIGHT), version.LegalCopyright());
    EXPECT_TRUE(IsWindowVisible(about.m_hWnd));
    RECT box = {}, parent = {};
    GetWindowRect(about.m_hWnd, &box);
    GetWindowRect(owner.Get(), &parent);
    // The centres may differ by one pixel, since odd sizes halve with rounding down.
    EXPECT_NEAR((box.left + box.right) / 2, (parent.left + parent.right) / 2, 1);
    EXPECT_NEAR((box.top + box.bottom) / 2, (parent.top + parent.bottom) / 2, 1);
    EXPECT_TRUE(SaveWindowPicture(about.m_hWnd, ScreenshotPath(L"about.bmp")));
}

BOOL CALLBACK CountAboutBoxes(HWND window, LPARAM count) {
    // Counts only windows of this thread whose framework object is an about box; returning TRUE
    // goes on to the next window.
    if (dynamic_cast<CAbout*>(framework::CDialog::FromHandle(window))) {
        ++*reinterpret_cast<int*>(count);
    }
    return TRUE;
}

// A second Open destroys the first window and frees its background; GetObjectType returns 0 for a
// deleted handle. Exactly one box remains, and it uses the new skin folder.
TEST(About, OpeningTwiceLeavesOneFreshBox) {
    OwnerWindow owner;
    CAbout about;
    ASSERT_TRUE(about.Open(owner.Get(), SkinFolder(L"black")));
    HWND first = about.m_hWnd;
    HGDIOBJ firstBackground = about.Background();
    ASSERT_NE(firstBackground, nullptr);
    ASSERT_TRUE(about.Open(owner.Get(), SkinFolder(L"red")));
    EXPECT_FALSE(IsWindow(first));
    EXPECT_EQ(GetObjectType(firstBackground), 0u);  // freed with the first box
    int boxes = 0;
    EnumThreadWindows(GetCurrentThreadId(), CountAboutBoxes, reinterpret_cast<LPARAM>(&boxes));
    EXPECT_EQ(boxes, 1);
    EXPECT_EQ(about.SkinFolder(), SkinFolder(L"red"));
}

// A hundred full repaints must reuse the images loaded at opening; closing by the close picture
// must free both of them.
TEST(About, RepaintsLoadNothingAndClosingFreesItsImages) {
    OwnerWindow owner;
    CAbout about;
    ASSERT_TRUE(about.Open(owner.Get(), SkinFolder(L"sport")));
    HGDIOBJ background = about.Background();
    HGDIOBJ picture = about.ClosePicture();
    ASSERT_NE(background, nullptr);
    ASSERT_NE(picture, nullptr);
    for (int i = 0; i < 100; ++i) {
        RedrawWindow(about.m_hWnd, nullptr, nullptr,
                     RDW_ERASE | RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN | RDW_FRAME);
    }
    // The system's count of GDI objects is always 0 under Wine: the images must be the
    // very ones loaded at the opening, and the close picture still the one shown.
    EXPECT_EQ(about.Background(), background);
    // The picture control must still show the very bitmap the dialog holds.
    EXPECT_EQ(reinterpret_cast<HGDIOBJ>(SendDlgItemMessageW(about.m_hWnd, IDC_CLOSE_PICTURE,
                                                            STM_GETIMAGE, IMAGE_BITMAP, 0)),
              picture);
    // The close picture closes the box, and its images go with it.
    SendMessageW(about.m_hWnd, WM_COMMAND, MAKEWPARAM(IDC_CLOSE_PICTURE, STN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(about.m_hWnd, IDC_CLOSE_PICTURE)));
    // SendMessage handles the click before returning, so the box is already closed here.
    EXPECT_FALSE(about.IsOpen());
    EXPECT_EQ(GetObjectType(background), 0u);
    EXPECT_EQ(GetObjectType(picture), 0u);
}

// A click at y = 3 lies in the top strip and turns into a posted non-client button-down on the
// caption, carrying screen coordinates; a click at y = 60 does not.
TEST(About, DragFromTheTopStripUsesScreenCoordinates) {
    OwnerWindow owner;
    CAbout about;
    ASSERT_TRUE(about.Open(owner.Get(), SkinFolder(L"black")));
    POINT at = {20, 3};
    SendMessageW(about.m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(at.x, at.y));
    MSG drag = {};
    ASSERT_TRUE(PeekMessageW(&drag, about.m_hWnd, WM_NCLBUTTONDOWN, WM_NCLBUTTONDOWN, PM_REMOVE));
    ClientToScreen(about.m_hWnd, &at);
    EXPECT_EQ(drag.wParam, static_cast<WPARAM>(HTCAPTION));
    // Cast to short because screen coordinates can be negative on multi-monitor setups.
    EXPECT_EQ(static_cast<short>(LOWORD(drag.lParam)), at.x);
    EXPECT_EQ(static_cast<short>(HIWORD(drag.lParam)), at.y);
    // Below the strip the click is the window's own.
    SendMessageW(about.m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(20, 60));
    EXPECT_FALSE(PeekMessageW(&drag, about.m_hWnd, WM_NCLBUTTONDOWN, WM_NCLBUTTONDOWN, PM_REMOVE));
}

}  // namespace
}  // namespace dialogs
