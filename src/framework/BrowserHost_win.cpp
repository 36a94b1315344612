/*
 * Hosts the WebBrowser control in a dialog and forwards its events and the user's clicks to an
 * IBrowserOwner. CBrowserSite is the control's site. It hands the browser an IDocHostUIHandler
 * that suppresses the context menu and F5 and supplies the owner's option key path and external
 * object. CBrowserHost creates the control and connects an EventSink to the browser's navigation
 * events. On each completed top document it also connects a DocumentSink to that document's click
 * events. Both sinks hold a raw pointer back to the host and are detached before being released,
 * so late calls do nothing.
 */
#include "framework/BrowserHost_win.h"

#include <exdispid.h>
#include <mshtmdid.h>
#include <oleauto.h>

#include <atomic>
#include <cwchar>
#include <new>

#include "framework/Automation_win.h"
#include "framework/ComObject_win.h"
#include "framework/Dialog_win.h"

namespace framework {

namespace {

// CopyToTaskMemory copies at most this many characters of the option key path; a longer path is
// cut at this length.
constexpr size_t kOptionKeyMax = 256;

// The document's event interface; the import libraries here do not carry it.
constexpr IID kHtmlDocumentEvents2 = {
    0x3050f613, 0x98b5, 0x11cf, {0xbb, 0x82, 0x00, 0xaa, 0x00, 0xbd, 0xce, 0x0b}};

// The classes whose clicks go to the owner.
constexpr const wchar_t* kRoutedClasses[] = {L"media", L"Link"};

// The routed class the element carries among its class names, or nothing.
const wchar_t* RoutedClass(const std::wstring& classNames) {
    // Class names are split at HTML whitespace and matched exactly and case-sensitively: "item
    // media" returns the media entry, while "link" matches nothing. Runs of separators give empty
    // names, which match nothing.
    size_t start = 0;
    while (start < classNames.size()) {
        size_t end = classNames.find_first_of(L" \t\r\n\f", start);
        if (end == std::wstring::npos) end = classNames.size();
        const std::wstring name = classNames.substr(start, end - start);
        for (const wchar_t* routed : kRoutedClasses) {
            if (name == routed) return routed;
        }
        start = end + 1;
    }
    return nullptr;
}

// A null BSTR gives empty text; the length comes from SysStringLen, so the text need not end at
// its first null.
std::wstring TextOf(BSTR text) { return text ? std::wstring(text, SysStringLen(text)) : L""; }

// A page holds few frames; one that holds more, or nests them deeper, is not walked to the
// end and counts as unknown.
constexpr size_t kFramesMax = 64;
// CollectFrames starts at depth 0 for the top document's own frames, so a frame found nine levels
// down makes the walk fail.
constexpr int kFrameDepthMax = 8;

// The address of an HTML document; false for any other kind of document.
bool DocumentAddress(IDispatch* documentObject, std::wstring& address) {
    platform::ComPtr<IHTMLDocument2> document;
    if (FAILED(documentObject->QueryInterface(IID_IHTMLDocument2,
                                              reinterpret_cast<void**>(document.Put())))) {
        return false;
    }
    BSTR url = nullptr;
    // A URL that cannot be read gives false and leaves address unchanged.
    if (FAILED(document->get_URL(&url))) return false;
    address = TextOf(url);
    SysFreeString(url);
    return true;
}

// Every frame of the document, as the frames' own browsers report them: a frame's browser
// answers whatever its origin, where the frame's script window would refuse another
// origin's caller.
bool CollectFrames(IDispatch* documentObject, std::vector<std::wstring>& frames, int depth) {
    // A document that is no OLE container gives false, which ShownAddresses passes on as unknown.
    platform::ComPtr<IOleContainer> container;
    if (FAILED(documentObject->QueryInterface(IID_IOleContainer,
                                              reinterpret_cast<void**>(container.Put())))) {
        return false;
    }
    platform::ComPtr<IEnumUnknown> objects;
    if (FAILED(container->EnumObjects(OLECONTF_EMBEDDINGS, objects.Put())) || !objects) {
        return false;
    }
    for (;;) {
        platform::ComPtr<IUnknown> object;
        ULONG fetched = 0;
        // Objects are fetched one at a time; when Next reports no more, the walk of this document
        // ends with true.
        if (objects->Next(1, object.Put(), &fetched) != S_OK || fetched != 1) return true;
        platform::ComPtr<IWebBrowser2> frame;
        // Other embedded objects (controls of the page) are no frames.
        if (!object || FAILED(object->QueryInterface(IID_IWebBrowser2,
                                                     reinterpret_cast<void**>(frame.Put())))) {
            continue;
        }
        // The limits are checked before each frame is added: the 65th frame, or any frame found at
        // depth 8, gives false with the frames gathered so far left in the list.
        if (frames.size() >= kFramesMax || depth >= kFrameDepthMax) return false;
        std::wstring address;
        platform::ComPtr<IDispatch> frameDocument;
        if (SUCCEEDED(frame->get_Document(frameDocument.Put())) && frameDocument) {
            // A frame whose document is not HTML fails the whole walk rather than being skipped.
            // Otherwise its own frames are collected depth-first, right after it.
            if (!DocumentAddress(frameDocument.Get(), address)) return false;
            frames.push_back(address);
            if (!CollectFrames(frameDocument.Get(), frames, depth + 1)) return false;
        } else {
            // A frame with no document yet is known only by the address its browser reports.
            BSTR location = nullptr;
            if (FAILED(frame->get_LocationURL(&location))) return false;
            frames.push_back(TextOf(location));
            SysFreeString(location);
        }
    }
}

// Sends a frame's browser to the blank page, through its automation interface by name.
void NavigateToBlank(IDispatch* browser) {
    if (!browser) return;
    // GetIDsOfNames takes non-const name strings, so the name lives in a writable array.
    OLECHAR name[] = L"Navigate";
    LPOLESTR names[] = {name};
    DISPID id = DISPID_UNKNOWN;
    if (FAILED(browser->GetIDsOfNames(IID_NULL, names, 1, 0, &id))) return;
    // The call's result is dropped; a frame that does not navigate stays where it is.
    CallMethod(browser, id, {Variant(std::wstring(L"about:blank"))});
}

// An event sink: an IDispatch that only receives Invoke calls.
class DispatchSinkBase : public ComObject<IDispatch> {
public:
    // No type information is offered; the sink is reached only through Invoke with the event's
    // dispatch ids.
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) noexcept override {
        if (!count) return E_POINTER;
        *count = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo** info) noexcept override {
        if (info) *info = nullptr;
        return DISP_E_BADINDEX;
    }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID,
                                            DISPID*) noexcept override {
        return E_NOTIMPL;
    }

protected:
    virtual const IID& EventIid() const = 0;
    // The sink answers to IDispatch and to its own event interface, the one a connection point
    // asks for when it is advised.
    bool Implements(REFIID iid) const override {
        return IsEqualIID(iid, IID_IDispatch) || IsEqualIID(iid, EventIid());
    }
};

