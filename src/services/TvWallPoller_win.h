#pragma once
// The main window's TV-wall poller: the poller object exists from the window's
// construction (the page bridge holds it as its poller), and its thread runs from Start
// to Stop. Stop waits a bounded time; a thread still inside the module then keeps the
// poller and the module alive by itself and leaves with the process.

#include <windows.h>

#include <memory>
#include <string>

#include "platform/WorkerThread_win.h"
#include "services/TvWall.h"

namespace services {

class TvWallPoller final : public player::ITvWallPoller {
public:
    // `moduleFolder`: the program folder, with a trailing backslash.
    explicit TvWallPoller(std::wstring moduleFolder);
    ~TvWallPoller() override;

    // Starts the poller thread; each address goes to `handOver` on that thread.
    bool Start(GuideAddressHandOver handOver);
    // Asks the polling loop to end; the guide commands do nothing from here on.
    void RequestStop();
    // Waits up to `timeoutMs` for the thread; true when it ended (or none ran).
    bool Join(DWORD timeoutMs);

    bool IsRunning() override;
    void SetDownloadByPageRange(std::int32_t page, const std::wstring& range) override;
    void SetDownloadByChannelID(const std::wstring& channel) override;
    void FetchNow() override;

private:
    std::wstring m_modulePath;
    std::shared_ptr<CTVWall> m_poller;
    platform::WorkerThread m_thread;
};

}  // namespace services
