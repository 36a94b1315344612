#include "dialogs/ForceUpdate_win.h"

#include <shellapi.h>

#include "platform/UpdatePlatform_win.h"
#include "res/resource.h"
#include "update/RecordedPackages.h"
#include "update/UpdateFolder.h"

namespace dialogs {

ForceUpdate::ForceUpdate(settings::ConfigStore& config, framework::CWnd* parent)
    : CDialog(IDD_FORCE_UPDATE, parent),
      m_config(config),
      m_icon(LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDI_APP))) {}

void ForceUpdate::DoDataExchange(framework::CDataExchange& dx) {
    CDialog::DoDataExchange(dx);
    framework::DDX_Control(dx, IDC_FORCE_NOTE, m_noteText);
    framework::DDX_Control(dx, IDC_FORCE_HEADING, m_heading);
    framework::DDX_Text(dx, IDC_FORCE_NOTE, m_note);
}

BOOL ForceUpdate::OnInitDialog() {
    SetIcon(m_icon, true);
    SetIcon(m_icon, false);
    m_headingFont.Reset(CreateFontW(22, 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                                    OUT_STRING_PRECIS, 0, 0, 64, L"Arial"));
    ::SendDlgItemMessageW(m_hWnd, IDC_FORCE_HEADING, WM_SETFONT,
                          reinterpret_cast<WPARAM>(m_headingFont.Get()), TRUE);
    m_note = m_config.ReadMainUpdateNote();
    return CDialog::OnInitDialog();
}

void ForceUpdate::OnOK() {
    // Only the client's own downloaded installer is started, and only when it checks out
    // (signed, when the client holds a key): a record that fails is purged, so the next
    // start runs the program instead of this prompt and the next check fetches anew. The
    // installer is left to run: this program ends right away so that it can be replaced.
    const std::unique_ptr<platform::IDownloadFiles> files = platform::MakeWin32DownloadFiles();
    const std::optional<std::wstring> setup = update::TrustedMainPackage(
        m_config.Services().registry, *files, update::BuiltInVerifier(),
        update::UpgradeFolder(files->TempFolder(), files->ProgramFileName()));
    if (setup) ShellExecuteW(nullptr, L"open", setup->c_str(), nullptr, nullptr, SW_SHOW);
    EndDialog(IDOK);
}

HBRUSH ForceUpdate::OnCtlColor(HDC dc, HWND control, UINT) {
    int id = GetDlgCtrlID(control);
    if (id != IDC_FORCE_NOTE && id != IDC_FORCE_HEADING) return nullptr;
    SetTextColor(dc, RGB(0, 0, 0));
    SetBkColor(dc, RGB(255, 255, 255));
    return static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
}

}  // namespace dialogs
