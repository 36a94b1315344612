#pragma once
// Automation calls by dispatch id, in the three shapes the program uses: put a property,
// call a method, get a property. Arguments are given in declaration order.

#include <windows.h>
#include <oaidl.h>

#include <initializer_list>
#include <string>
#include <cstdint>
#include <string>
#include <vector>

namespace framework {

// Owner of one VARIANT: cleared when replaced or destroyed.
class Variant {
public:
    Variant() { VariantInit(&m_value); }
    explicit Variant(long value) : Variant() {
        m_value.vt = VT_I4;
        m_value.lVal = value;
    }
    // A VT_BSTR copy of the text (VT_EMPTY when the string cannot be allocated).
    explicit Variant(const std::wstring& text);
    explicit Variant(IUnknown* object);  // VT_UNKNOWN, holds its own reference
    ~Variant() { VariantClear(&m_value); }
    Variant(const Variant& other);
    Variant& operator=(const Variant& other);
    Variant(Variant&& other) noexcept;
    Variant& operator=(Variant&& other) noexcept;

    const VARIANT& Get() const { return m_value; }
    VARTYPE Type() const { return m_value.vt; }
    // For functions that fill a VARIANT: clears what was held first.
    VARIANT* Put() {
        VariantClear(&m_value);
        return &m_value;
    }

private:
    VARIANT m_value;
};

struct InvokeResult {
    HRESULT hr = E_FAIL;
    Variant value;
};

// DISPATCH_PROPERTYPUT with the one named argument DISPID_PROPERTYPUT, locale 0.
InvokeResult PutProperty(IDispatch* target, DISPID id, const Variant& value);
// DISPATCH_METHOD, locale 0, no named arguments.
InvokeResult CallMethod(IDispatch* target, DISPID id, std::initializer_list<Variant> args = {});
InvokeResult CallMethod(IDispatch* target, DISPID id, const std::vector<Variant>& args);
// DISPATCH_PROPERTYGET, locale 0x400 (the user's default), no arguments.
InvokeResult GetProperty(IDispatch* target, DISPID id);

// The locales the calls pass.
constexpr LCID kPutLocale = 0;
constexpr LCID kMethodLocale = 0;
constexpr LCID kGetLocale = 0x400;

// Arguments of an Invoke call by their declared position (0 = first; the call stores them
// last first). References are followed, twice at most. False when the position is out of
// range or the value cannot be read; `value` must be cleared by the caller.
bool ReadArgument(const DISPPARAMS& params, UINT position, VARIANT& value);
// The argument as text: empty and null give empty text, numbers and other values their
// text form.
bool ArgumentText(const DISPPARAMS& params, UINT position, std::wstring& text);
// The argument as a 32-bit number: empty and null give 0, text is parsed ("42" is 42).
bool ArgumentNumber(const DISPPARAMS& params, UINT position, std::int32_t& number);

}  // namespace framework
