#include "player/ScriptText.h"

namespace player {
namespace {

const wchar_t kHexDigits[] = L"0123456789ABCDEF";

void AppendHexEscape(std::wstring& out, std::uint32_t code) {
    if (code <= 0xFF) {
        out += L"\\x";
        out += kHexDigits[(code >> 4) & 0xF];
        out += kHexDigits[code & 0xF];
        return;
    }
    out += L"\\u";
    for (int shift = 12; shift >= 0; shift -= 4) {
        out += kHexDigits[(code >> shift) & 0xF];
    }
}

// C0 controls, DEL and the C1 controls; line and paragraph separators end a line in the
// script language, so they count here too.
bool NeedsHexEscape(std::uint32_t code) {
    return code < 0x20 || (code >= 0x7F && code <= 0x9F) || code == 0x2028 || code == 0x2029 ||
           code == 0xFEFF;
}

}  // namespace

std::wstring ScriptStringLiteral(const std::wstring& text) {
    std::wstring out;
    out.reserve(text.size() + 2);
    out += L'"';
    for (std::size_t i = 0; i < text.size(); ++i) {
        const wchar_t ch = text[i];
        const std::uint32_t code = static_cast<std::uint32_t>(ch);
        switch (ch) {
            case L'\\':
                out += L"\\\\";
                break;
            case L'"':
                out += L"\\\"";
                break;
            case L'\'':
                out += L"\\'";
                break;
            case L'\r':
                out += L"\\r";
                break;
            case L'\n':
                out += L"\\n";
                break;
            case L'/':
                // "</" could end an enclosing script element.
                out += (i > 0 && text[i - 1] == L'<') ? L"\\/" : L"/";
                break;
            default:
                if (NeedsHexEscape(code)) {
                    AppendHexEscape(out, code);
                } else {
                    out += ch;
                }
                break;
        }
    }
    out += L'"';
    return out;
}

std::wstring BuildStatusScript(const std::wstring& tvwallId, std::int32_t number,
                               const std::wstring& statusWord) {
    return L"setStatus(" + ScriptStringLiteral(tvwallId) + L"," + std::to_wstring(number) + L"," +
           ScriptStringLiteral(statusWord) + L")";
}

std::wstring BuildColourScript(bool gray) { return gray ? L"gray()" : L"gray(true)"; }

}  // namespace player
