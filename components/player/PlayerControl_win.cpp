/*
 * Implements an OLE control that comes in two kinds: a Window kind that owns a PlayerCore and
 * shows its state in a child window, and an event-source kind that has no core and fires events
 * through its own EventPoint connection point. The host drives it through IOleObject (site, verbs,
 * extent); in-place activation creates the child window and hands it to the core as its view, and
 * deactivation or destruction takes that view back before the window goes. Persistence keeps the
 * extent in a fixed little-endian stream record and a configuration path in a property bag. One
 * window procedure routes paint, clock timer, view-change, mouse and WM_COPYDATA injection
 * messages to the control, and a topmost popup follows the core's full-screen flag.
 */
#include "PlayerControl_win.h"

#include <oleauto.h>
#include <olectl.h>
#include <windowsx.h>

#include <vector>

#include "Injection.h"
#include "Journal_win.h"
#include "PlayerIds_win.h"
#include "PlayerPainter_win.h"
#include "PlayerView.h"
#include "settings/PlayRequestMessage.h"

namespace tamriplayer {
namespace {

using namespace player;
using namespace settings;

// Each class is registered on first need by RegisterWindowClass and removed again by
// UnregisterWindowClasses.
const wchar_t kWindowClass[] = L"TamriPlayerWindow";
const wchar_t kSourceClass[] = L"TamriPlayerEventSource";
const wchar_t kFullScreenClass[] = L"TamriPlayerFullScreen";
// The only timer id this file sets; OnMessage passes WM_TIMER with any other id on to
// DefWindowProcW.
const UINT_PTR kClockTimer = 1;
// Returned unchanged by GetMiscStatus whatever aspect is asked for.
const DWORD kMiscStatus = OLEMISC_ACTIVATEWHENVISIBLE | OLEMISC_SETCLIENTSITEFIRST |
                          OLEMISC_INSIDEOUT | OLEMISC_CANTLINKINSIDE | OLEMISC_RECOMPOSEONRESIZE;

// Per-kind counters that number the journal names, so the second window control created is
// "window#2"; InterlockedIncrement gives controls created at the same time distinct numbers.
LONG g_windowCount = 0;
LONG g_sourceCount = 0;

// Least significant byte first: 0x11223344 is stored as 44 33 22 11.
void WriteLittleEndian(BYTE* bytes, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[i] = static_cast<BYTE>(value >> (8 * i));
}

// Inverse of WriteLittleEndian: walks from bytes[3] down, shifting in each byte, so 44 33 22 11
// reads back as 0x11223344.
std::uint32_t ReadLittleEndian(const BYTE* bytes) {
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i) value = (value << 8) | bytes[i];
    return value;
}

// Returns true at once when the class already exists in this module, so Activate and
// FollowFullScreen can call it on every activation without failing on a second registration.
bool RegisterWindowClass(const wchar_t* name, WNDPROC procedure) {
    WNDCLASSEXW windowClass = {};
    windowClass.cbSize = sizeof(windowClass);
    if (GetClassInfoExW(ModuleInstance(), name, &windowClass)) return true;
    windowClass.style = CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS;
    windowClass.lpfnWndProc = procedure;
    windowClass.hInstance = ModuleInstance();
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.lpszClassName = name;
    return RegisterClassExW(&windowClass) != 0;
}

}  // namespace

// *object is cleared first so it is null on every failure path, including an interface the control
// does not support.
HRESULT PlayerControl::Create(Kind kind, REFIID iid, void** object) {
    if (!object) return E_POINTER;
    *object = nullptr;
    // The nothrow form turns an allocation failure into E_OUTOFMEMORY instead of an exception
    // leaving a COM call.
    PlayerControl* control = new (std::nothrow) PlayerControl(kind);
    if (!control) return E_OUTOFMEMORY;
    const HRESULT hr = control->QueryInterface(iid, object);
    control->Release();
    return hr;
}

// Windows refuses to unregister a class while windows of it still exist, so this only takes effect
// once every control window is gone.
void PlayerControl::UnregisterWindowClasses() {
    UnregisterClassW(kWindowClass, ModuleInstance());
    UnregisterClassW(kSourceClass, ModuleInstance());
    UnregisterClassW(kFullScreenClass, ModuleInstance());
}

// ModuleAddRef here pairs with ModuleRelease in the destructor. Which member is set decides the
// kind everywhere else: m_core makes the automation calls and injected state work, m_events
// enables the connection-point interface.
PlayerControl::PlayerControl(Kind kind) : m_kind(kind) {
    ModuleAddRef();
    m_extent.cx = kDefaultExtentWidth;
    m_extent.cy = kDefaultExtentHeight;
    if (m_kind == Kind::Window) {
        m_journalName = L"window#" + std::to_wstring(InterlockedIncrement(&g_windowCount));
        Journal(m_journalName, L"create");
        m_core = ComRef<PlayerCore>(PlayerCore::Create(), false);
    } else {
        m_journalName = L"source#" + std::to_wstring(InterlockedIncrement(&g_sourceCount));
        Journal(m_journalName, L"create");
        m_events = std::make_unique<EventPoint>(this, m_journalName);
    }
}

// Teardown runs in the reverse of activation: the full-screen popup, then the child window, then
// the core's view is cleared so the core keeps no window handle.
PlayerControl::~PlayerControl() {
    EndFullScreenWindow();
    if (m_window) DestroyWindow(m_window);
    if (m_core) m_core->SetView(nullptr);
    Journal(m_journalName, L"release");
    ModuleRelease();
}

