/*
 * Turns menu choices into decisions: the tray menu's first string follows the window's visibility,
 * and each known task-bar menu id becomes a restore, a system command or the exit.
 */
#include "mainwnd/TrayMenus.h"

namespace mainwnd {

unsigned OpenOrHideText(bool windowVisible) {
    return windowVisible ? kIdsHideMainWindow : kIdsOpenMainWindow;
}

TaskbarStep TaskbarCommand(unsigned id) {
    switch (id) {
        case 32794:
            return {TaskbarStep::kRestore, 0};
        case 32793:
            return {TaskbarStep::kSystemCommand, kScMove};
        case 32792:
            return {TaskbarStep::kSystemCommand, kScSize};
        case 32791:
            return {TaskbarStep::kSystemCommand, kScMinimize};
        case 32790:
            return {TaskbarStep::kSystemCommand, kScMaximize};
        case 32789:
            return {TaskbarStep::kExit, 0};
        // Any other id yields kNone, so the caller does nothing.
        default:
            return {};
    }
}

}  // namespace mainwnd
