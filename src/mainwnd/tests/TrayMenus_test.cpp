/*
 * Checks the tray menu helpers: which text the first menu item gets, what each taskbar menu id
 * turns into, and when a tray click opens the menu. The click test replays a string of events
 * against one TrayClicks and collects a '1' or '0' for each ended wait, so the expected string
 * lists the answers in order.
 */
#include "mainwnd/TrayMenus.h"

#include <gtest/gtest.h>

#include <string>

namespace mainwnd {
namespace {

TEST(TrayMenus, TheFirstItemHidesAVisibleWindowAndOpensAHiddenOne) {
    EXPECT_EQ(OpenOrHideText(true), 200u);
    EXPECT_EQ(OpenOrHideText(false), 201u);
}

TEST(TrayMenus, TaskbarItemsRestoreSendTheirSystemCommandOrExit) {
    struct Case {
        unsigned id;
        TaskbarStep::Kind kind;
        unsigned command;
    } cases[] = {
        {32794, TaskbarStep::kRestore, 0},
        {32793, TaskbarStep::kSystemCommand, 61456},
        {32792, TaskbarStep::kSystemCommand, 61440},
        {32791, TaskbarStep::kSystemCommand, 61472},
        {32790, TaskbarStep::kSystemCommand, 61488},
        {32789, TaskbarStep::kExit, 0},
        {32778, TaskbarStep::kNone, 0},
        {0, TaskbarStep::kNone, 0},
    };
    // Ids outside the taskbar set, 0 among them, give kNone and no system command.
    for (const Case& c : cases) {
        const TaskbarStep step = TaskbarCommand(c.id);
        EXPECT_EQ(step.kind, c.kind) << c.id;
        EXPECT_EQ(step.systemCommand, c.command) << c.id;
    }
}

TEST(TrayMenus, AClickShowsTheMenuAfterTheWaitUnlessADoubleClickCame) {
    struct Case {
        const char* name;
        const char* events;  // p: press, d: double click, w: the wait ends
        const char* menus;   // what each 'w' answers
    } cases[] = {
        {"single click", "pw", "1"},
        {"double click during the wait", "pdw", "0"},
        {"double click after the wait", "pwd", "1"},
        {"second click restarts the wait", "ppw", "1"},
        {"a wait without a click", "w", "0"},
        {"the menu shows once per click", "pww", "10"},
        {"a click after a double click", "pdwpw", "01"},
    };
    for (const Case& c : cases) {
        TrayClicks clicks;
        std::string answers;
        // Any other character in the event string does nothing; "pww" gives "10" because the first
        // wait uses up the press.
        for (const char* e = c.events; *e; ++e) {
            if (*e == 'p') clicks.Pressed();
            if (*e == 'd') clicks.DoubleClicked();
            if (*e == 'w') answers += clicks.WaitEnded() ? '1' : '0';
        }
        EXPECT_EQ(answers, c.menus) << c.name;
    }
}

}  // namespace
}  // namespace mainwnd
