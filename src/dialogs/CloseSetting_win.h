#pragma once
// Asks what closing the main window means: exit the program or hide it in the tray, and
// whether to remember the answer as the close action.

#include <windows.h>

#include "settings/ConfigStore.h"
#include "dialogs/SkinnedDialog_win.h"
#include "skin/HoverButton_win.h"

namespace dialogs {

class CCloseSetting : public SkinnedDialog {
public:
    explicit CCloseSetting(settings::ConfigStore& config, framework::CWnd* parent = nullptr);

    // After IDOK: 1 when exit was chosen, 0 for the tray.
    int ExitChosen() const { return m_nExit; }

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(framework::CDataExchange& dx) override;
    void OnOK() override;
    bool OnCommand(UINT id, UINT code, HWND control) override;

private:
    settings::ConfigStore& m_config;
    skin::CHoverButton m_ok;
    skin::CHoverButton m_cancel;
    int m_nExit = 0;
};

}  // namespace dialogs
