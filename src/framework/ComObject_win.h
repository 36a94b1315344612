#pragma once
// The IUnknown of a small heap COM object of ours: an atomic count that starts at one (the
// creator's reference) and deletes the object at zero, and a QueryInterface that checks
// and clears its out pointer and answers IUnknown and whatever the object implements.

#include <unknwn.h>

#include <atomic>

namespace framework {

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"

template <typename Interface>
class ComObject : public Interface {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) noexcept override {
        if (!object) return E_POINTER;
        *object = nullptr;
        if (!IsEqualIID(iid, IID_IUnknown) && !Implements(iid)) return E_NOINTERFACE;
        *object = static_cast<Interface*>(this);
        this->AddRef();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() noexcept override { return ++m_references; }
    ULONG STDMETHODCALLTYPE Release() noexcept override {
        const ULONG left = --m_references;
        if (left == 0) delete this;
        return left;
    }

protected:
    ComObject() = default;
    virtual ~ComObject() = default;
    // The interface ids, besides IUnknown, that the object answers with `Interface`.
    virtual bool Implements(REFIID iid) const = 0;

private:
    std::atomic<ULONG> m_references{1};
};

#pragma GCC diagnostic pop

}  // namespace framework