// The attributes of a page element, read as the page set them.
class ElementAttributes final : public IElementAttributes {
public:
    // Holds the element without a reference; Route uses this object only while its own ComPtr
    // keeps the element alive.
    explicit ElementAttributes(IHTMLElement* element) : m_element(element) {}

    std::optional<ElementAttribute> Read(const std::wstring& name) override {
        BSTR attributeName = SysAllocStringLen(name.data(), static_cast<UINT>(name.size()));
        if (!attributeName) return std::nullopt;
        Variant value;
        const HRESULT hr = m_element->getAttribute(attributeName, 1, value.Put());
        SysFreeString(attributeName);
        if (FAILED(hr)) return std::nullopt;
        ElementAttribute attribute;
        // Only a BSTR value sets the text; a value of another type leaves isText and text at their
        // defaults but may still get a number below.
        if (value.Type() == VT_BSTR) {
            attribute.isText = true;
            attribute.text = TextOf(V_BSTR(&value.Get()));
        }
        // A number given as text ("1") is that number; a value that is no number is 0.
        Variant number;
        if (SUCCEEDED(
                VariantChangeType(number.Put(), const_cast<VARIANT*>(&value.Get()), 0, VT_I4))) {
            attribute.number = V_I4(&number.Get());
        }
        return attribute;
    }

private:
    IHTMLElement* m_element;
};

}  // namespace

