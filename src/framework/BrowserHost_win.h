#pragma once
// The hosted web browser of an HTML dialog: its site answers the browser's host questions
// (context menu, accelerators, option key, external object), its events reach the owner
// with the frame they concern, clicks on page elements are routed by the element's class,
// and scripts run in the page through the document's window.

#include <windows.h>
#include <exdisp.h>
#include <mshtml.h>
#include <mshtmhst.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "framework/ElementAttributes.h"
#include "framework/NestedInterface_win.h"
#include "framework/OleControlSite_win.h"
#include "platform/ComPtr_win.h"

namespace framework {

class CDialog;

// What the browser asks of and tells its owner. Every call comes on the owner's thread.
class IBrowserOwner {
public:
    virtual ~IBrowserOwner() = default;
    // The page's external object with a reference for the caller, or null.
    virtual IDispatch* ExternalObject() = 0;
    // The registry key (below HKEY_CURRENT_USER) the browser reads its options from.
    virtual std::wstring OptionKeyPath() = 0;

    // The browser is about to load `address`; true cancels it.
    virtual bool OnBeforeNavigate(const std::wstring& address, bool topFrame) = 0;
    // The browser has moved to `address` (the document may still be loading); true sends
    // a frame (never the top one) on to the blank page.
    virtual bool OnNavigateComplete(const std::wstring& address, bool topFrame) = 0;
    virtual void OnDocumentComplete(const std::wstring& address, bool topFrame) = 0;
    virtual void OnNavigateError(const std::wstring& address, bool topFrame,
                                 std::int32_t status) = 0;
    // A page that asks for a new window; true cancels it.
    virtual bool OnNewWindow(const std::wstring& address) = 0;
    // A click on an element of one of the routed classes.
    virtual void OnElementClick(const std::wstring& className, IElementAttributes& element) = 0;
};

// The site of the browser control, with the host interface the browser looks for.
class CBrowserSite : public COleControlSite {
public:
    CBrowserSite(COleControlContainer* container, IBrowserOwner* owner);
    void Detach() { m_owner = nullptr; }
    IBrowserOwner* Owner() const { return m_owner; }

protected:
    IUnknown* GetInterface(REFIID iid) override;

private:
    class XDocHostUIHandler : public NestedInterface<IDocHostUIHandler, CBrowserSite> {
    public:
        using NestedInterface::NestedInterface;
        HRESULT STDMETHODCALLTYPE ShowContextMenu(DWORD id, POINT* point, IUnknown* target,
                                                  IDispatch* object) noexcept override;
        HRESULT STDMETHODCALLTYPE GetHostInfo(DOCHOSTUIINFO* info) noexcept override;
        HRESULT STDMETHODCALLTYPE ShowUI(DWORD id, IOleInPlaceActiveObject* active,
                                         IOleCommandTarget* target, IOleInPlaceFrame* frame,
                                         IOleInPlaceUIWindow* document) noexcept override;
        HRESULT STDMETHODCALLTYPE HideUI() noexcept override;
        HRESULT STDMETHODCALLTYPE UpdateUI() noexcept override;
        HRESULT STDMETHODCALLTYPE EnableModeless(BOOL enable) noexcept override;
        HRESULT STDMETHODCALLTYPE OnDocWindowActivate(BOOL activate) noexcept override;
        HRESULT STDMETHODCALLTYPE OnFrameWindowActivate(BOOL activate) noexcept override;
        HRESULT STDMETHODCALLTYPE ResizeBorder(LPCRECT border, IOleInPlaceUIWindow* window,
                                               BOOL frameWindow) noexcept override;
        HRESULT STDMETHODCALLTYPE TranslateAccelerator(LPMSG message, const GUID* group,
                                                       DWORD command) noexcept override;
        HRESULT STDMETHODCALLTYPE GetOptionKeyPath(LPOLESTR* key, DWORD reserved) noexcept override;
        HRESULT STDMETHODCALLTYPE GetDropTarget(IDropTarget* target,
                                                IDropTarget** replacement) noexcept override;
        HRESULT STDMETHODCALLTYPE GetExternal(IDispatch** external) noexcept override;
        HRESULT STDMETHODCALLTYPE TranslateUrl(DWORD translate, LPWSTR address,
                                               LPWSTR* translated) noexcept override;
        HRESULT STDMETHODCALLTYPE FilterDataObject(IDataObject* object,
                                                   IDataObject** replacement) noexcept override;
    };

    XDocHostUIHandler m_xDocHost{this};
    IBrowserOwner* m_owner;
};

// Copies the text into a block the caller frees with CoTaskMemFree (the browser frees the
// option key that way). Texts are measured up to 256 characters.
HRESULT CopyToTaskMemory(const std::wstring& text, LPOLESTR* out);

// The browser of one dialog: created as a hosted control, navigated, asked to run script,
// and let go before the dialog's window goes.
class CBrowserHost {
public:
    CBrowserHost() = default;
    ~CBrowserHost();
    CBrowserHost(const CBrowserHost&) = delete;
    CBrowserHost& operator=(const CBrowserHost&) = delete;

    // Creates the browser control as child `id` of the dialog (the dialog's
    // CreateControlSite should make a CBrowserSite for that id) and connects its events.
    bool Create(CDialog& dialog, UINT id, const RECT& rect, IBrowserOwner* owner);
    bool Navigate(const std::wstring& address);
    void Refresh(int level);
    void SetSilent(bool silent);
    // Runs the script in the top document's window; false without a document or when the
    // script failed.
    bool RunScript(const std::wstring& text, const std::wstring& language = L"javascript");
    bool HasDocument();
    // The addresses the browser shows now: the top document's (empty without a document)
    // and every frame's at any depth. False when some document or frame could not be
    // read, so that what it shows is not known.
    bool ShownAddresses(std::wstring& top, std::vector<std::wstring>& frames);
    HWND Window() const;
    // Whether the browser object a browser event names is the top-level one.
    bool IsTopFrame(IDispatch* browser) const;
    // Disconnects the events and lets go of the browser.
    void Release();

    IWebBrowser2* Browser() const { return m_browser.Get(); }
    // The sink the browser raises its events on (no reference for the caller); tests
    // raise events on it with the browser's own argument layouts.
    IDispatch* Events() const;

private:
    class EventSink;
    class DocumentSink;
    void ConnectDocumentEvents();
    void DisconnectDocumentEvents();
    void OnDocumentComplete(IDispatch* browser, const std::wstring& address);

    CDialog* m_dialog = nullptr;
    UINT m_id = 0;
    IBrowserOwner* m_owner = nullptr;
    platform::ComPtr<IWebBrowser2> m_browser;
    EventSink* m_events = nullptr;  // one reference of ours
    DWORD m_eventsCookie = 0;
    DocumentSink* m_documentEvents = nullptr;  // one reference of ours
    platform::ComPtr<IConnectionPoint> m_documentPoint;
    DWORD m_documentCookie = 0;
    platform::ComPtr<IHTMLWindow2> m_scriptWindow;
};

}  // namespace framework
