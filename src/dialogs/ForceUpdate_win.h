#pragma once
// Shown instead of the program while a mandatory update of it waits: the user can start
// the downloaded installer or leave.

#include <windows.h>

#include <string>

#include "settings/ConfigStore.h"
#include "framework/Dialog_win.h"
#include "platform/Handle_win.h"

namespace dialogs {

class ForceUpdate : public framework::CDialog {
public:
    explicit ForceUpdate(settings::ConfigStore& config, framework::CWnd* parent = nullptr);

    const std::wstring& Note() const { return m_note; }

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(framework::CDataExchange& dx) override;
    void OnOK() override;
    HBRUSH OnCtlColor(HDC dc, HWND control, UINT message) override;

private:
    settings::ConfigStore& m_config;
    HICON m_icon;  // shared resource icon: not destroyed
    std::wstring m_note;
    framework::CWnd m_heading;
    framework::CWnd m_noteText;
    platform::UniqueGdiObject m_headingFont;
};

}  // namespace dialogs
