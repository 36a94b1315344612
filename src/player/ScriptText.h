#pragma once
// Script texts the client runs in the guide page. Every value taken from data goes through
// ScriptStringLiteral, so a crafted value can neither end its literal nor the script.

#include <cstdint>
#include <string>

namespace player {

// `text` as a double-quoted script string literal (ES3), quotes included. Backslash, both
// quotes, line breaks (CR, LF, U+2028, U+2029), every other control character and "</" are
// escaped; all other characters, Chinese included, are kept as they are.
std::wstring ScriptStringLiteral(const std::wstring& text);

// setStatus("tvwall id",number,"status word")
std::wstring BuildStatusScript(const std::wstring& tvwallId, std::int32_t number,
                               const std::wstring& statusWord);

// The page's colour-scheme call: "gray()" in the gray period, "gray(true)" otherwise.
std::wstring BuildColourScript(bool gray);

}  // namespace player
