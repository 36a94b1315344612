/*
 * Wraps VARIANT ownership and IDispatch::Invoke for the program's outgoing automation calls, and
 * reads the arguments of incoming Invoke calls by declared position. Variant owns one VARIANT:
 * copies go through VariantCopy, and moves hand the VARIANT over and leave the source empty.
 * PutProperty, CallMethod and GetProperty all funnel into one Invoke helper, which reverses the
 * arguments into a DISPPARAMS and has the callee write its result into InvokeResult. On the
 * receiving side, ReadArgument maps a declared position into the reversed array and follows
 * references, and ArgumentText and ArgumentNumber coerce what it reads.
 */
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
    // The AddRef pairs with the Release that VariantClear performs in the destructor, so the
    // caller keeps its own reference.
    if (object) object->AddRef();
}

// VariantCopy does not change its source; its declaration just lacks the const.
Variant::Variant(const Variant& other) : Variant() {
    VariantCopy(&m_value, const_cast<VARIANT*>(&other.m_value));
}

Variant& Variant::operator=(const Variant& other) {
    // VariantCopy clears the destination first, so the value held before is released before the
    // copy is made.
    if (this != &other) VariantCopy(&m_value, const_cast<VARIANT*>(&other.m_value));
    return *this;
}

// VariantInit leaves the source VT_EMPTY, so its destructor clears nothing that now belongs to
// this object.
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
    // Example: args {a, b, c} become {c, b, a}. Each entry is a shallow copy of a caller's
    // VARIANT, so this vector must never be cleared.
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
    // A property put needs its one argument named DISPID_PROPERTYPUT; the other call kinds pass no
    // named arguments.
    DISPID named = DISPID_PROPERTYPUT;
    DISPPARAMS params = {};
    // An empty argument list passes a null array rather than the data pointer of an empty vector.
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

bool ReadArgument(const DISPPARAMS& params, UINT position, VARIANT& value) {
    VariantInit(&value);
    if (position >= params.cArgs || !params.rgvarg) return false;
    // Position 0 is the last element: with three arguments, position 0 reads rgvarg[2].
    VARIANT* source = &params.rgvarg[params.cArgs - 1 - position];
    // VariantCopyInd copies the value and dereferences one VT_BYREF level.
    if (FAILED(VariantCopyInd(&value, source))) return false;
    // A by-reference VARIANT can itself hold a reference: follow it once more.
    if (V_ISBYREF(&value)) {
        VARIANT inner;
        VariantInit(&inner);
        const HRESULT hr = VariantCopyInd(&inner, &value);
        VariantClear(&value);
        // A third level of reference is refused, and both copies are cleared.
        if (FAILED(hr) || V_ISBYREF(&inner)) {
            VariantClear(&inner);
            return false;
        }
        value = inner;
    }
    return true;
}

namespace {

// The argument coerced to `type`; empty and null are left as they are. On failure `value`
// is cleared.
bool CoercedArgument(const DISPPARAMS& params, UINT position, VARTYPE type, VARIANT& value) {
    bool ok = ReadArgument(params, position, value);
    if (ok && V_VT(&value) != VT_EMPTY && V_VT(&value) != VT_NULL) {
        // VariantChangeType converts in place. Example: a VT_I4 42 coerced to VT_BSTR becomes
        // "42", while text that is no number fails and the value is cleared.
        ok = SUCCEEDED(VariantChangeType(&value, &value, 0, type)) && V_VT(&value) == type;
    }
    if (!ok) VariantClear(&value);
    return ok;
}

}  // namespace

bool ArgumentText(const DISPPARAMS& params, UINT position, std::wstring& text) {
    VARIANT value;
    if (!CoercedArgument(params, position, VT_BSTR, value)) return false;
    if (V_VT(&value) == VT_BSTR) {
        // A null BSTR gives empty text; the length comes from SysStringLen, so embedded null
        // characters are kept in the copy.
        text.assign(V_BSTR(&value) ? V_BSTR(&value) : L"", SysStringLen(V_BSTR(&value)));
    } else {
        text.clear();
    }
    VariantClear(&value);
    return true;
}

bool ArgumentNumber(const DISPPARAMS& params, UINT position, std::int32_t& number) {
    VARIANT value;
    if (!CoercedArgument(params, position, VT_I4, value)) return false;
    // Only an argument still VT_EMPTY or VT_NULL after the coercion reaches the 0 branch.
    number = V_VT(&value) == VT_I4 ? V_I4(&value) : 0;
    VariantClear(&value);
    return true;
}

}  // namespace framework