// The two class ids are converted once, on the first call, and shared by all controls.
const CLSID& PlayerControl::ClassId() const {
    static const CLSID window = ToGuid(kPlayerWindowClassId);
    static const CLSID source = ToGuid(kEventSourceClassId);
    return m_kind == Kind::Window ? window : source;
}

const GUID& PlayerControl::DispatchId() const {
    return m_kind == Kind::Window ? kWindowDispatchId : kSourceDispatchId;
}

// --- IUnknown --------------------------------------------------------------------------

HRESULT PlayerControl::QueryInterface(REFIID iid, void** object) {
    // IUnknown and IOleObject give the same pointer, so identity checks through IUnknown agree;
    // IConnectionPointContainer is offered only by the event-source kind, and the dispatch
    // interface id differs per kind.
    if (!object) return E_POINTER;
    *object = nullptr;
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IOleObject)) {
        *object = static_cast<IOleObject*>(this);
    } else if (IsEqualIID(iid, IID_IOleWindow) || IsEqualIID(iid, IID_IOleInPlaceObject)) {
        *object = static_cast<IOleInPlaceObject*>(this);
    } else if (IsEqualIID(iid, IID_IOleInPlaceActiveObject)) {
        *object = static_cast<IOleInPlaceActiveObject*>(this);
    } else if (IsEqualIID(iid, IID_IOleControl)) {
        *object = static_cast<IOleControl*>(this);
    } else if (IsEqualIID(iid, IID_IViewObject) || IsEqualIID(iid, IID_IViewObject2)) {
        *object = static_cast<IViewObject2*>(this);
    } else if (IsEqualIID(iid, IID_IPersist) || IsEqualIID(iid, IID_IPersistStreamInit)) {
        *object = static_cast<IPersistStreamInit*>(this);
    } else if (IsEqualIID(iid, IID_IPersistPropertyBag)) {
        *object = static_cast<IPersistPropertyBag*>(this);
    } else if (IsEqualIID(iid, IID_IProvideClassInfo)) {
        *object = static_cast<IProvideClassInfo*>(this);
    } else if (IsEqualIID(iid, IID_IDispatch) || IsEqualIID(iid, DispatchId())) {
        *object = static_cast<IDispatch*>(this);
    } else if (m_events && IsEqualIID(iid, IID_IConnectionPointContainer)) {
        *object = static_cast<IConnectionPointContainer*>(this);
    } else {
        return E_NOINTERFACE;
    }
    // Every match takes a reference for the caller before S_OK.
    AddRef();
    return S_OK;
}

ULONG PlayerControl::AddRef() { return static_cast<ULONG>(InterlockedIncrement(&m_references)); }

ULONG PlayerControl::Release() {
    // The count is taken from the decrement's result, not from the member, because after delete
    // the member can no longer be read.
    const LONG count = InterlockedDecrement(&m_references);
    if (count == 0) delete this;
    return static_cast<ULONG>(count);
}

// --- IOleObject ------------------------------------------------------------------------

HRESULT PlayerControl::SetClientSite(IOleClientSite* site) {
    // A null site clears it, and Activate then refuses with E_UNEXPECTED until a site is set
    // again.
    m_site = ComRef<IOleClientSite>(site);
    Journal(m_journalName, site ? L"site set" : L"site cleared");
    return S_OK;
}

// The caller gets its own reference; with no site it gets null and still S_OK.
HRESULT PlayerControl::GetClientSite(IOleClientSite** site) {
    if (!site) return E_POINTER;
    *site = m_site.Get();
    if (*site) (*site)->AddRef();
    return S_OK;
}

HRESULT PlayerControl::SetHostNames(LPCOLESTR, LPCOLESTR) { return S_OK; }

// Deactivates first, which destroys the child window, then tells advise sinks; the save option is
// ignored.
HRESULT PlayerControl::Close(DWORD) {
    InPlaceDeactivate();
    if (m_adviseHolder) m_adviseHolder->SendOnClose();
    Journal(m_journalName, L"close");
    return S_OK;
}

HRESULT PlayerControl::SetMoniker(DWORD, IMoniker*) { return E_NOTIMPL; }

HRESULT PlayerControl::GetMoniker(DWORD, DWORD, IMoniker** moniker) {
    if (moniker) *moniker = nullptr;
    return E_NOTIMPL;
}

HRESULT PlayerControl::InitFromData(IDataObject*, BOOL, DWORD) { return E_NOTIMPL; }

HRESULT PlayerControl::GetClipboardData(DWORD, IDataObject** data) {
    if (data) *data = nullptr;
    return E_NOTIMPL;
}

// A site passed here is taken only when none is set yet. Primary, show and in-place verbs activate
// without UI, UIACTIVATE with it; an unknown negative verb gives E_NOTIMPL and an unknown positive
// one, say 3, OLEOBJ_S_INVALIDVERB.
HRESULT PlayerControl::DoVerb(LONG verb, LPMSG, IOleClientSite* site, LONG, HWND,
                              LPCRECT position) {
    if (site && !m_site) SetClientSite(site);
    switch (verb) {
        case OLEIVERB_PRIMARY:
        case OLEIVERB_SHOW:
        case OLEIVERB_INPLACEACTIVATE:
            return Activate(false, position);
        case OLEIVERB_UIACTIVATE:
            return Activate(true, position);
        case OLEIVERB_HIDE:
            // Hiding keeps the window and the activation state; only visibility changes.
            if (m_window) ShowWindow(m_window, SW_HIDE);
            return S_OK;
        case OLEIVERB_DISCARDUNDOSTATE:
            return S_OK;
        default:
            return verb < 0 ? E_NOTIMPL : OLEOBJ_S_INVALIDVERB;
    }
}

