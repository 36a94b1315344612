#pragma once
// The TV-wall programme-data poller: it keeps the guide address shown inside the player up
// to date from the programme-data module. One thread owns the module: it loads it, starts
// its download, fetches at the interval the module asks for and carries out the guide
// commands the user-interface thread queues, so the module is never entered from two
// threads and a module that hangs holds up only this thread. Between fetches the thread
// waits for the next fetch time or a request, never in a polling loop. Each address is
// handed over through a callback that must post it to the user-interface thread.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "player/GuidePageServices.h"

namespace services {

// What one call of the module's GetEpgInfo gave back.
struct EpgFetch {
    std::int32_t result = 0;
    std::wstring text;
    std::int32_t interval = 0;  // seconds, as the module left it
};

// The programme-data module as the poller calls it. Every call is made on the poller
// thread. A call whose entry point the module does not export does nothing and reports it.
class IProgrammeModule {
public:
    virtual ~IProgrammeModule() = default;
    // The module's answer (0: the download runs); nothing when it lacks the entry point.
    virtual std::optional<std::int32_t> InitialDownload(const std::wstring& group) = 0;
    // `interval`: the refresh interval handed to the module, which may change it.
    virtual std::optional<EpgFetch> GetEpgInfo(std::int32_t interval) = 0;
    virtual bool SetDownloadByPageRange(std::int32_t page, const std::wstring& range) = 0;
    virtual bool SetDownloadByChannelID(const std::wstring& channel) = 0;
    virtual void UInitialDownload() = 0;
};

// Loads the module; null when it cannot be loaded. Destroying it unloads it.
using ProgrammeModuleLoader = std::function<std::unique_ptr<IProgrammeModule>()>;
// Receives each guide address with its offer flag, on the poller thread.
using GuideAddressHandOver = std::function<void(std::wstring text, bool offer)>;

// The channel group whose programme data the module downloads.
constexpr const wchar_t* kProgrammeGroup = L"SPORT";
constexpr std::int32_t kDefaultIntervalSeconds = 10;
// The shortest wait between fetches, whatever the module asks for, and the longest
// interval taken as meant; a longer one is treated as garbage and the default applies.
constexpr std::int32_t kMinimumIntervalSeconds = 1;
constexpr std::int32_t kLongestIntervalSeconds = 24 * 60 * 60;
// Guide commands waiting for the poller thread; more are dropped while the module is busy.
constexpr std::size_t kMaxQueuedRequests = 32;

// The wait before the next fetch for the interval the module returned.
std::int32_t EffectiveInterval(std::int32_t seconds);
// True when the text, lower-cased, contains "404": the module found no guide.
bool IsNotFoundText(const std::wstring& text);
// The offer flag of a single fetch: a usable address.
bool SingleFetchOffer(const std::wstring& text);

// The offer flags of the polling loop's hand-offs: a usable address is offered only when
// the previous hand-off of the loop was not, so a steady address alternates 1, 0, 1...
class OfferSequence {
public:
    bool Next(const std::wstring& text);

private:
    bool m_lastOffered = false;
};

// The text the module left behind: in `buffer` (of `capacity` units, read up to its last
// unit even without a terminator) or at a pointer the module put in its place, read up to
// its terminator but no further than `maxReplacedUnits`. Null gives an empty text.
std::wstring ReadModuleText(const wchar_t* text, const wchar_t* buffer, std::size_t capacity,
                            std::size_t maxReplacedUnits);

// The poller's time: what time it is, and the wait for the next fetch, which a guide
// command or the stop cuts short by notifying `wake`.
class IPollerClock {
public:
    using Clock = std::chrono::steady_clock;
    virtual ~IPollerClock() = default;
    virtual Clock::time_point Now() = 0;
    // Waits on `wake` (with `lock` held) until `deadline` or a notification; may return
    // early, so the caller looks at the time again.
    virtual void WaitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& wake,
                           Clock::time_point deadline) = 0;
};

// The steady clock of the machine.
IPollerClock& SteadyPollerClock();

class CTVWall final : public player::ITvWallPoller {
public:
    using Clock = IPollerClock::Clock;

    CTVWall(ProgrammeModuleLoader loader, GuideAddressHandOver handOver,
            IPollerClock& clock = SteadyPollerClock());
    ~CTVWall() override;
    CTVWall(const CTVWall&) = delete;
    CTVWall& operator=(const CTVWall&) = delete;

    // The poller thread's body: loads the module and polls it until stopped, then
    // uninitialises and unloads it. Returns at once when the module is unusable.
    void RunPolling();
    // Asks the polling loop to end and wakes it; does not wait.
    void StopPolling();

    // What the guide commands call on the user-interface thread: each is queued for the
    // poller thread and returns at once.
    bool IsRunning() override { return m_running; }
    void SetDownloadByPageRange(std::int32_t page, const std::wstring& range) override;
    void SetDownloadByChannelID(const std::wstring& channel) override;
    void FetchNow() override;

private:
    struct Request {
        enum class Kind { PageRange, Channel, Fetch } kind;
        std::int32_t page = 0;
        std::wstring text;
    };

    bool LoadModule();
    void UnloadModule();
    void Enqueue(Request request);
    void Carry(const Request& request);
    void LoopFetch();
    void SingleFetch();
    void ScheduleAfter(std::int32_t intervalSeconds);

    ProgrammeModuleLoader m_loader;
    GuideAddressHandOver m_handOver;
    IPollerClock& m_clock;
    std::unique_ptr<IProgrammeModule> m_module;  // the poller thread's alone

    std::atomic<bool> m_running{true};
    std::mutex m_lock;
    std::condition_variable m_wake;
    bool m_stop = false;             // under m_lock
    std::deque<Request> m_requests;  // under m_lock
    Clock::time_point m_nextFetch;   // poller thread only
    std::int32_t m_interval = kDefaultIntervalSeconds;
    OfferSequence m_offers;
};

}  // namespace services
