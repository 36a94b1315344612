#pragma once
// Starting programs and opening addresses with the shell, and posting messages to windows
// from worker threads.

#include <cstdint>
#include <string>

#include "platform/MessageBox.h"

namespace platform {

// Show commands of the platform.
constexpr int kShowNormal = 1;
constexpr int kShow = 5;

class IShell {
public:
    virtual ~IShell() = default;
    // Opens a file, program or address with the "open" verb; true when the shell reports
    // that it started.
    virtual bool Open(const std::wstring& file, const std::wstring& parameters, int show) = 0;
};

class IWindowPoster {
public:
    virtual ~IWindowPoster() = default;
    virtual bool IsWindow(WindowHandle window) = 0;
    // Queues a message for the window's thread; false when it could not be queued.
    virtual bool Post(WindowHandle window, unsigned message, uintptr_t wParam, intptr_t lParam) = 0;
};

}  // namespace platform
