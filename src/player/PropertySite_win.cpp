#include "player/PropertySite_win.h"

#include <oleauto.h>

#include <string>

#include "framework/Automation_win.h"
#include "platform/ComPtr_win.h"
#include "player/PlayerDispatchIds.h"
#include "player/PlayerEventSink.h"

namespace player {

namespace {

constexpr wchar_t kConfigurationProperty[] = L"configuration";

wchar_t FoldAscii(wchar_t c) { return (c >= L'A' && c <= L'Z') ? c - L'A' + L'a' : c; }

// One event argument as the sink needs it. The arguments come in reverse order: the last
// one declared is element 0.
class EventArguments {
public:
    explicit EventArguments(const DISPPARAMS* params) : m_params(params) {}

    UINT Count() const { return m_params ? m_params->cArgs : 0; }

    // Only a real string is taken: a number is not turned into a word, and a string
    // pointer is never read out of a variant of another type.
    bool Text(UINT position, std::wstring& text) const {
        VARIANT value;
        VariantInit(&value);
        if (!Direct(position, value)) return false;
        const bool ok = V_VT(&value) == VT_BSTR;
        if (ok) text.assign(V_BSTR(&value) ? V_BSTR(&value) : L"", SysStringLen(V_BSTR(&value)));
        VariantClear(&value);
        return ok;
    }

    // Numbers are coerced (a number sent as text "42" is 42).
    bool Number(UINT position, int32_t& number) const {
        VARIANT value;
        VariantInit(&value);
        if (!Direct(position, value)) return false;
        bool ok = SUCCEEDED(VariantChangeType(&value, &value, 0, VT_I4)) && V_VT(&value) == VT_I4;
        if (ok) number = V_I4(&value);
        VariantClear(&value);
        return ok;
    }

private:
    // The argument at `position` (0 = first declared) with references followed.
    bool Direct(UINT position, VARIANT& value) const {
        if (framework::ReadArgument(*m_params, position, value)) return true;
        VariantClear(&value);
        return false;
    }

    const DISPPARAMS* m_params;
};

void Dispatch(DISPID id, const DISPPARAMS* params, IPlayerEventSink& sink) {
    if (!params || (params->cArgs > 0 && !params->rgvarg)) return;
    const EventArguments args(params);
    switch (id) {
        case event::kCommand: {
            std::wstring word;
            int32_t x = 0, y = 0;
            if (args.Count() == 3 && args.Text(0, word) && args.Number(1, x) && args.Number(2, y)) {
                sink.OnCommand(word, x, y);
            }
            return;
        }
        case event::kOpenStateChange:
        case event::kPlayStateChange: {
            int32_t state = 0;
            if (args.Count() != 1 || !args.Number(0, state)) return;
            if (id == event::kOpenStateChange) {
                sink.OnOpenStateChange(state);
            } else {
                sink.OnPlayStateChange(state);
            }
            return;
        }
        case event::kMousePress: {
            int32_t button = 0, shift = 0, x = 0, y = 0;
            if (args.Count() == 4 && args.Number(0, button) && args.Number(1, shift) &&
                args.Number(2, x) && args.Number(3, y)) {
                sink.OnMousePress(button, shift, x, y);
            }
            return;
        }
        default:
            return;
    }
}

}  // namespace

const IID& PlayerEventsIid() {
    static const IID iid = [] {
        IID result = {kPlayerEventsInterfaceId.data1,
                      kPlayerEventsInterfaceId.data2,
                      kPlayerEventsInterfaceId.data3,
                      {}};
        for (int i = 0; i < 8; ++i) result.Data4[i] = kPlayerEventsInterfaceId.data4[i];
        return result;
    }();
    return iid;
}

bool IsConfigurationProperty(const wchar_t* name) {
    if (!name) return false;
    const wchar_t* expected = kConfigurationProperty;
    for (; *name && *expected; ++name, ++expected) {
        if (FoldAscii(*name) != *expected) return false;
    }
    return *name == L'\0' && *expected == L'\0';
}

CPropertySite::CPropertySite(framework::COleControlContainer* container)
    : COleControlSite(container) {}

CPropertySite::~CPropertySite() = default;

IUnknown* CPropertySite::GetInterface(REFIID iid) {
    if (iid == IID_IPropertyBag) return &m_xPropertyBag;
    if (iid == PlayerEventsIid()) return &m_xKvPlayerEvent;
    return COleControlSite::GetInterface(iid);
}

HRESULT CPropertySite::CreateOrLoad(REFCLSID clsid, const std::vector<uint8_t>& persisted) {
    const HRESULT created = COleControlSite::CreateOrLoad(clsid, persisted);
    if (FAILED(created)) return created;
    IUnknown* control = GetControlUnknown();
    if (!control) return created;
    platform::ComPtr<IPersistPropertyBag> persist;
    if (FAILED(control->QueryInterface(IID_IPersistPropertyBag,
                                       reinterpret_cast<void**>(persist.Put()))) ||
        !persist) {
        return created;
    }
    platform::ComPtr<IPropertyBag> bag;
    if (SUCCEEDED(InternalQueryInterface(IID_IPropertyBag, reinterpret_cast<void**>(bag.Put())))) {
        // A control that cannot use its configuration still runs: the result is not used.
        persist->Load(bag.Get(), nullptr);
    }
    return created;
}

// --- IPropertyBag ----------------------------------------------------------------------

HRESULT CPropertySite::XPropertyBag::Read(LPCOLESTR name, VARIANT* value, IErrorLog*) noexcept {
    if (!name || !value) return E_POINTER;
    // Other names leave the value as the control gave it.
    if (!IsConfigurationProperty(name)) return S_OK;
    try {
        IPropertySiteOwner* owner = OwnerObject()->Owner();
        if (!owner) return E_UNEXPECTED;
        const std::wstring path = owner->ConfigurationPath();
        BSTR text = SysAllocStringLen(path.data(), static_cast<UINT>(path.size()));
        if (!text) return E_OUTOFMEMORY;
        // The control hands in an empty variant or one of the type it wants; nothing of
        // it is freed here.
        V_VT(value) = VT_BSTR;
        V_BSTR(value) = text;
        return S_OK;
    } catch (...) {
        return E_OUTOFMEMORY;
    }
}

// The bag only hands out the configuration; what a control writes to it is dropped, and
// the control goes on as if it were kept.
HRESULT CPropertySite::XPropertyBag::Write(LPCOLESTR, VARIANT*) noexcept { return S_OK; }

// --- _KvPlayerEvents -------------------------------------------------------------------

HRESULT CPropertySite::XKvPlayerEvent::GetTypeInfoCount(UINT*) noexcept { return E_NOTIMPL; }

HRESULT CPropertySite::XKvPlayerEvent::GetTypeInfo(UINT, LCID, ITypeInfo**) noexcept {
    return E_NOTIMPL;
}

HRESULT CPropertySite::XKvPlayerEvent::GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID,
                                                     DISPID*) noexcept {
    return E_NOTIMPL;
}

HRESULT CPropertySite::XKvPlayerEvent::Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params,
                                              VARIANT*, EXCEPINFO*, UINT*) noexcept {
    // The handler may end in the window's teardown: the site stays alive for the call.
    CPropertySite* site = OwnerObject();
    site->InternalAddRef();
    try {
        IPropertySiteOwner* owner = site->Owner();
        if (IPlayerEventSink* sink = owner ? owner->EventSink() : nullptr) {
            Dispatch(id, params, *sink);
        }
    } catch (...) {
        // An event the window could not handle is dropped; the player goes on.
    }
    site->InternalRelease();
    return S_OK;
}

}  // namespace player
