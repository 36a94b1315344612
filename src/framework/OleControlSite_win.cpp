/*
 * Hosts one ActiveX control inside a container window. The site is reference-counted, and its
 * nested interface objects forward QueryInterface, AddRef and Release to InternalQueryInterface,
 * InternalAddRef and InternalRelease. CreateControl creates or loads the control, gives it its
 * size in HIMETRIC and activates it in place. During activation the control calls back through
 * these interfaces and fills in the in-place and active-object pointers that moving and keyboard
 * translation use later. DestroyControl undoes activation, event connections and the client site,
 * and the container calls it before releasing the site.
 */
#include "framework/OleControlSite_win.h"

#include <olectl.h>

#include <utility>

#include "framework/OleControlContainer_win.h"

namespace framework {

namespace {

// A HIMETRIC unit is a hundredth of a millimetre, so one inch is 2540 of them.
constexpr long kHimetricPerInch = 2540;

template <typename T>
platform::ComPtr<T> Query(IUnknown* object, REFIID iid) {
    platform::ComPtr<T> result;
    // The HRESULT is ignored. COM leaves the out pointer null on failure, so callers test the
    // returned pointer for emptiness instead.
    if (object) object->QueryInterface(iid, reinterpret_cast<void**>(result.Put()));
    return result;
}

template <typename T>
platform::ComPtr<T> Share(T* object) {
    platform::ComPtr<T> result;
    if (object) {
        // The AddRef gives the returned pointer a reference of its own, separate from the
        // caller's.
        object->AddRef();
        *result.Put() = object;
    }
    return result;
}

SIZE ScreenDpi() {
    HDC screen = GetDC(nullptr);
    SIZE dpi = {96, 96};
    if (screen) {
        dpi.cx = GetDeviceCaps(screen, LOGPIXELSX);
        dpi.cy = GetDeviceCaps(screen, LOGPIXELSY);
        ReleaseDC(nullptr, screen);
    }
    // The value falls back to 96 when no screen DC is available or a device reports zero. The
    // divisions in PixelsToHimetric, SetFont and TransformCoords therefore never divide by zero.
    if (dpi.cx <= 0) dpi.cx = 96;
    if (dpi.cy <= 0) dpi.cy = 96;
    return dpi;
}

SIZEL PixelsToHimetric(LONG cx, LONG cy) {
    SIZE dpi = ScreenDpi();
    // MulDiv rounds to the nearest value. For example, 100 pixels at 96 dpi gives 254000 / 96 =
    // 2645.8, so the result is 2646 HIMETRIC.
    return {MulDiv(cx, kHimetricPerInch, dpi.cx), MulDiv(cy, kHimetricPerInch, dpi.cy)};
}

// A stream over a copy of the persisted bytes.
platform::ComPtr<IStream> MemoryStream(const std::vector<uint8_t>& bytes) {
    platform::ComPtr<IStream> stream;
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
    if (!memory) return stream;
    if (void* target = GlobalLock(memory)) {
        memcpy(target, bytes.data(), bytes.size());
        GlobalUnlock(memory);
        // The TRUE argument hands the memory to the stream, so GlobalFree runs only when no stream
        // took ownership.
        if (SUCCEEDED(CreateStreamOnHGlobal(memory, TRUE, stream.Put()))) return stream;
    }
    GlobalFree(memory);
    return stream;
}

void SetBool(VARIANT* value, bool flag) {
    value->vt = VT_BOOL;
    value->boolVal = flag ? VARIANT_TRUE : VARIANT_FALSE;
}

void SetColour(VARIANT* value, OLE_COLOR colour) {
    value->vt = VT_I4;
    value->lVal = static_cast<LONG>(colour);
}

// The container's font as an automation font object.
bool SetFont(VARIANT* value, HWND container) {
    // The container's WM_GETFONT font is used, or the stock GUI font when the window has none set.
    HFONT font = reinterpret_cast<HFONT>(SendMessageW(container, WM_GETFONT, 0, 0));
    if (!font) font = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    LOGFONTW logFont = {};
    if (!GetObjectW(font, sizeof(logFont), &logFont)) return false;
    SIZE dpi = ScreenDpi();
    // lfHeight can be negative or positive, so its size is taken as the absolute value. For
    // example, -16 at 96 dpi gives 16 * 72 * 10000 / 96 = 120000, which is 12 points.
    LONG height = logFont.lfHeight < 0 ? -logFont.lfHeight : logFont.lfHeight;
    FONTDESC description = {};
    description.cbSizeofstruct = sizeof(description);
    description.lpstrName = logFont.lfFaceName;
    // Points in units of 1/10000.
    description.cySize.int64 = static_cast<LONGLONG>(height) * 72 * 10000 / dpi.cy;
    description.sWeight = static_cast<SHORT>(logFont.lfWeight);
    description.sCharset = logFont.lfCharSet;
    description.fItalic = logFont.lfItalic;
    description.fUnderline = logFont.lfUnderline;
    description.fStrikethrough = logFont.lfStrikeOut;
    IDispatch* fontObject = nullptr;
    if (FAILED(OleCreateFontIndirect(&description, IID_IFontDisp,
                                     reinterpret_cast<void**>(&fontObject)))) {
        return false;
    }
    // The variant carries the font object's one reference to whoever receives the property.
    value->vt = VT_DISPATCH;
    value->pdispVal = fontObject;
    return true;
}

}  // namespace

COleControlSite::COleControlSite(COleControlContainer* container) : m_container(container) {}

COleControlSite::~COleControlSite() = default;

ULONG COleControlSite::InternalAddRef() { return ++m_refs; }

ULONG COleControlSite::InternalRelease() {
    ULONG remaining = --m_refs;
    // At zero the site deletes itself, and the interface objects it contains go with it. Nothing
    // may touch the site after a release that returned 0.
    if (remaining == 0) delete this;
    return remaining;
}

HRESULT COleControlSite::InternalQueryInterface(REFIID iid, void** object) {
    if (!object) return E_POINTER;
    *object = nullptr;
    // GetInterface returns an interior pointer without a reference. The AddRef here is the
    // reference the caller owns.
    IUnknown* found = GetInterface(iid);
    if (!found) return E_NOINTERFACE;
    found->AddRef();
    *object = found;
    return S_OK;
}

IUnknown* COleControlSite::GetInterface(REFIID iid) {
    // IUnknown maps to the client site's pointer, so every query for IUnknown gives the same
    // identity.
    if (iid == IID_IUnknown || iid == IID_IOleClientSite) return &m_xOleClientSite;
    // IOleInPlaceSite derives from IOleWindow, so one object answers both.
    if (iid == IID_IOleWindow || iid == IID_IOleInPlaceSite) return &m_xOleIPSite;
    if (iid == IID_IOleControlSite) return &m_xOleControlSite;
    // Controls query their client site for IDispatch to read ambient properties, which
    // XAmbientProps serves.
    if (iid == IID_IDispatch) return &m_xAmbientProps;
    return nullptr;
}

HWND COleControlSite::ContainerWindow() const {
    return m_container ? m_container->Window() : nullptr;
}

RECT COleControlSite::ClipRect() const {
    RECT clip = m_rect;
    // The clip is the container's whole client area. Without a container, the control's own
    // rectangle is used.
    if (HWND container = ContainerWindow()) GetClientRect(container, &clip);
    return clip;
}

HRESULT COleControlSite::CreateOrLoad(REFCLSID clsid, const std::vector<uint8_t>& persisted) {
    // A site holds at most one control. A second create fails and leaves the first control alone.
    if (m_object) return E_UNEXPECTED;
    HRESULT hr = CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown,
                                  reinterpret_cast<void**>(m_unknown.Put()));
    if (FAILED(hr)) return hr;
    m_object = Query<IOleObject>(m_unknown.Get(), IID_IOleObject);
    if (!m_object) {
        m_unknown.Reset();
        return E_NOINTERFACE;
    }
    DWORD misc = 0;
    m_object->GetMiscStatus(DVASPECT_CONTENT, &misc);
    // Controls flagged OLEMISC_SETCLIENTSITEFIRST get the site before their state is loaded or
    // initialised. All other controls get it only after that.
    const bool siteFirst = (misc & OLEMISC_SETCLIENTSITEFIRST) != 0;
    if (siteFirst) {
        hr = m_object->SetClientSite(&m_xOleClientSite);
        m_clientSiteSet = SUCCEEDED(hr);
    }
    if (SUCCEEDED(hr)) {
        auto persist = Query<IPersistStreamInit>(m_unknown.Get(), IID_IPersistStreamInit);
        // Persisted bytes restore the saved state; otherwise InitNew starts a fresh one. A control
        // without IPersistStreamInit skips both, and hr keeps its earlier success.
        if (persist && !persisted.empty()) {
            platform::ComPtr<IStream> stream = MemoryStream(persisted);
            hr = stream ? persist->Load(stream.Get()) : E_OUTOFMEMORY;
        } else if (persist) {
            hr = persist->InitNew();
        }
    }
    if (SUCCEEDED(hr) && !siteFirst) {
        hr = m_object->SetClientSite(&m_xOleClientSite);
        m_clientSiteSet = SUCCEEDED(hr);
    }
    // If any step after creation fails, everything made so far is released. The site is left empty
    // for AddControl to release.
    if (FAILED(hr)) DestroyControl();
    return hr;
}

