#include "platform/WorkerThread_win.h"

namespace platform {

WorkerThread::~WorkerThread() {
    RequestStop();
    Join(kDefaultJoinMs);
}

bool WorkerThread::Start(Body body) {
    if (m_context || !body) return false;
    auto context = std::make_shared<Context>();
    context->body = std::move(body);
    // The thread owns one reference of the context; it drops it when the body returns.
    auto* reference = new std::shared_ptr<Context>(context);
    HANDLE thread = CreateThread(nullptr, 0, ThreadMain, reference, 0, nullptr);
    if (!thread) {
        delete reference;
        return false;
    }
    m_context = std::move(context);
    m_thread.Reset(thread);
    return true;
}

void WorkerThread::RequestStop() {
    if (m_context) m_context->stop = true;
}

bool WorkerThread::Join(DWORD timeoutMs) {
    if (!m_thread.Get()) return true;
    const bool ended = WaitForSingleObject(m_thread.Get(), timeoutMs) == WAIT_OBJECT_0;
    m_thread.Reset();
    m_context.reset();
    return ended;
}

DWORD WINAPI WorkerThread::ThreadMain(void* parameter) noexcept {
    std::unique_ptr<std::shared_ptr<Context>> reference(
        static_cast<std::shared_ptr<Context>*>(parameter));
    try {
        const Context& context = **reference;
        context.body(context.stop);
    } catch (...) {
        // A body that fails ends its thread, not the program.
    }
    return 0;
}

}  // namespace platform
