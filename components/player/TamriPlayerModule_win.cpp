// TamriPlayer.ocx stand-in: an in-process COM server with the player window control and the
// event-source control, their class factory, and the registration of both classes with
// the type library that travels inside the file.

#include <windows.h>
#include <ole2.h>
#include <olectl.h>

#include <cwchar>
#include <memory>
#include <string>
#include <vector>

#include "ComSupport_win.h"
#include "PlayerControl_win.h"
#include "PlayerCore_win.h"
#include "SelfRegistration_win.h"

namespace {

// The module handle that DllMain saves when the process attaches. ModuleInstance hands it out, and
// it stays null until attach has run.
HINSTANCE g_instance = nullptr;

// One class that can be registered and created. DllGetClassObject matches its CLSID, the name and
// both ProgIDs are written to the registry, and its kind is passed through the factory to
// PlayerControl::Create.
struct ControlClass {
    CLSID clsid;
    const wchar_t* name;
    const wchar_t* progId;
    const wchar_t* versionIndependentProgId;
    tamriplayer::PlayerControl::Kind kind;
};

// Register, Unregister and DllGetClassObject all walk this one array. An entry added here is
// written, deleted and made creatable without touching those functions.
const ControlClass kClasses[] = {
    {tamriplayer::ToGuid(player::kPlayerWindowClassId), L"TamriPlayer Control",
     L"TamriPlayer.TamriPlayerCtrl.1", L"TamriPlayer.TamriPlayerCtrl",
     tamriplayer::PlayerControl::Kind::Window},
    {tamriplayer::ToGuid(player::kEventSourceClassId), L"KvPlayer Control",
     L"TamriPlayer.KvPlayerCtrl.1", L"TamriPlayer.KvPlayerCtrl",
     tamriplayer::PlayerControl::Kind::EventSource},
};

// The misc status that containers read before they create the control (OLEMISC flags of
// GetMiscStatus: activate when visible, site first, inside-out, recompose on resize).
const wchar_t kMiscStatus[] = L"131473";

// A unique_ptr deleter that calls Release instead of delete, so a loaded type library is let go on
// every return path of Register and Unregister.
struct ReleaseInterface {
    void operator()(IUnknown* object) const { object->Release(); }
};
using TypeLibRef = std::unique_ptr<ITypeLib, ReleaseInterface>;

// Copied from the library's TLIBATTR. The libid and version feed the class entries and
// RegisterTypeLib, while lcid and syskind are needed only by UnRegisterTypeLib.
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
    // REGKIND_NONE loads the library without registering it. Register does that later, once the
    // class keys are written.
    HRESULT hr = LoadTypeLibEx(path.c_str(), REGKIND_NONE, &raw);
    if (FAILED(hr)) return hr;
    // Ownership is taken before GetLibAttr, so a failing GetLibAttr still releases the library
    // through the deleter.
    library.reset(raw);
    TLIBATTR* attributes = nullptr;
    hr = library->GetLibAttr(&attributes);
    if (FAILED(hr)) return hr;
    identity.libid = attributes->guid;
    identity.major = attributes->wMajorVerNum;
    identity.minor = attributes->wMinorVerNum;
    identity.lcid = attributes->lcid;
    identity.syskind = attributes->syskind;
    // The attributes are owned by the library and are handed back once their fields have been
    // copied into identity.
    library->ReleaseTLibAttr(attributes);
    return S_OK;
}

std::wstring ClassKey(const ControlClass& control) {
    return L"CLSID\\" + standin::GuidString(control.clsid);
}

// Lists three root trees per class, six for the two classes. WriteEntries receives them with the
// entries, and DeleteTrees removes them whole on unregister or after a failed type-library
// registration.
std::vector<std::wstring> OwnedTrees() {
    std::vector<std::wstring> trees;
    for (const ControlClass& control : kClasses) {
        trees.push_back(ClassKey(control));
        trees.push_back(control.progId);
        trees.push_back(control.versionIndependentProgId);
    }
    return trees;
}

