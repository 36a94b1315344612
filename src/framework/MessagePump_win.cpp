/*
 * Delivers one message for the program's message loops. A message the program posted to the thread
 * is first given the main window, or `fallback`, as its target. The top-level dialog it is for
 * then gets PreTranslateMessage inside GuardMessage. Only a message no dialog handled is
 * translated and dispatched.
 */
#include "framework/MessagePump_win.h"

#include "framework/Dialog_win.h"
#include "framework/WinApp_win.h"

namespace framework {

namespace {

// The program's own messages; timer, system and registered messages posted to the
// thread keep their own meaning.
bool IsProgramThreadMessage(const MSG& message) {
    return !message.hwnd && message.message >= WM_USER && message.message < 0xC000;
}

HWND MainWindow() {
    CWinAppEx* app = AfxGetApp();
    HWND main = app && app->m_pMainWnd ? app->m_pMainWnd->m_hWnd : nullptr;
    return main && IsWindow(main) ? main : nullptr;
}

}  // namespace

void PumpMessage(MSG& message, HWND fallback) {
    if (IsProgramThreadMessage(message)) {
        HWND target = MainWindow();
        if (!target) target = fallback;
        // With neither a main window nor a fallback, the thread message is dropped instead of
        // being dispatched with no window.
        if (!target) return;
        message.hwnd = target;
    }
    if (message.hwnd) {
        // GA_ROOT makes keys typed in a child control reach the top-level dialog that owns it.
        if (CDialog* dialog = CDialog::FromHandle(GetAncestor(message.hwnd, GA_ROOT))) {
            const LRESULT handled = GuardMessage(
                message, TRUE, [&]() -> LRESULT { return dialog->PreTranslateMessage(&message); });
            if (handled) return;
        }
    }
    TranslateMessage(&message);
    DispatchMessageW(&message);
}

}  // namespace framework
