#pragma once
// The connection point for `_KvPlayerEvents` of an event-raising object, with any number of
// sinks. It lives inside its container object and shares that object's reference count,
// so a client that holds only the point keeps the container alive.

#include <windows.h>
#include <ocidl.h>

#include <string>
#include <utility>
#include <vector>

#include "ComSupport_win.h"

namespace tamriplayer {

// COM objects end through their own Release, never by a delete through an interface, and
// the interfaces declare no destructor that could be made virtual.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"
class EventPoint final : public IConnectionPoint {
public:
    // `container` is the owner's IConnectionPointContainer; `source` names it in the journal.
    EventPoint(IConnectionPointContainer* container, std::wstring source);
    ~EventPoint();
    EventPoint(const EventPoint&) = delete;
    EventPoint& operator=(const EventPoint&) = delete;

    // Calls every sink with the event; `arguments` in declaration order.
    void Fire(LONG dispatchId, std::vector<VARIANT> arguments);
    size_t SinkCount() const { return m_sinks.size(); }
    // Drops every sink (when the owner closes).
    void Clear();

    // The container's FindConnectionPoint.
    HRESULT Find(REFIID iid, IConnectionPoint** point);

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;
    HRESULT STDMETHODCALLTYPE GetConnectionInterface(IID* iid) override;
    HRESULT STDMETHODCALLTYPE
    GetConnectionPointContainer(IConnectionPointContainer** container) override;
    HRESULT STDMETHODCALLTYPE Advise(IUnknown* sink, DWORD* cookie) override;
    HRESULT STDMETHODCALLTYPE Unadvise(DWORD cookie) override;
    HRESULT STDMETHODCALLTYPE EnumConnections(IEnumConnections** connections) override;

private:
    IConnectionPointContainer* m_container;
    std::wstring m_source;
    std::vector<std::pair<DWORD, ComRef<IDispatch>>> m_sinks;
    DWORD m_nextCookie = 1;
};
#pragma GCC diagnostic pop

// An enumerator over the one connection point of a container (EnumConnectionPoints).
HRESULT EnumerateOnePoint(IConnectionPoint* point, IEnumConnectionPoints** points);

// Makes BSTR and I4 arguments for Fire; the caller's vector owns them until Fire clears them.
VARIANT StringValue(const std::wstring& text);
VARIANT NumberValue(LONG number);

}  // namespace tamriplayer
