/*
 * Runs the close prompt. OnInitDialog loads the skinned OK and Cancel bitmaps, preselects exit or
 * tray from the stored close action, and clears the remember box. OnCommand keeps the two choices
 * exclusive. OnOK passes the checked choice and the remember state to ConfirmClosePrompt and keeps
 * the result for ExitChosen.
 */
#include "dialogs/CloseSetting_win.h"

#include "dialogs/DialogChoices.h"
#include "res/resource.h"

namespace dialogs {

CCloseSetting::CCloseSetting(settings::ConfigStore& config, framework::CWnd* parent)
    : SkinnedDialog(IDD_CLOSE_SETTING, L"rem_img.bmp",
                    {IDC_PROMPT_EXIT, IDC_PROMPT_MINIMISE, IDC_PROMPT_DONT_ASK}, parent),
      m_config(config) {}

void CCloseSetting::DoDataExchange(framework::CDataExchange& dx) {
    SkinnedDialog::DoDataExchange(dx);
    framework::DDX_Control(dx, IDOK, m_ok);
    framework::DDX_Control(dx, IDCANCEL, m_cancel);
}

BOOL CCloseSetting::OnInitDialog() {
    const BOOL result = SkinnedDialog::OnInitDialog();
    m_ok.LoadBitmap(SkinFolder() + L"ok.bmp");
    m_cancel.LoadBitmap(SkinFolder() + L"Cancel.bmp");
    // Only a stored 1 preselects exit; an absent or different value preselects the tray.
    const bool exit = ClosePromptPreselectsExit(m_config);
    CheckDlgButton(m_hWnd, IDC_PROMPT_EXIT, exit ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(m_hWnd, IDC_PROMPT_MINIMISE, exit ? BST_UNCHECKED : BST_CHECKED);
    CheckDlgButton(m_hWnd, IDC_PROMPT_DONT_ASK, BST_UNCHECKED);
    return result;
}

bool CCloseSetting::OnCommand(UINT id, UINT code, HWND control) {
    // Each choice is a group of its own: the prompt keeps them exclusive.
    if (id == IDC_PROMPT_EXIT || id == IDC_PROMPT_MINIMISE) {
        if (code == BN_CLICKED) {
            CheckDlgButton(m_hWnd, id, BST_CHECKED);
            CheckDlgButton(m_hWnd, id == IDC_PROMPT_EXIT ? IDC_PROMPT_MINIMISE : IDC_PROMPT_EXIT,
                           BST_UNCHECKED);
        }
        // Taken for every notification code, not only clicks, so the base class never handles
        // these ids.
        return true;
    }
    return SkinnedDialog::OnCommand(id, code, control);
}

void CCloseSetting::OnOK() {
    const bool exit = IsDlgButtonChecked(m_hWnd, IDC_PROMPT_EXIT) == BST_CHECKED;
    const bool remember = IsDlgButtonChecked(m_hWnd, IDC_PROMPT_DONT_ASK) == BST_CHECKED;
    // Exit is reported as chosen whether or not it was remembered.
    m_nExit = ConfirmClosePrompt(m_config, exit, remember) ? 1 : 0;
    SkinnedDialog::OnOK();
}

}  // namespace dialogs