// --- The site ---

CBrowserSite::CBrowserSite(COleControlContainer* container, IBrowserOwner* owner)
    : COleControlSite(container), m_owner(owner) {}

// The browser asks its site for IDocHostUIHandler; returning the nested handler here is how the
// overrides below take effect, and every other interface is left to the MFC site.
IUnknown* CBrowserSite::GetInterface(REFIID iid) {
    if (IsEqualIID(iid, IID_IDocHostUIHandler)) return &m_xDocHost;
    return COleControlSite::GetInterface(iid);
}

// Copies the text into CoTaskMemAlloc memory, which the caller of GetOptionKeyPath frees. The copy
// ends at kOptionKeyMax characters or at the text's first null, whichever comes first. Example: a
// 300-character path yields its first 256 characters.
HRESULT CopyToTaskMemory(const std::wstring& text, LPOLESTR* out) {
    if (!out) return E_INVALIDARG;
    *out = nullptr;
    const size_t length = wcsnlen(text.c_str(), kOptionKeyMax);
    auto* block = static_cast<LPOLESTR>(CoTaskMemAlloc((length + 1) * sizeof(wchar_t)));
    if (!block) return E_OUTOFMEMORY;
    wmemcpy(block, text.c_str(), length);
    block[length] = L'\0';
    *out = block;
    return S_OK;
}

// The page has no context menu of its own.
HRESULT CBrowserSite::XDocHostUIHandler::ShowContextMenu(DWORD, POINT*, IUnknown*,
                                                         IDispatch*) noexcept {
    // S_OK tells the browser the host handled the menu, so none appears.
    return S_OK;
}

HRESULT CBrowserSite::XDocHostUIHandler::GetHostInfo(DOCHOSTUIINFO* info) noexcept {
    if (!info) return E_POINTER;
    // Assigning dwFlags replaces whatever flags the browser passed in with just these two.
    info->dwFlags = DOCHOSTUIFLAG_NO3DBORDER | DOCHOSTUIFLAG_DIALOG;
    info->dwDoubleClick = DOCHOSTUIDBLCLK_DEFAULT;
    return S_OK;
}

HRESULT CBrowserSite::XDocHostUIHandler::ShowUI(DWORD, IOleInPlaceActiveObject*, IOleCommandTarget*,
                                                IOleInPlaceFrame*, IOleInPlaceUIWindow*) noexcept {
    // S_FALSE leaves the browser to show its own menus and toolbars.
    return S_FALSE;
}

HRESULT CBrowserSite::XDocHostUIHandler::HideUI() noexcept { return S_OK; }
HRESULT CBrowserSite::XDocHostUIHandler::UpdateUI() noexcept { return S_OK; }
HRESULT CBrowserSite::XDocHostUIHandler::EnableModeless(BOOL) noexcept { return S_OK; }
HRESULT CBrowserSite::XDocHostUIHandler::OnDocWindowActivate(BOOL) noexcept { return S_OK; }
HRESULT CBrowserSite::XDocHostUIHandler::OnFrameWindowActivate(BOOL) noexcept { return S_OK; }
HRESULT CBrowserSite::XDocHostUIHandler::ResizeBorder(LPCRECT, IOleInPlaceUIWindow*,
                                                      BOOL) noexcept {
    return S_OK;
}

// F5 would reload the guide and lose what it shows: it is taken here.
HRESULT CBrowserSite::XDocHostUIHandler::TranslateAccelerator(LPMSG message, const GUID*,
                                                              DWORD) noexcept {
    // S_OK marks the key as handled, so the browser never acts on it; S_FALSE passes every other
    // message on.
    if (message && message->message == WM_KEYDOWN && message->wParam == VK_F5) return S_OK;
    return S_FALSE;
}

HRESULT CBrowserSite::XDocHostUIHandler::GetOptionKeyPath(LPOLESTR* key, DWORD) noexcept {
    if (!key) return E_INVALIDARG;
    *key = nullptr;
    // A site with no owner reports failure rather than an empty key.
    IBrowserOwner* owner = OwnerObject()->m_owner;
    if (!owner) return E_FAIL;
    // OptionKeyPath and the copy may throw, and no exception may leave this noexcept COM method;
    // any exception is reported as E_OUTOFMEMORY.
    try {
        return CopyToTaskMemory(owner->OptionKeyPath(), key);
    } catch (...) {
        return E_OUTOFMEMORY;
    }
}

