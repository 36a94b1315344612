/*
 * A connection point that lives inside its container and keeps its sinks as cookie and IDispatch
 * pairs. Advise accepts a sink only through the event interface. Fire calls each sink's Invoke
 * with the arguments reversed into DISPPARAMS order. Unadvise and Clear drop sinks so that each
 * release runs only once the list is already consistent. Reference counting is passed to the
 * container. EnumerateOnePoint hands out an enumerator over one point, and StringValue and
 * NumberValue build the VARIANTs that Fire later clears.
 */
#include "EventPoint_win.h"

#include <oleauto.h>
#include <olectl.h>

#include <new>

#include "Journal_win.h"

namespace tamriplayer {

EventPoint::EventPoint(IConnectionPointContainer* container, std::wstring source)
    : m_container(container), m_source(std::move(source)) {}

EventPoint::~EventPoint() = default;

void EventPoint::Clear() {
    // Sinks are released after the list is emptied: a sink's release may call back.
    auto sinks = std::move(m_sinks);
    m_sinks.clear();
}

HRESULT EventPoint::Find(REFIID iid, IConnectionPoint** point) {
    if (!point) return E_POINTER;
    *point = nullptr;
    // Only the player events interface has a point; the AddRef below goes to the container.
    if (!IsEqualIID(iid, ToGuid(player::kPlayerEventsInterfaceId))) return CONNECT_E_NOCONNECTION;
    *point = this;
    AddRef();
    return S_OK;
}

void EventPoint::Fire(LONG dispatchId, std::vector<VARIANT> arguments) {
    // DISPPARAMS holds the arguments last first.
    std::vector<VARIANT> reversed(arguments.rbegin(), arguments.rend());
    DISPPARAMS parameters = {reversed.empty() ? nullptr : reversed.data(), nullptr,
                             static_cast<UINT>(reversed.size()), 0};
    // A sink may unadvise itself or others while it runs: call a copy of the list.
    const auto sinks = m_sinks;
    Journal(m_source, L"event " + std::to_wstring(dispatchId) + L" " + ArgumentsText(&parameters) +
                          L" sinks=" + std::to_wstring(sinks.size()));
    for (const auto& sink : sinks) {
        // A sink's result is not checked, so one failing sink does not stop the rest.
        sink.second->Invoke(dispatchId, IID_NULL, 0, DISPATCH_METHOD, &parameters, nullptr, nullptr,
                            nullptr);
    }
    for (VARIANT& value : arguments) VariantClear(&value);
}

HRESULT EventPoint::QueryInterface(REFIID iid, void** object) {
    if (!object) return E_POINTER;
    *object = nullptr;
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IConnectionPoint)) {
        *object = static_cast<IConnectionPoint*>(this);
        AddRef();
        return S_OK;
    }
    return E_NOINTERFACE;
}

// The point has no count of its own: it lives and dies with its container.
ULONG EventPoint::AddRef() { return m_container->AddRef(); }
ULONG EventPoint::Release() { return m_container->Release(); }

HRESULT EventPoint::GetConnectionInterface(IID* iid) {
    if (!iid) return E_POINTER;
    *iid = ToGuid(player::kPlayerEventsInterfaceId);
    return S_OK;
}

HRESULT EventPoint::GetConnectionPointContainer(IConnectionPointContainer** container) {
    if (!container) return E_POINTER;
    *container = m_container;
    m_container->AddRef();
    return S_OK;
}

HRESULT EventPoint::Advise(IUnknown* sink, DWORD* cookie) {
    if (!cookie) return E_POINTER;
    *cookie = 0;
    if (!sink) return E_POINTER;
    // The sink must answer for the event interface itself: its IDispatch may be another
    // object (a control site's ambient properties, for instance).
    ComRef<IDispatch> events;
    if (FAILED(sink->QueryInterface(ToGuid(player::kPlayerEventsInterfaceId),
                                    reinterpret_cast<void**>(events.Put())))) {
        Journal(m_source, L"advise refused");
        return CONNECT_E_CANNOTCONNECT;
    }
    *cookie = m_nextCookie++;
    m_sinks.emplace_back(*cookie, std::move(events));
    Journal(m_source, L"advise " + std::to_wstring(*cookie));
    return S_OK;
}

