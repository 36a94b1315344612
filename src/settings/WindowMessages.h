#pragma once
// The program's private window messages. Any process on the desktop can post or send these
// numbers to the main window or to its thread, so no parameter is ever memory to read or
// free: what the program's own worker threads report travels in the window's inbox
// (WindowInbox.h), and their messages only wake the window.

#include "settings/PlayRequestMessage.h"

namespace settings {

// The tray icon's callback, also posted by a second instance and by the window itself.
// lParam kRestoreFromTray shows and restores the window; wParam 1 closes the program.
constexpr unsigned kWmTrayNotify = 0x0400 + 1001;  // 2025
constexpr int kRestoreFromTray = 0x0203;           // 515, a double click

// A component in the process asks to play something: wParam points at a
// settings::PlayRequestMessage the sender owns, lParam is 0. The message is sent from the
// window's own thread; a posted one, or one sent from another thread, is ignored.
constexpr unsigned kWmPlayRequest = settings::kPlayRequestMessage;  // 2028

// The update client has started the updater and the client must end: run the exit
// sequence. wParam 0, lParam 0.
constexpr unsigned kWmUpdateExit = 0x0400 + 1005;  // 2029
// Wakes the window to take the update client's reports (settings::UpdateProcessedReport:
// a package processed, or the offer declined) from its inbox. wParam and lParam are not
// used.
constexpr unsigned kWmUpdateProcessed = 0x0400 + 1007;  // 2031
// Wakes the window to take the guide addresses the programme-data poller found
// (settings::GuideAddressReport) from its inbox. wParam and lParam are not used.
constexpr unsigned kWmGuideAddress = 0x0400 + 1010;  // 2034

// Runs the guide scripts the development build's environment names, once start-up is over.
// wParam 0, lParam 0.
constexpr unsigned kWmRunGuideScripts = 0x0400 + 1011;  // 2035

// Starts the update-check thread once the player is up; only the first one after that
// counts. wParam 0, lParam 0.
constexpr unsigned kWmStartUpdateCheck = 0x0400 + 1009;  // 2033

}  // namespace settings