HRESULT PlayerControl::EnumVerbs(IEnumOLEVERB** verbs) {
    if (!verbs) return E_POINTER;
    return OleRegEnumVerbs(ClassId(), verbs);
}

HRESULT PlayerControl::Update() { return S_OK; }
HRESULT PlayerControl::IsUpToDate() { return S_OK; }

HRESULT PlayerControl::GetUserClassID(CLSID* clsid) { return GetClassID(clsid); }

HRESULT PlayerControl::GetUserType(DWORD form, LPOLESTR* name) {
    if (!name) return E_POINTER;
    return OleRegGetUserType(ClassId(), form, name);
}

// Only the content aspect is kept; a new extent marks the control dirty until Save with
// clearDirty, Load or InitNew.
HRESULT PlayerControl::SetExtent(DWORD aspect, SIZEL* size) {
    if (!size) return E_POINTER;
    if (aspect != DVASPECT_CONTENT) return DV_E_DVASPECT;
    m_extent = *size;
    m_dirty = true;
    return S_OK;
}

HRESULT PlayerControl::GetExtent(DWORD aspect, SIZEL* size) {
    if (!size) return E_POINTER;
    if (aspect != DVASPECT_CONTENT) return DV_E_DVASPECT;
    *size = m_extent;
    return S_OK;
}

// The advise holder is made on the first Advise; *connection stays 0 when that fails.
HRESULT PlayerControl::Advise(IAdviseSink* sink, DWORD* connection) {
    if (!connection) return E_POINTER;
    *connection = 0;
    if (!m_adviseHolder) {
        const HRESULT hr = CreateOleAdviseHolder(m_adviseHolder.Put());
        if (FAILED(hr)) return hr;
    }
    return m_adviseHolder->Advise(sink, connection);
}

HRESULT PlayerControl::Unadvise(DWORD connection) {
    // Without a holder no connection was ever made, so every cookie is unknown.
    return m_adviseHolder ? m_adviseHolder->Unadvise(connection) : OLE_E_NOCONNECTION;
}

HRESULT PlayerControl::EnumAdvise(IEnumSTATDATA** advise) {
    if (!advise) return E_POINTER;
    *advise = nullptr;
    // With no holder the answer is S_OK with a null enumerator.
    return m_adviseHolder ? m_adviseHolder->EnumAdvise(advise) : S_OK;
}

HRESULT PlayerControl::GetMiscStatus(DWORD, DWORD* status) {
    if (!status) return E_POINTER;
    *status = kMiscStatus;
    return S_OK;
}

HRESULT PlayerControl::SetColorScheme(LOGPALETTE*) { return E_NOTIMPL; }

// --- In-place activation ---------------------------------------------------------------

HRESULT PlayerControl::Activate(bool userInterface, const RECT* position) {
    // Two stages, each done once: site and window on the first call, UI activation when asked for
    // and not yet active. A later call with userInterface true only performs the UI stage.
    if (!m_site) return E_UNEXPECTED;
    if (!m_inPlaceSite) {
        ComRef<IOleInPlaceSite> site;
        if (FAILED(m_site->QueryInterface(IID_IOleInPlaceSite,
                                          reinterpret_cast<void**>(site.Put())))) {
            return E_NOINTERFACE;
        }
        // Anything but exactly S_OK, S_FALSE included, refuses activation.
        if (site->CanInPlaceActivate() != S_OK) return E_FAIL;
        site->OnInPlaceActivate();
        // Stored only after OnInPlaceActivate, so a site that refused is not kept.
        m_inPlaceSite = site;
    }
    if (!m_window) {
        HWND parent = nullptr;
        // The parent window, the frame and UI window interfaces and the default rectangle all come
        // from the in-place site.
        m_inPlaceSite->GetWindow(&parent);
        RECT place = {}, clip = {};
        OLEINPLACEFRAMEINFO frameInfo = {};
        frameInfo.cb = sizeof(frameInfo);
        m_inPlaceSite->GetWindowContext(m_frame.Put(), m_uiWindow.Put(), &place, &clip, &frameInfo);
        // A position from the caller overrides the site's rectangle.
        if (position) place = *position;
        const bool window = m_kind == Kind::Window;
        if (!RegisterWindowClass(window ? kWindowClass : kSourceClass, &WindowProc)) {
            return HRESULT_FROM_WIN32(GetLastError());
        }
        // The event-source control is never shown: it has nothing to show.
        m_window =
            CreateWindowExW(0, window ? kWindowClass : kSourceClass, L"TamriPlayer",
                            WS_CHILD | WS_CLIPSIBLINGS | (window ? WS_VISIBLE : 0), place.left,
                            place.top, place.right - place.left, place.bottom - place.top, parent,
                            nullptr, ModuleInstance(), this);
        // this goes in as the creation parameter; WindowProc stores it at WM_NCCREATE so later
        // messages reach this control.
        if (!m_window) return HRESULT_FROM_WIN32(GetLastError());
        // The core is given the window only after creation succeeded; the event-source kind has no
        // core.
        if (m_core) m_core->SetView(m_window);
        Journal(m_journalName, L"inplace-activate");
    }
    // UIDeactivate undoes these steps in the opposite order.
    if (userInterface && !m_uiActive) {
        m_uiActive = true;
        m_inPlaceSite->OnUIActivate();
        if (m_frame) m_frame->SetActiveObject(this, L"TamriPlayer");
        if (m_uiWindow) m_uiWindow->SetActiveObject(this, L"TamriPlayer");
        Journal(m_journalName, L"ui-activate");
    }
    return S_OK;
}

