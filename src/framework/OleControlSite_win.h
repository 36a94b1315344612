#pragma once
// The site of one hosted ActiveX control: the control's client site, in-place site,
// control site, in-place frame and ambient properties, all nested in this one object and
// counted by it. Derived sites add interfaces by looking them up in GetInterface first.

#include <windows.h>
#include <ocidl.h>
#include <oleidl.h>

#include <atomic>
#include <cstdint>
#include <vector>

#include "framework/NestedInterface_win.h"
#include "platform/ComPtr_win.h"

namespace framework {

class COleControlContainer;

class COleControlSite {
public:
    // Starts with one reference, the container's.
    explicit COleControlSite(COleControlContainer* container);
    virtual ~COleControlSite();
    COleControlSite(const COleControlSite&) = delete;
    COleControlSite& operator=(const COleControlSite&) = delete;

    // The one reference count and interface map of the site.
    ULONG InternalAddRef();
    ULONG InternalRelease();
    HRESULT InternalQueryInterface(REFIID iid, void** object);

    // Creates the control, then gives it this site and its persisted state: the data is
    // loaded through IPersistStreamInit, or the control starts new when there is none.
    virtual HRESULT CreateOrLoad(REFCLSID clsid, const std::vector<uint8_t>& persisted);

    // CreateOrLoad, then sizes the control to `rect` (container pixels), activates it in
    // place, gives its window the id `id` and hides it unless `style` has WS_VISIBLE.
    HRESULT CreateControl(REFCLSID clsid, const std::vector<uint8_t>& persisted, const RECT& rect,
                          UINT id, DWORD style);
    // Lets the control go: deactivates it, unadvises every sink, takes the site back and
    // closes it. The site keeps living while references to it remain.
    void DestroyControl();

    // Advises `sink` on the control's connection point for `iid`.
    HRESULT ConnectSink(REFIID iid, IUnknown* sink, DWORD* cookie);
    HRESULT DisconnectSink(REFIID iid, DWORD cookie);

    // Offers the message to the in-place active control; true when it consumed it.
    bool TranslateAccelerator(MSG* message);
    // Moves and sizes the control (container pixels).
    void MoveWindow(const RECT& rect);

    UINT GetId() const { return m_id; }
    HWND GetControlWindow() const { return m_controlWindow; }
    // The control without a reference of its own, or null.
    IUnknown* GetControlUnknown() const { return m_unknown.Get(); }
    COleControlContainer* Container() const { return m_container; }

protected:
    // The object that answers `iid` (no reference taken), or null. Derived sites look up
    // their own interfaces before calling this.
    virtual IUnknown* GetInterface(REFIID iid);
    // The ambient property `id` into `value`; false when the site has none.
    virtual bool GetAmbientProperty(DISPID id, VARIANT* value);

private:
    struct Sink {
        IID iid;
        platform::ComPtr<IConnectionPoint> point;
        DWORD cookie;
    };

    class XOleClientSite : public NestedInterface<IOleClientSite, COleControlSite> {
    public:
        using NestedInterface::NestedInterface;
        HRESULT STDMETHODCALLTYPE SaveObject() noexcept override;
        HRESULT STDMETHODCALLTYPE GetMoniker(DWORD assign, DWORD which,
                                             IMoniker** moniker) noexcept override;
        HRESULT STDMETHODCALLTYPE GetContainer(IOleContainer** container) noexcept override;
        HRESULT STDMETHODCALLTYPE ShowObject() noexcept override;
        HRESULT STDMETHODCALLTYPE OnShowWindow(BOOL show) noexcept override;
        HRESULT STDMETHODCALLTYPE RequestNewObjectLayout() noexcept override;
    };

    class XOleIPSite : public NestedInterface<IOleInPlaceSite, COleControlSite> {
    public:
        using NestedInterface::NestedInterface;
        HRESULT STDMETHODCALLTYPE GetWindow(HWND* window) noexcept override;
        HRESULT STDMETHODCALLTYPE ContextSensitiveHelp(BOOL enter) noexcept override;
        HRESULT STDMETHODCALLTYPE CanInPlaceActivate() noexcept override;
        HRESULT STDMETHODCALLTYPE OnInPlaceActivate() noexcept override;
        HRESULT STDMETHODCALLTYPE OnUIActivate() noexcept override;
        HRESULT STDMETHODCALLTYPE GetWindowContext(IOleInPlaceFrame** frame,
                                                   IOleInPlaceUIWindow** document, RECT* position,
                                                   RECT* clip,
                                                   OLEINPLACEFRAMEINFO* info) noexcept override;
        HRESULT STDMETHODCALLTYPE Scroll(SIZE extent) noexcept override;
        HRESULT STDMETHODCALLTYPE OnUIDeactivate(BOOL undoable) noexcept override;
        HRESULT STDMETHODCALLTYPE OnInPlaceDeactivate() noexcept override;
        HRESULT STDMETHODCALLTYPE DiscardUndoState() noexcept override;
        HRESULT STDMETHODCALLTYPE DeactivateAndUndo() noexcept override;
        HRESULT STDMETHODCALLTYPE OnPosRectChange(const RECT* position) noexcept override;
    };