HRESULT COleControlSite::CreateControl(REFCLSID clsid, const std::vector<uint8_t>& persisted,
                                       const RECT& rect, UINT id, DWORD style) {
    m_id = id;
    m_rect = rect;
    HRESULT hr = CreateOrLoad(clsid, persisted);
    if (FAILED(hr)) return hr;
    if (!m_object) return E_UNEXPECTED;
    // The extent is set before activation so the control knows its size. For example, 200 by 100
    // pixels at 96 dpi becomes 5292 by 2646 HIMETRIC.
    SIZEL extent = PixelsToHimetric(rect.right - rect.left, rect.bottom - rect.top);
    m_object->SetExtent(DVASPECT_CONTENT, &extent);
    // During in-place activation the control calls back OnInPlaceActivate, GetWindowContext and
    // usually SetActiveObject on this site. Those callbacks fill m_inPlaceObject and
    // m_activeObject.
    hr = m_object->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, &m_xOleClientSite, 0,
                          ContainerWindow(), &m_rect);
    if (FAILED(hr)) {
        DestroyControl();
        return hr;
    }
    // These are queried here only when the activation callbacks did not already supply them.
    if (!m_inPlaceObject) {
        m_inPlaceObject = Query<IOleInPlaceObject>(m_unknown.Get(), IID_IOleInPlaceObject);
    }
    if (!m_activeObject) {
        m_activeObject =
            Query<IOleInPlaceActiveObject>(m_unknown.Get(), IID_IOleInPlaceActiveObject);
    }
    HWND window = nullptr;
    if (m_inPlaceObject && SUCCEEDED(m_inPlaceObject->GetWindow(&window)) && window) {
        m_controlWindow = window;
        // The control window takes the template id as its child-window id, matching the id the
        // site is found by.
        SetWindowLongPtrW(window, GWLP_ID, static_cast<LONG_PTR>(id));
        // SW_SHOWNA shows the control without activating it, so the focus stays where it was.
        ShowWindow(window, (style & WS_VISIBLE) ? SW_SHOWNA : SW_HIDE);
        if (style & WS_DISABLED) EnableWindow(window, FALSE);
    }
    // Success is returned even when no control window was obtained. m_controlWindow then stays
    // null, and MoveWindow can only reach the control through its in-place object.
    return S_OK;
}

