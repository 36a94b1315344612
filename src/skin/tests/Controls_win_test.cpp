/*
 * Drives the Win32 skinned controls inside a host dialog and checks what they actually paint, by
 * printing each window into a canvas and reading its pixels. Hover buttons get a generated
 * three-look strip, and labels get small generated images. The splitter runs under a bare
 * top-level parent that records the notifications it is sent. Most messages are sent straight to
 * the controls with SendMessageW, so state changes are synchronous; only the real-mouse test pumps
 * the queue and waits. One test counts GDI objects to see that reloading images releases the ones
 * loaded before.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include "framework/tests/GdiObjectCount_win.h"
#include "skin/HoverButton_win.h"
#include "skin/LabelEx_win.h"
#include "skin/SplitterControl_win.h"
#include "skin/tests/ControlFixtures_win.h"

namespace skin {
namespace {

using testing::BitmapFolder;
using testing::Canvas;
using testing::HostDialog;

// Three pure colours, one per look or image row, so a single pixel tells which one was drawn.
const COLORREF kRed = RGB(255, 0, 0);
const COLORREF kGreen = RGB(0, 255, 0);
const COLORREF kBlue = RGB(0, 0, 255);

// Normal, pressed and hover looks side by side, 50 x 30 each.
std::wstring WriteStrip(BitmapFolder& folder, const std::wstring& name = L"strip.bmp") {
    // The looks depend only on x: columns 0-49 are red, 50-99 green and 100-149 blue, in the order
    // normal, pressed, hover.
    return folder.Write(name, 150, 30, [](int x, int) {
        if (x < 50) return kRed;
        return x < 100 ? kGreen : kBlue;
    });
}

// Gives the size of the whole window in screen pixels, including any border.
SIZE WindowSize(HWND window) {
    RECT rect = {};
    GetWindowRect(window, &rect);
    return {rect.right - rect.left, rect.bottom - rect.top};
}

void Pump() {
    MSG message;
    // Drains every queued message without blocking, so timers and posted notifications reach the
    // controls.
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

TEST(HoverButton, StripGivesOneLookSizedButtonThatShowsItsState) {
    BitmapFolder folder;
    HostDialog dialog;
    ASSERT_TRUE(dialog.Create());
    CHoverButton button;
    ASSERT_TRUE(button.SubclassDlgItem(HostDialog::kButton, &dialog));
    ASSERT_TRUE(button.LoadBitmap(WriteStrip(folder)));
    // Loading a strip resizes the button to one look: 150 / 3 wide by the full 30 high.
    const SIZE size = WindowSize(button.m_hWnd);
    EXPECT_EQ(size.cx, 50);
    EXPECT_EQ(size.cy, 30);

    struct Step {
        const char* name;
        UINT message;  // sent to the button first; 0: none
        WPARAM wParam;
        COLORREF shown;
    } steps[] = {
        {"resting", 0, 0, kRed},
        {"hovered", WM_MOUSEHOVER, 0, kBlue},
        {"pressed while hovered", BM_SETSTATE, TRUE, kGreen},
        {"released while hovered", BM_SETSTATE, FALSE, kBlue},
        {"left", WM_MOUSELEAVE, 0, kRed},
        {"pressed", BM_SETSTATE, TRUE, kGreen},
    };
    for (const Step& step : steps) {
        // Steps build on each other: each message changes the state left by the step before.
        if (step.message) SendMessageW(button.m_hWnd, step.message, step.wParam, 0);
        Canvas canvas(50, 30);
        canvas.Print(button.m_hWnd);
        // Checking two opposite corners shows the whole look was drawn, not just part of it.
        EXPECT_EQ(canvas.At(0, 0), step.shown) << step.name;
        EXPECT_EQ(canvas.At(49, 29), step.shown) << step.name;
    }
}

TEST(HoverButton, RealMouseOverTheButtonHoversAndLeavingEndsIt) {
    BitmapFolder folder;
    HostDialog dialog;
    ASSERT_TRUE(dialog.Create());
    CHoverButton button;
    ASSERT_TRUE(button.SubclassDlgItem(HostDialog::kButton, &dialog));
    ASSERT_TRUE(button.LoadBitmap(WriteStrip(folder)));
    // The dialog is brought to the foreground so that real mouse movement reaches its button.
    SetForegroundWindow(dialog.m_hWnd);
    RECT rect = {};
    GetWindowRect(button.m_hWnd, &rect);
    SetCursorPos(rect.left + 25, rect.top + 15);
    // The hover notification comes from a timer: pump until it came, within a bound.
    for (int i = 0; i < 200 && !button.IsHovering(); ++i) {
        Pump();
        Sleep(10);
    }
    // After at most 200 rounds of 10 ms, about two seconds, hovering must have begun.
    EXPECT_TRUE(button.IsHovering());
    // Moves the cursor well below the button, so the mouse-leave path has to end hovering.
    SetCursorPos(rect.left + 25, rect.bottom + 200);
    for (int i = 0; i < 200 && button.IsHovering(); ++i) {
        Pump();
        Sleep(10);
    }
    EXPECT_FALSE(button.IsHovering());
}

TEST(HoverButton, WithoutAUsableBitmapFailsAndDrawsAPlainButtonWithItsText) {
    BitmapFolder folder;
    struct Case {
        const char* name;
        std::wstring path;
    } cases[] = {
        {"missing file", folder.PathOf(L"missing.bmp")},
        {"not a bitmap", folder.WriteRaw(L"text.bmp", "not a bitmap at all")},
        {"narrower than three looks",
         folder.Write(L"narrow.bmp", 2, 30, [](int, int) { return kRed; })},
    };
    // Each case gets a fresh dialog and button, so no state carries over from the case before.
    for (const Case& c : cases) {
        HostDialog dialog;
        ASSERT_TRUE(dialog.Create());
        CHoverButton button;
        ASSERT_TRUE(button.SubclassDlgItem(HostDialog::kButton, &dialog));
        // A working strip first: a failed load after it must not keep showing it.
        ASSERT_TRUE(button.LoadBitmap(WriteStrip(folder)));
        // Widens the button to 90 pixels, so a failed load that resized it to one look would show.
        SetWindowPos(button.m_hWnd, nullptr, 0, 0, 90, 30, SWP_NOZORDER | SWP_NOMOVE);
        SetWindowTextW(button.m_hWnd, L"WWWW");
        EXPECT_FALSE(button.LoadBitmap(c.path)) << c.name;
        // The failed load leaves the width at 90 rather than a look width.
        EXPECT_EQ(WindowSize(button.m_hWnd).cx, 90) << c.name;
        Canvas canvas(90, 30);
        canvas.Print(button.m_hWnd);
        // The text is what is not the button's face inside its frame.
        int text = 0, face = 0, strip = 0;
        for (int y = 0; y < 30; ++y) {
            for (int x = 0; x < 90; ++x) {
                const COLORREF pixel = canvas.At(x, y);
                // The frame is taken as four pixels on each side, which leaves 82 x 22 inside it.
                const bool inside = x >= 4 && x < 86 && y >= 4 && y < 26;
                text += inside && pixel != GetSysColor(COLOR_BTNFACE);
                face += pixel == GetSysColor(COLOR_BTNFACE);
                strip += pixel == kRed || pixel == kGreen || pixel == kBlue;
            }
        }
        EXPECT_GT(text, 10) << c.name;
        // More than half of the 2700 pixels must be the system button face.
        EXPECT_GT(face, 90 * 30 / 2) << c.name;
        // Not one pixel of any look remains, so the earlier strip is no longer drawn.
        EXPECT_EQ(strip, 0) << c.name;
    }
}

TEST(Label, FillsWithTheImagesTopRowAndDrawsTheImageInTheMiddle) {
    BitmapFolder folder;
    HostDialog dialog;
    ASSERT_TRUE(dialog.Create());
    CLabelEx label;
    ASSERT_TRUE(label.SubclassDlgItem(HostDialog::kLabel, &dialog));
    // The label gets the client size used in the geometry test, 9 x 320.
    SetWindowPos(label.m_hWnd, nullptr, 0, 0, 9, 320, SWP_NOZORDER | SWP_NOMOVE);
    // Top row red, then green, the last row blue.
    ASSERT_TRUE(label.SetImage(folder.Write(L"arrow.bmp", 9, 40, [](int, int y) {
        if (y == 0) return kRed;
        return y == 39 ? kBlue : kGreen;
    })));
    Canvas canvas(9, 320);
    canvas.Print(label.m_hWnd);
    struct Row {
        int y;
        COLORREF colour;
    } rows[] = {{0, kRed},     {139, kRed},  {140, kRed}, {141, kGreen},
                {178, kGreen}, {179, kBlue}, {180, kRed}, {319, kRed}};
    // The image spans rows 140 to 179, since (320 - 40) / 2 = 140. Rows 139 and 180 are top-row
    // fill just outside it, which is why they are red like row 140.
    for (const Row& row : rows) {
        EXPECT_EQ(canvas.At(0, row.y), row.colour) << "y " << row.y;
        // Both edge columns are checked, so fill and image must cover the full 9-pixel width.
        EXPECT_EQ(canvas.At(8, row.y), row.colour) << "y " << row.y;
    }
}

TEST(Label, WithoutAnImagePaintsNothing) {
    BitmapFolder folder;
    HostDialog dialog;
    ASSERT_TRUE(dialog.Create());
    CLabelEx label;
    ASSERT_TRUE(label.SubclassDlgItem(HostDialog::kLabel, &dialog));
    // The missing file makes SetImage fail, leaving the label with no image.
    EXPECT_FALSE(label.SetImage(folder.PathOf(L"missing.bmp")));
    Canvas canvas(9, 20);
    canvas.Print(label.m_hWnd);
    // Magenta at the centre means the label put nothing over the canvas background.
    EXPECT_EQ(canvas.At(4, 10), RGB(255, 0, 255));
}

TEST(Label, GrayTurnsImagesLoadedAfterItGrey) {
    BitmapFolder folder;
    const std::wstring red = folder.Write(L"red.bmp", 9, 40, [](int, int) { return kRed; });
    HostDialog dialog;
    ASSERT_TRUE(dialog.Create());
    CLabelEx label;
    ASSERT_TRUE(label.SubclassDlgItem(HostDialog::kLabel, &dialog));
    SetWindowPos(label.m_hWnd, nullptr, 0, 0, 9, 40, SWP_NOZORDER | SWP_NOMOVE);
    struct Step {
        const char* name;
        bool gray;
        bool reload;
        COLORREF shown;
    } steps[] = {
        {"coloured", false, true, kRed},
        {"gray set, image loaded before", true, false, kRed},
        {"loaded again", true, true, RGB(76, 76, 76)},
        {"gray cleared, grey image kept", false, false, RGB(76, 76, 76)},
        {"loaded in colour again", false, true, kRed},
    };
    for (const Step& step : steps) {
        // SetGray alone changes nothing visible. The image turns grey only when SetImage runs
        // while gray is set, and it stays grey after gray is cleared until the next load. The
        // value 76 is red's weighted grey level.
        label.SetGray(step.gray);
        if (step.reload) {
            ASSERT_TRUE(label.SetImage(red)) << step.name;
        }
        Canvas canvas(9, 40);
        canvas.Print(label.m_hWnd);
        EXPECT_EQ(canvas.At(4, 20), step.shown) << step.name;
    }
}

TEST(Label, EveryPressFlipsToggledAndTheParentStillGetsTheClick) {
    HostDialog dialog;
    ASSERT_TRUE(dialog.Create());
    CLabelEx label;
    ASSERT_TRUE(label.SubclassDlgItem(HostDialog::kLabel, &dialog));
    // Three press-and-release pairs flip the toggle on, off and on again.
    for (bool expected : {true, false, true}) {
        SendMessageW(label.m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(4, 10));
        SendMessageW(label.m_hWnd, WM_LBUTTONUP, 0, MAKELPARAM(4, 10));
        EXPECT_EQ(label.IsToggled(), expected);
    }
    const std::pair<UINT, UINT> click = {HostDialog::kLabel, STN_CLICKED};
    // The parent gets one STN_CLICKED with the label's id per press, so toggling does not swallow
    // the parent's notification.
    EXPECT_EQ(dialog.commands, (std::vector<std::pair<UINT, UINT>>{click, click, click}));
}

TEST(Label, HoldsTheCaptureWithTheHandCursorWhileTheMouseIsInside) {
    HostDialog dialog;
    ASSERT_TRUE(dialog.Create());
    CLabelEx label;
    ASSERT_TRUE(label.SubclassDlgItem(HostDialog::kLabel, &dialog));
    // A height of 100 keeps (4, 50) inside, while (20, 50) falls outside by x.
    SetWindowPos(label.m_hWnd, nullptr, 0, 0, 9, 100, SWP_NOZORDER | SWP_NOMOVE);
    // Starting from the arrow cursor makes the switch to the hand cursor observable.
    SetCursor(LoadCursorW(nullptr, IDC_ARROW));

    SendMessageW(label.m_hWnd, WM_MOUSEMOVE, 0, MAKELPARAM(4, 10));
    EXPECT_TRUE(label.IsInside());
    EXPECT_EQ(GetCapture(), label.m_hWnd);
    EXPECT_EQ(GetCursor(), LoadCursorW(nullptr, IDC_HAND));

    SendMessageW(label.m_hWnd, WM_MOUSEMOVE, 0, MAKELPARAM(4, 50));
    EXPECT_TRUE(label.IsInside());
    // Leaving the client area releases the capture the label took on entering.
    SendMessageW(label.m_hWnd, WM_MOUSEMOVE, 0, MAKELPARAM(20, 50));
    EXPECT_FALSE(label.IsInside());
    EXPECT_EQ(GetCapture(), nullptr);

    // A capture taken away while inside ends the inside state too.
    SendMessageW(label.m_hWnd, WM_MOUSEMOVE, 0, MAKELPARAM(4, 10));
    ASSERT_EQ(GetCapture(), label.m_hWnd);
    // Another window taking the capture must end the inside state without any mouse move.
    SetCapture(dialog.m_hWnd);
    EXPECT_FALSE(label.IsInside());
    // Releases the capture so that later tests do not start with the dialog holding it.
    ReleaseCapture();
}

TEST(Controls, ReloadingImagesFreesTheOnesBefore) {
    BitmapFolder folder;
    const std::wstring strip = WriteStrip(folder);
    const std::wstring arrow = folder.Write(L"arrow.bmp", 9, 40, [](int, int) { return kRed; });
    HostDialog dialog;
    ASSERT_TRUE(dialog.Create());
    HBITMAP first = nullptr;
    long before = 0;
    {
        CHoverButton button;
        CLabelEx label;
        ASSERT_TRUE(button.SubclassDlgItem(HostDialog::kButton, &dialog));
        ASSERT_TRUE(label.SubclassDlgItem(HostDialog::kLabel, &dialog));
        label.SetGray(true);
        ASSERT_TRUE(label.SetImage(arrow));
        ASSERT_TRUE(button.LoadBitmap(strip));
        // Keeps the label's first handle to check later that reloading destroyed it.
        first = label.Image();
        // The count is taken with both images loaded, so a later count above it means objects were
        // not released.
        before = framework::testing::GdiObjectCount();
        ASSERT_GT(before, 0);
        // Each round reloads the label, reloads the strip, fails one load and loads the strip
        // again. It then paints both controls, so drawing resources are counted too.
        for (int i = 0; i < 50; ++i) {
            label.SetImage(arrow);
            button.LoadBitmap(strip);
            button.LoadBitmap(folder.PathOf(L"missing.bmp"));
            button.LoadBitmap(strip);
            Canvas canvas(50, 30);
            canvas.Print(button.m_hWnd).Print(label.m_hWnd);
        }
        // GetObjectType returns 0 for a handle that no longer names a GDI object.
        EXPECT_EQ(GetObjectType(first), 0u);
        EXPECT_LE(framework::testing::GdiObjectCount(), before);
        first = label.Image();
    }
    // The last images go with their controls.
    EXPECT_EQ(GetObjectType(first), 0u);
    // With both controls destroyed, at least the label's image and the button's strip are gone,
    // hence two fewer than before.
    EXPECT_LE(framework::testing::GdiObjectCount(), before - 2);
}

// A top-level window that keeps the splitter notifications it receives.
struct ScratchParent {
    static LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
        if (message == WM_NOTIFY) {
            // The pointer is read back from the window's user data; it is null for messages that
            // arrive before the constructor stores it.
            auto* self = reinterpret_cast<ScratchParent*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
            const auto* notify = reinterpret_cast<const SplitterNotify*>(lParam);
            // The notification is copied by value because lParam points at the sender's memory,
            // which is only valid during this call.
            if (self) self->received.push_back({static_cast<UINT>(wParam), *notify});
            return 0;
        }
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }

    ScratchParent() {
        WNDCLASSW windowClass = {};
        windowClass.lpfnWndProc = &ScratchParent::Proc;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.lpszClassName = L"PelboSplitterParent";
        // Every ScratchParent registers the same class. Registrations after the first fail, and
        // the window is made from the class registered first, which has the same procedure.
        RegisterClassW(&windowClass);
        hwnd = CreateWindowExW(0, L"PelboSplitterParent", L"", WS_POPUP | WS_VISIBLE, 100, 100, 500,
                               400, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
        // The pointer is stored only after CreateWindowExW returns, which is why Proc checks for
        // null.
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    }
    ~ScratchParent() { DestroyWindow(hwnd); }

    HWND hwnd = nullptr;
    // Each entry pairs the WM_NOTIFY wParam, which is the control id, with a copy of the
    // notification.
    std::vector<std::pair<UINT, SplitterNotify>> received;
};

TEST(Splitter, DragMovesTheBarWithinItsRangeAndTellsTheParentHowFar) {
    struct Case {
        const char* name;
        RECT rect;     // in the parent's client area
        POINT press;   // in the bar's client area
        POINT moveTo;  // in the parent's client area
        int delta;
        RECT moved;
    } cases[] = {
        {"vertical bar to the right",
         {100, 0, 104, 200},
         {2, 50},
         {180, 60},
         78,
         {178, 0, 182, 200}},
        {"vertical bar to the left", {100, 0, 104, 200}, {2, 50}, {60, 60}, -42, {58, 0, 62, 200}},
        {"vertical bar past the maximum",
         {100, 0, 104, 200},
         {2, 50},
         {450, 60},
         198,
         {298, 0, 302, 200}},
        {"horizontal bar down", {0, 100, 200, 104}, {50, 2}, {60, 150}, 48, {0, 148, 200, 152}},
        {"horizontal bar above the minimum",
         {0, 100, 200, 104},
         {50, 2},
         {60, 10},
         -52,
         {0, 48, 200, 52}},
    };
    for (const Case& c : cases) {
        ScratchParent parent;
        CSplitterControl splitter;
        ASSERT_TRUE(splitter.Create(WS_VISIBLE, c.rect, parent.hwnd, 77)) << c.name;
        // The range 50 to 300 clamps the vertical bar's x and the horizontal bar's y alike.
        splitter.SetRange(50, 300);
        // The press point is in the bar's own client coordinates. The delta is measured from the
        // bar's centre, which is 102 for the vertical bar.
        SendMessageW(splitter.m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(c.press.x, c.press.y));
        EXPECT_TRUE(splitter.IsDragging()) << c.name;
        EXPECT_EQ(GetCapture(), splitter.m_hWnd) << c.name;
        // Turns the parent-client target into the bar's client coordinates, taking the bar's
        // client origin as its top-left corner. For (180, 60) on a bar at (100, 0) this sends (80,
        // 60).
        const POINT at = {c.moveTo.x - c.rect.left, c.moveTo.y - c.rect.top};
        SendMessageW(splitter.m_hWnd, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(at.x, at.y));
        SendMessageW(splitter.m_hWnd, WM_LBUTTONUP, 0, MAKELPARAM(at.x, at.y));
        EXPECT_FALSE(splitter.IsDragging()) << c.name;
        EXPECT_EQ(GetCapture(), nullptr) << c.name;
        // Exactly one notification arrives, on release, not one per move.
        ASSERT_EQ(parent.received.size(), 1u) << c.name;
        const SplitterNotify& notify = parent.received[0].second;
        EXPECT_EQ(parent.received[0].first, 77u) << c.name;
        EXPECT_EQ(notify.hdr.hwndFrom, splitter.m_hWnd) << c.name;
        EXPECT_EQ(notify.hdr.idFrom, 77u) << c.name;
        EXPECT_EQ(notify.hdr.code, 0x401u) << c.name;
        // The delta is the clamped target minus the bar's old centre: 180 - 102 = 78, and 450 is
        // clamped to 300, giving 198.
        EXPECT_EQ(notify.delta, c.delta) << c.name;
        RECT rect = {};
        GetWindowRect(splitter.m_hWnd, &rect);
        // Maps the bar's rectangle from screen coordinates back to the parent's client
        // coordinates, to compare it with the case.
        MapWindowPoints(nullptr, parent.hwnd, reinterpret_cast<POINT*>(&rect), 2);
        EXPECT_TRUE(EqualRect(&rect, &c.moved)) << c.name << ": " << rect.left << "," << rect.top
                                                << "," << rect.right << "," << rect.bottom;
    }
}

TEST(Splitter, ReleaseWithoutAPressTellsNothing) {
    ScratchParent parent;
    CSplitterControl splitter;
    ASSERT_TRUE(splitter.Create(WS_VISIBLE, {100, 0, 104, 200}, parent.hwnd, 77));
    // A move with no press before it must not start a drag.
    SendMessageW(splitter.m_hWnd, WM_MOUSEMOVE, 0, MAKELPARAM(30, 30));
    SendMessageW(splitter.m_hWnd, WM_LBUTTONUP, 0, MAKELPARAM(30, 30));
    // Nothing is reported because no drag was ever started.
    EXPECT_TRUE(parent.received.empty());
}

}  // namespace
}  // namespace skin
