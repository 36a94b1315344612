// VEZiz.dll stand-in: the programme-data module. For now the client only checks that the
// file is present; the functions it polls for the TV-wall guide come later.

#include <windows.h>

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) DisableThreadLibraryCalls(instance);
    return TRUE;
}

extern "C" const wchar_t* WINAPI PelboStandIn() noexcept { return L"VEZiz"; }