// Produces fifteen entries per class, all relative to HKEY_CLASSES_ROOT. The empty value name is
// the key's default value, and InprocServer32 points at this module's own path with the Apartment
// threading model.
std::vector<standin::RegistryEntry> ClassEntries(const std::wstring& path,
                                                 const LibraryIdentity& identity) {
    // Decimal here: version 1.10 is written as "1.10", whereas TypeLibRegistered looks for the
    // hexadecimal "1.a".
    const std::wstring version =
        std::to_wstring(identity.major) + L"." + std::to_wstring(identity.minor);
    std::vector<standin::RegistryEntry> entries;
    for (const ControlClass& control : kClasses) {
        const std::wstring clsid = standin::GuidString(control.clsid);
        const std::wstring classKey = ClassKey(control);
        const std::wstring progId = control.progId;
        const std::wstring independent = control.versionIndependentProgId;
        const std::vector<standin::RegistryEntry> own = {
            {classKey, L"", control.name},
            {classKey + L"\\InprocServer32", L"", path},
            {classKey + L"\\InprocServer32", L"ThreadingModel", L"Apartment"},
            {classKey + L"\\ProgID", L"", progId},
            {classKey + L"\\VersionIndependentProgID", L"", independent},
            {classKey + L"\\Control", L"", L"", false},
            {classKey + L"\\MiscStatus", L"", L"0"},
            {classKey + L"\\MiscStatus\\1", L"", kMiscStatus},
            {classKey + L"\\TypeLib", L"", standin::GuidString(identity.libid)},
            {classKey + L"\\Version", L"", version},
            {progId, L"", control.name},
            {progId + L"\\CLSID", L"", clsid},
            {independent, L"", control.name},
            {independent + L"\\CLSID", L"", clsid},
            {independent + L"\\CurVer", L"", progId},
        };
        // Both classes' entries go into one list, so WriteEntries receives everything in a single
        // call.
        entries.insert(entries.end(), own.begin(), own.end());
    }
    return entries;
}

// Type-library versions are written in hexadecimal under HKCR\TypeLib\{libid}.
bool TypeLibRegistered(const LibraryIdentity& identity) {
    wchar_t version[16] = {};
    // Hexadecimal, for example 1.10 becomes "1.a". The longest case, "ffff.ffff", needs 10 of the
    // 16 units.
    std::swprintf(version, 16, L"%x.%x", identity.major, identity.minor);
    const std::wstring key = L"TypeLib\\" + standin::GuidString(identity.libid) + L"\\" + version;
    HKEY handle = nullptr;
    // Only tests whether the key exists. Unregister uses the answer to skip UnRegisterTypeLib when
    // nothing of this version was registered.
    if (RegOpenKeyExW(HKEY_CLASSES_ROOT, key.c_str(), 0, KEY_READ, &handle) != ERROR_SUCCESS) {
        return false;
    }
    RegCloseKey(handle);
    return true;
}

// Loads the module's own library first, writes the class keys, then registers the library. If that
// last step fails the class trees are deleted again, so no class is left pointing at an
// unregistered library.
HRESULT Register() {
    std::wstring path = standin::ThisModulePath();
    if (path.empty()) return SELFREG_E_CLASS;
    TypeLibRef library;
    LibraryIdentity identity;
    if (FAILED(LoadOwnTypeLib(path, library, identity))) return SELFREG_E_TYPELIB;
    const HRESULT hr =
        standin::WriteEntries(HKEY_CLASSES_ROOT, ClassEntries(path, identity), OwnedTrees());
    if (FAILED(hr)) return hr;
    // RegisterTypeLib takes a non-const path pointer, which is why path is not const here. No help
    // directory is given.
    if (FAILED(RegisterTypeLib(library.get(), &path[0], nullptr))) {
        standin::DeleteTrees(HKEY_CLASSES_ROOT, OwnedTrees());
        return SELFREG_E_TYPELIB;
    }
    return S_OK;
}

HRESULT Unregister() {
    // Class trees are deleted first, whatever happens to the library, so a module whose library
    // cannot be loaded still removes its classes. Their result is kept as the first error.
    HRESULT result = standin::DeleteTrees(HKEY_CLASSES_ROOT, OwnedTrees());
    const std::wstring path = standin::ThisModulePath();
    TypeLibRef library;
    LibraryIdentity identity;
    if (path.empty() || FAILED(LoadOwnTypeLib(path, library, identity))) {
        // A tree deletion that succeeded still reports SELFREG_E_TYPELIB. One that failed reports
        // its own error.
        return SUCCEEDED(result) ? SELFREG_E_TYPELIB : result;
    }
    // A failed UnRegisterTypeLib overrides result only when the tree deletion succeeded, so the
    // earlier error is the one returned.
    if (TypeLibRegistered(identity) &&
        FAILED(UnRegisterTypeLib(identity.libid, identity.major, identity.minor, identity.lcid,
                                 identity.syskind)) &&
        SUCCEEDED(result)) {
        result = SELFREG_E_TYPELIB;
    }
    return result;
}

