/*
 * Test doubles for the shell and for posting window messages. FakeShell records each Open call and
 * returns a result the test sets. FakeWindowPoster accepts posts only to windows a test has added,
 * and records each post it accepts. One mutex guards the poster's window set and message list, so
 * several threads can share it; FakeShell has no lock.
 */
#pragma once
// The shell and the window poster as tests see them: what was opened and posted is
// recorded; windows exist when a test says so.

#include <cstdint>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "platform/Shell.h"

namespace platform {

class FakeShell final : public IShell {
public:
    struct Opened {
        std::wstring file;
        std::wstring parameters;
        int show = 0;
    };
    bool Open(const std::wstring& file, const std::wstring& parameters, int show) override {
        // The call is recorded even when m_succeeds is false, so a test can still check what a
        // failed open asked for.
        m_opened.push_back({file, parameters, show});
        return m_succeeds;
    }
    void SetSucceeds(bool succeeds) { m_succeeds = succeeds; }
    const std::vector<Opened>& OpenedFiles() const { return m_opened; }

private:
    bool m_succeeds = true;
    std::vector<Opened> m_opened;
};

class FakeWindowPoster final : public IWindowPoster {
public:
    struct Posted {
        WindowHandle window;
        unsigned message;
        uintptr_t wParam;
        intptr_t lParam;
    };
    bool IsWindow(WindowHandle window) override {
        std::lock_guard<std::mutex> hold(m_lock);
        return m_windows.count(window) != 0;
    }
    bool Post(WindowHandle window, unsigned message, uintptr_t wParam, intptr_t lParam) override {
        std::lock_guard<std::mutex> hold(m_lock);
        // A post to a window that was never added is refused and not recorded, so PostedMessages
        // holds only accepted posts.
        if (!m_windows.count(window)) return false;
        m_posted.push_back({window, message, wParam, lParam});
        return true;
    }
    void AddWindow(WindowHandle window) {
        std::lock_guard<std::mutex> hold(m_lock);
        m_windows.insert(window);
    }
    // Returns a copy taken under the lock, so a test can read it while another thread keeps
    // posting.
    std::vector<Posted> PostedMessages() {
        std::lock_guard<std::mutex> hold(m_lock);
        return m_posted;
    }

private:
    std::mutex m_lock;
    std::set<WindowHandle> m_windows;
    std::vector<Posted> m_posted;
};

}  // namespace platform
