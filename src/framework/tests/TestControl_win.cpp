/*
 * Implements the in-process OLE control used by the control-site tests, together with its class
 * factory and the Registration that makes it creatable by CLSID. Control answers several OLE
 * interfaces from a single reference count and writes each lifecycle step into the process-wide
 * Journal, along with invokes, loaded data, the user-mode ambient and offered keys. Its EventPoint
 * shares the control's count and holds at most one sink, which Fire calls. Tests clear the
 * journal, register the factory, let a host create controls and then compare the journal with the
 * order they expect.
 */
#include "framework/tests/TestControl_win.h"

#include <olectl.h>

#include <atomic>

namespace framework {
namespace testing_control {

// The event interface id differs from the class id only in its first field.
const CLSID kClsid = {0x5B0E7F2C, 0x3D41, 0x4A7E, {0x9C, 0x61, 0x2F, 0x8E, 0x4B, 0x7D, 0x1A, 0x90}};
const IID kEventsIid = {
    0x5B0E7F2D, 0x3D41, 0x4A7E, {0x9C, 0x61, 0x2F, 0x8E, 0x4B, 0x7D, 0x1A, 0x90}};

// The recorded arguments are VARIANT copies owned by the journal, so each one is cleared before
// the records are dropped; without this, strings copied by Invoke would leak.
void Journal::Clear() {
    for (RecordedInvoke& invoke : invokes) {
        for (VARIANT& arg : invoke.args) VariantClear(&arg);
    }
    invokes.clear();
    calls.clear();
    loaded.clear();
    userMode = false;
    offeredKeys.clear();
    liveObjects = 0;
    sinkRefsHeld = 0;
}

// A single journal for the whole process, created on first use; every control writes into it, so
// tests must Clear it between runs.
Journal& TheJournal() {
    static Journal journal;
    return journal;
}

namespace {

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"

class Control : public IOleObject,
                public IOleInPlaceObject,
                public IOleInPlaceActiveObject,
                public IPersistStreamInit,
                public IDispatch,
                public IConnectionPointContainer {
public:
    // liveObjects counts controls that were constructed and not yet deleted, which lets tests
    // check that teardown freed them all.
    Control() { ++TheJournal().liveObjects; }
    // Releases whatever the control still holds; a sink that is still advised at this point is
    // released and removed from sinkRefsHeld.
    virtual ~Control() {
        if (m_site) m_site->Release();
        if (m_inPlaceSite) m_inPlaceSite->Release();
        if (m_sink) {
            m_sink->Release();
            --TheJournal().sinkRefsHeld;
        }
        --TheJournal().liveObjects;
    }

    // IUnknown
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
        if (!object) return E_POINTER;
        *object = nullptr;
        // IUnknown maps to the IOleObject base, so every IUnknown query returns the same pointer.
        // IOleWindow maps to the in-place object, which shares its GetWindow with the active
        // object.
        if (iid == IID_IUnknown || iid == IID_IOleObject) {
            *object = static_cast<IOleObject*>(this);
        } else if (iid == IID_IOleWindow || iid == IID_IOleInPlaceObject) {
            *object = static_cast<IOleInPlaceObject*>(this);
        } else if (iid == IID_IOleInPlaceActiveObject) {
            *object = static_cast<IOleInPlaceActiveObject*>(this);
        } else if (iid == IID_IPersistStreamInit) {
            *object = static_cast<IPersistStreamInit*>(this);
        } else if (iid == IID_IDispatch) {
            *object = static_cast<IDispatch*>(this);
        } else if (iid == IID_IConnectionPointContainer) {
            *object = static_cast<IConnectionPointContainer*>(this);
        } else {
            return E_NOINTERFACE;
        }
        AddRef();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++m_refs; }
    // Deletes the control on the last release; the count starts at 1 for whoever created it.
    ULONG STDMETHODCALLTYPE Release() override {
        ULONG remaining = --m_refs;
        if (remaining == 0) delete this;
        return remaining;
    }

