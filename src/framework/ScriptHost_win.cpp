/*
 * Hosts a system script engine through COM. Start makes the engine from a ProgID, queries its
 * parse interface and gives it a Site. AddObject records a dispatch object in the site's map and
 * names it to the engine, and Run parses the text, connects the engine and reads back any error
 * the site caught. The Site is the state the engine and the host share: the engine asks it for
 * named items and reports errors into lastError. Close tears down in reverse order and also runs
 * from the destructor.
 */
#include "framework/ScriptHost_win.h"

#include <oleauto.h>

#include <new>

#include "framework/ComObject_win.h"

namespace framework {

// The engine's site: it hands out the named objects and keeps the last error.
class CScriptHost::Site final : public ComObject<IActiveScriptSite> {
public:
    // Named objects the engine looks up by name in GetItemInfo; Close clears them.
    std::map<std::wstring, platform::ComPtr<IDispatch>> objects;
    std::wstring lastError;

    HRESULT STDMETHODCALLTYPE GetLCID(LCID* locale) noexcept override {
        if (!locale) return E_POINTER;
        *locale = LOCALE_USER_DEFAULT;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetItemInfo(LPCOLESTR name, DWORD mask, IUnknown** item,
                                          ITypeInfo** info) noexcept override {
        // Both outputs are nulled first so the engine never sees a stale pointer on failure. Only
        // the IUnknown is returned, with a reference added for the caller, and the type info stays
        // null even on success.
        if (item) *item = nullptr;
        if (info) *info = nullptr;
        if (!name) return E_INVALIDARG;
        auto found = objects.find(name);
        if (found == objects.end()) return TYPE_E_ELEMENTNOTFOUND;
        if ((mask & SCRIPTINFO_IUNKNOWN) && item) {
            *item = found->second.Get();
            (*item)->AddRef();
        }
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetDocVersionString(BSTR* version) noexcept override {
        if (version) *version = nullptr;
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE OnScriptTerminate(const VARIANT*,
                                                const EXCEPINFO*) noexcept override {
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE OnStateChange(SCRIPTSTATE) noexcept override { return S_OK; }
    HRESULT STDMETHODCALLTYPE OnScriptError(IActiveScriptError* error) noexcept override {
        // Each error replaces the previous one. After GetExceptionInfo the three strings belong to
        // the host, so all are freed whether or not the description was used.
        lastError = L"script error";
        EXCEPINFO info = {};
        if (error && SUCCEEDED(error->GetExceptionInfo(&info))) {
            if (info.bstrDescription) lastError += std::wstring(L": ") + info.bstrDescription;
            SysFreeString(info.bstrSource);
            SysFreeString(info.bstrDescription);
            SysFreeString(info.bstrHelpFile);
        }
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE OnEnterScript() noexcept override { return S_OK; }
    HRESULT STDMETHODCALLTYPE OnLeaveScript() noexcept override { return S_OK; }

private:
    bool Implements(REFIID iid) const override {
        return IsEqualIID(iid, __uuidof(IActiveScriptSite));
    }
};

CScriptHost::CScriptHost() = default;

CScriptHost::~CScriptHost() { Close(); }

bool CScriptHost::Start(const wchar_t* language) {
    // A second Start fails rather than replacing a running engine.
    if (m_engine) return false;
    CLSID engine = {};
    if (FAILED(CLSIDFromProgID(language, &engine))) return false;
    if (FAILED(CoCreateInstance(engine, nullptr, CLSCTX_INPROC_SERVER, __uuidof(IActiveScript),
                                reinterpret_cast<void**>(m_engine.Put())))) {
        return false;
    }
    if (FAILED(m_engine->QueryInterface(__uuidof(IActiveScriptParse),
                                        reinterpret_cast<void**>(m_parse.Put())))) {
        // Without the parse interface no text can run, so the partly started engine is closed at
        // once.
        Close();
        return false;
    }
    // m_site holds the host's reference, which Close releases; SetScriptSite lets the engine take
    // its own.
    m_site = new (std::nothrow) Site;
    if (!m_site || FAILED(m_engine->SetScriptSite(m_site)) || FAILED(m_parse->InitNew())) {
        Close();
        return false;
    }
    return true;
}

bool CScriptHost::AddObject(const std::wstring& name, IDispatch* object) {
    if (!m_engine || !m_site || !object) return false;
    // The reference added here is handed to the ComPtr through Put, so the map entry owns it.
    object->AddRef();
    platform::ComPtr<IDispatch> held;
    *held.Put() = object;
    m_site->objects[name] = std::move(held);
    return SUCCEEDED(m_engine->AddNamedItem(name.c_str(), SCRIPTITEM_ISVISIBLE));
}

bool CScriptHost::Run(const std::wstring& code, std::wstring* error) {
    if (!m_parse || !m_site) return false;
    // Cleared so that an error from an earlier run cannot make this one fail.
    m_site->lastError.clear();
    const HRESULT hr = m_parse->ParseScriptText(code.c_str(), nullptr, nullptr, nullptr, 0, 0,
                                                SCRIPTTEXT_ISVISIBLE, nullptr, nullptr);
    if (SUCCEEDED(hr)) m_engine->SetScriptState(SCRIPTSTATE_CONNECTED);
    // Example: a failed parse with no report gives "script failed"; a reported description "x is
    // undefined" gives "script error: x is undefined".
    const bool ok = SUCCEEDED(hr) && m_site->lastError.empty();
    if (!ok && error) *error = m_site->lastError.empty() ? L"script failed" : m_site->lastError;
    return ok;
}

void CScriptHost::Close() {
    // The engine is closed before the references go, so it lets go of the site and the named items
    // first.
    if (m_engine) m_engine->Close();
    m_parse.Reset();
    m_engine.Reset();
    if (m_site) {
        m_site->objects.clear();
        m_site->Release();
        m_site = nullptr;
    }
}

}  // namespace framework