HRESULT PlayerControl::GetWindow(HWND* window) {
    if (!window) return E_POINTER;
    *window = m_window;
    return m_window ? S_OK : E_FAIL;
}

HRESULT PlayerControl::ContextSensitiveHelp(BOOL) { return E_NOTIMPL; }

// Order matters: UI state first, then the popup, then m_window is cleared before DestroyWindow so
// messages sent during destruction fail OnMessage's window == m_window checks and view-change or
// injection is ignored.
HRESULT PlayerControl::InPlaceDeactivate() {
    UIDeactivate();
    EndFullScreenWindow();
    if (m_window) {
        if (m_core) m_core->SetView(nullptr);
        HWND window = m_window;
        m_window = nullptr;
        DestroyWindow(window);
        Journal(m_journalName, L"inplace-deactivate");
    }
    m_frame.Reset();
    m_uiWindow.Reset();
    // Moving the site out empties m_inPlaceSite before the site is told, so a second call, even
    // from inside OnInPlaceDeactivate, does nothing.
    if (ComRef<IOleInPlaceSite> site = std::move(m_inPlaceSite)) site->OnInPlaceDeactivate();
    return S_OK;
}

HRESULT PlayerControl::UIDeactivate() {
    if (!m_uiActive) return S_OK;
    m_uiActive = false;
    if (m_uiWindow) m_uiWindow->SetActiveObject(nullptr, nullptr);
    if (m_frame) m_frame->SetActiveObject(nullptr, nullptr);
    if (m_inPlaceSite) m_inPlaceSite->OnUIDeactivate(FALSE);
    Journal(m_journalName, L"ui-deactivate");
    return S_OK;
}

// The clip rectangle is ignored; before activation there is no window and the call only succeeds.
HRESULT PlayerControl::SetObjectRects(LPCRECT position, LPCRECT) {
    if (!position) return E_POINTER;
    if (m_window) {
        MoveWindow(m_window, position->left, position->top, position->right - position->left,
                   position->bottom - position->top, TRUE);
    }
    return S_OK;
}

HRESULT PlayerControl::ReactivateAndUndo() { return E_NOTIMPL; }
// S_FALSE means the key was not handled, so the host goes on processing it.
HRESULT PlayerControl::TranslateAccelerator(LPMSG) { return S_FALSE; }
HRESULT PlayerControl::OnFrameWindowActivate(BOOL) { return S_OK; }
HRESULT PlayerControl::OnDocWindowActivate(BOOL) { return S_OK; }
HRESULT PlayerControl::ResizeBorder(LPCRECT, IOleInPlaceUIWindow*, BOOL) { return S_OK; }
HRESULT PlayerControl::EnableModeless(BOOL) { return S_OK; }

// --- IOleControl -----------------------------------------------------------------------

HRESULT PlayerControl::GetControlInfo(CONTROLINFO* info) {
    if (!info) return E_POINTER;
    // A structure smaller than CONTROLINFO is refused; a valid one reports no accelerators and no
    // flags.
    if (info->cb < sizeof(CONTROLINFO)) return E_INVALIDARG;
    info->hAccel = nullptr;
    info->cAccel = 0;
    info->dwFlags = 0;
    return S_OK;
}

HRESULT PlayerControl::OnMnemonic(MSG*) { return E_NOTIMPL; }
HRESULT PlayerControl::OnAmbientPropertyChange(DISPID) { return S_OK; }
HRESULT PlayerControl::FreezeEvents(BOOL) { return S_OK; }

// --- IViewObject2 ----------------------------------------------------------------------

HRESULT PlayerControl::Draw(DWORD aspect, LONG, void*, DVTARGETDEVICE*, HDC, HDC dc,
                            LPCRECTL bounds, LPCRECTL, BOOL(STDMETHODCALLTYPE*)(ULONG_PTR),
                            ULONG_PTR) {
    // Paints straight into the host's DC at the given bounds with the current time, using the same
    // painter as the window; the other DCs, the target device and the continue callback are
    // ignored.
    if (aspect != DVASPECT_CONTENT) return DV_E_DVASPECT;
    if (!dc || !bounds) return E_INVALIDARG;
    const RECT area = {bounds->left, bounds->top, bounds->right, bounds->bottom};
    SYSTEMTIME now = {};
    GetLocalTime(&now);
    PaintPlayer(dc, area, State(), now);
    return S_OK;
}

HRESULT PlayerControl::GetColorSet(DWORD, LONG, void*, DVTARGETDEVICE*, HDC, LOGPALETTE** colours) {
    // S_FALSE with a null palette means the control asks for no particular colour set.
    if (colours) *colours = nullptr;
    return S_FALSE;
}

HRESULT PlayerControl::Freeze(DWORD, LONG, void*, DWORD* freeze) {
    if (freeze) *freeze = 0;
    return E_NOTIMPL;
}

HRESULT PlayerControl::Unfreeze(DWORD) { return E_NOTIMPL; }

HRESULT PlayerControl::SetAdvise(DWORD aspects, DWORD flags, IAdviseSink* sink) {
    // SetAdvise replaces the stored aspects, flags and sink; GetAdvise hands back copies, with a
    // reference added to the sink.
    m_viewAspects = aspects;
    m_viewFlags = flags;
    m_viewSink = ComRef<IAdviseSink>(sink);
    return S_OK;
}

