#pragma once
// A worker thread with an owned context: the body gets a stop flag, the owner asks it to
// stop and waits a bounded time. A thread that does not end in time keeps its context
// alive by itself, so nothing it holds is freed under it.

#include <windows.h>

#include <atomic>
#include <functional>
#include <memory>

#include "platform/Handle_win.h"

namespace platform {

class WorkerThread {
public:
    using Body = std::function<void(const std::atomic<bool>& stop)>;

    WorkerThread() = default;
    // Asks the thread to stop and waits for it a short while.
    ~WorkerThread();
    WorkerThread(const WorkerThread&) = delete;
    WorkerThread& operator=(const WorkerThread&) = delete;

    // Starts the body on a new thread; false when one was started already or the thread
    // could not be created.
    bool Start(Body body);
    bool Started() const { return m_thread.Get() != nullptr; }
    void RequestStop();
    // Waits up to `timeoutMs` for the body to return; true when it has (or none ran).
    // The handle is closed either way.
    bool Join(DWORD timeoutMs);

    static constexpr DWORD kDefaultJoinMs = 3000;

private:
    struct Context {
        Body body;
        std::atomic<bool> stop{false};
    };
    static DWORD WINAPI ThreadMain(void* parameter) noexcept;

    std::shared_ptr<Context> m_context;
    UniqueKernelHandle m_thread;
};

}  // namespace platform
