/*
 * Keeps the process's one application object in a global set by its constructor and drives it
 * through Run: InitInstance, then a loop handing each message to PumpMessage, then ExitInstance.
 */
#include "framework/WinApp_win.h"

#include "framework/MessagePump_win.h"

namespace framework {

namespace {
CWinAppEx* g_app = nullptr;
bool g_perUserRegistration = false;
}  // namespace

CWinAppEx::CWinAppEx() { g_app = this; }

CWinAppEx::~CWinAppEx() {
    // Cleared only while this object is still the registered one.
    if (g_app == this) g_app = nullptr;
}

CWinAppEx* AfxGetApp() { return g_app; }

bool PerUserRegistration() { return g_perUserRegistration; }
void SetPerUserRegistration(bool perUser) { g_perUserRegistration = perUser; }

BOOL CWinAppEx::InitInstance() { return TRUE; }

int CWinAppEx::ExitInstance() { return 0; }

LRESULT CWinAppEx::ProcessWndProcException(const std::exception*, const MSG*) {
    PostQuitMessage(1);
    return 0;
}

int CWinAppEx::Run(HINSTANCE instance) {
    m_instance = instance;
    if (InitInstance()) {
        MSG msg;
        while (GetMessageW(&msg, nullptr, 0, 0) > 0) PumpMessage(msg, nullptr);
    }
    return ExitInstance();
}

}  // namespace framework
