// TamriPlayer.ocx stand-in: an in-process COM server that registers the player's class and
// carries the player's type library. It creates no objects yet, so its class factory
// reports the class as not available.

#include <windows.h>
#include <ole2.h>
#include <olectl.h>

#include <cwchar>
#include <memory>
#include <string>
#include <vector>

#include "SelfRegistration_win.h"

namespace {

const CLSID kClsidTamriPlayer = {
    0xc728dab8, 0xfdf5, 0x4cd7, {0x89, 0xdd, 0x87, 0x9d, 0x25, 0x79, 0x4c, 0x77}};
const wchar_t kClassName[] = L"TamriPlayer Control";
const wchar_t kProgId[] = L"TamriPlayer.TamriPlayerCtrl.1";
const wchar_t kVersionIndependentProgId[] = L"TamriPlayer.TamriPlayerCtrl";

struct ReleaseInterface {
    void operator()(IUnknown* object) const { object->Release(); }
};
using TypeLibRef = std::unique_ptr<ITypeLib, ReleaseInterface>;

struct LibraryIdentity {
    GUID libid{};
    WORD major = 0;
    WORD minor = 0;
    LCID lcid = 0;
    SYSKIND syskind = SYS_WIN32;
};

// The library is read from this module's own TYPELIB resource, so the identifiers written
// to the registry are always those of the library that ships inside the file.
HRESULT LoadOwnTypeLib(const std::wstring& path, TypeLibRef& library, LibraryIdentity& identity) {
    ITypeLib* raw = nullptr;
    HRESULT hr = LoadTypeLibEx(path.c_str(), REGKIND_NONE, &raw);
    if (FAILED(hr)) return hr;
    library.reset(raw);
    TLIBATTR* attributes = nullptr;
    hr = library->GetLibAttr(&attributes);
    if (FAILED(hr)) return hr;
    identity.libid = attributes->guid;
    identity.major = attributes->wMajorVerNum;
    identity.minor = attributes->wMinorVerNum;
    identity.lcid = attributes->lcid;
    identity.syskind = attributes->syskind;
    library->ReleaseTLibAttr(attributes);
    return S_OK;
}

std::wstring ClassKey() { return L"CLSID\\" + standin::GuidString(kClsidTamriPlayer); }

std::vector<std::wstring> OwnedTrees() { return {ClassKey(), kProgId, kVersionIndependentProgId}; }

std::vector<standin::RegistryEntry> ClassEntries(const std::wstring& path,
                                                 const LibraryIdentity& identity) {
    const std::wstring clsid = standin::GuidString(kClsidTamriPlayer);
    const std::wstring classKey = ClassKey();
    const std::wstring version =
        std::to_wstring(identity.major) + L"." + std::to_wstring(identity.minor);
    return {
        {classKey, L"", kClassName},
        {classKey + L"\\InprocServer32", L"", path},
        {classKey + L"\\InprocServer32", L"ThreadingModel", L"Apartment"},
        {classKey + L"\\ProgID", L"", kProgId},
        {classKey + L"\\VersionIndependentProgID", L"", kVersionIndependentProgId},
        {classKey + L"\\Control", L"", L"", false},
        {classKey + L"\\TypeLib", L"", standin::GuidString(identity.libid)},
        {classKey + L"\\Version", L"", version},
        {kProgId, L"", kClassName},
        {std::wstring(kProgId) + L"\\CLSID", L"", clsid},
        {kVersionIndependentProgId, L"", kClassName},
        {std::wstring(kVersionIndependentProgId) + L"\\CLSID", L"", clsid},
        {std::wstring(kVersionIndependentProgId) + L"\\CurVer", L"", kProgId},
    };
}

// Type-library versions are written in hexadecimal under HKCR\TypeLib\{libid}.
bool TypeLibRegistered(const LibraryIdentity& identity) {
    wchar_t version[16] = {};
    std::swprintf(version, 16, L"%x.%x", identity.major, identity.minor);
    const std::wstring key = L"TypeLib\\" + standin::GuidString(identity.libid) + L"\\" + version;
    HKEY handle = nullptr;
    if (RegOpenKeyExW(HKEY_CLASSES_ROOT, key.c_str(), 0, KEY_READ, &handle) != ERROR_SUCCESS) {
        return false;
    }
    RegCloseKey(handle);
    return true;
}

HRESULT Register() {
    std::wstring path = standin::ThisModulePath();
    if (path.empty()) return SELFREG_E_CLASS;
    TypeLibRef library;
    LibraryIdentity identity;
    if (FAILED(LoadOwnTypeLib(path, library, identity))) return SELFREG_E_TYPELIB;
    const HRESULT hr =
        standin::WriteEntries(HKEY_CLASSES_ROOT, ClassEntries(path, identity), OwnedTrees());
    if (FAILED(hr)) return hr;
    if (FAILED(RegisterTypeLib(library.get(), &path[0], nullptr))) {
        standin::DeleteTrees(HKEY_CLASSES_ROOT, OwnedTrees());
        return SELFREG_E_TYPELIB;
    }
    return S_OK;
}

HRESULT Unregister() {
    HRESULT result = standin::DeleteTrees(HKEY_CLASSES_ROOT, OwnedTrees());
    const std::wstring path = standin::ThisModulePath();
    TypeLibRef library;
    LibraryIdentity identity;
    if (path.empty() || FAILED(LoadOwnTypeLib(path, library, identity))) {
        return SUCCEEDED(result) ? SELFREG_E_TYPELIB : result;
    }
    if (TypeLibRegistered(identity) &&
        FAILED(UnRegisterTypeLib(identity.libid, identity.major, identity.minor, identity.lcid,
                                 identity.syskind)) &&
        SUCCEEDED(result)) {
        result = SELFREG_E_TYPELIB;
    }
    return result;
}

}  // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) DisableThreadLibraryCalls(instance);
    return TRUE;
}

// The SDK headers declare the four COM entries without noexcept, so they cannot carry it;
// each runs its work inside one guard instead.
STDAPI DllRegisterServer() {
    try {
        return Register();
    } catch (...) {
        return E_OUTOFMEMORY;
    }
}

STDAPI DllUnregisterServer() {
    try {
        return Unregister();
    } catch (...) {
        return E_OUTOFMEMORY;
    }
}

STDAPI DllGetClassObject(REFCLSID, REFIID, LPVOID* object) {
    if (!object) return E_POINTER;
    *object = nullptr;
    return CLASS_E_CLASSNOTAVAILABLE;
}

STDAPI DllCanUnloadNow() { return S_OK; }

extern "C" const wchar_t* WINAPI PelboStandIn() noexcept { return L"TamriPlayer"; }