void COleControlSite::DestroyControl() {
    // The control may call back into the site while it goes: nothing it reaches from
    // here may still point at it.
    platform::ComPtr<IUnknown> unknown = std::move(m_unknown);
    platform::ComPtr<IOleObject> object = std::move(m_object);
    platform::ComPtr<IOleInPlaceObject> inPlace = std::move(m_inPlaceObject);
    m_activeObject.Reset();
    std::vector<Sink> sinks = std::move(m_sinks);
    m_sinks.clear();
    m_controlWindow = nullptr;
    const bool siteSet = std::exchange(m_clientSiteSet, false);

    // The order is: leave in-place activity, drop event connections, detach the client site, then
    // close without saving. The local pointers release the control only when this function
    // returns.
    if (inPlace) inPlace->InPlaceDeactivate();
    for (Sink& sink : sinks) {
        if (sink.point) sink.point->Unadvise(sink.cookie);
    }
    if (object) {
        // The site is cleared only when SetClientSite had succeeded.
        if (siteSet) object->SetClientSite(nullptr);
        object->Close(OLECLOSE_NOSAVE);
    }
    // Afterwards ContainerWindow returns null, so any later GetWindow call through the site's
    // interfaces fails with E_FAIL.
    m_container = nullptr;
}

HRESULT COleControlSite::ConnectSink(REFIID iid, IUnknown* sink, DWORD* cookie) {
    if (!cookie) return E_POINTER;
    *cookie = 0;
    if (!sink) return E_POINTER;
    auto container =
        Query<IConnectionPointContainer>(m_unknown.Get(), IID_IConnectionPointContainer);
    if (!container) return E_NOINTERFACE;
    platform::ComPtr<IConnectionPoint> point;
    HRESULT hr = container->FindConnectionPoint(iid, point.Put());
    if (FAILED(hr)) return hr;
    if (!point) return E_UNEXPECTED;
    DWORD advised = 0;
    hr = point->Advise(sink, &advised);
    if (FAILED(hr)) return hr;
    // Each connection is recorded with its point and cookie, so DisconnectSink or DestroyControl
    // can unadvise it later.
    m_sinks.push_back({iid, std::move(point), advised});
    *cookie = advised;
    return S_OK;
}

