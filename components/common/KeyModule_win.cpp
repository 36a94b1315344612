// DllMain, self-registration and the stand-in marker of a module that registers one key of
// its own; the module supplies the constants of KeyModule_win.h.

#include <windows.h>
#include <olectl.h>

#include "KeyModule_win.h"
#include "SelfRegistration_win.h"

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) DisableThreadLibraryCalls(instance);
    return TRUE;
}

// The SDK headers declare these without noexcept; each runs inside one guard instead.
STDAPI DllRegisterServer() {
    try {
        return standin::RegisterModuleKey(HKEY_CLASSES_ROOT, kModuleKey, kModuleDescription);
    } catch (...) {
        return E_OUTOFMEMORY;
    }
}

STDAPI DllUnregisterServer() {
    try {
        return standin::DeleteTrees(HKEY_CLASSES_ROOT, {kModuleKey});
    } catch (...) {
        return E_OUTOFMEMORY;
    }
}

// Only a stand-in has this export: it tells the file in the program folder from a library
// of the same name that the system might load instead.
extern "C" const wchar_t* WINAPI PelboStandIn() noexcept { return kStandInName; }
