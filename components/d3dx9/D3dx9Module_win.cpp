// d3dx9_30.dll stand-in for the Direct3D extension library that the player needs. The
// client loads it from the program folder and has it register itself; this one registers
// one harmless key of its own. Wine has a builtin library of the same name, which the
// test prefix overrides so that the file in the program folder is the one loaded.

#include <windows.h>
#include <olectl.h>

#include "SelfRegistration_win.h"

namespace {

const wchar_t kKey[] = L"PelboTamrix.D3DX9_30";
const wchar_t kDescription[] = L"Direct3D extension library stand-in";

}  // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) DisableThreadLibraryCalls(instance);
    return TRUE;
}

// The SDK headers declare these without noexcept; each runs inside one guard instead.
STDAPI DllRegisterServer() {
    try {
        return standin::RegisterModuleKey(HKEY_CLASSES_ROOT, kKey, kDescription);
    } catch (...) {
        return E_OUTOFMEMORY;
    }
}

STDAPI DllUnregisterServer() {
    try {
        return standin::DeleteTrees(HKEY_CLASSES_ROOT, {kKey});
    } catch (...) {
        return E_OUTOFMEMORY;
    }
}

// Only the stand-in has this export: it tells the stand-in from Wine's builtin library.
extern "C" const wchar_t* WINAPI PelboStandIn() noexcept { return L"d3dx9_30"; }
