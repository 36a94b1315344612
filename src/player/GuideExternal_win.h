#pragma once
// The guide page's external object: an automation object whose ten methods the page calls
// by name. Each call's arguments are counted and coerced before the client sees them;
// the page may pass numbers, text, empty, null or references in any of them.

#include <windows.h>
#include <oaidl.h>

#include <atomic>

#include "player/GuideExternal.h"

namespace player {

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"

class CGuideExternal final : public IDispatch {
public:
    // Starts with one reference, the caller's. `target` outlives the object or is
    // detached first.
    explicit CGuideExternal(IGuideExternal* target);
    // The page may keep the object after the window is gone: calls then fail.
    void Detach() { m_target = nullptr; }

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) noexcept override;
    ULONG STDMETHODCALLTYPE AddRef() noexcept override;
    ULONG STDMETHODCALLTYPE Release() noexcept override;

    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) noexcept override;
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, LCID locale,
                                          ITypeInfo** info) noexcept override;
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID locale,
                                            DISPID* ids) noexcept override;
    HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID iid, LCID locale, WORD flags,
                                     DISPPARAMS* params, VARIANT* result, EXCEPINFO* exception,
                                     UINT* argumentError) noexcept override;

private:
    ~CGuideExternal() = default;
    HRESULT Call(DISPID id, const DISPPARAMS& params, VARIANT* result, UINT* argumentError);

    std::atomic<ULONG> m_references{1};
    IGuideExternal* m_target;
};

#pragma GCC diagnostic pop

}  // namespace player