HRESULT PlayerControl::GetAdvise(DWORD* aspects, DWORD* flags, IAdviseSink** sink) {
    if (aspects) *aspects = m_viewAspects;
    if (flags) *flags = m_viewFlags;
    if (sink) {
        *sink = m_viewSink.Get();
        if (*sink) (*sink)->AddRef();
    }
    return S_OK;
}

// Index and target device are ignored; this answers exactly as IOleObject::GetExtent does.
HRESULT PlayerControl::GetExtent(DWORD aspect, LONG, DVTARGETDEVICE*, LPSIZEL size) {
    return GetExtent(aspect, size);
}

// --- Persistence -----------------------------------------------------------------------

HRESULT PlayerControl::GetClassID(CLSID* clsid) {
    if (!clsid) return E_POINTER;
    *clsid = ClassId();
    return S_OK;
}

HRESULT PlayerControl::IsDirty() { return m_dirty ? S_OK : S_FALSE; }

// The stream record is read whole: magic at offset 0, version at 4, width at 8, height at 12, each
// 4 bytes little-endian. A short read, a wrong magic or a wrong version is refused with the extent
// left untouched.
HRESULT PlayerControl::Load(IStream* stream) {
    if (!stream) return E_POINTER;
    BYTE bytes[kPersistSize] = {};
    ULONG read = 0;
    const HRESULT hr = stream->Read(bytes, kPersistSize, &read);
    if (FAILED(hr)) return hr;
    if (read != kPersistSize || ReadLittleEndian(bytes) != kPersistMagic ||
        ReadLittleEndian(bytes + 4) != kPersistVersion) {
        Journal(m_journalName, L"load stream refused");
        return STG_E_INVALIDHEADER;
    }
    // Casting to LONG makes a stored value of 0x80000000 or more negative, so 0xFFFFFFFF reads as
    // -1 and is refused below.
    const LONG width = static_cast<LONG>(ReadLittleEndian(bytes + 8));
    const LONG height = static_cast<LONG>(ReadLittleEndian(bytes + 12));
    if (width < 0 || height < 0) return STG_E_INVALIDHEADER;
    m_extent.cx = width;
    m_extent.cy = height;
    // A freshly loaded extent counts as unchanged.
    m_dirty = false;
    Journal(m_journalName,
            L"load stream " + std::to_wstring(width) + L"x" + std::to_wstring(height));
    return S_OK;
}

// Writes the same layout Load expects; a short write returns STG_E_WRITEFAULT and the dirty flag
// is cleared only after a full write.
HRESULT PlayerControl::Save(IStream* stream, BOOL clearDirty) {
    if (!stream) return E_POINTER;
    BYTE bytes[kPersistSize] = {};
    WriteLittleEndian(bytes, kPersistMagic);
    WriteLittleEndian(bytes + 4, kPersistVersion);
    WriteLittleEndian(bytes + 8, static_cast<std::uint32_t>(m_extent.cx));
    WriteLittleEndian(bytes + 12, static_cast<std::uint32_t>(m_extent.cy));
    ULONG written = 0;
    const HRESULT hr = stream->Write(bytes, kPersistSize, &written);
    if (FAILED(hr)) return hr;
    if (written != kPersistSize) return STG_E_WRITEFAULT;
    if (clearDirty) m_dirty = false;
    return S_OK;
}

HRESULT PlayerControl::GetSizeMax(ULARGE_INTEGER* size) {
    if (!size) return E_POINTER;
    // The record has a fixed size, so the maximum is exact.
    size->QuadPart = kPersistSize;
    return S_OK;
}

// Resets only the extent; a configuration path from the property bag is left alone.
HRESULT PlayerControl::InitNew() {
    m_extent.cx = kDefaultExtentWidth;
    m_extent.cy = kDefaultExtentHeight;
    m_dirty = false;
    Journal(m_journalName, L"init-new");
    return S_OK;
}

HRESULT PlayerControl::Load(IPropertyBag* bag, IErrorLog* log) {
    if (!bag) return E_POINTER;
    VARIANT value;
    VariantInit(&value);
    V_VT(&value) = VT_BSTR;
    // The bag is asked for a string; SysStringLen lets the copy keep the whole BSTR, embedded
    // nulls included.
    const HRESULT hr = bag->Read(L"configuration", &value, log);
    std::wstring path;
    const bool found = SUCCEEDED(hr) && V_VT(&value) == VT_BSTR && V_BSTR(&value);
    if (found) path.assign(V_BSTR(&value), SysStringLen(V_BSTR(&value)));
    // A bag that answers without a string leaves the value as the control gave it.
    if (V_VT(&value) != VT_BSTR || V_BSTR(&value)) VariantClear(&value);
    // A missing or empty path is not an error: the call succeeds and any earlier
    // m_bagConfiguration is kept.
    if (!found || path.empty()) {
        Journal(m_journalName, L"bag read configuration missing");
        return S_OK;
    }
    // Stored for the property-bag Save, then passed to PlayerCore::ShareConfiguration, which is
    // called on the class, not on this control's core, so it runs for the event-source kind too.
    m_bagConfiguration = path;
    VARIANT shown = StringValue(path);
    Journal(m_journalName, L"bag read configuration " + ValueText(shown));
    VariantClear(&shown);
    PlayerCore::ShareConfiguration(path);
    return S_OK;
}

// The configuration is written only when one was loaded; the third argument is ignored and
// clearDirty applies only on success.
HRESULT PlayerControl::Save(IPropertyBag* bag, BOOL clearDirty, BOOL) {
    if (!bag) return E_POINTER;
    if (!m_bagConfiguration.empty()) {
        VARIANT value = StringValue(m_bagConfiguration);
        const HRESULT hr = bag->Write(L"configuration", &value);
        VariantClear(&value);
        if (FAILED(hr)) return hr;
    }
    if (clearDirty) m_dirty = false;
    return S_OK;
}