HRESULT EventPoint::Unadvise(DWORD cookie) {
    for (auto it = m_sinks.begin(); it != m_sinks.end(); ++it) {
        if (it->first != cookie) continue;
        // Moving the sink out first lets its release happen at return, after the erase, so a
        // callback from that release sees the list without it.
        ComRef<IDispatch> sink = std::move(it->second);
        m_sinks.erase(it);
        Journal(m_source, L"unadvise " + std::to_wstring(cookie));
        return S_OK;
    }
    Journal(m_source, L"unadvise " + std::to_wstring(cookie) + L" unknown");
    return CONNECT_E_NOCONNECTION;
}

HRESULT EventPoint::EnumConnections(IEnumConnections** connections) {
    if (connections) *connections = nullptr;
    return E_NOTIMPL;
}

namespace {

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"
class OnePointEnumerator final : public IEnumConnectionPoints {
public:
    // The module counts as in use for the enumerator's whole life; the ComRef keeps the point, and
    // so its container, alive.
    OnePointEnumerator(IConnectionPoint* point, ULONG position)
        : m_point(point), m_position(position) {
        ModuleAddRef();
    }
    OnePointEnumerator(const OnePointEnumerator&) = delete;
    OnePointEnumerator& operator=(const OnePointEnumerator&) = delete;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
        if (!object) return E_POINTER;
        *object = nullptr;
        if (!IsEqualIID(iid, IID_IUnknown) && !IsEqualIID(iid, IID_IEnumConnectionPoints)) {
            return E_NOINTERFACE;
        }
        *object = static_cast<IEnumConnectionPoints*>(this);
        AddRef();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override {
        return static_cast<ULONG>(InterlockedIncrement(&m_references));
    }
    ULONG STDMETHODCALLTYPE Release() override {
        const LONG count = InterlockedDecrement(&m_references);
        if (count == 0) delete this;
        return static_cast<ULONG>(count);
    }
    HRESULT STDMETHODCALLTYPE Next(ULONG count, IConnectionPoint** points,
                                   ULONG* fetched) override {
        // fetched may be null only for a request of at most one point.
        if (!points || (count > 1 && !fetched)) return E_POINTER;
        ULONG given = 0;
        // Only one point exists. Next(2) from the start yields one point and S_FALSE, and a call
        // after the end yields none.
        if (count > 0 && m_position == 0) {
            points[0] = m_point.Get();
            points[0]->AddRef();
            m_position = 1;
            given = 1;
        }
        if (fetched) *fetched = given;
        return given == count ? S_OK : S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE Skip(ULONG count) override {
        if (count == 0) return S_OK;
        const bool skipped = m_position == 0 && count == 1;
        // Any nonzero skip ends the enumeration; only a skip of exactly one from the start returns
        // S_OK.
        m_position = 1;
        return skipped ? S_OK : S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE Reset() override {
        m_position = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Clone(IEnumConnectionPoints** copy) override {
        if (!copy) return E_POINTER;
        *copy = new (std::nothrow) OnePointEnumerator(m_point.Get(), m_position);
        return *copy ? S_OK : E_OUTOFMEMORY;
    }

private:
    // Private, so the object ends only through Release.
    ~OnePointEnumerator() { ModuleRelease(); }

    ComRef<IConnectionPoint> m_point;
    ULONG m_position;
    // Starts at 1 for the reference the creator hands out, so EnumerateOnePoint adds none.
    LONG m_references = 1;
};
#pragma GCC diagnostic pop

}  // namespace

HRESULT EnumerateOnePoint(IConnectionPoint* point, IEnumConnectionPoints** points) {
    if (!points) return E_POINTER;
    *points = new (std::nothrow) OnePointEnumerator(point, 0);
    return *points ? S_OK : E_OUTOFMEMORY;
}

VARIANT StringValue(const std::wstring& text) {
    VARIANT value;
    VariantInit(&value);
    V_VT(&value) = VT_BSTR;
    // The string is counted, so embedded nulls survive.
    V_BSTR(&value) = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
    return value;
}

VARIANT NumberValue(LONG number) {
    VARIANT value;
    VariantInit(&value);
    V_VT(&value) = VT_I4;
    V_I4(&value) = number;
    return value;
}

}  // namespace tamriplayer
