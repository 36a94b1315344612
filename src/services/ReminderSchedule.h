#pragma once
// Reminders of the programmes the viewer reserved in the guide: each reserved programme is
// reminded a few minutes before its start and at its start. This decides which reminders
// are due at a moment, when the next one falls due, what the balloon says and what a click
// on it plays. Times are local wall-clock times counted in seconds, as the guide writes
// them and the clock reads them; the Windows side turns the next due time into one timer.

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/Clock.h"
#include "platform/StringTable.h"
#include "player/GuidePageBridge.h"
#include "settings/ReservationList.h"

namespace services {

// Seconds of local wall-clock time since 1970-01-01 00:00, whatever the time zone.
using LocalSeconds = std::int64_t;

LocalSeconds ToLocalSeconds(const platform::LocalTime& time);
platform::LocalTime FromLocalSeconds(LocalSeconds seconds);

// A programme's start as the guide stores it: "YYYY-MM-DD HH:MM" or "YYYY/MM/DD HH:MM",
// either with ":SS", blanks around it allowed. Month, day and hour may have one digit.
// Any other text, or a date that does not exist, gives none.
std::optional<LocalSeconds> ParseStartTime(const std::wstring& text);

// A start reminder still shows this long after the start (a timer that fired late, a
// program that was just starting); after that the programme is past.
constexpr LocalSeconds kStartReminderGrace = 120;

enum class ReminderKind { kEarly, kStart };

struct Reminder {
    ReminderKind kind = ReminderKind::kStart;
    LocalSeconds due = 0;
    LocalSeconds start = 0;
    // The same for the same programme in every list: channel, title, address and start.
    std::wstring key;
    settings::ReservationRecord record;
};

// The reminders that were shown, so that none shows twice, across restarts too. Only the
// newest kCapacity (by due time) are kept.
class ShownReminders {
public:
    static constexpr std::size_t kCapacity = 256;

    // From the stored text; entries that do not read are left out.
    void Load(const std::wstring& text);
    std::wstring Text() const;

    bool Contains(const std::wstring& key) const { return m_due.count(key) != 0; }
    void Add(const std::wstring& key, LocalSeconds due);
    std::size_t Size() const { return m_due.size(); }

private:
    std::map<std::wstring, LocalSeconds> m_due;
};

struct ReminderPlan {
    // To show now, soonest start first; the same programme once.
    std::vector<Reminder> due;
    // When the next reminder not shown yet falls due.
    std::optional<LocalSeconds> next;
};

// The reminders of every list at `now`. `leadMinutes` 0 gives no early reminders. An early
// reminder is due from its time until the programme starts; a start reminder from the start
// for kStartReminderGrace. Reservations whose start does not read are never reminded.
ReminderPlan PlanReminders(const std::vector<settings::ReservationList>& lists,
                           std::uint32_t leadMinutes, const ShownReminders& shown,
                           LocalSeconds now);

// String resources of the reminder balloon.
constexpr unsigned kIdsReminderSoon = 210;   // "%d分钟后开始", the minutes left
constexpr unsigned kIdsReminderNow = 211;    // "节目开始了"
constexpr unsigned kIdsReminderMore = 212;   // "另有%d个预约节目", the others due with it
constexpr unsigned kIdsReminderWatch = 213;  // "点击这里观看"

struct ReminderBalloon {
    std::wstring title;
    std::wstring text;
};

// The balloon for the reminders due now (not empty): the first one's programme, title and
// channel with its start time, and how many more are due with it.
ReminderBalloon BalloonFor(const std::vector<Reminder>& due, LocalSeconds now,
                           platform::IStringTable& strings);

// The play request a click on the reminder makes, as a click on the channel in the guide
// does: "rmediaid" is the address; look-back ("lback://") and web addresses play on demand,
// every other address live; the number is the address's last segment when that is a
// number (0 otherwise, a 32-bit number at most) and
// the display name the channel (the title when the channel is empty). None when the
// reservation has no address.
std::optional<player::PlayRequest> PlayRequestFor(const settings::ReservationRecord& record);

}  // namespace services
