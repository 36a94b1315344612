#pragma once
// Base of the interface objects nested in an owner object (a control site, a dialog):
// their IUnknown acts on the owner, so one reference count and one interface map serve
// every interface the owner hands out.

#include <unknwn.h>

namespace framework {

// COM interfaces have no virtual destructor; these objects are members of their owner and
// are never deleted through an interface pointer.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"

// `Owner` offers InternalQueryInterface, InternalAddRef and InternalRelease.
template <typename Interface, typename Owner>
class NestedInterface : public Interface {
public:
    explicit NestedInterface(Owner* owner) : m_owner(owner) {}
    virtual ~NestedInterface() = default;
    NestedInterface(const NestedInterface&) = delete;
    NestedInterface& operator=(const NestedInterface&) = delete;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) noexcept override {
        return m_owner->InternalQueryInterface(iid, object);
    }
    ULONG STDMETHODCALLTYPE AddRef() noexcept override { return m_owner->InternalAddRef(); }
    ULONG STDMETHODCALLTYPE Release() noexcept override { return m_owner->InternalRelease(); }

protected:
    Owner* OwnerObject() const { return m_owner; }

private:
    Owner* m_owner;
};

#pragma GCC diagnostic pop

}  // namespace framework