HRESULT CBrowserSite::XDocHostUIHandler::GetDropTarget(IDropTarget*,
                                                       IDropTarget** replacement) noexcept {
    if (replacement) *replacement = nullptr;
    // E_NOTIMPL with a null replacement keeps the browser's own drop target.
    return E_NOTIMPL;
}

HRESULT CBrowserSite::XDocHostUIHandler::GetExternal(IDispatch** external) noexcept {
    if (!external) return E_POINTER;
    IBrowserOwner* owner = OwnerObject()->m_owner;
    *external = owner ? owner->ExternalObject() : nullptr;
    // With no owner, or an owner with no external object, the output is null and S_FALSE reports
    // that there is none.
    return *external ? S_OK : S_FALSE;
}

HRESULT CBrowserSite::XDocHostUIHandler::TranslateUrl(DWORD, LPWSTR, LPWSTR* translated) noexcept {
    if (translated) *translated = nullptr;
    // S_FALSE with a null output leaves each address untranslated.
    return S_FALSE;
}

HRESULT CBrowserSite::XDocHostUIHandler::FilterDataObject(IDataObject*,
                                                          IDataObject** replacement) noexcept {
    if (replacement) *replacement = nullptr;
    // S_FALSE with a null replacement leaves each data object as the browser made it.
    return S_FALSE;
}

// --- The browser's events ---

class CBrowserHost::EventSink final : public DispatchSinkBase {
public:
    // Holds the host without a reference; the host's Release detaches the sink before dropping its
    // own reference, so any event after that is ignored.
    explicit EventSink(CBrowserHost* host) : m_host(host) {}
    void Detach() { m_host = nullptr; }

    HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*,
                                     EXCEPINFO*, UINT*) noexcept override {
        // Events after Detach, events with no owner, and events with a malformed argument block
        // are accepted and dropped. S_OK is returned in every case, so the browser is never told
        // an event failed.
        if (!m_host || !m_host->m_owner || !params || (params->cArgs && !params->rgvarg)) {
            return S_OK;
        }
        try {
            Dispatch(id, *params);
        } catch (...) {
            // An event the owner failed on is still answered.
        }
        return S_OK;
    }

protected:
    const IID& EventIid() const override { return DIID_DWebBrowserEvents2; }

