#pragma once
// How every message loop of the program delivers one message.

#include <windows.h>

namespace framework {

// Delivers `message`: a message the program posted to the thread rather than to a window
// goes to the application's main window (to `fallback` while there is none); the dialog
// the message is for may handle it in PreTranslateMessage; everything else is translated
// and dispatched.
void PumpMessage(MSG& message, HWND fallback);

}  // namespace framework
