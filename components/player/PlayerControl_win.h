/*
 * Declares one COM class that serves as either player control, with the Kind passed to Create
 * deciding which. Every OLE, view, persistence, connection-point and dispatch interface is a base
 * of the same object, so one reference count and one QueryInterface serve them all. The
 * container's site interfaces, the view's advise sink, the control's own window and the
 * full-screen window are all held as members. The private helpers share the window procedure,
 * painting, the clock and full-screen handling between them.
 */
#pragma once
// The player's two ActiveX controls: the player window, which shows what plays and hands
// out the automation object (method 29), and the hidden event-source control, which reads
// "configuration" from its site's property bag and raises events of its own. Both are
// windowed controls that activate in place in any OLE container and keep a small
// persisted state (their extent).

#include <windows.h>
#include <ocidl.h>
#include <ole2.h>

#include <memory>
#include <string>

#include "ComSupport_win.h"
#include "EventPoint_win.h"
#include "PlayerCore_win.h"

namespace tamriplayer {

// COM objects end through their own Release, never by a delete through an interface, and
// the interfaces declare no destructor that could be made virtual.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"
class PlayerControl final : public IOleObject,
                            public IOleInPlaceObject,
                            public IOleInPlaceActiveObject,
                            public IOleControl,
                            public IViewObject2,
                            public IPersistStreamInit,
                            public IPersistPropertyBag,
                            public IProvideClassInfo,
                            public IConnectionPointContainer,
                            public IDispatch {
public:
    // The kind is chosen once per object: m_kind is const, so a control never switches between
    // being the player window and being the event-source control.
    enum class Kind { Window, EventSource };
    // This is the only way to obtain a control, because the constructor and destructor are
    // private; like QueryInterface, it takes the interface wanted and an out pointer.
    static HRESULT Create(Kind kind, REFIID iid, void** object);
    static void UnregisterWindowClasses();

    // IUnknown
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override;
    // One override of AddRef and Release serves the IUnknown of every base, so all the interfaces
    // share the single count in m_references.
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;

    // IOleObject
    HRESULT STDMETHODCALLTYPE SetClientSite(IOleClientSite* site) override;
    HRESULT STDMETHODCALLTYPE GetClientSite(IOleClientSite** site) override;
    HRESULT STDMETHODCALLTYPE SetHostNames(LPCOLESTR, LPCOLESTR) override;
    HRESULT STDMETHODCALLTYPE Close(DWORD saveOption) override;
    HRESULT STDMETHODCALLTYPE SetMoniker(DWORD, IMoniker*) override;
    HRESULT STDMETHODCALLTYPE GetMoniker(DWORD, DWORD, IMoniker** moniker) override;
    HRESULT STDMETHODCALLTYPE InitFromData(IDataObject*, BOOL, DWORD) override;
    HRESULT STDMETHODCALLTYPE GetClipboardData(DWORD, IDataObject** data) override;
    HRESULT STDMETHODCALLTYPE DoVerb(LONG verb, LPMSG, IOleClientSite* site, LONG, HWND parent,
                                     LPCRECT position) override;
    HRESULT STDMETHODCALLTYPE EnumVerbs(IEnumOLEVERB** verbs) override;
    HRESULT STDMETHODCALLTYPE Update() override;
    HRESULT STDMETHODCALLTYPE IsUpToDate() override;
    HRESULT STDMETHODCALLTYPE GetUserClassID(CLSID* clsid) override;
    HRESULT STDMETHODCALLTYPE GetUserType(DWORD form, LPOLESTR* name) override;
    // This is IOleObject's extent; IViewObject2 has its own GetExtent with a longer parameter
    // list, and the two overload each other in this class.
    HRESULT STDMETHODCALLTYPE SetExtent(DWORD aspect, SIZEL* size) override;
    HRESULT STDMETHODCALLTYPE GetExtent(DWORD aspect, SIZEL* size) override;
    HRESULT STDMETHODCALLTYPE Advise(IAdviseSink* sink, DWORD* connection) override;
    HRESULT STDMETHODCALLTYPE Unadvise(DWORD connection) override;
    HRESULT STDMETHODCALLTYPE EnumAdvise(IEnumSTATDATA** advise) override;
    HRESULT STDMETHODCALLTYPE GetMiscStatus(DWORD aspect, DWORD* status) override;
    HRESULT STDMETHODCALLTYPE SetColorScheme(LOGPALETTE*) override;

    // IOleWindow, IOleInPlaceObject, IOleInPlaceActiveObject
    HRESULT STDMETHODCALLTYPE GetWindow(HWND* window) override;
    HRESULT STDMETHODCALLTYPE ContextSensitiveHelp(BOOL) override;
    HRESULT STDMETHODCALLTYPE InPlaceDeactivate() override;
    HRESULT STDMETHODCALLTYPE UIDeactivate() override;
    HRESULT STDMETHODCALLTYPE SetObjectRects(LPCRECT position, LPCRECT clip) override;
    HRESULT STDMETHODCALLTYPE ReactivateAndUndo() override;
    HRESULT STDMETHODCALLTYPE TranslateAccelerator(LPMSG) override;
    HRESULT STDMETHODCALLTYPE OnFrameWindowActivate(BOOL) override;
    HRESULT STDMETHODCALLTYPE OnDocWindowActivate(BOOL) override;
    HRESULT STDMETHODCALLTYPE ResizeBorder(LPCRECT, IOleInPlaceUIWindow*, BOOL) override;
    HRESULT STDMETHODCALLTYPE EnableModeless(BOOL) override;

    // IOleControl
    HRESULT STDMETHODCALLTYPE GetControlInfo(CONTROLINFO* info) override;
    HRESULT STDMETHODCALLTYPE OnMnemonic(MSG*) override;
    HRESULT STDMETHODCALLTYPE OnAmbientPropertyChange(DISPID) override;
    HRESULT STDMETHODCALLTYPE FreezeEvents(BOOL freeze) override;

    // IViewObject, IViewObject2
    HRESULT STDMETHODCALLTYPE Draw(DWORD aspect, LONG, void*, DVTARGETDEVICE*, HDC, HDC dc,
                                   LPCRECTL bounds, LPCRECTL, BOOL(STDMETHODCALLTYPE*)(ULONG_PTR),
                                   ULONG_PTR) override;
    HRESULT STDMETHODCALLTYPE GetColorSet(DWORD, LONG, void*, DVTARGETDEVICE*, HDC,
                                          LOGPALETTE** colours) override;
    HRESULT STDMETHODCALLTYPE Freeze(DWORD, LONG, void*, DWORD* freeze) override;
    HRESULT STDMETHODCALLTYPE Unfreeze(DWORD) override;
    HRESULT STDMETHODCALLTYPE SetAdvise(DWORD aspects, DWORD flags, IAdviseSink* sink) override;
    HRESULT STDMETHODCALLTYPE GetAdvise(DWORD* aspects, DWORD* flags, IAdviseSink** sink) override;
    HRESULT STDMETHODCALLTYPE GetExtent(DWORD aspect, LONG, DVTARGETDEVICE*, LPSIZEL size) override;

    // IPersist, IPersistStreamInit, IPersistPropertyBag
    HRESULT STDMETHODCALLTYPE GetClassID(CLSID* clsid) override;
    HRESULT STDMETHODCALLTYPE IsDirty() override;
    // Load and Save each come in two overloads: the IStream pair belongs to IPersistStreamInit and
    // the IPropertyBag pair below belongs to IPersistPropertyBag.
    HRESULT STDMETHODCALLTYPE Load(IStream* stream) override;
    HRESULT STDMETHODCALLTYPE Save(IStream* stream, BOOL clearDirty) override;
    HRESULT STDMETHODCALLTYPE GetSizeMax(ULARGE_INTEGER* size) override;
    HRESULT STDMETHODCALLTYPE InitNew() override;
    HRESULT STDMETHODCALLTYPE Load(IPropertyBag* bag, IErrorLog* log) override;
    HRESULT STDMETHODCALLTYPE Save(IPropertyBag* bag, BOOL clearDirty, BOOL saveAll) override;

    // IProvideClassInfo
    HRESULT STDMETHODCALLTYPE GetClassInfo(ITypeInfo** info) override;

    // IConnectionPointContainer (the event-source control only)
    HRESULT STDMETHODCALLTYPE EnumConnectionPoints(IEnumConnectionPoints** points) override;
    HRESULT STDMETHODCALLTYPE FindConnectionPoint(REFIID iid, IConnectionPoint** point) override;

    // IDispatch
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override;
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, LCID, ITypeInfo** info) override;
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID,
                                            DISPID* ids) override;
    HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* parameters,
                                     VARIANT* result, EXCEPINFO*, UINT* argumentError) override;