HRESULT COleControlSite::DisconnectSink(REFIID iid, DWORD cookie) {
    for (auto it = m_sinks.begin(); it != m_sinks.end(); ++it) {
        // A match needs both the interface id and the cookie. The same cookie under another
        // interface is left alone.
        if (it->iid != iid || it->cookie != cookie) continue;
        // The point is taken out and the entry erased before Unadvise. A callback that changes
        // m_sinks then cannot invalidate this loop.
        platform::ComPtr<IConnectionPoint> point = std::move(it->point);
        m_sinks.erase(it);
        return point->Unadvise(cookie);
    }
    // Nothing matched, so nothing is unadvised.
    return CONNECT_E_NOCONNECTION;
}

bool COleControlSite::TranslateAccelerator(MSG* message) {
    // The call may end in the control's teardown: hold it for the length of the call.
    platform::ComPtr<IOleInPlaceActiveObject> active = m_activeObject;
    // Only S_OK counts as consumed. S_FALSE or an error lets the dialog go on with its own key
    // handling.
    return active && active->TranslateAccelerator(message) == S_OK;
}

void COleControlSite::MoveWindow(const RECT& rect) {
    // The rectangle is stored even when there is no control, so the next activation uses it.
    m_rect = rect;
    if (m_object) {
        SIZEL extent = PixelsToHimetric(rect.right - rect.left, rect.bottom - rect.top);
        m_object->SetExtent(DVASPECT_CONTENT, &extent);
    }
    RECT clip = ClipRect();
    // An in-place object repositions its own window within the clip. A window without one is moved
    // directly.
    if (m_inPlaceObject) {
        m_inPlaceObject->SetObjectRects(&m_rect, &clip);
    } else if (m_controlWindow) {
        SetWindowPos(m_controlWindow, nullptr, rect.left, rect.top, rect.right - rect.left,
                     rect.bottom - rect.top, SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

// Returns true only for the ambient ids listed here. Invoke turns false into
// DISP_E_MEMBERNOTFOUND, and the control then uses its own default.
bool COleControlSite::GetAmbientProperty(DISPID id, VARIANT* value) {
    switch (id) {
        // USERMODE true puts the control in run mode rather than design mode, and AUTOCLIP true
        // tells it the container clips.
        case DISPID_AMBIENT_USERMODE:
        case DISPID_AMBIENT_AUTOCLIP:
            SetBool(value, true);
            return true;
        case DISPID_AMBIENT_UIDEAD:
        case DISPID_AMBIENT_SHOWGRABHANDLES:
        case DISPID_AMBIENT_SHOWHATCHING:
        case DISPID_AMBIENT_DISPLAYASDEFAULT:
        case DISPID_AMBIENT_MESSAGEREFLECT:
        case DISPID_AMBIENT_SUPPORTSMNEMONICS:
            SetBool(value, false);
            return true;
        case DISPID_AMBIENT_LOCALEID:
            value->vt = VT_I4;
            value->lVal = static_cast<LONG>(GetUserDefaultLCID());
            return true;
        case DISPID_AMBIENT_BACKCOLOR:
            // An OLE_COLOR with the high bit set names a system colour index instead of an RGB
            // value.
            SetColour(value, 0x80000000 | COLOR_BTNFACE);
            return true;
        case DISPID_AMBIENT_FORECOLOR:
            SetColour(value, 0x80000000 | COLOR_BTNTEXT);
            return true;
        case DISPID_AMBIENT_FONT:
            // This fails when no font object can be made, and the result stays VT_EMPTY.
            return SetFont(value, ContainerWindow());
        default:
            return false;
    }
}

// --- IOleClientSite -------------------------------------------------------------------

HRESULT COleControlSite::XOleClientSite::SaveObject() noexcept { return E_NOTIMPL; }

HRESULT COleControlSite::XOleClientSite::GetMoniker(DWORD, DWORD, IMoniker** moniker) noexcept {
    if (!moniker) return E_POINTER;
    *moniker = nullptr;
    return E_NOTIMPL;
}

// There is no IOleContainer. The out pointer is still nulled before the error is returned.
HRESULT COleControlSite::XOleClientSite::GetContainer(IOleContainer** container) noexcept {
    if (!container) return E_POINTER;
    *container = nullptr;
    return E_NOINTERFACE;
}

HRESULT COleControlSite::XOleClientSite::ShowObject() noexcept { return S_OK; }

HRESULT COleControlSite::XOleClientSite::OnShowWindow(BOOL) noexcept { return S_OK; }

HRESULT COleControlSite::XOleClientSite::RequestNewObjectLayout() noexcept { return E_NOTIMPL; }

// --- IOleInPlaceSite --------------------------------------------------------------------

HRESULT COleControlSite::XOleIPSite::GetWindow(HWND* window) noexcept {
    // The control's parent is the container window. Once DestroyControl has cleared the container,
    // this fails with E_FAIL.
    if (!window) return E_POINTER;
    *window = OwnerObject()->ContainerWindow();
    return *window ? S_OK : E_FAIL;
}

HRESULT COleControlSite::XOleIPSite::ContextSensitiveHelp(BOOL) noexcept { return E_NOTIMPL; }

HRESULT COleControlSite::XOleIPSite::CanInPlaceActivate() noexcept { return S_OK; }

HRESULT COleControlSite::XOleIPSite::OnInPlaceActivate() noexcept {
    COleControlSite* site = OwnerObject();
    // This is recorded during DoVerb activation and replaces any earlier pointer.
    site->m_inPlaceObject = Query<IOleInPlaceObject>(site->m_unknown.Get(), IID_IOleInPlaceObject);
    return S_OK;
}

HRESULT COleControlSite::XOleIPSite::OnUIActivate() noexcept { return S_OK; }

HRESULT COleControlSite::XOleIPSite::GetWindowContext(IOleInPlaceFrame** frame,
                                                      IOleInPlaceUIWindow** document,
                                                      RECT* position, RECT* clip,
                                                      OLEINPLACEFRAMEINFO* info) noexcept {
    // The out pointers are nulled before the argument check, so an E_POINTER return still leaves
    // them empty.
    if (frame) *frame = nullptr;
    if (document) *document = nullptr;
    if (!frame || !document || !position || !clip || !info) return E_POINTER;
    COleControlSite* site = OwnerObject();
    // The frame is a member of the site, so this AddRef raises the site's own count. The control's
    // later Release lowers it again.
    site->m_xInPlaceFrame.AddRef();
    *frame = &site->m_xInPlaceFrame;
    *position = site->m_rect;
    *clip = site->ClipRect();
    info->fMDIApp = FALSE;
    HWND container = site->ContainerWindow();
    // The frame window is the top-level window holding the container.
    info->hwndFrame = container ? GetAncestor(container, GA_ROOT) : nullptr;
    info->haccel = nullptr;
    // No accelerator table is shared with the control.
    info->cAccelEntries = 0;
    return S_OK;
}

HRESULT COleControlSite::XOleIPSite::Scroll(SIZE) noexcept { return E_NOTIMPL; }

HRESULT COleControlSite::XOleIPSite::OnUIDeactivate(BOOL) noexcept { return S_OK; }

HRESULT COleControlSite::XOleIPSite::OnInPlaceDeactivate() noexcept {
    // Cleared so that MoveWindow falls back to moving the control window directly.
    OwnerObject()->m_inPlaceObject.Reset();
    return S_OK;
}

HRESULT COleControlSite::XOleIPSite::DiscardUndoState() noexcept { return E_NOTIMPL; }

HRESULT COleControlSite::XOleIPSite::DeactivateAndUndo() noexcept { return E_NOTIMPL; }

HRESULT COleControlSite::XOleIPSite::OnPosRectChange(const RECT* position) noexcept {
    if (!position) return E_POINTER;
    COleControlSite* site = OwnerObject();
    site->m_rect = *position;
    RECT clip = site->ClipRect();
    // A local copy holds the in-place object for the call, in case SetObjectRects triggers
    // deactivation.
    platform::ComPtr<IOleInPlaceObject> inPlace = site->m_inPlaceObject;
    if (inPlace) inPlace->SetObjectRects(&site->m_rect, &clip);
    return S_OK;
}

// --- IOleControlSite --------------------------------------------------------------------

HRESULT COleControlSite::XOleControlSite::OnControlInfoChanged() noexcept { return S_OK; }

HRESULT COleControlSite::XOleControlSite::LockInPlaceActive(BOOL) noexcept { return E_NOTIMPL; }

HRESULT COleControlSite::XOleControlSite::GetExtendedControl(IDispatch** control) noexcept {
    if (!control) return E_POINTER;
    *control = nullptr;
    return E_NOTIMPL;
}

HRESULT COleControlSite::XOleControlSite::TransformCoords(POINTL* himetric, POINTF* container,
                                                          DWORD flags) noexcept {
    if (!himetric || !container) return E_POINTER;
    SIZE dpi = ScreenDpi();
    // Only the two direction flags are read, with HIMETRIC-to-container checked first. For
    // example, at 96 dpi 2540 HIMETRIC gives 96.0, and 48.0 back gives 1270. Neither flag gives
    // E_INVALIDARG.
    if (flags & XFORMCOORDS_HIMETRICTOCONTAINER) {
        container->x = static_cast<float>(himetric->x) * dpi.cx / kHimetricPerInch;
        container->y = static_cast<float>(himetric->y) * dpi.cy / kHimetricPerInch;
    } else if (flags & XFORMCOORDS_CONTAINERTOHIMETRIC) {
        himetric->x = static_cast<LONG>(container->x * kHimetricPerInch / dpi.cx);
        himetric->y = static_cast<LONG>(container->y * kHimetricPerInch / dpi.cy);
    } else {
        return E_INVALIDARG;
    }
    return S_OK;
}

HRESULT COleControlSite::XOleControlSite::TranslateAccelerator(MSG*, DWORD) noexcept {
    // S_FALSE reports that the site does not handle keys the control passes up.
    return S_FALSE;
}

HRESULT COleControlSite::XOleControlSite::OnFocus(BOOL) noexcept { return S_OK; }

HRESULT COleControlSite::XOleControlSite::ShowPropertyFrame() noexcept { return E_NOTIMPL; }

// --- IOleInPlaceFrame -------------------------------------------------------------------

HRESULT COleControlSite::XInPlaceFrame::GetWindow(HWND* window) noexcept {
    if (!window) return E_POINTER;
    HWND container = OwnerObject()->ContainerWindow();
    *window = container ? GetAncestor(container, GA_ROOT) : nullptr;
    return *window ? S_OK : E_FAIL;
}

HRESULT COleControlSite::XInPlaceFrame::ContextSensitiveHelp(BOOL) noexcept { return E_NOTIMPL; }

HRESULT COleControlSite::XInPlaceFrame::GetBorder(RECT* border) noexcept {
    // No tool space is offered, so a control cannot claim border space on the frame.
    if (border) SetRectEmpty(border);
    return INPLACE_E_NOTOOLSPACE;
}

HRESULT COleControlSite::XInPlaceFrame::RequestBorderSpace(LPCBORDERWIDTHS) noexcept {
    return INPLACE_E_NOTOOLSPACE;
}

HRESULT COleControlSite::XInPlaceFrame::SetBorderSpace(LPCBORDERWIDTHS) noexcept {
    return OLE_E_INVALIDRECT;
}

HRESULT COleControlSite::XInPlaceFrame::SetActiveObject(IOleInPlaceActiveObject* object,
                                                        LPCOLESTR) noexcept {
    // Share adds the reference that m_activeObject holds. A null object clears it when the control
    // deactivates.
    OwnerObject()->m_activeObject = Share(object);
    return S_OK;
}

HRESULT COleControlSite::XInPlaceFrame::InsertMenus(HMENU, LPOLEMENUGROUPWIDTHS) noexcept {
    return E_NOTIMPL;
}

// Menu merging is not supported; the call succeeds and changes nothing.
HRESULT COleControlSite::XInPlaceFrame::SetMenu(HMENU, HOLEMENU, HWND) noexcept { return S_OK; }

HRESULT COleControlSite::XInPlaceFrame::RemoveMenus(HMENU) noexcept { return E_NOTIMPL; }

HRESULT COleControlSite::XInPlaceFrame::SetStatusText(LPCOLESTR) noexcept { return S_OK; }

// Succeeds without doing anything, so a control's modal UI does not fail here.
HRESULT COleControlSite::XInPlaceFrame::EnableModeless(BOOL) noexcept { return S_OK; }

HRESULT COleControlSite::XInPlaceFrame::TranslateAccelerator(MSG*, WORD) noexcept {
    return S_FALSE;
}

// --- Ambient properties -----------------------------------------------------------------

HRESULT COleControlSite::XAmbientProps::GetTypeInfoCount(UINT* count) noexcept {
    if (!count) return E_POINTER;
    *count = 0;
    return S_OK;
}

HRESULT COleControlSite::XAmbientProps::GetTypeInfo(UINT, LCID, ITypeInfo** info) noexcept {
    if (!info) return E_POINTER;
    *info = nullptr;
    return E_NOTIMPL;
}

HRESULT COleControlSite::XAmbientProps::GetIDsOfNames(REFIID, LPOLESTR*, UINT count, LCID,
                                                      DISPID* ids) noexcept {
    if (ids) {
        // Names are not resolved: each id is marked DISPID_UNKNOWN and E_NOTIMPL is returned.
        for (UINT i = 0; i < count; ++i) ids[i] = DISPID_UNKNOWN;
    }
    return E_NOTIMPL;
}

HRESULT COleControlSite::XAmbientProps::Invoke(DISPID id, REFIID, LCID, WORD flags,
                                               DISPPARAMS* params, VARIANT* result, EXCEPINFO*,
                                               UINT*) noexcept {
    // Only property reads are served. Method calls and property puts fail as not found.
    if (!(flags & DISPATCH_PROPERTYGET)) return DISP_E_MEMBERNOTFOUND;
    if (!result) return E_POINTER;
    // Ambient properties take no arguments, so any argument count but zero is rejected.
    if (params && params->cArgs != 0) return DISP_E_BADPARAMCOUNT;
    // The result is cleared first, so a failed lookup leaves it VT_EMPTY.
    VariantInit(result);
    return OwnerObject()->GetAmbientProperty(id, result) ? S_OK : DISP_E_MEMBERNOTFOUND;
}

}  // namespace framework
