#pragma once
// The site of the player's hidden event-source control (control 1001): it hands the
// control its configuration file through a property bag and receives the player's events
// on `_KvPlayerEvents`, which it passes on as typed calls.

#include <windows.h>
#include <ocidl.h>

#include <cstdint>
#include <string>
#include <vector>

#include "framework/NestedInterface_win.h"
#include "framework/OleControlSite_win.h"

namespace player {

class IPlayerEventSink;

// The interface id of `_KvPlayerEvents`.
const IID& PlayerEventsIid();

// What the site asks of the object that owns it. The owner outlives every call it gets
// and detaches itself (SetOwner(nullptr)) before it goes.
class IPropertySiteOwner {
public:
    virtual ~IPropertySiteOwner() = default;
    // The full path of the player's configuration file.
    virtual std::wstring ConfigurationPath() const = 0;
    // Where the player's events go; null drops them.
    virtual IPlayerEventSink* EventSink() const = 0;
};

class CPropertySite : public framework::COleControlSite {
public:
    explicit CPropertySite(framework::COleControlContainer* container);
    ~CPropertySite() override;

    // Creates the control as the base site does, then loads it from the property bag
    // when it can be loaded that way. Only a failure of the creation itself is returned.
    HRESULT CreateOrLoad(REFCLSID clsid, const std::vector<uint8_t>& persisted) override;

    void SetOwner(IPropertySiteOwner* owner) { m_owner = owner; }
    IPropertySiteOwner* Owner() const { return m_owner; }

protected:
    IUnknown* GetInterface(REFIID iid) override;

private:
    class XPropertyBag : public framework::NestedInterface<IPropertyBag, CPropertySite> {
    public:
        using NestedInterface::NestedInterface;
        HRESULT STDMETHODCALLTYPE Read(LPCOLESTR name, VARIANT* value,
                                       IErrorLog* log) noexcept override;
        HRESULT STDMETHODCALLTYPE Write(LPCOLESTR name, VARIANT* value) noexcept override;
    };

    class XKvPlayerEvent : public framework::NestedInterface<IDispatch, CPropertySite> {
    public:
        using NestedInterface::NestedInterface;
        HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) noexcept override;
        HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, LCID locale,
                                              ITypeInfo** info) noexcept override;
        HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count,
                                                LCID locale, DISPID* ids) noexcept override;
        // Events with the wrong argument count or an argument that cannot take its type
        // are ignored; every event is answered S_OK.
        HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID iid, LCID locale, WORD flags,
                                         DISPPARAMS* params, VARIANT* result, EXCEPINFO* error,
                                         UINT* argumentError) noexcept override;
    };

    XPropertyBag m_xPropertyBag{this};
    XKvPlayerEvent m_xKvPlayerEvent{this};
    IPropertySiteOwner* m_owner = nullptr;
};

// Property name of the configuration file, compared with ASCII letters folded.
bool IsConfigurationProperty(const wchar_t* name);

}  // namespace player
