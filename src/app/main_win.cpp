#include <windows.h>

#include "app/CrashGuard_win.h"
#include "app/TamriPlayerApp_win.h"

namespace {
// Declared first so that it exists before the application object starts and outlives
// its exit clean-up.
app::CrashGuard theCrashGuard;
app::CTamriPlayerApp theApp;
}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) { return theApp.Run(instance); }
