#pragma once
// The application object: start-up, the run and the exit clean-up, in the shape the rest
// of the program is written against.

#include <windows.h>

#include <exception>

#include "framework/Wnd_win.h"

namespace framework {

class CWinAppEx {
public:
    CWinAppEx();
    virtual ~CWinAppEx();
    CWinAppEx(const CWinAppEx&) = delete;
    CWinAppEx& operator=(const CWinAppEx&) = delete;

    // Runs the application: InitInstance, the message loop when it returned TRUE, then
    // ExitInstance, whose result is the process's exit code.
    int Run(HINSTANCE instance);

    virtual BOOL InitInstance();
    virtual int ExitInstance();
    // Called when a C++ exception escapes a window or dialog message handler (`error` is
    // null for exceptions that are not std::exception). The default ends the message loop.
    virtual LRESULT ProcessWndProcException(const std::exception* error, const MSG* message);

    HINSTANCE Instance() const { return m_instance; }

    // The window run modally as the application's main window, if any.
    CWnd* m_pMainWnd = nullptr;

private:
    HINSTANCE m_instance = nullptr;
};

// The one application object of the process, or null before it exists.
CWinAppEx* AfxGetApp();

// Whether COM registrations go to the current user's classes instead of the machine's.
bool PerUserRegistration();
void SetPerUserRegistration(bool perUser);

// Runs `handler` for the message `message`; an exception escaping it goes to the
// application object. Returns `onError` in that case.
template <typename Fn>
LRESULT GuardMessage(const MSG& message, LRESULT onError, Fn&& handler) noexcept {
    try {
        return handler();
    } catch (const std::exception& error) {
        if (CWinAppEx* app = AfxGetApp()) app->ProcessWndProcException(&error, &message);
    } catch (...) {
        if (CWinAppEx* app = AfxGetApp()) app->ProcessWndProcException(nullptr, &message);
    }
    return onError;
}

}  // namespace framework