HRESULT PlayerControl::GetClassInfo(ITypeInfo** info) { return OwnTypeInfo(ClassId(), info); }

// --- Events and automation -------------------------------------------------------------

HRESULT PlayerControl::EnumConnectionPoints(IEnumConnectionPoints** points) {
    // Only the event-source kind has connection points; the window kind answers with errors here,
    // and QueryInterface never gives it this interface.
    if (!m_events) {
        if (points) *points = nullptr;
        return E_UNEXPECTED;
    }
    return EnumerateOnePoint(m_events.get(), points);
}

HRESULT PlayerControl::FindConnectionPoint(REFIID iid, IConnectionPoint** point) {
    if (!m_events) {
        if (point) *point = nullptr;
        return CONNECT_E_NOCONNECTION;
    }
    return m_events->Find(iid, point);
}

HRESULT PlayerControl::GetTypeInfoCount(UINT* count) {
    if (!count) return E_POINTER;
    *count = 1;
    return S_OK;
}

HRESULT PlayerControl::GetTypeInfo(UINT index, LCID, ITypeInfo** info) {
    if (!info) return E_POINTER;
    *info = nullptr;
    if (index != 0) return DISP_E_BADINDEX;
    return OwnTypeInfo(DispatchId(), info);
}

HRESULT PlayerControl::GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) {
    // Names resolve through the same type information GetTypeInfo returns; the interface id and
    // locale are ignored.
    ComRef<ITypeInfo> info;
    const HRESULT hr = OwnTypeInfo(DispatchId(), info.Put());
    if (FAILED(hr)) return hr;
    return info->GetIDsOfNames(names, count, ids);
}

HRESULT PlayerControl::Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* parameters,
                              VARIANT* result, EXCEPINFO*, UINT* argumentError) {
    // Every call is journalled after it runs, as "method <id> <arguments>", with " -> <value>" for
    // a non-empty result or " failed" on error.
    const HRESULT hr = Call(id, flags, parameters, result, argumentError);
    std::wstring line = L"method " + std::to_wstring(id) + L" " + ArgumentsText(parameters);
    if (SUCCEEDED(hr) && result && V_VT(result) != VT_EMPTY) line += L" -> " + ValueText(*result);
    if (FAILED(hr)) line += L" failed";
    Journal(m_journalName, line);
    return hr;
}

HRESULT PlayerControl::Call(DISPID id, WORD flags, DISPPARAMS* parameters, VARIANT* result,
                            UINT* argumentError) {
    // Only the window kind dispatches; a property put, or any call on the event-source kind, is
    // DISP_E_MEMBERNOTFOUND. Any old result is cleared before being filled.
    if (!parameters) return E_INVALIDARG;
    if (!m_core || !(flags & (DISPATCH_METHOD | DISPATCH_PROPERTYGET))) {
        return DISP_E_MEMBERNOTFOUND;
    }
    if (result) VariantClear(result);
    switch (id) {
        case window::kGetPlayer: {
            if (parameters->cArgs != 0) return DISP_E_BADPARAMCOUNT;
            if (result) {
                V_VT(result) = VT_UNKNOWN;
                // The core goes back as IUnknown through its IDispatch face, with a reference
                // added for the caller.
                V_UNKNOWN(result) = static_cast<IDispatch*>(m_core.Get());
                m_core->AddRef();
            }
            return S_OK;
        }
        case window::kPlayLive: {
            if (parameters->cArgs != 1) return DISP_E_BADPARAMCOUNT;
            std::wstring address;
            const HRESULT hr = StringArgument(parameters, 0, address, argumentError);
            if (FAILED(hr)) return hr;
            m_core->PlayLive(address);
            // The result is true once PlayLive was called; its own outcome is not consulted.
            if (result) {
                V_VT(result) = VT_BOOL;
                V_BOOL(result) = VARIANT_TRUE;
            }
            return S_OK;
        }
        case window::kStopLive:
            if (parameters->cArgs != 0) return DISP_E_BADPARAMCOUNT;
            m_core->StopLive();
            return S_OK;
        default:
            return DISP_E_MEMBERNOTFOUND;
    }
}

// --- The window ------------------------------------------------------------------------

