// The main window's side of the player: the operations the player's events ask for, the
// play request message, and the exit sequence that ends the player with the window.

#include "mainwnd/TamriPlayerDlg_win.h"

#include "settings/WindowMessages.h"
#include "res/resource.h"
#include "player/PlayRequestRecord_win.h"
#include "player/PlayerDispatchIds.h"
#include "update/UpdateManager.h"
#include "update/UpdatePrompt_win.h"

namespace mainwnd {

namespace {

// How long the exit waits for each worker and for the update client's threads.
constexpr DWORD kWorkerJoinMs = 3000;

// A number the player answered, whatever type it chose; 0 when there is none.
std::int32_t AsInt32(const framework::InvokeResult& got) {
    if (FAILED(got.hr)) return 0;
    VARIANT value;
    VariantInit(&value);
    std::int32_t number = 0;
    if (SUCCEEDED(VariantChangeType(&value, const_cast<VARIANT*>(&got.value.Get()), 0, VT_I4)))
        number = value.lVal;
    VariantClear(&value);
    return number;
}

// True while this thread handles a message another thread (of any process) sent and is
// still waiting on, or sent without waiting; a component of this thread that handles such
// a message and has answered it first acts on its own again.
bool SentForAnotherThread() {
    const DWORD how = InSendMessageEx(nullptr);
    return (how & (ISMEX_SEND | ISMEX_NOTIFY | ISMEX_CALLBACK)) != 0 && !(how & ISMEX_REPLIED);
}

}  // namespace

IDispatch* CTamriPlayerDlg::PlayerWindowDispatch() {
    IUnknown* control = GetControlUnknown(IDC_PLAYER);
    if (!control) return nullptr;
    IDispatch* dispatch = nullptr;
    if (FAILED(control->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&dispatch)))) {
        return nullptr;
    }
    // The container keeps the control alive as long as the window has it.
    dispatch->Release();
    return dispatch;
}

std::int32_t CTamriPlayerDlg::GetPlayerFullScreen() {
    return AsInt32(m_player.GetProperty(player::dispatch::kFullScreen));
}

void CTamriPlayerDlg::PutPlayerFullScreen(std::int32_t value) {
    m_player.PutProperty(player::dispatch::kFullScreen,
                         framework::Variant(static_cast<long>(value)));
}

void CTamriPlayerDlg::SaveNormalRect() { GetWindowRect(m_hWnd, &m_normalRect); }

bool CTamriPlayerDlg::IsMaximised() { return IsZoomed(m_hWnd) != FALSE; }

void CTamriPlayerDlg::SendSystemCommand(player::SystemCommand command, std::uint32_t lParam) {
    const WPARAM code = command == player::SystemCommand::kRestore ? SC_RESTORE : SC_MINIMIZE;
    SendMessageW(m_hWnd, WM_SYSCOMMAND, code, static_cast<LPARAM>(lParam));
}

std::int32_t CTamriPlayerDlg::QueryCloseAction() {
    const std::optional<std::uint32_t> action =
        m_config.ReadDword(platform::RegRoot::CurrentUser, m_settingsKey, L"CloseAction");
    m_closeAction = action.value_or(0);
    return static_cast<std::int32_t>(m_closeAction);
}

void CTamriPlayerDlg::PostClose() { PostMessageW(m_hWnd, WM_CLOSE, 0, 0); }

std::wstring CTamriPlayerDlg::ConnectingText(const std::wstring& name) {
    const std::wstring format = m_config.Services().strings.Text(IDS_CONNECTING);
    const size_t slot = format.find(L"%s");
    if (slot == std::wstring::npos) return format;
    return format.substr(0, slot) + name + format.substr(slot + 2);
}

bool CTamriPlayerDlg::IsGrayPeriod() { return m_config.IsGrayPeriod(); }

void CTamriPlayerDlg::ApplyGraySkin(bool gray) {
    m_grayPeriod = gray;
    m_skin.SetGray(gray);
    m_skin.Unload();
    m_skinLoaded = m_skin.Load();
    m_toggleImage.clear();
    LoadLoadingPicture();
    RepaintFrame();
}

void CTamriPlayerDlg::HideToTray() {
    if (m_playerWindow) m_player.CallMethod(player::dispatch::kStopAll);
    m_tray.Add();
    ShowWindow(m_hWnd, SW_HIDE);
}

void CTamriPlayerDlg::OnPlayRequest(WPARAM record) {
    // Posted requests never get here (PreTranslateMessage drops them). The components that
    // ask send from this thread: a request sent from another thread, which is how another
    // process's would come, is refused before its pointer is looked at. A sent one is read
    // only when its pointer names a tagged record in readable memory of this process.
    if (m_closing || SentForAnotherThread()) return;
    player::PlayRequestFields fields;
    if (!player::ReadPlayRequestRecord(reinterpret_cast<const void*>(record), fields)) return;
    PostMessageW(m_hWnd, settings::kWmTrayNotify, 0, settings::kRestoreFromTray);
    m_bridge.SetPageStatus(player::ReadDecimal(fields[settings::kFieldNumber]), L"clear");
    m_bridge.OnPlayRequestMessage(fields);
}

