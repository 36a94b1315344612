#pragma once
// The settings dialog: start at log-on, what the close button does, and the skin. It
// writes only what the user changed; the main window applies the new skin afterwards.

#include <windows.h>

#include <optional>
#include <string>

#include "settings/ConfigStore.h"
#include "dialogs/DialogChoices.h"
#include "dialogs/SkinnedDialog_win.h"
#include "skin/HoverButton_win.h"
#include "skin/SkinList.h"

namespace dialogs {

// The full path of the running program, or nothing when it cannot be read whole.
std::optional<std::wstring> RunningProgramPath();

class CSETTING : public SkinnedDialog {
public:
    explicit CSETTING(settings::ConfigStore& config, framework::CWnd* parent = nullptr);

    void SetSkinList(const skin::SkinList& list) { m_skinList = list; }
    // The program the log-on entry starts; the running one unless set.
    void SetProgramPath(std::optional<std::wstring> path) { m_programPath = std::move(path); }

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(framework::CDataExchange& dx) override;
    void OnOK() override;
    bool OnCommand(UINT id, UINT code, HWND control) override;

private:
    void CheckOnly(const int* group, int count, int id);

    settings::ConfigStore& m_config;
    skin::SkinList m_skinList;
    std::optional<std::wstring> m_programPath;
    skin::CHoverButton m_ok;
    skin::CHoverButton m_cancel;
    SettingsShown m_shown;
};

}  // namespace dialogs
