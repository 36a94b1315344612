#pragma once
// The tray icon's and the task-bar button's menus as decisions: the text of the tray
// menu's first item, what a task-bar menu item does, and when a click on the icon shows
// the tray menu (after half a second, unless a double click came first).

namespace mainwnd {

// Strings of the tray menu's first item.
constexpr unsigned kIdsHideMainWindow = 200;
constexpr unsigned kIdsOpenMainWindow = 201;

// The first tray item hides a visible window and opens a hidden one.
unsigned OpenOrHideText(bool windowVisible);

// System commands the task-bar menu sends.
constexpr unsigned kScSize = 0xF000;
constexpr unsigned kScMove = 0xF010;
constexpr unsigned kScMinimize = 0xF020;
constexpr unsigned kScMaximize = 0xF030;

struct TaskbarStep {
    enum Kind { kNone, kRestore, kSystemCommand, kExit } kind = kNone;
    unsigned systemCommand = 0;
};

TaskbarStep TaskbarCommand(unsigned id);

// A click on the tray icon waits for a possible double click before the menu shows.
class TrayClicks {
public:
    // A single press on the icon: the menu is due when the wait ends.
    void Pressed() {
        m_pending = true;
        m_doubleClicked = false;
    }
    // The double click restores the window instead.
    void DoubleClicked() {
        m_doubleClicked = true;
        m_pending = false;
    }
    // The wait ended: true when the menu should show now.
    bool WaitEnded() {
        const bool due = m_pending && !m_doubleClicked;
        m_pending = false;
        return due;
    }
    bool Waiting() const { return m_pending; }

private:
    bool m_pending = false;
    bool m_doubleClicked = false;
};

}  // namespace mainwnd