// The exit sequence's steps on this window.
class CTamriPlayerDlg::ExitSteps final : public IExitSteps {
public:
    explicit ExitSteps(CTamriPlayerDlg& window) : m_window(window) {}

    void SetClosing() override {
        m_window.m_closing = true;
        // Workers' later reports find the inbox closed; nothing wakes this window again.
        if (m_window.m_inbox) m_window.m_inbox->Close();
        if (m_window.m_updatePrompt) m_window.m_updatePrompt->SetClosing();
    }
    void HideToTray() override { m_window.HideToTray(); }
    void EndModalRun() override {
        // A menu open on the tray icon or the task-bar button goes first.
        EndMenu();
        m_window.m_about.Close();
        m_window.EndOwnDialogs();
        m_window.EndDialog(0);
    }
    void DeleteTrayIcon() override { m_window.m_tray.Retire(); }
    std::int32_t ReadPlayState() override {
        return AsInt32(m_window.m_player.GetProperty(player::dispatch::kPlayState));
    }
    void StopPlayerWindow() override {
        if (!m_window.m_playerWindow) return;
        m_window.m_playerCalls.StopLive();
        ShowWindow(m_window.m_playerWindow, SW_HIDE);
    }
    void StopPlayer() override {
        if (m_window.m_playerWindow) m_window.m_player.CallMethod(player::dispatch::kStopOnDemand);
    }
    void KillTimers() override {
        if (m_window.m_loadingTimer) {
            KillTimer(m_window.m_hWnd, kLoadingPictureTimer);
            m_window.m_loadingTimer = 0;
        }
        m_window.KillPlayQueueTimer();
    }
    void StopThreads() override { m_window.StopWorkers(); }
    void RestoreScreenSaver() override {
        if (m_window.m_services.restoreScreenSaver) m_window.m_services.restoreScreenSaver();
    }
    void Pause(std::uint32_t milliseconds) override { Sleep(milliseconds); }
    void ReleasePlayer() override {
        m_window.m_player.ReleasePlayer();
        // The page lets go of the window's external object and events with it.
        if (m_window.m_guideScripts) m_window.m_guideScripts->Close();
        if (m_window.m_external) m_window.m_external->Detach();
        m_window.m_browser.Release();
    }
    void DestroyWindow() override {
        HWND window = m_window.m_hWnd;
        if (!window) return;
        SetWindowLongPtrW(window, GWL_EXSTYLE,
                          GetWindowLongPtrW(window, GWL_EXSTYLE) | WS_EX_TOPMOST);
        ShowWindow(window, SW_SHOW);
        ::DestroyWindow(window);
    }

private:
    CTamriPlayerDlg& m_window;
};

void CTamriPlayerDlg::RunExitSequence() {
    if (!m_hWnd) return;
    ExitSteps steps(*this);
    m_exit.Run(steps, m_playMode);
}

namespace {

struct OwnDialogs {
    HWND owner;
    std::vector<HWND> found;
};

BOOL CALLBACK CollectOwnDialog(HWND window, LPARAM lParam) {
    auto* search = reinterpret_cast<OwnDialogs*>(lParam);
    if (GetWindow(window, GW_OWNER) == search->owner && framework::CDialog::FromHandle(window)) {
        search->found.push_back(window);
    }
    return TRUE;
}

}  // namespace

// Only the dialogs this window runs: a box another thread shows ends with that thread.
void CTamriPlayerDlg::EndOwnDialogs() {
    OwnDialogs search{m_hWnd, {}};
    EnumThreadWindows(GetCurrentThreadId(), CollectOwnDialog, reinterpret_cast<LPARAM>(&search));
    for (HWND window : search.found) {
        if (framework::CDialog* dialog = framework::CDialog::FromHandle(window)) {
            dialog->EndDialog(0);
        }
    }
}

void CTamriPlayerDlg::StopWorkers() {
    m_installReport.RequestStop();
    m_tvWall.RequestStop();
    if (m_services.updates && m_updateCheckStarted) m_services.updates->Stop();
    if (!m_installReport.Join(kWorkerJoinMs)) m_workersOutlived = true;
    if (!m_tvWall.Join(kWorkerJoinMs)) m_workersOutlived = true;
    if (m_services.updates && m_updateCheckStarted) {
        if (!m_services.updates->Join(kWorkerJoinMs)) {
            // A thread still in the network may ask the prompt later: the prompt stays.
            static_cast<void>(m_updatePrompt.release());
            m_workersOutlived = true;
        }
        m_updateCheckStarted = false;
    }
}

}  // namespace mainwnd