bool PlayerControl::Inject(const COPYDATASTRUCT* data) {
    // Refuses a wrong tag, missing data, an odd byte count (cbData 7 cannot hold whole wide
    // characters) or more than 64 KiB, which is 32768 wide characters.
    if (!data || data->dwData != kInjectionTag || !data->lpData ||
        data->cbData % sizeof(wchar_t) != 0 || data->cbData > 64 * 1024) {
        return false;
    }
    // The length comes from cbData, so the text needs no terminating null.
    const std::wstring text(static_cast<const wchar_t*>(data->lpData),
                            data->cbData / sizeof(wchar_t));
    Injection injection;
    std::string error;
    if (!ParseInjection(SplitFields(text), injection, error)) {
        Journal(m_journalName, L"inject refused: " + std::wstring(error.begin(), error.end()));
        return false;
    }
    switch (injection.kind) {
        // A command event gets its text first, then the numbers. The window kind raises through
        // its core; the event-source kind fires through its own connection point.
        case Injection::Kind::Event: {
            std::vector<VARIANT> arguments;
            if (injection.eventId == event::kCommand) {
                arguments.push_back(StringValue(injection.text));
            }
            for (std::int32_t number : injection.numbers) arguments.push_back(NumberValue(number));
            Journal(m_journalName, L"inject event " + std::to_wstring(injection.eventId));
            if (m_core) {
                m_core->RaiseEvent(injection.eventId, std::move(arguments));
            } else {
                // Holds a reference while sinks run, so a sink that releases the control during
                // Fire cannot delete it mid-call.
                ComRef<PlayerControl> keep(this);
                m_events->Fire(injection.eventId, std::move(arguments));
            }
            return true;
        }
        case Injection::Kind::SetPlayState:
            if (!m_core) return false;
            Journal(m_journalName, L"inject state " + std::to_wstring(injection.numbers[0]));
            m_core->SetPlayState(injection.numbers[0]);
            return true;
        case Injection::Kind::SetFullScreen:
            if (!m_core) return false;
            Journal(m_journalName, L"inject fullscreen " + std::to_wstring(injection.numbers[0]));
            // Only exactly 1 turns full screen on; 2 or 0 turns it off.
            m_core->SetFullScreen(injection.numbers[0] == 1);
            return true;
        case Injection::Kind::PlayRequest: {
            // The record only points into injection's strings, which stay alive through the
            // synchronous SendMessageW below.
            PlayRequestMessage record = {};
            record.magic = kPlayRequestMagic;
            record.size = sizeof(record);
            for (unsigned i = 0; i < kPlayRequestFieldCount; ++i) {
                record.fields[i] = injection.request[i].c_str();
                record.lengths[i] = static_cast<std::uint32_t>(injection.request[i].size());
            }
            // The request goes to the top-level window; if the control window is itself the root,
            // or has none, nothing is sent.
            HWND top = GetAncestor(m_window, GA_ROOT);
            Journal(m_journalName, L"inject play request");
            if (!top || top == m_window) return false;
            // The injection comes sent from another process; the request goes out as the
            // player's own, from its thread, once that sender has its answer (the client
            // takes no play request made on behalf of another thread's message).
            ReplyMessage(TRUE);
            SendMessageW(top, kPlayRequestMessage, reinterpret_cast<WPARAM>(&record), 0);
            return true;
        }
    }
    // Reached only for a kind not handled above, which is refused.
    return false;
}

