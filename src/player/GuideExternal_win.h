#pragma once
// The guide page's external object: an automation object whose ten methods the page calls
// by name. Each call's arguments are counted and coerced before the client sees them;
// the page may pass numbers, text, empty, null or references in any of them.

#include <windows.h>
#include <oaidl.h>

#include "framework/ComObject_win.h"
#include "player/GuideExternal.h"

namespace player {

class CGuideExternal final : public framework::ComObject<IDispatch> {
public:
    // Starts with one reference, the caller's. `target` outlives the object or is
    // detached first.
    explicit CGuideExternal(IGuideExternal* target);
    // The page may keep the object after the window is gone: calls then fail.
    void Detach() { m_target = nullptr; }

    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) noexcept override;
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, LCID locale,
                                          ITypeInfo** info) noexcept override;
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID locale,
                                            DISPID* ids) noexcept override;
    HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID iid, LCID locale, WORD flags,
                                     DISPPARAMS* params, VARIANT* result, EXCEPINFO* exception,
                                     UINT* argumentError) noexcept override;

private:
    ~CGuideExternal() override = default;
    bool Implements(REFIID iid) const override { return IsEqualIID(iid, IID_IDispatch); }
    HRESULT Call(DISPID id, const DISPPARAMS& params, VARIANT* result, UINT* argumentError);

    IGuideExternal* m_target;
};

}  // namespace player
