/*
 * Helpers for the player's COM objects: a module-wide count of live objects and locks, changed and
 * read with interlocked calls, and readers of IDispatch arguments. Argument maps a declaration
 * position to the reversed rgvarg order, and ArgumentsText, StringArgument and NumberArgument all
 * go through it. ValueText renders one VARIANT for the journal, quoting strings and converting
 * other types through VariantChangeType.
 */
#include "ComSupport_win.h"

#include <oleauto.h>

#include <cwchar>

namespace tamriplayer {
namespace {

LONG g_moduleCount = 0;

// Wraps text in double quotes with a backslash before each quote and backslash: a"b\c becomes
// "a\"b\\c". The counted length keeps embedded nulls.
std::wstring Quoted(const wchar_t* text, UINT length) {
    std::wstring result = L"\"";
    for (UINT i = 0; i < length; ++i) {
        if (text[i] == L'"' || text[i] == L'\\') result.push_back(L'\\');
        result.push_back(text[i]);
    }
    return result + L"\"";
}

// Declaration position `index` is element count - 1 - index of the argument array.
const VARIANT* Argument(const DISPPARAMS* parameters, UINT index) {
    if (!parameters || index >= parameters->cArgs || !parameters->rgvarg) return nullptr;
    return &parameters->rgvarg[parameters->cArgs - 1 - index];
}

}  // namespace

void ModuleAddRef() { InterlockedIncrement(&g_moduleCount); }
void ModuleRelease() { InterlockedDecrement(&g_moduleCount); }
// Compare-exchange of 0 with 0 leaves the count as it is and reads it atomically.
bool ModuleInUse() { return InterlockedCompareExchange(&g_moduleCount, 0, 0) != 0; }

std::wstring ValueText(const VARIANT& value) {
    const VARIANT* v = &value;
    // One level of VT_VARIANT by reference is followed, so such an argument shows its inner value.
    if (V_VT(v) == (VT_VARIANT | VT_BYREF) && V_VARIANTREF(v)) v = V_VARIANTREF(v);
    switch (V_VT(v)) {
        case VT_EMPTY:
            return L"empty";
        case VT_NULL:
            return L"null";
        case VT_BSTR:
            return V_BSTR(v) ? Quoted(V_BSTR(v), SysStringLen(V_BSTR(v))) : L"\"\"";
        case VT_BOOL:
            return V_BOOL(v) ? L"true" : L"false";
        case VT_UNKNOWN:
            return L"unknown";
        case VT_DISPATCH:
            return L"dispatch";
        // Other types, numbers and other byref values included, are converted to text: VT_I4 7
        // becomes 7 without quotes. A failed conversion shows ?.
        default: {
            VARIANT text;
            VariantInit(&text);
            std::wstring result = L"?";
            if (SUCCEEDED(VariantChangeType(&text, const_cast<VARIANT*>(v), 0, VT_BSTR))) {
                result = V_BSTR(&text) ? V_BSTR(&text) : L"";
            }
            VariantClear(&text);
            return result;
        }
    }
}

std::wstring ArgumentsText(const DISPPARAMS* parameters) {
    std::wstring text = L"(";
    const UINT count = parameters ? parameters->cArgs : 0;
    for (UINT i = 0; i < count; ++i) {
        if (i > 0) text += L", ";
        text += ValueText(*Argument(parameters, i));
    }
    return text + L")";
}

HRESULT StringArgument(const DISPPARAMS* parameters, UINT index, std::wstring& text,
                       UINT* argumentError) {
    const VARIANT* argument = Argument(parameters, index);
    if (!argument) return DISP_E_BADPARAMCOUNT;
    VARIANT converted;
    VariantInit(&converted);
    const HRESULT hr = VariantChangeType(&converted, const_cast<VARIANT*>(argument), 0, VT_BSTR);
    if (FAILED(hr)) {
        // The error position counts in rgvarg order, so the declaration position is reversed back:
        // with 3 arguments, position 0 is reported as 2.
        if (argumentError) *argumentError = parameters->cArgs - 1 - index;
        return DISP_E_TYPEMISMATCH;
    }
    text.assign(V_BSTR(&converted) ? V_BSTR(&converted) : L"",
                V_BSTR(&converted) ? SysStringLen(V_BSTR(&converted)) : 0);
    VariantClear(&converted);
    return S_OK;
}

HRESULT NumberArgument(const DISPPARAMS* parameters, UINT index, LONG& number,
                       UINT* argumentError) {
    const VARIANT* argument = Argument(parameters, index);
    if (!argument) return DISP_E_BADPARAMCOUNT;
    VARIANT converted;
    VariantInit(&converted);
    // Any conversion failure, overflow included, is reported as a type mismatch; an I4 holds
    // nothing that needs clearing.
    if (FAILED(VariantChangeType(&converted, const_cast<VARIANT*>(argument), 0, VT_I4))) {
        if (argumentError) *argumentError = parameters->cArgs - 1 - index;
        return DISP_E_TYPEMISMATCH;
    }
    number = V_I4(&converted);
    return S_OK;
}

}  // namespace tamriplayer