private:
    explicit PlayerControl(Kind kind);
    // The destructor is private, so only the class's own members can delete a control, never a
    // holder of one of its interface pointers.
    ~PlayerControl();
    const CLSID& ClassId() const;
    const GUID& DispatchId() const;
    HRESULT Activate(bool userInterface, const RECT* position);
    HRESULT Call(DISPID id, WORD flags, DISPPARAMS* parameters, VARIANT* result,
                 UINT* argumentError);
    bool Inject(const COPYDATASTRUCT* data);
    const PlayerState& State() const;
    // The player window and the full-screen picture share the window procedure and paint
    // the same; each runs its own clock.
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    // This member is the counterpart of the static WindowProc, which has no this pointer and so
    // fits the plain window-procedure signature.
    LRESULT OnMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    void OnPaint(HWND window);
    void OnClockTimer(HWND window);
    void OnStateChanged();
    void OnMousePress(UINT message, WPARAM wParam, LPARAM lParam);
    bool ClockRunsIn(HWND window) const;
    // Shows or ends the full-screen picture as the state asks.
    void FollowFullScreen();
    void LeaveFullScreenAsTheUserWould();
    void EndFullScreenWindow();

    const Kind m_kind;
    // The count starts at one, so an object fresh from the constructor already carries the
    // reference its creator receives.
    LONG m_references = 1;
    std::wstring m_journalName;
    ComRef<PlayerCore> m_core;             // the player window's automation object
    std::unique_ptr<EventPoint> m_events;  // the event-source control's connection point
    ComRef<IOleClientSite> m_site;
    ComRef<IOleInPlaceSite> m_inPlaceSite;
    ComRef<IOleInPlaceFrame> m_frame;
    ComRef<IOleInPlaceUIWindow> m_uiWindow;
    ComRef<IOleAdviseHolder> m_adviseHolder;
    ComRef<IAdviseSink> m_viewSink;
    // These hold what SetAdvise recorded along with m_viewSink, so that GetAdvise can hand back
    // the same aspects and flags.
    DWORD m_viewAspects = 0;
    DWORD m_viewFlags = 0;
    HWND m_window = nullptr;
    HWND m_fullScreenWindow = nullptr;  // a top-level window over the whole screen
    bool m_uiActive = false;
    bool m_dirty = false;
    SIZEL m_extent;
    std::wstring m_bagConfiguration;
};
#pragma GCC diagnostic pop

}  // namespace tamriplayer
