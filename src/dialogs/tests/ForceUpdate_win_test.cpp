/*
 * Runs the forced-update prompt for real through the Win32 platform against the current user's
 * registry, under a key that is cleared before and after each test. A probe subclass inspects the
 * controls right after initialisation and posts a command; once the modal loop runs it ends the
 * dialog, so DoModal returns with the probe's findings captured. The tests cover the note being
 * shown whole, the heading's text and font, black-on-white colouring limited to the note and the
 * heading, and OK ending the dialog even when no installer exists at the stored path.
 */
#include "dialogs/ForceUpdate_win.h"

#include <gtest/gtest.h>

#include <functional>

#include "platform/Win32Platform_win.h"
#include "res/resource.h"

namespace dialogs {
namespace {

const wchar_t* const kKey = L"Software\\Orvex\\Zereru\\SetupInfo\\main.exe";

// Runs the prompt and lets a probe look at it once it is initialised.
class ProbedForceUpdate : public ForceUpdate {
public:
    ProbedForceUpdate(settings::ConfigStore& config, std::function<void(HWND)> probe)
        : ForceUpdate(config), m_probe(std::move(probe)) {}

protected:
    // The base runs first so the controls exist and hold their texts and fonts before the probe
    // reads them; its result is passed on unchanged.
    BOOL OnInitDialog() override {
        BOOL result = ForceUpdate::OnInitDialog();
        m_probe(m_hWnd);
        return result;
    }

private:
    std::function<void(HWND)> m_probe;
};

// Reads at most 1023 characters into a zeroed buffer, so a failed read yields an empty string.
std::wstring ControlText(HWND dialog, int id) {
    wchar_t text[1024] = {};
    GetDlgItemTextW(dialog, id, text, 1024);
    return text;
}

class ForceUpdateTest : public ::testing::Test {
protected:
    // Deleting the whole key before and after keeps values from one test, or from an earlier run,
    // out of the next.
    void SetUp() override { RegDeleteTreeW(HKEY_CURRENT_USER, kKey); }
    void TearDown() override { RegDeleteTreeW(HKEY_CURRENT_USER, kKey); }

    void SetString(const wchar_t* name, const std::wstring& value) {
        // The byte count includes the terminating null of the REG_SZ data.
        ASSERT_EQ(RegSetKeyValueW(HKEY_CURRENT_USER, kKey, name, REG_SZ, value.c_str(),
                                  static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t))),
                  ERROR_SUCCESS);
    }

    platform::Win32Platform m_platform;
    settings::ConfigStore m_config{m_platform.Services(), L"Pelbo-Tamrix"};
};

TEST_F(ForceUpdateTest, ShowsTheStoredNoteWholeBesideTheHeading) {
    // 259 characters of non-ASCII text; the note is expected back without anything cut off.
    const std::wstring note = std::wstring(258, L'新') + L"!";  // 259 characters
    SetString(L"Note", note);
    std::wstring shownNote, heading;
    LOGFONTW headingFont = {};
    ProbedForceUpdate prompt(m_config, [&](HWND dialog) {
        shownNote = ControlText(dialog, IDC_FORCE_NOTE);
        heading = ControlText(dialog, IDC_FORCE_HEADING);
        HFONT font = reinterpret_cast<HFONT>(
            SendDlgItemMessageW(dialog, IDC_FORCE_HEADING, WM_GETFONT, 0, 0));
        GetObjectW(font, sizeof(headingFont), &headingFont);
        // Posted rather than sent, so the cancel is handled by the modal loop after OnInitDialog
        // has returned.
        PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
    });
    EXPECT_EQ(prompt.DoModal(), IDCANCEL);
    EXPECT_EQ(shownNote, note);
    EXPECT_EQ(heading, L"\n您的客户端需要安装更新才能继续使用");
    // A positive lfHeight is the cell height in logical units; 700 is the bold weight.
    EXPECT_EQ(headingFont.lfHeight, 22);
    EXPECT_EQ(headingFont.lfWeight, 700);
    EXPECT_STREQ(headingFont.lfFaceName, L"Arial");
}

TEST_F(ForceUpdateTest, NoteAndHeadingAreBlackOnWhite) {
    HBRUSH noteBrush = nullptr, headingBrush = nullptr, buttonBrush = nullptr;
    COLORREF noteText = 0xFFFFFFFF, noteBack = 0;
    ProbedForceUpdate prompt(m_config, [&](HWND dialog) {
        HDC dc = GetDC(dialog);
        // A marker colour, so the check below proves the dialog set the text colour itself.
        SetTextColor(dc, RGB(1, 2, 3));
        noteBrush = reinterpret_cast<HBRUSH>(
            SendMessageW(dialog, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc),
                         reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDC_FORCE_NOTE))));
        noteText = GetTextColor(dc);
        noteBack = GetBkColor(dc);
        headingBrush = reinterpret_cast<HBRUSH>(
            SendMessageW(dialog, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc),
                         reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDC_FORCE_HEADING))));
        buttonBrush = reinterpret_cast<HBRUSH>(
            SendMessageW(dialog, WM_CTLCOLORBTN, reinterpret_cast<WPARAM>(dc),
                         reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDOK))));
        ReleaseDC(dialog, dc);
        PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
    });
    prompt.DoModal();
    HBRUSH white = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    EXPECT_EQ(noteBrush, white);
    EXPECT_EQ(headingBrush, white);
    // Buttons get some other brush, so the white colouring is limited to the two statics.
    EXPECT_NE(buttonBrush, white);
    EXPECT_EQ(noteText, RGB(0, 0, 0));
    EXPECT_EQ(noteBack, RGB(255, 255, 255));
}

// The stored path names no existing file, yet OK still ends the dialog with IDOK; with no Note
// value the note control stays empty.
TEST_F(ForceUpdateTest, ConfirmWithoutAnInstallerStillEndsWithOk) {
    SetString(L"Path", L"C:\\no\\such\\setup.exe");
    std::wstring shownNote = L"unset";
    ProbedForceUpdate prompt(m_config, [&](HWND dialog) {
        shownNote = ControlText(dialog, IDC_FORCE_NOTE);
        PostMessageW(dialog, WM_COMMAND, IDOK, 0);
    });
    EXPECT_EQ(prompt.DoModal(), IDOK);
    EXPECT_EQ(shownNote, L"");  // no note stored
}

}  // namespace
}  // namespace dialogs
