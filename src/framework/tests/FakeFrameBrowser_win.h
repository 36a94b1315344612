/*
 * Stands in for a frame's browser in tests: an IDispatch whose only member is Navigate, found by a
 * case-insensitive name lookup under a fixed dispatch id. Each successful Invoke of that id
 * appends the argument's text to navigations, so a test can read the addresses afterwards.
 */
#pragma once
// A frame's browser as browser events name it: an automation object that answers only
// "Navigate" and keeps the addresses it was sent to.

#include <windows.h>
#include <oaidl.h>

#include <string>
#include <vector>

#include "framework/Automation_win.h"
#include "framework/ComObject_win.h"

namespace framework {
namespace testing_browser {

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
        // Exactly one name is resolved, so a batch lookup or any other name fails the whole call.
        if (count != 1 || !names || !ids || !names[0] || _wcsicmp(names[0], L"Navigate") != 0) {
            return DISP_E_UNKNOWNNAME;
        }
        ids[0] = kNavigateId;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*,
                                     EXCEPINFO*, UINT*) noexcept override {
        std::wstring address;
        // Any other id, an empty argument list or an argument 0 that ArgumentText cannot read as
        // text records nothing.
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
