#pragma once
// The player's journal: when the environment variable player::kJournalVariable names a
// file, every call, event and lifecycle step is appended to it as one UTF-8 line at once,
// so that tests and people can read it while the client runs. Without the variable nothing
// is written.

#include <string>

namespace tamriplayer {

// Appends "<source> <text>" as one line; `source` names the object (window#1, core#1...).
void Journal(const std::wstring& source, const std::wstring& text);

}  // namespace tamriplayer
