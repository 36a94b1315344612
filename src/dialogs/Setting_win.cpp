/*
 * Runs the settings dialog on top of DialogChoices. OnInitDialog reads a SettingsShown snapshot
 * and sets the three skin buttons, the two close choices and the log-on box from it. OnCommand
 * keeps each radio group exclusive by hand. OnOK gathers the checked states into SettingsChosen
 * and lets WriteSettings store only the differences. The program path is read once at construction
 * and can be replaced through SetProgramPath before the dialog opens.
 */
#include "dialogs/Setting_win.h"

#include <vector>

#include "res/resource.h"

namespace dialogs {

namespace {

// Index 0 is the tray choice and index 1 is exit; the count of 2 passed to CheckOnly matches this
// array.
constexpr int kCloseChoices[] = {IDC_SET_MINIMISE, IDC_SET_EXIT};
// In the order of the skin slots.
constexpr int kSkinChoices[] = {IDC_SET_SKIN_FIRST, IDC_SET_SKIN_SECOND, IDC_SET_SKIN_OTHER};
// The longest path the platform has.
constexpr DWORD kLongestPath = 32768;

bool Checked(HWND dialog, int id) { return IsDlgButtonChecked(dialog, id) == BST_CHECKED; }

}  // namespace

std::optional<std::wstring> RunningProgramPath() {
    // The buffer doubles from MAX_PATH, 260, through 520, 1040 and so on up to 16640, so at most 7
    // calls are made before the limit is passed.
    for (DWORD capacity = MAX_PATH; capacity <= kLongestPath; capacity *= 2) {
        std::vector<wchar_t> path(capacity);
        const DWORD length = GetModuleFileNameW(nullptr, path.data(), capacity);
        if (length == 0) return std::nullopt;
        // A full buffer means the path was cut.
        if (length < capacity) return std::wstring(path.data(), length);
    }
    // A path that is still cut at the largest buffer is treated as unknown.
    return std::nullopt;
}

CSETTING::CSETTING(settings::ConfigStore& config, framework::CWnd* parent)
    : SkinnedDialog(IDD_SETTING, L"set_img.bmp",
                    {IDC_SET_LOGON, IDC_SET_MINIMISE, IDC_SET_SKIN_FIRST, IDC_SET_SKIN_SECOND,
                     IDC_SET_SKIN_OTHER, IDC_SET_EXIT},
                    parent),
      m_config(config),
      m_programPath(RunningProgramPath()) {}

void CSETTING::DoDataExchange(framework::CDataExchange& dx) {
    SkinnedDialog::DoDataExchange(dx);
    framework::DDX_Control(dx, IDOK, m_ok);
    framework::DDX_Control(dx, IDCANCEL, m_cancel);
}

BOOL CSETTING::OnInitDialog() {
    const BOOL result = SkinnedDialog::OnInitDialog();
    m_ok.LoadBitmap(SkinFolder() + L"ok.bmp");
    m_cancel.LoadBitmap(SkinFolder() + L"Cancel.bmp");

    // The snapshot is kept for OnOK, which compares the user's choices against it.
    m_shown = ReadSettings(m_config, m_skinList, m_programPath);
    for (int slot = 0; slot < kSkinSlotCount; ++slot) {
        const SkinChoice& choice = m_shown.skins[slot];
        HWND button = GetDlgItem(kSkinChoices[slot]);
        if (choice.visible) SetWindowTextW(button, choice.name.c_str());
        ShowWindow(button, choice.visible ? SW_SHOW : SW_HIDE);
        CheckDlgButton(m_hWnd, kSkinChoices[slot],
                       m_shown.checkedSkin == slot ? BST_CHECKED : BST_UNCHECKED);
    }
    CheckOnly(kCloseChoices, 2, m_shown.exitOnClose ? IDC_SET_EXIT : IDC_SET_MINIMISE);
    CheckDlgButton(m_hWnd, IDC_SET_LOGON, m_shown.startAtLogOn ? BST_CHECKED : BST_UNCHECKED);
    return result;
}

void CSETTING::CheckOnly(const int* group, int count, int id) {
    for (int i = 0; i < count; ++i) {
        CheckDlgButton(m_hWnd, group[i], group[i] == id ? BST_CHECKED : BST_UNCHECKED);
    }
}

bool CSETTING::OnCommand(UINT id, UINT code, HWND control) {
    // Each choice is a group of its own: the dialog keeps them exclusive.
    for (int choice : kCloseChoices) {
        if (static_cast<int>(id) != choice) continue;
        if (code == BN_CLICKED) CheckOnly(kCloseChoices, 2, choice);
        // Returned for any notification of these ids, so the base class never handles them.
        return true;
    }
    for (int choice : kSkinChoices) {
        if (static_cast<int>(id) != choice) continue;
        if (code == BN_CLICKED) CheckOnly(kSkinChoices, kSkinSlotCount, choice);
        return true;
    }
    return SkinnedDialog::OnCommand(id, code, control);
}

void CSETTING::OnOK() {
    SettingsChosen chosen;
    // Exit unchecked means the tray.
    chosen.exitOnClose = Checked(m_hWnd, IDC_SET_EXIT);
    for (int slot = 0; slot < kSkinSlotCount; ++slot) {
        // A hidden choice is never the user's.
        if (m_shown.skins[slot].visible && Checked(m_hWnd, kSkinChoices[slot])) {
            chosen.checkedSkin = static_cast<SkinSlot>(slot);
        }
    }
    chosen.startAtLogOn = Checked(m_hWnd, IDC_SET_LOGON);
    // Runs before the base OnOK closes the dialog, while the buttons can still be read.
    WriteSettings(m_config, m_shown, chosen, m_programPath);
    SkinnedDialog::OnOK();
}

}  // namespace dialogs
