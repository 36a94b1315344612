/*
 * Loads a module and refreshes the COM registration of its type library and of its server. The
 * type library is loaded from the module itself or, failing that, from the file beside it with the
 * extension replaced by ".tlb". Registration then goes through the per-user entry points of
 * OLEAUT32 when the framework reports per-user mode and the system exports them, and through the
 * machine-wide ones otherwise. LoadAndRegister holds the module handle for the whole sequence, and
 * Exists only asks whether a file matches the path.
 */
#include "app/ModuleRegistrar_win.h"

#include <oleauto.h>

#include "framework/WinApp_win.h"
#include "platform/ComPtr_win.h"
#include "platform/Handle_win.h"

namespace app {

namespace {

using RegisterForUserFn = HRESULT(WINAPI*)(ITypeLib*, OLECHAR*, OLECHAR*);
using UnregisterForUserFn = HRESULT(WINAPI*)(REFGUID, WORD, WORD, LCID, SYSKIND);

// The per-user functions are looked up by name: older systems do not have them.
template <typename Fn>
Fn PerUserFunction(const char* name) {
    // Returns null outside per-user mode, so callers fall back to the machine-wide functions even
    // where the per-user ones exist.
    if (!framework::PerUserRegistration()) return nullptr;
    HMODULE oleaut = GetModuleHandleW(L"OLEAUT32.DLL");
    if (!oleaut) return nullptr;
    // The cast goes through void* because function pointer types are unrelated; a missing export
    // gives null.
    return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(oleaut, name)));
}

// Example: "C:\x\mod.ocx" gives "C:\x\mod.tlb", while "C:\a.b\mod" has its last dot before the
// last slash and gives "C:\a.b\mod.tlb".
std::wstring WithTlbExtension(const std::wstring& path) {
    size_t slash = path.find_last_of(L"\\/");
    size_t dot = path.find_last_of(L'.');
    if (dot == std::wstring::npos || (slash != std::wstring::npos && dot < slash)) {
        return path + L".tlb";
    }
    return path.substr(0, dot) + L".tlb";
}

HRESULT LoadTypeLibrary(const std::wstring& modulePath, platform::ComPtr<ITypeLib>& lib,
                        std::wstring& loadedFrom) {
    // loadedFrom names the file the library came from, since registration has to be given that
    // path.
    loadedFrom = modulePath;
    HRESULT hr = LoadTypeLib(loadedFrom.c_str(), lib.Put());
    if (FAILED(hr)) {
        loadedFrom = WithTlbExtension(modulePath);
        hr = LoadTypeLib(loadedFrom.c_str(), lib.Put());
    }
    return hr;
}

}  // namespace

HRESULT RegisterTypeLibrary(const std::wstring& modulePath) {
    platform::ComPtr<ITypeLib> lib;
    std::wstring path;
    HRESULT hr = LoadTypeLibrary(modulePath, lib, path);
    if (FAILED(hr)) return hr;
    if (auto forUser = PerUserFunction<RegisterForUserFn>("RegisterTypeLibForUser")) {
        // &path[0] supplies the non-const OLECHAR* the signature asks for; no help folder is
        // given.
        return forUser(lib.Get(), &path[0], nullptr);
    }
    return RegisterTypeLib(lib.Get(), &path[0], nullptr);
}

HRESULT UnregisterTypeLibrary(const std::wstring& modulePath) {
    platform::ComPtr<ITypeLib> lib;
    std::wstring path;
    HRESULT hr = LoadTypeLibrary(modulePath, lib, path);
    if (FAILED(hr)) return hr;
    TLIBATTR* attr = nullptr;
    hr = lib->GetLibAttr(&attr);
    // A success that still hands back no attributes is reported as E_FAIL.
    if (FAILED(hr) || !attr) return FAILED(hr) ? hr : E_FAIL;
    // The fields are copied before ReleaseTLibAttr, after which the structure may no longer be
    // read.
    const TLIBATTR copy = *attr;
    lib->ReleaseTLibAttr(attr);
    if (auto forUser = PerUserFunction<UnregisterForUserFn>("UnRegisterTypeLibForUser")) {
        return forUser(copy.guid, copy.wMajorVerNum, copy.wMinorVerNum, copy.lcid, copy.syskind);
    }
    return UnRegisterTypeLib(copy.guid, copy.wMajorVerNum, copy.wMinorVerNum, copy.lcid,
                             copy.syskind);
}

bool Win32ModuleRegistrar::LoadAndRegister(const std::wstring& path) {
    platform::UniqueModule module(LoadLibraryW(path.c_str()));
    if (!module) return false;
    // The registration results are not examined: a module that loads is usable, and a
    // registration that fails now leaves what an earlier one wrote.
    RegisterTypeLibrary(path);
    UnregisterTypeLibrary(path);
    using RegisterServerFn = HRESULT(STDAPICALLTYPE*)();
    auto registerServer = reinterpret_cast<RegisterServerFn>(
        reinterpret_cast<void*>(GetProcAddress(module.Get(), "DllRegisterServer")));
    // A module without this export still counts as loaded and still gets its type library
    // registered.
    if (registerServer) registerServer();
    // This runs after DllRegisterServer, so the type library entries are written last.
    RegisterTypeLibrary(path);
    return true;
}

bool Win32ModuleRegistrar::Exists(const std::wstring& path) {
    WIN32_FIND_DATAW data;
    platform::UniqueFindHandle find(FindFirstFileW(path.c_str(), &data));
    // FindFirstFileW accepts wildcards, so any match counts as existing.
    return static_cast<bool>(find);
}

}  // namespace app
