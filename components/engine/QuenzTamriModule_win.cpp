// Quenz_Tamri.dll stand-in: the player's peer-to-peer engine. It loads and registers one
// key of its own; the engine's work comes with the player.

#include <windows.h>
#include <olectl.h>

#include "SelfRegistration_win.h"

namespace {

const wchar_t kKey[] = L"Quenz_Tamri.Engine";
const wchar_t kDescription[] = L"Quenz_Tamri peer-to-peer engine";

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

extern "C" const wchar_t* WINAPI PelboStandIn() noexcept { return L"Quenz_Tamri"; }
