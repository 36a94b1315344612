/*
 * Implements an IDispatch for the guide page's external object with no type information.
 * GetIDsOfNames maps a method name, ignoring case, to its id in kMethods. Invoke checks the call's
 * shape before Call coerces each argument by the method's letter pattern and dispatches to the
 * IGuideExternal target. Results go into the VARIANT as a 32-bit number or a BSTR. Exceptions from
 * the target become HRESULTs in Invoke, which is noexcept.
 */
#include "player/GuideExternal_win.h"

#include <oleauto.h>

#include <new>
#include <string>

#include "framework/Automation_win.h"

namespace player {

namespace {

struct MethodInfo {
    const wchar_t* name;
    DISPID id;
    // One letter per declared argument: 's' text, 'n' 32-bit number.
    const char* arguments;
};

// Each pattern's length is the exact argument count Invoke requires: 4, 8 and 10 for the three
// FireEvents. Position 2 of each FireEvent is a number.
constexpr MethodInfo kMethods[] = {
    {L"FireEvent", kExtFireEvent, "ssns"},
    {L"FireEvent2", kExtFireEvent2, "ssnsssss"},
    {L"FireEvent3", kExtFireEvent3, "ssnsssssss"},
    {L"GetPelboVersion", kExtGetPelboVersion, ""},
    {L"GetAllReservation", kExtGetAllReservation, "ss"},
    {L"SendReservation", kExtSendReservation, "ssssss"},
    {L"DeleteReservation", kExtDeleteReservation, "ss"},
    {L"getCookie", kExtGetCookie, "s"},
    {L"setCookie", kExtSetCookie, "ss"},
    {L"delCookie", kExtDelCookie, "s"},
};

// A linear search; an id that is not in the table gives null.
const MethodInfo* FindMethod(DISPID id) {
    for (const MethodInfo& method : kMethods) {
        if (method.id == id) return &method;
    }
    return nullptr;
}

// The arguments of one call, coerced by the method's declaration.
struct Arguments {
    // Slot i matches declared position i. Only text[i] is filled for an 's' and only number[i] for
    // an 'n'; the other slot stays empty or zero. Ten is the longest pattern.
    std::wstring text[10];
    std::int32_t number[10] = {};
};

// Fills `out`; on a value that cannot be coerced, its declared position goes to
// `failedPosition`.
bool Coerce(const MethodInfo& method, const DISPPARAMS& params, Arguments& out,
            UINT& failedPosition) {
    // Stops at the first value that cannot be coerced, leaving later slots unfilled.
    for (UINT i = 0; method.arguments[i]; ++i) {
        const bool ok = method.arguments[i] == 'n'
                            ? framework::ArgumentNumber(params, i, out.number[i])
                            : framework::ArgumentText(params, i, out.text[i]);
        if (!ok) {
            failedPosition = i;
            return false;
        }
    }
    return true;
}

// Fields past `count` stay empty: with 4 arguments no parameters are set; with 8, parameters[0..3]
// come from text[4..7]; with 10, extras also come from text[8] and text[9].
GuidePlayRequest RequestOf(const Arguments& args, UINT count) {
    GuidePlayRequest request;
    request.address = args.text[0];
    request.kind = args.text[1];
    request.number = args.number[2];
    request.name = args.text[3];
    for (UINT i = 0; i < 4 && 4 + i < count; ++i) request.parameters[i] = args.text[4 + i];
    for (UINT i = 0; i < 2 && 8 + i < count; ++i) request.extras[i] = args.text[8 + i];
    return request;
}

void SetNumber(VARIANT* result, std::int32_t value) {
    // A null result means the caller wants no return value, which is not an error.
    if (!result) return;
    VariantInit(result);
    V_VT(result) = VT_I4;
    V_I4(result) = value;
}

HRESULT SetText(VARIANT* result, const std::wstring& value) {
    if (!result) return S_OK;
    VariantInit(result);
    // The explicit length copies the whole string, embedded nulls included. On failure the result
    // stays VT_EMPTY from VariantInit.
    BSTR text = SysAllocStringLen(value.data(), static_cast<UINT>(value.size()));
    if (!text) return E_OUTOFMEMORY;
    V_VT(result) = VT_BSTR;
    V_BSTR(result) = text;
    return S_OK;
}

}  // namespace

CGuideExternal::CGuideExternal(IGuideExternal* target) : m_target(target) {}

HRESULT CGuideExternal::GetTypeInfoCount(UINT* count) noexcept {
    if (!count) return E_POINTER;
    *count = 0;
    return S_OK;
}

HRESULT CGuideExternal::GetTypeInfo(UINT, LCID, ITypeInfo** info) noexcept {
    if (info) *info = nullptr;
    return DISP_E_BADINDEX;
}

HRESULT CGuideExternal::GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID,
                                      DISPID* ids) noexcept {
    if (!names || !ids || count == 0) return E_INVALIDARG;
    // Every id starts unknown, so names past the first, and an unmatched first name, come back as
    // DISPID_UNKNOWN.
    for (UINT i = 0; i < count; ++i) ids[i] = DISPID_UNKNOWN;
    // Automation names are matched without regard to case; the methods take no named
    // arguments, so any further name is unknown.
    if (!names[0]) return DISP_E_UNKNOWNNAME;
    for (const MethodInfo& method : kMethods) {
        if (_wcsicmp(names[0], method.name) == 0) {
            ids[0] = method.id;
            // With extra names, the method's id is still filled in, but the call reports
            // DISP_E_UNKNOWNNAME.
            return count == 1 ? S_OK : DISP_E_UNKNOWNNAME;
        }
    }
    return DISP_E_UNKNOWNNAME;
}