private:
    void Dispatch(DISPID id, const DISPPARAMS& params) {
        // Each case checks the argument count first, so the fixed positions read below are in
        // range. Positions count in declared order, and 0 is the browser.
        IBrowserOwner& owner = *m_host->m_owner;
        switch (id) {
            case DISPID_DOCUMENTCOMPLETE: {
                std::wstring address;
                if (params.cArgs != 2 || !ArgumentText(params, 1, address)) return;
                m_host->OnDocumentComplete(BrowserOf(params), address);
                return;
            }
            case DISPID_BEFORENAVIGATE2: {
                std::wstring address;
                // BeforeNavigate2 carries seven arguments: the address at 1 and the cancel flag at
                // 6, the last. A true answer from the owner cancels the navigation.
                if (params.cArgs != 7 || !ArgumentText(params, 1, address)) return;
                if (owner.OnBeforeNavigate(address, m_host->IsTopFrame(BrowserOf(params)))) {
                    SetCancel(params, 6, true);
                }
                return;
            }
            case DISPID_NAVIGATECOMPLETE2: {
                std::wstring address;
                if (params.cArgs != 2 || !ArgumentText(params, 1, address)) return;
                IDispatch* browser = BrowserOf(params);
                const bool topFrame = m_host->IsTopFrame(browser);
                // A frame that a redirect took elsewhere raised no BeforeNavigate2 first.
                if (owner.OnNavigateComplete(address, topFrame) && !topFrame) {
                    // A refused navigation of the top frame is left to the owner; a refused frame
                    // is emptied.
                    NavigateToBlank(browser);
                }
                return;
            }
            case DISPID_NAVIGATEERROR: {
                std::wstring address;
                std::int32_t status = 0;
                if (params.cArgs != 5 || !ArgumentText(params, 1, address)) return;
                // The status code at 3 is read on a best-effort basis: if it cannot be read it
                // stays 0 and the error is still reported.
                ArgumentNumber(params, 3, status);
                owner.OnNavigateError(address, m_host->IsTopFrame(BrowserOf(params)), status);
                return;
            }
            case DISPID_NEWWINDOW3: {
                std::wstring address;
                // NewWindow3 has five arguments: the cancel flag at 1 and the address at 4, the
                // last. An unreadable address is passed on empty, and the owner's answer becomes
                // the cancel flag, so false lets the window open.
                if (params.cArgs != 5) return;
                ArgumentText(params, 4, address);
                SetCancel(params, 1, owner.OnNewWindow(address));
                return;
            }
            case DISPID_NEWWINDOW2:
                // The guide never opens a browser window of its own.
                if (params.cArgs == 2) SetCancel(params, 1, true);
                return;
            default:
                return;
        }
    }

    // The browser object the event names (its first argument), without a reference.
    static IDispatch* BrowserOf(const DISPPARAMS& params) {
        // Events pass their arguments last first, so the first argument is the last array element;
        // the callers have already checked the count. A first argument that is not VT_DISPATCH
        // gives null.
        const VARIANT& first = params.rgvarg[params.cArgs - 1];
        return V_VT(&first) == VT_DISPATCH ? V_DISPATCH(&first) : nullptr;
    }

    static void SetCancel(const DISPPARAMS& params, UINT position, bool cancel) {
        VARIANT& flag = params.rgvarg[params.cArgs - 1 - position];
        // The flag is written only when it is a by-reference VARIANT_BOOL with a non-null pointer;
        // anything else is left as the browser sent it.
        if (V_VT(&flag) == (VT_BOOL | VT_BYREF) && V_BOOLREF(&flag)) {
            *V_BOOLREF(&flag) = cancel ? VARIANT_TRUE : VARIANT_FALSE;
        }
    }

    CBrowserHost* m_host;
};

// Clicks in the top document, routed by the clicked element's class or its nearest
// ancestor's.
class CBrowserHost::DocumentSink final : public DispatchSinkBase {
public:
    explicit DocumentSink(CBrowserHost* host) : m_host(host) {}
    void Detach() { m_host = nullptr; }

    HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*,
                                     EXCEPINFO*, UINT*) noexcept override {
        // Only the click event with its one event-object argument is routed. Every other document
        // event, and any click after Detach, is accepted and ignored.
        if (id != DISPID_HTMLDOCUMENTEVENTS2_ONCLICK || !m_host || !m_host->m_owner || !params ||
            params->cArgs != 1 || !params->rgvarg || V_VT(&params->rgvarg[0]) != VT_DISPATCH ||
            !V_DISPATCH(&params->rgvarg[0])) {
            return S_OK;
        }
        // Exceptions from the owner are swallowed, so none leaves this noexcept COM method.
        try {
            Route(V_DISPATCH(&params->rgvarg[0]));
        } catch (...) {
        }
        return S_OK;
    }

protected:
    const IID& EventIid() const override { return kHtmlDocumentEvents2; }

private:
    void Route(IDispatch* eventObject) {
        platform::ComPtr<IHTMLEventObj> event;
        if (FAILED(eventObject->QueryInterface(IID_IHTMLEventObj,
                                               reinterpret_cast<void**>(event.Put())))) {
            return;
        }
        platform::ComPtr<IHTMLElement> element;
        if (FAILED(event->get_srcElement(element.Put()))) return;
        // A click on the text inside an item counts for the item; a page is never deep.
        for (int depth = 0; element && depth < 64; ++depth) {
            BSTR classNames = nullptr;
            const wchar_t* routed = nullptr;
            if (SUCCEEDED(element->get_className(&classNames))) {
                routed = RoutedClass(TextOf(classNames));
            }
            // Freed whether or not get_className filled it; SysFreeString accepts a null BSTR.
            SysFreeString(classNames);
            if (routed) {
                ElementAttributes attributes(element.Get());
                // Only the nearest element carrying a routed class is reported, once per click.
                m_host->m_owner->OnElementClick(routed, attributes);
                return;
            }
            platform::ComPtr<IHTMLElement> parent;
            // At the root the parent is null, and the move ends the loop.
            if (FAILED(element->get_parentElement(parent.Put()))) return;
            element = std::move(parent);
        }
    }

    CBrowserHost* m_host;
};

