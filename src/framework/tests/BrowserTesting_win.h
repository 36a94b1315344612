#pragma once
// Browser events as the browser raises them, for tests: their arguments in the browser's
// own layouts, and a frame's browser as the events name it.

#include <windows.h>
#include <oaidl.h>

#include <string>
#include <vector>

#include "framework/Automation_win.h"
#include "framework/ComObject_win.h"

namespace framework {
namespace testing_browser {

// Raises an event on the sink with its arguments in declared order (the call stores them
// last first).
inline HRESULT Raise(IDispatch* sink, DISPID id, std::vector<VARIANT> declared) {
    std::vector<VARIANT> stored(declared.rbegin(), declared.rend());
    DISPPARAMS params = {stored.data(), nullptr, static_cast<UINT>(stored.size()), 0};
    return sink->Invoke(id, IID_NULL, 0, DISPATCH_METHOD, &params, nullptr, nullptr, nullptr);
}

inline VARIANT DispatchValue(IDispatch* object) {
    VARIANT value;
    VariantInit(&value);
    V_VT(&value) = VT_DISPATCH;
    V_DISPATCH(&value) = object;
    return value;
}

inline VARIANT Ref(VARIANT* inner) {
    VARIANT value;
    VariantInit(&value);
    V_VT(&value) = VT_VARIANT | VT_BYREF;
    V_VARIANTREF(&value) = inner;
    return value;
}

inline VARIANT BoolRef(VARIANT_BOOL* flag) {
    VARIANT value;
    VariantInit(&value);
    V_VT(&value) = VT_BOOL | VT_BYREF;
    V_BOOLREF(&value) = flag;
    return value;
}

inline VARIANT Plain() {
    VARIANT value;
    VariantInit(&value);
    return value;
}

// A frame's browser: an automation object that answers only "Navigate" and keeps the
// addresses it was sent to.
constexpr DISPID kNavigateId = 104;

class FakeFrameBrowser final : public ComObject<IDispatch> {
public:
    std::vector<std::wstring> navigations;

    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) noexcept override {
        if (count) *count = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) noexcept override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID,
                                            DISPID* ids) noexcept override {
        if (count != 1 || !names || !ids || !names[0] || _wcsicmp(names[0], L"Navigate") != 0) {
            return DISP_E_UNKNOWNNAME;
        }
        ids[0] = kNavigateId;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*,
                                     EXCEPINFO*, UINT*) noexcept override {
        std::wstring address;
        if (id != kNavigateId || !params || params->cArgs < 1 ||
            !ArgumentText(*params, 0, address)) {
            return DISP_E_MEMBERNOTFOUND;
        }
        navigations.push_back(address);
        return S_OK;
    }

private:
    bool Implements(REFIID iid) const override { return IsEqualIID(iid, IID_IDispatch); }
};

}  // namespace testing_browser
}  // namespace framework