    // IOleObject
    HRESULT STDMETHODCALLTYPE SetClientSite(IOleClientSite* site) override {
        // A null site is logged as a separate step, which is how tests see the site being taken
        // back during teardown. With a site present, the control reads the user-mode ambient
        // through the site's IDispatch; a failing or non-boolean answer leaves userMode unchanged.
        if (m_site) m_site->Release();
        m_site = site;
        if (!site) {
            TheJournal().calls.push_back("SetClientSite(null)");
            return S_OK;
        }
        site->AddRef();
        TheJournal().calls.push_back("SetClientSite");
        IDispatch* ambient = nullptr;
        if (SUCCEEDED(site->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&ambient)))) {
            VARIANT value;
            VariantInit(&value);
            DISPPARAMS none = {};
            if (SUCCEEDED(ambient->Invoke(DISPID_AMBIENT_USERMODE, IID_NULL, 0,
                                          DISPATCH_PROPERTYGET, &none, &value, nullptr, nullptr)) &&
                value.vt == VT_BOOL) {
                TheJournal().userMode = value.boolVal == VARIANT_TRUE;
            }
            VariantClear(&value);
            ambient->Release();
        }
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetClientSite(IOleClientSite** site) override {
        if (!site) return E_POINTER;
        *site = m_site;
        if (m_site) m_site->AddRef();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE SetHostNames(LPCOLESTR, LPCOLESTR) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE Close(DWORD) override {
        TheJournal().calls.push_back("Close");
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE SetMoniker(DWORD, IMoniker*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetMoniker(DWORD, DWORD, IMoniker** moniker) override {
        if (moniker) *moniker = nullptr;
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE InitFromData(IDataObject*, BOOL, DWORD) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetClipboardData(DWORD, IDataObject** data) override {
        if (data) *data = nullptr;
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE DoVerb(LONG verb, LPMSG, IOleClientSite* site, LONG, HWND parent,
                                     LPCRECT position) override {
        // Only in-place activation and show are supported, and a call made when the window already
        // exists succeeds at once. The site must agree to in-place activation. The frame and
        // document returned by the window context are released immediately.
        if (verb != OLEIVERB_INPLACEACTIVATE && verb != OLEIVERB_SHOW) return E_NOTIMPL;
        if (m_window) return S_OK;
        if (!site || !position) return E_INVALIDARG;
        IOleInPlaceSite* inPlace = nullptr;
        if (FAILED(site->QueryInterface(IID_IOleInPlaceSite, reinterpret_cast<void**>(&inPlace)))) {
            return E_NOINTERFACE;
        }
        if (inPlace->CanInPlaceActivate() != S_OK) {
            inPlace->Release();
            return E_FAIL;
        }
        inPlace->OnInPlaceActivate();
        IOleInPlaceFrame* frame = nullptr;
        IOleInPlaceUIWindow* document = nullptr;
        RECT pos = {}, clip = {};
        OLEINPLACEFRAMEINFO info = {};
        info.cb = sizeof(info);
        if (SUCCEEDED(inPlace->GetWindowContext(&frame, &document, &pos, &clip, &info))) {
            if (frame) frame->Release();
            if (document) document->Release();
        }
        HWND container = nullptr;
        inPlace->GetWindow(&container);
        // Keeps the in-place site and creates a visible STATIC child at the given rectangle,
        // parented to the site's window or, if the site gives none, to parent. InPlaceActivate is
        // logged even if creating that window fails.
        m_inPlaceSite = inPlace;
        m_window = CreateWindowExW(0, L"STATIC", L"control", WS_CHILD | WS_VISIBLE, position->left,
                                   position->top, position->right - position->left,
                                   position->bottom - position->top, container ? container : parent,
                                   nullptr, nullptr, nullptr);
        TheJournal().calls.push_back("InPlaceActivate");
        return m_window ? S_OK : E_FAIL;
    }
    HRESULT STDMETHODCALLTYPE EnumVerbs(IEnumOLEVERB** verbs) override {
        if (verbs) *verbs = nullptr;
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE Update() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE IsUpToDate() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE GetUserClassID(CLSID* clsid) override {
        if (!clsid) return E_POINTER;
        *clsid = kClsid;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetUserType(DWORD, LPOLESTR* type) override {
        if (type) *type = nullptr;
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE SetExtent(DWORD, SIZEL*) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE GetExtent(DWORD, SIZEL*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Advise(IAdviseSink*, DWORD* cookie) override {
        if (cookie) *cookie = 0;
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE Unadvise(DWORD) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE EnumAdvise(IEnumSTATDATA** advises) override {
        if (advises) *advises = nullptr;
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE GetMiscStatus(DWORD, DWORD* status) override {
        if (!status) return E_POINTER;
        *status = OLEMISC_SETCLIENTSITEFIRST | OLEMISC_ACTIVATEWHENVISIBLE;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE SetColorScheme(LOGPALETTE*) override { return E_NOTIMPL; }

    // IOleWindow, for both in-place interfaces
    HRESULT STDMETHODCALLTYPE GetWindow(HWND* window) override {
        // Fails with E_FAIL until DoVerb has created the window.
        if (!window) return E_POINTER;
        *window = m_window;
        return m_window ? S_OK : E_FAIL;
    }
    HRESULT STDMETHODCALLTYPE ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }

    // IOleInPlaceObject
    HRESULT STDMETHODCALLTYPE InPlaceDeactivate() override {
        // Logs the call first, then destroys the window and notifies and releases the site; with
        // m_window cleared, a later DoVerb can activate again.
        TheJournal().calls.push_back("InPlaceDeactivate");
        if (m_window) DestroyWindow(m_window);
        m_window = nullptr;
        if (m_inPlaceSite) {
            m_inPlaceSite->OnInPlaceDeactivate();
            m_inPlaceSite->Release();
            m_inPlaceSite = nullptr;
        }
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE UIDeactivate() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE SetObjectRects(LPCRECT position, LPCRECT) override {
        if (m_window && position) {
            MoveWindow(m_window, position->left, position->top, position->right - position->left,
                       position->bottom - position->top, TRUE);
        }
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE ReactivateAndUndo() override { return E_NOTIMPL; }

    // IOleInPlaceActiveObject
    HRESULT STDMETHODCALLTYPE TranslateAccelerator(LPMSG message) override {
        if (!message) return E_POINTER;
        // Every WM_KEYDOWN offered is logged. Only kConsumedKey is claimed with S_OK, and every
        // other key gets S_FALSE.
        if (message->message == WM_KEYDOWN) TheJournal().offeredKeys.push_back(message->wParam);
        return message->message == WM_KEYDOWN && message->wParam == kConsumedKey ? S_OK : S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE OnFrameWindowActivate(BOOL) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE OnDocWindowActivate(BOOL) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE ResizeBorder(LPCRECT, IOleInPlaceUIWindow*, BOOL) override {
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE EnableModeless(BOOL) override { return S_OK; }

    // IPersistStreamInit
    HRESULT STDMETHODCALLTYPE GetClassID(CLSID* clsid) override { return GetUserClassID(clsid); }
    HRESULT STDMETHODCALLTYPE IsDirty() override { return S_FALSE; }
    HRESULT STDMETHODCALLTYPE Load(LPSTREAM stream) override {
        if (!stream) return E_POINTER;
        // Reads at most 256 bytes in a single Read and keeps whatever arrived as the loaded text;
        // for example, the player's five template bytes give loaded == "tamri".
        char buffer[256];
        ULONG read = 0;
        stream->Read(buffer, sizeof(buffer), &read);
        TheJournal().loaded.assign(buffer, read);
        TheJournal().calls.push_back("Load");
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Save(LPSTREAM, BOOL) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetSizeMax(ULARGE_INTEGER*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE InitNew() override {
        TheJournal().calls.push_back("InitNew");
        return S_OK;
    }

    // IDispatch
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
        if (count) *count = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo** info) override {
        if (info) *info = nullptr;
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID locale, WORD flags, DISPPARAMS* params,
                                     VARIANT* result, EXCEPINFO*, UINT*) override {
        // Each call is recorded with copies of its arguments in rgvarg order, last argument first,
        // before the id is examined, so even the unknown member shows up in the journal.
        // kPlayState answers VT_I4 3, and kFireEvent calls Fire before the method returns.
        RecordedInvoke record;
        record.id = id;
        record.locale = locale;
        record.flags = flags;
        if (params) {
            for (UINT i = 0; i < params->cNamedArgs; ++i) {
                record.named.push_back(params->rgdispidNamedArgs[i]);
            }
            for (UINT i = 0; i < params->cArgs; ++i) {
                VARIANT copy;
                VariantInit(&copy);
                VariantCopy(&copy, &params->rgvarg[i]);
                record.args.push_back(copy);
            }
        }
        TheJournal().invokes.push_back(std::move(record));
        if (id == kUnknownMember) return DISP_E_MEMBERNOTFOUND;
        if (id == kPlayState && result) {
            result->vt = VT_I4;
            result->lVal = 3;
        }
        if (id == kFireEvent) Fire();
        return S_OK;
    }

    // IConnectionPointContainer
    HRESULT STDMETHODCALLTYPE EnumConnectionPoints(IEnumConnectionPoints** points) override {
        if (points) *points = nullptr;
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE FindConnectionPoint(REFIID iid, IConnectionPoint** point) override {
        if (!point) return E_POINTER;
        *point = nullptr;
        // Only the event interface has a connection point; the point handed out is the m_point
        // member, and its reference is counted on the control.
        if (iid != kEventsIid) return CONNECT_E_NOCONNECTION;
        *point = &m_point;
        AddRef();
        return S_OK;
    }

    // The connection point of the event interface, counted with the control.
    class EventPoint : public IConnectionPoint {
    public:
        explicit EventPoint(Control* control) : m_control(control) {}
        virtual ~EventPoint() = default;
        HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
            if (!object) return E_POINTER;
            *object = nullptr;
            if (iid != IID_IUnknown && iid != IID_IConnectionPoint) return E_NOINTERFACE;
            *object = this;
            AddRef();
            return S_OK;
        }
        ULONG STDMETHODCALLTYPE AddRef() override { return m_control->AddRef(); }
        ULONG STDMETHODCALLTYPE Release() override { return m_control->Release(); }
        HRESULT STDMETHODCALLTYPE GetConnectionInterface(IID* iid) override {
            if (!iid) return E_POINTER;
            *iid = kEventsIid;
            return S_OK;
        }
        HRESULT STDMETHODCALLTYPE
        GetConnectionPointContainer(IConnectionPointContainer** container) override {
            if (!container) return E_POINTER;
            *container = m_control;
            m_control->AddRef();
            return S_OK;
        }
        HRESULT STDMETHODCALLTYPE Advise(IUnknown* sink, DWORD* cookie) override {
            if (!sink || !cookie) return E_POINTER;
            *cookie = 0;
            // Accepts one sink at a time; a second Advise fails. The sink is queried for the event
            // interface directly into m_sink, which holds that reference until Unadvise or the
            // destructor. The cookie is a fixed value.
            if (m_control->m_sink) return CONNECT_E_ADVISELIMIT;
            if (FAILED(sink->QueryInterface(kEventsIid,
                                            reinterpret_cast<void**>(&m_control->m_sink)))) {
                m_control->m_sink = nullptr;
                return CONNECT_E_CANNOTCONNECT;
            }
            ++TheJournal().sinkRefsHeld;
            *cookie = 0x51;
            TheJournal().calls.push_back("Advise");
            return S_OK;
        }
        HRESULT STDMETHODCALLTYPE Unadvise(DWORD cookie) override {
            // Logged before the check, so even a failed Unadvise appears in the call list. Only
            // the fixed cookie, with a sink present, actually disconnects.
            TheJournal().calls.push_back("Unadvise");
            if (!m_control->m_sink || cookie != 0x51) return CONNECT_E_NOCONNECTION;
            m_control->m_sink->Release();
            m_control->m_sink = nullptr;
            --TheJournal().sinkRefsHeld;
            return S_OK;
        }
        HRESULT STDMETHODCALLTYPE EnumConnections(IEnumConnections** connections) override {
            if (connections) *connections = nullptr;
            return E_NOTIMPL;
        }

    private:
        Control* m_control;
    };

private:
    // Sends the sink id 5101 with a single VT_I4 argument of 3; without a sink, it does nothing.
    void Fire() {
        if (!m_sink) return;
        VARIANT state;
        VariantInit(&state);
        state.vt = VT_I4;
        state.lVal = 3;
        DISPPARAMS params = {&state, nullptr, 1, 0};
        m_sink->Invoke(5101, IID_NULL, 0, DISPATCH_METHOD, &params, nullptr, nullptr, nullptr);
    }

    // Starts at 1 for the creator; Factory::CreateInstance drops that reference once its query is
    // done.
    std::atomic<ULONG> m_refs{1};
    // Built with this, so the point's AddRef and Release go to the control.
    EventPoint m_point{this};
    IOleClientSite* m_site = nullptr;
    IOleInPlaceSite* m_inPlaceSite = nullptr;
    IDispatch* m_sink = nullptr;
    HWND m_window = nullptr;
};

class Factory : public IClassFactory {
public:
    virtual ~Factory() = default;
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
        if (!object) return E_POINTER;
        *object = nullptr;
        if (iid != IID_IUnknown && iid != IID_IClassFactory) return E_NOINTERFACE;
        *object = this;
        return S_OK;
    }
    // A static object: the registration holds it for the process.
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID iid, void** object) override {
        if (!object) return E_POINTER;
        *object = nullptr;
        // Aggregation is refused. The control's initial reference is dropped after the query, so
        // on success the caller holds the only reference, and on failure the control deletes
        // itself.
        if (outer) return CLASS_E_NOAGGREGATION;
        Control* control = new Control();
        HRESULT hr = control->QueryInterface(iid, object);
        control->Release();
        return hr;
    }
    HRESULT STDMETHODCALLTYPE LockServer(BOOL) override { return S_OK; }
};

#pragma GCC diagnostic pop

// An object at namespace scope whose AddRef and Release never delete it.
Factory g_factory;

}  // namespace

Registration::Registration() {
    // Registers the factory for kClsid as an in-process, multi-use class; on failure the cookie is
    // set to 0, so the destructor revokes nothing.
    if (FAILED(CoRegisterClassObject(kClsid, &g_factory, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE,
                                     &m_cookie))) {
        m_cookie = 0;
    }
}

Registration::~Registration() {
    if (m_cookie) CoRevokeClassObject(m_cookie);
}

}  // namespace testing_control
}  // namespace framework