// --- The host ---

CBrowserHost::~CBrowserHost() { Release(); }

bool CBrowserHost::Create(CDialog& dialog, UINT id, const RECT& rect, IBrowserOwner* owner) {
    // A host creates one control only; a second Create is refused while the first browser is held.
    if (m_browser) return false;
    m_dialog = &dialog;
    m_id = id;
    m_owner = owner;
    if (FAILED(dialog.CreateHostedControl(CLSID_WebBrowser, id, rect, WS_CHILD | WS_VISIBLE))) {
        return false;
    }
    IUnknown* control = dialog.GetControlUnknown(static_cast<int>(id));
    if (!control || FAILED(control->QueryInterface(IID_IWebBrowser2,
                                                   reinterpret_cast<void**>(m_browser.Put())))) {
        return false;
    }
    // A failed allocation or connection still returns true: the browser works but raises no events
    // to the owner. A zero cookie tells Release there is nothing to disconnect.
    m_events = new (std::nothrow) EventSink(this);
    COleControlSite* site = dialog.GetControlSite(static_cast<int>(id));
    if (m_events && site &&
        FAILED(site->ConnectSink(DIID_DWebBrowserEvents2, m_events, &m_eventsCookie))) {
        m_eventsCookie = 0;
    }
    return true;
}

bool CBrowserHost::Navigate(const std::wstring& address) {
    if (!m_browser) return false;
    BSTR target = SysAllocStringLen(address.data(), static_cast<UINT>(address.size()));
    if (!target) return false;
    const HRESULT hr = m_browser->Navigate(target, nullptr, nullptr, nullptr, nullptr);
    SysFreeString(target);
    return SUCCEEDED(hr);
}

void CBrowserHost::Refresh(int level) {
    if (!m_browser) return;
    VARIANT value;
    // The level travels as a VT_I4 VARIANT, which holds no resources, so it needs no clearing
    // afterwards.
    VariantInit(&value);
    V_VT(&value) = VT_I4;
    V_I4(&value) = level;
    m_browser->Refresh2(&value);
}

void CBrowserHost::SetSilent(bool silent) {
    if (m_browser) m_browser->put_Silent(silent ? VARIANT_TRUE : VARIANT_FALSE);
}

// Returned without an added reference; the host's own reference ends in Release.
IDispatch* CBrowserHost::Events() const { return m_events; }

bool CBrowserHost::HasDocument() {
    if (!m_browser) return false;
    platform::ComPtr<IDispatch> document;
    return SUCCEEDED(m_browser->get_Document(document.Put())) && document;
}

bool CBrowserHost::ShownAddresses(std::wstring& top, std::vector<std::wstring>& frames) {
    top.clear();
    frames.clear();
    // With no browser, or no document yet, both lists stay empty and the answer is true. False
    // means not every address could be read, and top and frames may be partly filled.
    if (!m_browser) return true;
    platform::ComPtr<IDispatch> document;
    if (FAILED(m_browser->get_Document(document.Put())) || !document) return true;
    return DocumentAddress(document.Get(), top) && CollectFrames(document.Get(), frames, 0);
}

HWND CBrowserHost::Window() const {
    if (!m_dialog) return nullptr;
    COleControlSite* site = m_dialog->GetControlSite(static_cast<int>(m_id));
    return site ? site->GetControlWindow() : nullptr;
}

bool CBrowserHost::IsTopFrame(IDispatch* browser) const {
    if (!browser || !m_browser) return false;
    platform::ComPtr<IUnknown> event;
    platform::ComPtr<IUnknown> top;
    if (FAILED(browser->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(event.Put()))) ||
        FAILED(m_browser->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(top.Put())))) {
        return false;
    }
    // QueryInterface for IUnknown gives one pointer per COM object, so equal pointers mean the
    // event's browser is the top browser rather than a frame's.
    return event.Get() == top.Get();
}

