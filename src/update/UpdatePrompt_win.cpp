#include "update/UpdatePrompt_win.h"

#include <string>

#include "update/UpdateManager.h"

namespace update {

namespace {

// The hook belongs to the thread that shows the box, so its state does too.
thread_local HHOOK t_hook = nullptr;
thread_local std::wstring t_yesLabel;
thread_local std::wstring t_noLabel;

LRESULT CALLBACK RelabelButtons(int code, WPARAM wParam, LPARAM) {
    if (code == HCBT_ACTIVATE && t_hook) {
        HWND box = reinterpret_cast<HWND>(wParam);
        SetDlgItemTextW(box, IDYES, t_yesLabel.c_str());
        SetDlgItemTextW(box, IDNO, t_noLabel.c_str());
        UnhookWindowsHookEx(t_hook);
        t_hook = nullptr;
    }
    // Every event is allowed; no other hook of this thread is waiting for it.
    return 0;
}

}  // namespace

Win32UpdatePrompt::Win32UpdatePrompt(HWND owner, platform::IStringTable& strings)
    : m_owner(owner), m_strings(strings) {}

int Win32UpdatePrompt::AskInstall(const std::wstring& text, const std::wstring& caption) {
    return MessageBoxW(m_owner, text.c_str(), caption.c_str(), MB_YESNO | MB_ICONQUESTION);
}

int Win32UpdatePrompt::ShowDeclined(const std::wstring& text, const std::wstring& caption) {
    t_yesLabel = m_strings.Text(kIdsOpenButton);
    t_noLabel = m_strings.Text(kIdsCloseButton);
    t_hook = SetWindowsHookExW(WH_CBT, RelabelButtons, nullptr, GetCurrentThreadId());
    int answer = MessageBoxW(m_owner, text.c_str(), caption.c_str(), MB_YESNO | MB_ICONINFORMATION);
    if (t_hook) {
        // The box never activated (it could not be shown): the hook must not outlive it.
        UnhookWindowsHookEx(t_hook);
        t_hook = nullptr;
    }
    return answer;
}

}  // namespace update
