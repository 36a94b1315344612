#include <windows.h>

#include "app/TamriPlayerApp_win.h"

namespace {
app::CTamriPlayerApp theApp;
}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
    return theApp.Run(instance);
}
