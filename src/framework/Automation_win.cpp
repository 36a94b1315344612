#include "framework/Automation_win.h"

#include <utility>

namespace framework {

Variant::Variant(const std::wstring& text) : Variant() {
    BSTR copy = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
    if (!copy) return;
    m_value.vt = VT_BSTR;
    m_value.bstrVal = copy;
}

Variant::Variant(IUnknown* object) : Variant() {
    m_value.vt = VT_UNKNOWN;
    m_value.punkVal = object;
    if (object) object->AddRef();
}

// VariantCopy does not change its source; its declaration just lacks the const.
Variant::Variant(const Variant& other) : Variant() {
    VariantCopy(&m_value, const_cast<VARIANT*>(&other.m_value));
}

Variant& Variant::operator=(const Variant& other) {
    if (this != &other) VariantCopy(&m_value, const_cast<VARIANT*>(&other.m_value));
    return *this;
}

Variant::Variant(Variant&& other) noexcept : m_value(other.m_value) { VariantInit(&other.m_value); }

Variant& Variant::operator=(Variant&& other) noexcept {
    if (this != &other) {
        VariantClear(&m_value);
        m_value = other.m_value;
        VariantInit(&other.m_value);
    }
    return *this;
}

namespace {

// DISPPARAMS holds the arguments last one first.
std::vector<VARIANT> Reversed(const Variant* args, size_t count) {
    std::vector<VARIANT> reversed(count);
    for (size_t i = 0; i < count; ++i) reversed[count - 1 - i] = args[i].Get();
    return reversed;
}

InvokeResult Invoke(IDispatch* target, DISPID id, WORD kind, LCID locale, const Variant* args,
                    size_t count) {
    InvokeResult result;
    if (!target) {
        result.hr = E_POINTER;
        return result;
    }
    // The callee may not change the arguments; the VARIANTs are shallow copies owned by
    // the caller's Variant objects.
    std::vector<VARIANT> reversed = Reversed(args, count);
    DISPID named = DISPID_PROPERTYPUT;
    DISPPARAMS params = {};
    params.rgvarg = reversed.empty() ? nullptr : reversed.data();
    params.cArgs = static_cast<UINT>(reversed.size());
    if (kind == DISPATCH_PROPERTYPUT) {
        params.rgdispidNamedArgs = &named;
        params.cNamedArgs = 1;
    }
    result.hr =
        target->Invoke(id, IID_NULL, locale, kind, &params, result.value.Put(), nullptr, nullptr);
    return result;
}

}  // namespace

InvokeResult PutProperty(IDispatch* target, DISPID id, const Variant& value) {
    return Invoke(target, id, DISPATCH_PROPERTYPUT, kPutLocale, &value, 1);
}

InvokeResult CallMethod(IDispatch* target, DISPID id, std::initializer_list<Variant> args) {
    return Invoke(target, id, DISPATCH_METHOD, kMethodLocale, args.begin(), args.size());
}

InvokeResult CallMethod(IDispatch* target, DISPID id, const std::vector<Variant>& args) {
    return Invoke(target, id, DISPATCH_METHOD, kMethodLocale, args.data(), args.size());
}

InvokeResult GetProperty(IDispatch* target, DISPID id) {
    return Invoke(target, id, DISPATCH_PROPERTYGET, kGetLocale, nullptr, 0);
}

}  // namespace framework
