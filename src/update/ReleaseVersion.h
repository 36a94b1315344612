#pragma once
// The offered version of a release: what text may stand on the updater's command line, and
// whether it is newer than the installed one.

#include <string>

namespace update {

constexpr std::size_t kMaxVersionText = 32;

// The version goes unquoted onto the updater's command line: only letters, digits, ".",
// "_" and "-", at most 32 characters, and not empty.
bool IsAcceptableVersionText(const std::wstring& version);

// Whether `offered` is newer than `installed`, comparing their leading dotted numbers as
// numbers (1.0.10 is newer than 1.0.9; missing parts count as 0; the first part that is
// not a number ends the comparison, so 1.0.0.2.Zereru compares as 1.0.0.2).
bool IsNewerVersion(const std::wstring& offered, const std::wstring& installed);

}  // namespace update