// ClassFactory ends through its own Release; IClassFactory declares no destructor.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"
class ClassFactory final : public IClassFactory {
public:
    // Each factory holds a module reference from construction to destruction, keeping
    // DllCanUnloadNow at S_FALSE while any factory lives.
    explicit ClassFactory(tamriplayer::PlayerControl::Kind kind) : m_kind(kind) {
        tamriplayer::ModuleAddRef();
    }
    ClassFactory(const ClassFactory&) = delete;
    ClassFactory& operator=(const ClassFactory&) = delete;

    // Both accepted interfaces are the same pointer, since the class has a single base.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
        if (!object) return E_POINTER;
        *object = nullptr;
        if (!IsEqualIID(iid, IID_IUnknown) && !IsEqualIID(iid, IID_IClassFactory)) {
            return E_NOINTERFACE;
        }
        *object = static_cast<IClassFactory*>(this);
        AddRef();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override {
        return static_cast<ULONG>(InterlockedIncrement(&m_references));
    }
    // Interlocked operations keep the count right across threads. Reaching zero runs the private
    // destructor, which drops the module reference.
    ULONG STDMETHODCALLTYPE Release() override {
        const LONG count = InterlockedDecrement(&m_references);
        if (count == 0) delete this;
        return static_cast<ULONG>(count);
    }
    // Aggregation is refused. Any exception from Create is reported as E_OUTOFMEMORY, so none
    // crosses the COM boundary.
    HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID iid, void** object) override {
        if (!object) return E_POINTER;
        *object = nullptr;
        if (outer) return CLASS_E_NOAGGREGATION;
        try {
            return tamriplayer::PlayerControl::Create(m_kind, iid, object);
        } catch (...) {
            return E_OUTOFMEMORY;
        }
    }
    HRESULT STDMETHODCALLTYPE LockServer(BOOL lock) override {
        if (lock) {
            tamriplayer::ModuleAddRef();
        } else {
            tamriplayer::ModuleRelease();
        }
        return S_OK;
    }

private:
    // Private, so the object can end only through Release.
    ~ClassFactory() { tamriplayer::ModuleRelease(); }

    tamriplayer::PlayerControl::Kind m_kind;
    // Starts at one: the reference owned by whoever called new. DllGetClassObject drops it after
    // QueryInterface.
    LONG m_references = 1;
};
#pragma GCC diagnostic pop

}  // namespace

// Only a FreeLibrary unload (reserved null) unregisters the window classes. At process exit they
// are left alone.
extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
    if (reason == DLL_PROCESS_ATTACH) {
        g_instance = instance;
        DisableThreadLibraryCalls(instance);
    } else if (reason == DLL_PROCESS_DETACH && !reserved) {
        // Unloaded by FreeLibrary: no window of ours is left, so the classes can go.
        tamriplayer::PlayerControl::UnregisterWindowClasses();
        tamriplayer::PlayerCore::UnregisterWindowClass();
    }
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

// The new factory starts at one reference, and a successful QueryInterface adds the caller's.
// Release then leaves the caller with the only reference, or deletes the factory when
// QueryInterface failed.
STDAPI DllGetClassObject(REFCLSID clsid, REFIID iid, LPVOID* object) {
    if (!object) return E_POINTER;
    *object = nullptr;
    for (const ControlClass& control : kClasses) {
        if (!IsEqualCLSID(clsid, control.clsid)) continue;
        ClassFactory* factory = new (std::nothrow) ClassFactory(control.kind);
        if (!factory) return E_OUTOFMEMORY;
        const HRESULT hr = factory->QueryInterface(iid, object);
        factory->Release();
        return hr;
    }
    return CLASS_E_CLASSNOTAVAILABLE;
}

// S_FALSE while ModuleInUse reports true, which live factories and LockServer(TRUE) keep so
// through ModuleAddRef.
STDAPI DllCanUnloadNow() { return tamriplayer::ModuleInUse() ? S_FALSE : S_OK; }

HINSTANCE tamriplayer::ModuleInstance() { return g_instance; }

extern "C" const wchar_t* WINAPI PelboStandIn() noexcept { return L"TamriPlayer"; }
