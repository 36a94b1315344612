#pragma once
// The program's main window. It owns the title by which a second instance finds it and
// shows itself again when asked, from the tray or from that instance.

#include <windows.h>

#include <string>

#include "app/CommandLine.h"
#include "app/ConfigStore.h"
#include "framework/Dialog_win.h"
#include "platform/Handle_win.h"

namespace mainwnd {

class CTamriPlayerDlg : public framework::CDialog {
public:
    CTamriPlayerDlg(app::ConfigStore& config, std::wstring programFolder,
                    framework::CWnd* parent = nullptr);

    bool StartHidden() const { return m_switches.startHidden; }

protected:
    BOOL OnInitDialog() override;
    void OnOK() override {}      // Enter does not close the main window
    void OnCancel() override {}  // nor does Esc
    HBRUSH OnCtlColor(HDC dc, HWND control, UINT message) override;
    bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;

private:
    void OnTrayNotify(WPARAM wParam, LPARAM lParam);
    void OnWindowPosChanging(WINDOWPOS* pos);
    void ShowAndRestore();

    app::ConfigStore& m_config;
    std::wstring m_programFolder;
    HICON m_icon;
    app::StartSwitches m_switches;
    platform::UniqueGdiObject m_background;
};

}  // namespace mainwnd
