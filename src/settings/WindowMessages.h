#pragma once
// The program's private window messages and what they carry. Worker threads post them to
// the main window; the main window's thread does the work.

#include "settings/PlayRequestMessage.h"

namespace settings {

// The tray icon's callback, also posted by a second instance and by the window itself.
// lParam kRestoreFromTray shows and restores the window; wParam 1 closes the program.
constexpr unsigned kWmTrayNotify = 0x0400 + 1001;  // 2025
constexpr int kRestoreFromTray = 0x0203;           // 515, a double click

// A component in the process asks to play something: wParam points at a
// settings::PlayRequestMessage the sender owns, lParam is 0. The message is sent from the
// window's own thread; a posted one is ignored.
constexpr unsigned kWmPlayRequest = settings::kPlayRequestMessage;  // 2028

// The update client has started the updater and the client must end: run the exit
// sequence. wParam 0, lParam 0.
constexpr unsigned kWmUpdateExit = 0x0400 + 1005;  // 2029
// The update client has processed a package (or the user declined the offer).
// wParam: 1 when the update is mandatory, else 0. lParam: the value the window writes to
// "UpgradePopup" (1 after a finished download, 0 after a declined offer).
constexpr unsigned kWmUpdateProcessed = 0x0400 + 1007;  // 2031
// A guide address for the player, found by the programme-data poller on its own thread:
// lParam owns a settings::GuideAddressPayload (see GuideAddressMessage_win.h), which the
// window frees; the sender frees it when the post fails.
constexpr unsigned kWmGuideAddress = 0x0400 + 1010;  // 2034

// Runs the guide scripts the development build's environment names, once start-up is over.
// wParam 0, lParam 0.
constexpr unsigned kWmRunGuideScripts = 0x0400 + 1011;  // 2035

// Starts the update-check thread. wParam 0, lParam 0.
constexpr unsigned kWmStartUpdateCheck = 0x0400 + 1009;  // 2033

}  // namespace settings