    class XOleControlSite : public NestedInterface<IOleControlSite, COleControlSite> {
    public:
        using NestedInterface::NestedInterface;
        HRESULT STDMETHODCALLTYPE OnControlInfoChanged() noexcept override;
        HRESULT STDMETHODCALLTYPE LockInPlaceActive(BOOL lock) noexcept override;
        HRESULT STDMETHODCALLTYPE GetExtendedControl(IDispatch** control) noexcept override;
        HRESULT STDMETHODCALLTYPE TransformCoords(POINTL* himetric, POINTF* container,
                                                  DWORD flags) noexcept override;
        HRESULT STDMETHODCALLTYPE TranslateAccelerator(MSG* message,
                                                       DWORD modifiers) noexcept override;
        HRESULT STDMETHODCALLTYPE OnFocus(BOOL gotFocus) noexcept override;
        HRESULT STDMETHODCALLTYPE ShowPropertyFrame() noexcept override;
    };

    class XInPlaceFrame : public NestedInterface<IOleInPlaceFrame, COleControlSite> {
    public:
        using NestedInterface::NestedInterface;
        HRESULT STDMETHODCALLTYPE GetWindow(HWND* window) noexcept override;
        HRESULT STDMETHODCALLTYPE ContextSensitiveHelp(BOOL enter) noexcept override;
        HRESULT STDMETHODCALLTYPE GetBorder(RECT* border) noexcept override;
        HRESULT STDMETHODCALLTYPE RequestBorderSpace(LPCBORDERWIDTHS widths) noexcept override;
        HRESULT STDMETHODCALLTYPE SetBorderSpace(LPCBORDERWIDTHS widths) noexcept override;
        HRESULT STDMETHODCALLTYPE SetActiveObject(IOleInPlaceActiveObject* object,
                                                  LPCOLESTR name) noexcept override;
        HRESULT STDMETHODCALLTYPE InsertMenus(HMENU menu,
                                              LPOLEMENUGROUPWIDTHS widths) noexcept override;
        HRESULT STDMETHODCALLTYPE SetMenu(HMENU menu, HOLEMENU shared,
                                          HWND activeObject) noexcept override;
        HRESULT STDMETHODCALLTYPE RemoveMenus(HMENU menu) noexcept override;
        HRESULT STDMETHODCALLTYPE SetStatusText(LPCOLESTR text) noexcept override;
        HRESULT STDMETHODCALLTYPE EnableModeless(BOOL enable) noexcept override;
        HRESULT STDMETHODCALLTYPE TranslateAccelerator(MSG* message, WORD id) noexcept override;
    };

    // Ambient properties, asked for by dispatch id.
    class XAmbientProps : public NestedInterface<IDispatch, COleControlSite> {
    public:
        using NestedInterface::NestedInterface;
        HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) noexcept override;
        HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, LCID locale,
                                              ITypeInfo** info) noexcept override;
        HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count,
                                                LCID locale, DISPID* ids) noexcept override;
        HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID iid, LCID locale, WORD flags,
                                         DISPPARAMS* params, VARIANT* result, EXCEPINFO* error,
                                         UINT* argumentError) noexcept override;
    };

    HWND ContainerWindow() const;
    RECT ClipRect() const;

    std::atomic<ULONG> m_refs{1};
    COleControlContainer* m_container;
    XOleClientSite m_xOleClientSite{this};
    XOleIPSite m_xOleIPSite{this};
    XOleControlSite m_xOleControlSite{this};
    XInPlaceFrame m_xInPlaceFrame{this};
    XAmbientProps m_xAmbientProps{this};

    UINT m_id = 0;
    RECT m_rect = {};
    HWND m_controlWindow = nullptr;
    platform::ComPtr<IUnknown> m_unknown;
    platform::ComPtr<IOleObject> m_object;
    platform::ComPtr<IOleInPlaceObject> m_inPlaceObject;
    platform::ComPtr<IOleInPlaceActiveObject> m_activeObject;
    std::vector<Sink> m_sinks;
    bool m_clientSiteSet = false;
};

}  // namespace framework
