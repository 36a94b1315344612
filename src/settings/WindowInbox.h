#pragma once
// What worker threads hand to the main window. A worker puts its report in the window's
// inbox, and the inbox posts a message that only wakes the window; the window then takes
// every waiting report on its own thread. The wake-up message carries no data: any process
// on the desktop can post the same number, and a bare wake-up finds nothing to do.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <variant>
#include <vector>

namespace settings {

// The update client has processed a package, or the user declined its offer.
struct UpdateProcessedReport {
    bool forced = false;      // the update is mandatory
    std::uint32_t popup = 0;  // the value the window writes to "UpgradePopup"
};

// The programme-data poller found a guide address for the player.
struct GuideAddressReport {
    std::wstring text;
    bool offer = false;  // the text is a usable address
};

using WorkerReport = std::variant<UpdateProcessedReport, GuideAddressReport>;

// The message that wakes the window for a report of this kind (see WindowMessages.h).
unsigned WakeMessageFor(const WorkerReport& report);

class WindowInbox {
public:
    // Reports kept at most; a window that has not taken them for that long loses the newest.
    static constexpr std::size_t kCapacity = 256;

    // `wake` posts the given message to the window with no parameters; true when it did.
    // It is called with the inbox's lock held, so a closed inbox never wakes anyone.
    explicit WindowInbox(std::function<bool(unsigned message)> wake);
    WindowInbox(const WindowInbox&) = delete;
    WindowInbox& operator=(const WindowInbox&) = delete;

    // Any thread. Keeps the report and wakes the window unless a wake-up of that kind is
    // already on its way; false when the inbox is closed or full (the report is dropped).
    bool Push(WorkerReport report);

    // The window's thread: every report waiting, oldest first.
    std::vector<WorkerReport> Drain();

    // The window goes: later reports are refused, waiting ones are dropped.
    void Close();
    bool Closed() const;

private:
    std::function<bool(unsigned)> m_wake;
    mutable std::mutex m_lock;
    std::deque<WorkerReport> m_reports;
    // Kinds (by variant index) whose wake-up is posted and not yet answered by a Drain.
    std::vector<bool> m_wakePending = std::vector<bool>(std::variant_size_v<WorkerReport>, false);
    bool m_closed = false;
};

}  // namespace settings
