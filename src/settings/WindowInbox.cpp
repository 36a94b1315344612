/*
 * Queues worker reports under one mutex and wakes the window at most once per report kind until
 * the window drains. Push appends a report and calls the wake callback only when no wake-up of
 * that kind is pending. Drain empties the queue and clears every pending flag, so the next Push
 * wakes again. Close drops waiting reports and makes Push refuse new ones.
 */
#include "settings/WindowInbox.h"

#include <utility>

#include "settings/WindowMessages.h"

namespace settings {

unsigned WakeMessageFor(const WorkerReport& report) {
    // With two alternatives, any report that is not a guide address takes the update message.
    return std::holds_alternative<GuideAddressReport>(report) ? kWmGuideAddress
                                                              : kWmUpdateProcessed;
}

WindowInbox::WindowInbox(std::function<bool(unsigned message)> wake) : m_wake(std::move(wake)) {}

bool WindowInbox::Push(WorkerReport report) {
    std::lock_guard<std::mutex> hold(m_lock);
    if (m_closed || m_reports.size() >= kCapacity) return false;
    // The variant index selects the report's pending flag in m_wakePending.
    const std::size_t kind = report.index();
    const unsigned message = WakeMessageFor(report);
    m_reports.push_back(std::move(report));
    if (!m_wakePending[kind] && m_wake) {
        // A failed post leaves the report waiting; the next report of its kind tries again.
        m_wakePending[kind] = m_wake(message);
    }
    return true;
}

std::vector<WorkerReport> WindowInbox::Drain() {
    std::lock_guard<std::mutex> hold(m_lock);
    std::vector<WorkerReport> taken(std::make_move_iterator(m_reports.begin()),
                                    std::make_move_iterator(m_reports.end()));
    m_reports.clear();
    m_wakePending.assign(m_wakePending.size(), false);
    return taken;
}

void WindowInbox::Close() {
    std::lock_guard<std::mutex> hold(m_lock);
    m_closed = true;
    m_reports.clear();
}

bool WindowInbox::Closed() const {
    std::lock_guard<std::mutex> hold(m_lock);
    return m_closed;
}

}  // namespace settings