bool CBrowserHost::RunScript(const std::wstring& text, const std::wstring& language) {
    // The script window is cached until the next top document completes, when OnDocumentComplete
    // resets it.
    if (!m_scriptWindow) {
        if (!m_browser) return false;
        platform::ComPtr<IDispatch> documentObject;
        if (FAILED(m_browser->get_Document(documentObject.Put())) || !documentObject) return false;
        platform::ComPtr<IHTMLDocument2> document;
        if (FAILED(documentObject->QueryInterface(IID_IHTMLDocument2,
                                                  reinterpret_cast<void**>(document.Put())))) {
            return false;
        }
        if (FAILED(document->get_parentWindow(m_scriptWindow.Put())) || !m_scriptWindow) {
            return false;
        }
    }
    BSTR code = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
    BSTR scriptLanguage = SysAllocStringLen(language.data(), static_cast<UINT>(language.size()));
    HRESULT hr = E_OUTOFMEMORY;
    // If either string cannot be allocated, the script is not run and E_OUTOFMEMORY makes the call
    // fail; SysFreeString below accepts the null one.
    if (code && scriptLanguage) {
        Variant result;
        // The script's result is discarded when the Variant leaves scope.
        hr = m_scriptWindow->execScript(code, scriptLanguage, result.Put());
    }
    SysFreeString(code);
    SysFreeString(scriptLanguage);
    return SUCCEEDED(hr);
}

void CBrowserHost::OnDocumentComplete(IDispatch* browser, const std::wstring& address) {
    const bool topFrame = IsTopFrame(browser);
    if (topFrame) {
        // A new top document: its window and its clicks are those of the new page.
        m_scriptWindow.Reset();
        ConnectDocumentEvents();
    }
    // The owner is told only after the new click sink is connected, so clicks on the new page
    // already reach it.
    if (m_owner) m_owner->OnDocumentComplete(address, topFrame);
}

void CBrowserHost::ConnectDocumentEvents() {
    // Disconnecting first keeps at most one document sink connected, for the latest top document
    // only.
    DisconnectDocumentEvents();
    if (!m_browser) return;
    platform::ComPtr<IDispatch> document;
    if (FAILED(m_browser->get_Document(document.Put())) || !document) return;
    platform::ComPtr<IConnectionPointContainer> points;
    if (FAILED(document->QueryInterface(IID_IConnectionPointContainer,
                                        reinterpret_cast<void**>(points.Put())))) {
        return;
    }
    if (FAILED(points->FindConnectionPoint(kHtmlDocumentEvents2, m_documentPoint.Put()))) {
        return;
    }
    m_documentEvents = new (std::nothrow) DocumentSink(this);
    // On failure the point is dropped and the cookie zeroed, so DisconnectDocumentEvents skips
    // Unadvise; that method still detaches and releases a sink that was made.
    if (!m_documentEvents || FAILED(m_documentPoint->Advise(m_documentEvents, &m_documentCookie))) {
        m_documentCookie = 0;
        m_documentPoint.Reset();
    }
}

void CBrowserHost::DisconnectDocumentEvents() {
    if (m_documentPoint && m_documentCookie) m_documentPoint->Unadvise(m_documentCookie);
    m_documentCookie = 0;
    m_documentPoint.Reset();
    if (m_documentEvents) {
        // Detach comes before Release because the document may still hold the sink and call it
        // after this host is gone.
        m_documentEvents->Detach();
        m_documentEvents->Release();
        m_documentEvents = nullptr;
    }
}

void CBrowserHost::Release() {
    // Document events go first, then the cached script window, then the browser sink through the
    // control's site. Each step checks its own state, so Release may run more than once, as when
    // the destructor calls it again.
    DisconnectDocumentEvents();
    m_scriptWindow.Reset();
    if (m_events) {
        if (m_eventsCookie && m_dialog) {
            if (COleControlSite* site = m_dialog->GetControlSite(static_cast<int>(m_id))) {
                site->DisconnectSink(DIID_DWebBrowserEvents2, m_eventsCookie);
            }
        }
        m_eventsCookie = 0;
        m_events->Detach();
        m_events->Release();
        m_events = nullptr;
    }
    // The browser is released only after both sinks are detached, so any event still delivered
    // finds its sink detached.
    m_browser.Reset();
    m_owner = nullptr;
}

}  // namespace framework
