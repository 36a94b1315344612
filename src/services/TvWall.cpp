/*
 * Runs the programme-guide poller. CTVWall uses the module only on the thread inside RunPolling,
 * which loops until StopPolling. Other threads add requests through Enqueue under m_lock and wake
 * the loop. The loop carries queued requests first, fetches once m_nextFetch is reached, and
 * otherwise waits on the clock, with the lock released during every module call. Each fetch
 * reschedules the next from the interval the module returns, passed through EffectiveInterval. The
 * text then goes to the hand-over callback with a flag that says whether to offer it.
 */
#include "services/TvWall.h"

#include <utility>

namespace services {

// A short interval is raised to the minimum, but a too-long one falls back to the default, not the
// longest.
std::int32_t EffectiveInterval(std::int32_t seconds) {
    if (seconds < kMinimumIntervalSeconds) return kMinimumIntervalSeconds;
    if (seconds > kLongestIntervalSeconds) return kDefaultIntervalSeconds;
    return seconds;
}

// Digits have no case: the text contains "404" lower-cased exactly when it does as it is.
bool IsNotFoundText(const std::wstring& text) { return text.find(L"404") != std::wstring::npos; }

// An empty text or a text containing "404" is not offered.
bool SingleFetchOffer(const std::wstring& text) { return !text.empty() && !IsNotFoundText(text); }

// Offers alternate: after an offered text the next is withheld whatever it holds, and a 404 text
// is never offered. Texts A, B, C give true, false, true; A, a 404 text, then B give true, false,
// true.
bool OfferSequence::Next(const std::wstring& text) {
    m_lastOffered = !m_lastOffered && !IsNotFoundText(text);
    return m_lastOffered;
}

std::wstring ReadModuleText(const wchar_t* text, const wchar_t* buffer, std::size_t capacity,
                            std::size_t maxReplacedUnits) {
    // A null pointer gives an empty text.
    if (!text) return {};
    std::size_t limit = maxReplacedUnits;
    // A pointer into our own buffer (its start or further on) is read no further than its end.
    if (text >= buffer && text < buffer + capacity) {
        limit = capacity - static_cast<std::size_t>(text - buffer);
    }
    std::size_t length = 0;
    while (length < limit && text[length] != L'\0') ++length;
    return std::wstring(text, length);
}

namespace {

class SteadyClock final : public IPollerClock {
public:
    Clock::time_point Now() override { return Clock::now(); }
    // Returns on a notify, at the deadline or spuriously; RunPolling re-checks its conditions each
    // time.
    void WaitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& wake,
                   Clock::time_point deadline) override {
        wake.wait_until(lock, deadline);
    }
};

}  // namespace

IPollerClock& SteadyPollerClock() {
    // Never destroyed: a poller thread may outlive static destruction.
    static SteadyClock* clock = new SteadyClock;
    return *clock;
}

CTVWall::CTVWall(ProgrammeModuleLoader loader, GuideAddressHandOver handOver, IPollerClock& clock)
    : m_loader(std::move(loader)), m_handOver(std::move(handOver)), m_clock(clock) {}

CTVWall::~CTVWall() = default;

void CTVWall::RunPolling() {
    // When the load fails, Enqueue stops accepting, queued requests are dropped and the thread
    // returns.
    if (!LoadModule()) {
        m_running = false;
        std::lock_guard<std::mutex> guard(m_lock);
        m_requests.clear();
        return;
    }
    m_nextFetch = m_clock.Now();  // the first fetch at once
    std::unique_lock<std::mutex> lock(m_lock);
    while (!m_stop) {
        // Queued requests take priority over the periodic fetch.
        if (!m_requests.empty()) {
            const Request request = std::move(m_requests.front());
            m_requests.pop_front();
            // The lock is released around module calls so Enqueue on other threads never waits on
            // the module.
            lock.unlock();
            Carry(request);
            lock.lock();
        } else if (m_clock.Now() >= m_nextFetch) {
            lock.unlock();
            LoopFetch();
            lock.lock();
        } else {
            m_clock.WaitUntil(lock, m_wake, m_nextFetch);
        }
    }
    // Requests still queued at the stop are discarded, and the module is unloaded outside the
    // lock.
    m_requests.clear();
    lock.unlock();
    UnloadModule();
}