LRESULT CALLBACK PlayerControl::WindowProc(HWND window, UINT message, WPARAM wParam,
                                           LPARAM lParam) {
    // One procedure serves all three classes. The control pointer from CreateWindowExW is stored
    // at WM_NCCREATE and cleared at WM_NCDESTROY, so late messages fall to DefWindowProcW; a popup
    // destroyed from elsewhere, for example with its owner, is forgotten here.
    if (message == WM_NCCREATE) {
        const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        SetWindowLongPtrW(window, GWLP_USERDATA,
                          reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* control = reinterpret_cast<PlayerControl*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (message == WM_NCDESTROY) {
        SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        if (control && window == control->m_fullScreenWindow) control->m_fullScreenWindow = nullptr;
    }
    // The creation and final destruction messages always take the default path and never reach
    // OnMessage.
    if (!control || message == WM_NCCREATE || message == WM_NCDESTROY) {
        return DefWindowProcW(window, message, wParam, lParam);
    }
    return control->OnMessage(window, message, wParam, lParam);
}

LRESULT PlayerControl::OnMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // The same handler serves the child window and the full-screen popup; this flag tells them
    // apart.
    const bool fullScreenWindow = window == m_fullScreenWindow;
    switch (message) {
        case WM_PAINT:
            OnPaint(window);
            return 0;
        case WM_ERASEBKGND:
            // Nonzero claims the background as erased; OnPaint covers the whole area, so nothing
            // flashes between the two.
            return 1;
        case WM_TIMER:
            if (wParam != kClockTimer) break;
            OnClockTimer(window);
            return 0;
        case kViewChangedMessage:
            // Only the main window acts on a view change; it repaints both windows and brings the
            // popup in line with the state.
            if (window == m_window) OnStateChanged();
            return 0;
        case WM_COPYDATA:
            if (window != m_window) break;
            return Inject(reinterpret_cast<const COPYDATASTRUCT*>(lParam)) ? TRUE : FALSE;
        case WM_LBUTTONDOWN:
        case WM_RBUTTONDOWN:
            OnMousePress(message, wParam, lParam);
            return 0;
        case WM_KEYDOWN:
            if (!fullScreenWindow || wParam != VK_ESCAPE) break;
            LeaveFullScreenAsTheUserWould();
            return 0;
        case WM_CLOSE:
            // Alt+F4 on the full-screen picture leaves full screen; the player stays.
            if (!fullScreenWindow) break;
            LeaveFullScreenAsTheUserWould();
            return 0;
        default:
            break;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

const PlayerState& PlayerControl::State() const {
    // The event-source kind has no core, so it paints a default-constructed state.
    static const PlayerState kNothing;
    return m_core ? m_core->State() : kNothing;
}

void PlayerControl::OnPaint(HWND window) {
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(window, &paint);
    RECT client;
    GetClientRect(window, &client);
    SYSTEMTIME now = {};
    GetLocalTime(&now);
    const RECT& part = paint.rcPaint;
    // An empty paint area draws nothing, but EndPaint still runs so the area is validated.
    const int width = part.right - part.left, height = part.bottom - part.top;
    if (dc && client.right > 0 && client.bottom > 0 && width > 0 && height > 0) {
        // Drawn off screen first, so that nothing flickers; only the part to be painted (the
        // clock, once a second) is kept, the rest of the drawing is clipped away.
        HDC memory = CreateCompatibleDC(dc);
        HBITMAP bitmap = CreateCompatibleBitmap(dc, width, height);
        HGDIOBJ old = SelectObject(memory, bitmap);
        // Shifting the origin lets the painter work in client coordinates on a bitmap only the
        // size of the part: for rcPaint (100,20)-(160,40) the bitmap is 60x20 and client point
        // (100,20) lands at bitmap (0,0).
        SetViewportOrgEx(memory, -part.left, -part.top, nullptr);
        PaintPlayer(memory, client, State(), now);
        BitBlt(dc, part.left, part.top, width, height, memory, part.left, part.top, SRCCOPY);
        SelectObject(memory, old);
        DeleteObject(bitmap);
        DeleteDC(memory);
    }
    EndPaint(window, &paint);
    // The clock is drawn again at its next second only while it is seen: a hidden window
    // gets no paint, so its clock stops here until it shows again.
    if (ClockRunsIn(window)) {
        // Armed for the next second boundary of the time just painted; OnClockTimer kills it
        // again, so it acts as a one-shot.
        SetTimer(window, kClockTimer, MillisecondsToNextSecond(now.wMilliseconds), nullptr);
    } else {
        KillTimer(window, kClockTimer);
    }
}

// Collects whether the window is visible, its top-level window minimised, or the main window
// covered by the popup, and lets ClockRuns decide from these, the composed scene and the layout.
bool PlayerControl::ClockRunsIn(HWND window) const {
    RECT client = {};
    GetClientRect(window, &client);
    HWND root = GetAncestor(window, GA_ROOT);
    Sight sight;
    sight.visible = IsWindowVisible(window) != FALSE;
    sight.minimised = root && IsIconic(root);
    sight.behindFullScreen = window == m_window && m_fullScreenWindow;
    return ClockRuns(ComposeScene(ViewInputOf(State())), LayOut(client.right, client.bottom),
                     sight);
}

void PlayerControl::OnClockTimer(HWND window) {
    // Killed first, then only the clock's box is invalidated; the resulting paint arms the timer
    // again if the clock still runs.
    KillTimer(window, kClockTimer);
    if (!ClockRunsIn(window)) return;
    RECT client = {};
    GetClientRect(window, &client);
    const Box clock = LayOut(client.right, client.bottom).clock;
    const RECT part = {clock.left, clock.top, clock.right, clock.bottom};
    InvalidateRect(window, &part, FALSE);
}

void PlayerControl::OnStateChanged() {
    InvalidateRect(m_window, nullptr, FALSE);
    FollowFullScreen();
    if (m_fullScreenWindow) InvalidateRect(m_fullScreenWindow, nullptr, FALSE);
}

void PlayerControl::OnMousePress(UINT message, WPARAM wParam, LPARAM lParam) {
    if (!m_core) return;
    // Shift is 1, Ctrl 2, both 3; the button is 1 for left, 2 for right; the coordinates are
    // signed and client-relative.
    const LONG shift = ((wParam & MK_SHIFT) ? 1 : 0) | ((wParam & MK_CONTROL) ? 2 : 0);
    m_core->RaiseEvent(event::kMousePress,
                       {NumberValue(message == WM_LBUTTONDOWN ? 1 : 2), NumberValue(shift),
                        NumberValue(GET_X_LPARAM(lParam)), NumberValue(GET_Y_LPARAM(lParam))});
}

void PlayerControl::FollowFullScreen() {
    // Acts only on a change: the wish needs the main window and the full-screen flag, and is
    // compared with whether the popup exists.
    const bool wanted = m_window && State().fullScreen;
    if (wanted == (m_fullScreenWindow != nullptr)) return;
    if (!wanted) {
        EndFullScreenWindow();
        return;
    }
    if (!RegisterWindowClass(kFullScreenClass, &WindowProc)) return;
    // Owned by the top-level window: it goes with it when it is minimised, and has no
    // task-bar button of its own.
    HWND owner = GetAncestor(m_window, GA_ROOT);
    // Starts as the primary screen's size, replaced by the nearest monitor's rectangle when
    // available, so the picture covers the monitor showing the player.
    RECT screen = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    MONITORINFO monitor = {};
    monitor.cbSize = sizeof(monitor);
    if (GetMonitorInfoW(MonitorFromWindow(m_window, MONITOR_DEFAULTTONEAREST), &monitor)) {
        screen = monitor.rcMonitor;
    }
    // Topmost, as a full-screen picture covers the task bar too.
    m_fullScreenWindow =
        CreateWindowExW(WS_EX_TOPMOST, kFullScreenClass, L"TamriPlayer", WS_POPUP | WS_VISIBLE,
                        screen.left, screen.top, screen.right - screen.left,
                        screen.bottom - screen.top, owner, nullptr, ModuleInstance(), this);
}

void PlayerControl::LeaveFullScreenAsTheUserWould() {
    // Goes through the core instead of destroying the popup, so the full-screen flag and the popup
    // stay in step; FollowFullScreen removes the popup once the state says so.
    if (m_core) m_core->SetFullScreen(false);
}

void PlayerControl::EndFullScreenWindow() {
    // The field is cleared before DestroyWindow, so WM_NCDESTROY and any re-entrant call already
    // see no popup.
    if (!m_fullScreenWindow) return;
    HWND window = m_fullScreenWindow;
    m_fullScreenWindow = nullptr;
    DestroyWindow(window);
    // The player window comes out from behind it: its clock runs again.
    if (m_window) InvalidateRect(m_window, nullptr, FALSE);
}

}  // namespace tamriplayer
