/*
 * Runs one CTVWall on a worker thread for the main window. Start builds the poller with a loader
 * for the module file in the program folder and runs its polling on the thread. IsRunning and each
 * guide command forward to the poller only after a successful Start and do nothing before it.
 */
#include "services/TvWallPoller_win.h"

#include <utility>

#include "services/ProgrammeModule_win.h"

namespace services {

TvWallPoller::TvWallPoller(std::wstring moduleFolder)
    : m_modulePath(std::move(moduleFolder) + kProgrammeModuleFile) {}

TvWallPoller::~TvWallPoller() {
    RequestStop();
    Join(platform::WorkerThread::kDefaultJoinMs);
}

bool TvWallPoller::Start(GuideAddressHandOver handOver) {
    // A second Start, even after a stop, finds the poller set and fails, so the thread runs at
    // most once per object.
    if (m_poller) return false;
    const std::wstring path = m_modulePath;
    auto poller = std::make_shared<CTVWall>([path] { return Win32ProgrammeModule::Load(path); },
                                            std::move(handOver));
    // The thread holds the poller too, so that one outliving the bounded wait finds it.
    if (!m_thread.Start([poller](const std::atomic<bool>&) { poller->RunPolling(); })) {
        return false;
    }
    m_poller = std::move(poller);
    return true;
}

void TvWallPoller::RequestStop() {
    // Stopping goes through the poller's own flag and wake, not the worker's stop flag, which the
    // thread body ignores.
    if (m_poller) m_poller->StopPolling();
}

bool TvWallPoller::Join(DWORD timeoutMs) { return m_thread.Join(timeoutMs); }

bool TvWallPoller::IsRunning() { return m_poller && m_poller->IsRunning(); }

void TvWallPoller::SetDownloadByPageRange(std::int32_t page, const std::wstring& range) {
    if (m_poller) m_poller->SetDownloadByPageRange(page, range);
}

void TvWallPoller::SetDownloadByChannelID(const std::wstring& channel) {
    if (m_poller) m_poller->SetDownloadByChannelID(channel);
}

void TvWallPoller::FetchNow() {
    if (m_poller) m_poller->FetchNow();
}

}  // namespace services