void CTVWall::StopPolling() {
    // Clearing m_running first lets Enqueue return without taking the lock.
    m_running = false;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        // Setting m_stop under the lock means the loop cannot miss it between its check and its
        // wait.
        m_stop = true;
    }
    m_wake.notify_all();
}

void CTVWall::SetDownloadByPageRange(std::int32_t page, const std::wstring& range) {
    Enqueue({Request::Kind::PageRange, page, range});
}

void CTVWall::SetDownloadByChannelID(const std::wstring& channel) {
    Enqueue({Request::Kind::Channel, 0, channel});
}

void CTVWall::FetchNow() { Enqueue({Request::Kind::Fetch, 0, {}}); }

void CTVWall::Enqueue(Request request) {
    if (!m_running) return;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        // A request that arrives after the stop or finds the queue full is dropped.
        if (m_stop || m_requests.size() >= kMaxQueuedRequests) return;
        // A refresh already waiting behind the last selection covers this one too.
        if (request.kind == Request::Kind::Fetch && !m_requests.empty() &&
            m_requests.back().kind == Request::Kind::Fetch) {
            return;
        }
        m_requests.push_back(std::move(request));
    }
    m_wake.notify_all();
}

bool CTVWall::LoadModule() {
    // Without a loader, m_module gets nothing here and the load counts as failed.
    if (m_loader) m_module = m_loader();
    if (!m_module) return false;
    const std::optional<std::int32_t> started = m_module->InitialDownload(kProgrammeGroup);
    if (!started) {
        m_module.reset();  // never initialised: nothing to take back
        return false;
    }
    // A nonzero code refuses the group; UInitialDownload still runs, since InitialDownload did.
    if (*started != 0) {
        UnloadModule();
        return false;
    }
    return true;
}

void CTVWall::UnloadModule() {
    if (!m_module) return;
    m_module->UInitialDownload();
    m_module.reset();
}

void CTVWall::Carry(const Request& request) {
    // The module's success flags are ignored; a missing export simply does nothing.
    switch (request.kind) {
        case Request::Kind::PageRange:
            m_module->SetDownloadByPageRange(request.page, request.text);
            break;
        case Request::Kind::Channel:
            m_module->SetDownloadByChannelID(request.text);
            break;
        case Request::Kind::Fetch:
            SingleFetch();
            break;
    }
}

void CTVWall::LoopFetch() {
    std::optional<EpgFetch> fetch = m_module->GetEpgInfo(m_interval);
    if (!fetch) {
        // Nothing to poll: the loop only waits for guide commands and the stop.
        m_nextFetch = m_clock.Now() + std::chrono::seconds(kLongestIntervalSeconds);
        return;
    }
    ScheduleAfter(fetch->interval);
    // An empty text is not handed over and does not advance the offer alternation.
    if (fetch->text.empty()) return;
    const bool offer = m_offers.Next(fetch->text);
    if (m_handOver) m_handOver(std::move(fetch->text), offer);
}

void CTVWall::SingleFetch() {
    // Asks with the default interval whatever the current one is. Its answer still reschedules,
    // pushing the next periodic fetch a full interval out.
    std::optional<EpgFetch> fetch = m_module->GetEpgInfo(kDefaultIntervalSeconds);
    if (!fetch) return;
    ScheduleAfter(fetch->interval);
    // Even an empty text is handed over, just without an offer.
    const bool offer = SingleFetchOffer(fetch->text);
    if (m_handOver) m_handOver(std::move(fetch->text), offer);
}

void CTVWall::ScheduleAfter(std::int32_t intervalSeconds) {
    m_interval = EffectiveInterval(intervalSeconds);
    // m_nextFetch is written only on the poller thread, so no lock is taken here.
    m_nextFetch = m_clock.Now() + std::chrono::seconds(m_interval);
}

}  // namespace services