HRESULT CGuideExternal::Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params,
                               VARIANT* result, EXCEPINFO*, UINT* argumentError) noexcept {
    // Cleared first, so every early return hands back an empty result.
    if (result) VariantInit(result);
    const MethodInfo* method = FindMethod(id);
    // Flags that include DISPATCH_METHOD pass even when combined with a property-get flag; a pure
    // property access is refused.
    if (!method || !(flags & DISPATCH_METHOD)) return DISP_E_MEMBERNOTFOUND;
    if (!params) return E_INVALIDARG;
    if (params->cNamedArgs != 0) return DISP_E_NONAMEDARGS;
    if (params->cArgs > 0 && !params->rgvarg) return E_INVALIDARG;
    // There are no optional arguments: FireEvent called with 3 values fails here before any
    // coercion.
    if (params->cArgs != std::char_traits<char>::length(method->arguments)) {
        return DISP_E_BADPARAMCOUNT;
    }
    // Checked after the shape checks, so a malformed call reports its own error even when there is
    // no target.
    if (!m_target) return E_UNEXPECTED;
    try {
        return Call(id, *params, result, argumentError);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    } catch (...) {
        return E_FAIL;
    }
}

HRESULT CGuideExternal::Call(DISPID id, const DISPPARAMS& params, VARIANT* result,
                             UINT* argumentError) {
    // Invoke already found the method for this id, so the dereference is backed by that check.
    const MethodInfo& method = *FindMethod(id);
    Arguments args;
    UINT failed = 0;
    if (!Coerce(method, params, args, failed)) {
        // The position as the call stores it: the last argument first.
        if (argumentError) *argumentError = params.cArgs - 1 - failed;
        return DISP_E_TYPEMISMATCH;
    }
    IGuideExternal& target = *m_target;
    const std::wstring* s = args.text;
    // The number methods always succeed once called; the text methods return SetText's HRESULT.
    switch (id) {
        case kExtFireEvent:
            SetNumber(result, target.FireEvent(RequestOf(args, params.cArgs)));
            return S_OK;
        case kExtFireEvent2:
            SetNumber(result, target.FireEvent2(RequestOf(args, params.cArgs)));
            return S_OK;
        case kExtFireEvent3:
            SetNumber(result, target.FireEvent3(RequestOf(args, params.cArgs)));
            return S_OK;
        case kExtGetPelboVersion:
            return SetText(result, target.GetPelboVersion());
        case kExtGetAllReservation:
            return SetText(result, target.GetAllReservation(s[0]));
        case kExtSendReservation:
            SetNumber(result, target.SendReservation(s[0], s[1], s[2], s[3], s[4], s[5]));
            return S_OK;
        case kExtDeleteReservation:
            SetNumber(result, target.DeleteReservation(s[0], s[1]));
            return S_OK;
        case kExtGetCookie:
            return SetText(result, target.GetCookie(s[0]));
        case kExtSetCookie:
            SetNumber(result, target.SetCookie(s[0], s[1]));
            return S_OK;
        case kExtDelCookie:
            SetNumber(result, target.DelCookie(s[0]));
            return S_OK;
        default:
            return DISP_E_MEMBERNOTFOUND;
    }
}

}  // namespace player
