/*
 * Turns reservation lists into reminders. Guide start texts become LocalSeconds through civil-date
 * arithmetic. A programme is named by an FNV-1a hash of its start, channel, title and address, and
 * a reminder key is a kind letter followed by that hash in hex. PlanReminders removes programmes
 * repeated across lists and skips keys that ShownReminders holds. It then splits the rest into
 * reminders due now and the earliest future due time. ShownReminders persists as "due:key" text,
 * and BalloonFor and PlayRequestFor build the balloon and the click's play request from the first
 * due reminder.
 */
#include "services/ReminderSchedule.h"

#include <algorithm>
#include <unordered_set>
#include <utility>

#include "platform/Text.h"

namespace services {

namespace {

constexpr LocalSeconds kDay = 86400;

// Days since 1970-01-01 of a date of the proleptic Gregorian calendar.
std::int64_t DaysFromCivil(std::int64_t year, unsigned month, unsigned day) {
    // Years are counted from March so the leap day falls last; January and February belong to the
    // previous year.
    year -= month <= 2 ? 1 : 0;
    // Floors the division for negative years so that the era is right before year 0.
    const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
    const unsigned yearOfEra = static_cast<unsigned>(year - era * 400);
    const unsigned monthFromMarch = month > 2 ? month - 3 : month + 9;
    // Days before each month counted from March: m=1 (April) gives (153+2)/5 = 31.
    const unsigned dayOfYear = (153 * monthFromMarch + 2) / 5 + day - 1;
    const unsigned dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    // For 1970-01-01, year becomes 1969, era 4, yearOfEra 369, dayOfYear 306 and dayOfEra 135080.
    // That gives 4*146097+135080-719468 = 0.
    return era * 146097 + static_cast<std::int64_t>(dayOfEra) - 719468;
}

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DaysInMonth(int year, int month) {
    static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Month must be 1 to 12; ParseStartTime checks that before calling.
    return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

// The full-width ideographic space counts as a blank too.
bool IsBlank(wchar_t c) { return c == L' ' || c == L'\t' || c == 0x3000; }

// Reads `min` to `max` digits at `at`; false when there are fewer.
bool ReadNumber(const std::wstring& text, std::size_t& at, std::size_t min, std::size_t max,
                int& value) {
    std::size_t count = 0;
    value = 0;
    // Stops after `max` digits even when more follow, leaving them for the next step. With a limit
    // of two, "300" reads 30 and leaves "0".
    while (at < text.size() && count < max && text[at] >= L'0' && text[at] <= L'9') {
        value = value * 10 + static_cast<int>(text[at] - L'0');
        ++at;
        ++count;
    }
    return count >= min;
}

bool Expect(const std::wstring& text, std::size_t& at, wchar_t c) {
    if (at >= text.size() || text[at] != c) return false;
    ++at;
    return true;
}

// FNV-1a over the programme's start and texts: a short, stable name for a programme.
std::uint64_t ProgrammeHash(LocalSeconds start, const settings::ReservationRecord& record) {
    // The standard 64-bit FNV offset basis and prime. Each value is mixed whole rather than byte
    // by byte.
    std::uint64_t hash = 14695981039346656037ull;
    auto mix = [&hash](std::uint64_t value) {
        hash ^= value;
        hash *= 1099511628211ull;
    };
    mix(static_cast<std::uint64_t>(start));
    for (const std::wstring* field : {&record.rchannel, &record.rtitle, &record.rmediaid}) {
        mix(0x1F);  // between the texts, so that none runs into the next
        for (wchar_t c : *field) mix(static_cast<std::uint64_t>(c));
    }
    return hash;
}

std::wstring ReminderKey(ReminderKind kind, std::uint64_t hash) {
    static const wchar_t kHex[] = L"0123456789abcdef";
    std::wstring key(17, L'0');
    key[0] = kind == ReminderKind::kEarly ? L'e' : L's';
    // Fills indexes 16 down to 1, lowest nibble last. A start reminder with hash 0x1F gives
    // "s000000000000001f".
    for (int i = 16; i > 0; --i, hash >>= 4) key[static_cast<std::size_t>(i)] = kHex[hash & 0xF];
    return key;
}

bool IsKeyText(const std::wstring& key) {
    // Accepts exactly the shape ReminderKey writes, lower-case hex only.
    if (key.size() != 17 || (key[0] != L'e' && key[0] != L's')) return false;
    return std::all_of(key.begin() + 1, key.end(), [](wchar_t c) {
        return (c >= L'0' && c <= L'9') || (c >= L'a' && c <= L'f');
    });
}

bool StartsWithIgnoringCase(const std::wstring& text, const wchar_t* prefix) {
    // Only the text is lowered, and only ASCII letters, so `prefix` must be lower-case; an empty
    // prefix matches anything.
    std::size_t i = 0;
    for (; prefix[i]; ++i) {
        if (i >= text.size()) return false;
        wchar_t c = text[i];
        if (c >= L'A' && c <= L'Z') c = static_cast<wchar_t>(c - L'A' + L'a');
        if (c != prefix[i]) return false;
    }
    return true;
}

std::wstring Trimmed(const std::wstring& text) {
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && (IsBlank(text[begin]) || text[begin] == L'\r' || text[begin] == L'\n')) {
        ++begin;
    }
    while (end > begin &&
           (IsBlank(text[end - 1]) || text[end - 1] == L'\r' || text[end - 1] == L'\n')) {
        --end;
    }
    return text.substr(begin, end - begin);
}

// A resource text with one "%d" filled in.
std::wstring WithNumber(const std::wstring& format, long long number) {
    std::wstring text = format;
    // Only the first "%d" is replaced; a format without one comes back unchanged.
    const std::size_t slot = text.find(L"%d");
    if (slot != std::wstring::npos) text.replace(slot, 2, std::to_wstring(number));
    return text;
}

std::wstring TwoDigits(int value) {
    return std::wstring(value < 10 ? L"0" : L"") + std::to_wstring(value);
}

}  // namespace

LocalSeconds ToLocalSeconds(const platform::LocalTime& time) {
    // No time zone or daylight saving is applied; every day counts as 86400 seconds.
    return DaysFromCivil(time.year, static_cast<unsigned>(time.month),
                         static_cast<unsigned>(time.day)) *
               kDay +
           time.hour * 3600 + time.minute * 60 + time.second;
}

platform::LocalTime FromLocalSeconds(LocalSeconds seconds) {
    std::int64_t days = seconds / kDay;
    std::int64_t rest = seconds % kDay;
    // Division truncates toward zero, so a negative remainder moves back one day. -1 becomes day
    // -1 with rest 86399, which is 1969-12-31 23:59:59.
    if (rest < 0) {
        rest += kDay;
        --days;
    }
    // The inverse of DaysFromCivil.
    days += 719468;
    const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const unsigned dayOfEra = static_cast<unsigned>(days - era * 146097);
    const unsigned yearOfEra =
        (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const unsigned dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    // Month counted from March, 0 for March to 11 for February.
    const unsigned mp = (5 * dayOfYear + 2) / 153;
    const unsigned day = dayOfYear - (153 * mp + 2) / 5 + 1;
    const unsigned month = mp < 10 ? mp + 3 : mp - 9;
    // Months 1 and 2 belong to the next calendar year of the March-based year.
    const std::int64_t year = static_cast<std::int64_t>(yearOfEra) + era * 400 + (month <= 2);
    platform::LocalTime time;
    time.year = static_cast<int>(year);
    time.month = static_cast<int>(month);
    time.day = static_cast<int>(day);
    time.hour = static_cast<int>(rest / 3600);
    time.minute = static_cast<int>(rest / 60 % 60);
    time.second = static_cast<int>(rest % 60);
    return time;
}

std::optional<LocalSeconds> ParseStartTime(const std::wstring& text) {
    std::size_t at = 0;
    while (at < text.size() && IsBlank(text[at])) ++at;
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    if (!ReadNumber(text, at, 4, 4, year)) return std::nullopt;
    if (at >= text.size() || (text[at] != L'-' && text[at] != L'/')) return std::nullopt;
    // The second date separator must match the first, so "2024-03/05" gives none.
    const wchar_t separator = text[at++];
    if (!ReadNumber(text, at, 1, 2, month) || !Expect(text, at, separator) ||
        !ReadNumber(text, at, 1, 2, day)) {
        return std::nullopt;
    }
    // At least one blank must separate date and time, so "2024-03-05T10:00" gives none.
    if (at >= text.size() || !IsBlank(text[at])) return std::nullopt;
    while (at < text.size() && IsBlank(text[at])) ++at;
    // Hours take one or two digits, minutes exactly two: "9:05" parses, "9:5" does not.
    if (!ReadNumber(text, at, 1, 2, hour) || !Expect(text, at, L':') ||
        !ReadNumber(text, at, 2, 2, minute)) {
        return std::nullopt;
    }
    if (at < text.size() && text[at] == L':') {
        ++at;
        if (!ReadNumber(text, at, 2, 2, second)) return std::nullopt;
    }
    while (at < text.size() && IsBlank(text[at])) ++at;
    if (at != text.size()) return std::nullopt;
    // Ranges are checked after parsing. "2023-02-29 10:00" gives none, while "2024-02-29 10:00"
    // parses; years before 1970 give none.
    if (year < 1970 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month) ||
        hour > 23 || minute > 59 || second > 59) {
        return std::nullopt;
    }
    return ToLocalSeconds(platform::LocalTime{year, month, day, hour, minute, second});
}

// --- ShownReminders ----------------------------------------------------------------------

void ShownReminders::Load(const std::wstring& text) {
    // Replaces the current contents rather than merging.
    m_due.clear();
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find(L';', start);
        if (end == std::wstring::npos) end = text.size();
        const std::wstring entry = text.substr(start, end - start);
        start = end + 1;
        const std::size_t colon = entry.find(L':');
        // Eighteen digits at most: the number fits whatever they are.
        if (colon == std::wstring::npos || colon == 0 || colon > 18) continue;
        const std::wstring key = entry.substr(colon + 1);
        // A zero-length due (colon at 0) was skipped above; here a key of the wrong shape is
        // skipped.
        if (!IsKeyText(key)) continue;
        LocalSeconds due = 0;
        bool digits = true;
        for (std::size_t i = 0; i < colon; ++i) {
            if (entry[i] < L'0' || entry[i] > L'9') {
                digits = false;
                break;
            }
            due = due * 10 + (entry[i] - L'0');
        }
        // A key repeated in the text goes through Add, which keeps the later due.
        if (digits) Add(key, due);
    }
}

std::wstring ShownReminders::Text() const {
    std::vector<std::pair<LocalSeconds, std::wstring>> entries;
    entries.reserve(m_due.size());
    for (const auto& entry : m_due) entries.emplace_back(entry.second, entry.first);
    // Ordered by due, then key, so the same contents always give the same text, oldest first.
    std::sort(entries.begin(), entries.end());
    std::wstring text;
    for (const auto& entry : entries) {
        if (!text.empty()) text += L';';
        text += std::to_wstring(entry.first) + L':' + entry.second;
    }
    return text;
}

void ShownReminders::Add(const std::wstring& key, LocalSeconds due) {
    auto it = m_due.find(key);
    if (it != m_due.end()) {
        // A repeated key keeps the later of its two due times.
        it->second = std::max(it->second, due);
        return;
    }
    m_due.emplace(key, due);
    // Capacity is checked after insertion, so a newly added entry is itself evicted when its due
    // is the smallest. On a tie, the first in key order goes.
    if (m_due.size() <= kCapacity) return;
    // The one due longest ago goes: it is the least likely to come due again.
    auto oldest = m_due.begin();
    for (auto entry = m_due.begin(); entry != m_due.end(); ++entry) {
        if (entry->second < oldest->second) oldest = entry;
    }
    m_due.erase(oldest);
}

// --- Planning ----------------------------------------------------------------------------

ReminderPlan PlanReminders(const std::vector<settings::ReservationList>& lists,
                           std::uint32_t leadMinutes, const ShownReminders& shown,
                           LocalSeconds now) {
    ReminderPlan plan;
    std::unordered_set<std::uint64_t> seen;  // programmes, once each whatever the list
    // Widened before multiplying so that a large lead cannot overflow 32 bits.
    const LocalSeconds lead = static_cast<LocalSeconds>(leadMinutes) * 60;
    auto consider = [&](ReminderKind kind, LocalSeconds due, LocalSeconds start,
                        std::uint64_t programme, const settings::ReservationRecord& record) {
        // An early reminder lives until the start; a start reminder lives kStartReminderGrace
        // seconds past it.
        const LocalSeconds until =
            kind == ReminderKind::kEarly ? start : start + kStartReminderGrace;
        if (now >= until) return;  // past, or overtaken by the start
        std::wstring key = ReminderKey(kind, programme);
        if (shown.Contains(key)) return;
        // With a lead of 5 minutes, a start of 20:00 and now 19:57, the early reminder (due 19:55)
        // goes into due. The start reminder sets next to 20:00 unless an earlier one is pending.
        if (now >= due) {
            plan.due.push_back(Reminder{kind, due, start, std::move(key), record});
        } else if (!plan.next || due < *plan.next) {
            plan.next = due;
        }
    };
    for (const settings::ReservationList& list : lists) {
        for (const auto& entry : list.Records()) {
            const settings::ReservationRecord& record = entry.second;
            const std::optional<LocalSeconds> start = ParseStartTime(record.rstarttime);
            if (!start) continue;
            const std::uint64_t programme = ProgrammeHash(*start, record);
            // A programme repeated in later lists is dropped, so the first list's record is the
            // one used.
            if (!seen.insert(programme).second) continue;
            consider(ReminderKind::kStart, *start, *start, programme, record);
            if (lead > 0) consider(ReminderKind::kEarly, *start - lead, *start, programme, record);
        }
    }
    // Equal starts order by key, so early keys ('e') come before start keys ('s').
    std::stable_sort(plan.due.begin(), plan.due.end(), [](const Reminder& a, const Reminder& b) {
        return a.start != b.start ? a.start < b.start : a.key < b.key;
    });
    return plan;
}

ReminderBalloon BalloonFor(const std::vector<Reminder>& due, LocalSeconds now,
                           platform::IStringTable& strings) {
    ReminderBalloon balloon;
    // An empty list gives an empty title and text.
    if (due.empty()) return balloon;
    const Reminder& first = due.front();
    if (first.kind == ReminderKind::kEarly && first.start > now) {
        // Minutes are rounded up: 61 seconds left shows 2, 60 shows 1.
        balloon.title = WithNumber(strings.Text(kIdsReminderSoon), (first.start - now + 59) / 60);
    } else {
        balloon.title = strings.Text(kIdsReminderNow);
    }
    const platform::LocalTime start = FromLocalSeconds(first.start);
    balloon.text = first.record.rtitle;
    std::wstring line = first.record.rchannel;
    if (!line.empty()) line += L"  ";
    line += TwoDigits(start.hour) + L":" + TwoDigits(start.minute);
    // The channel-and-time line follows the title on a new line, or stands alone when the title is
    // empty.
    balloon.text += (balloon.text.empty() ? L"" : L"\n") + line;
    if (due.size() > 1) {
        balloon.text += L"\n" + WithNumber(strings.Text(kIdsReminderMore),
                                           static_cast<long long>(due.size() - 1));
    }
    // The watch line appears only when a click would play something, that is, when the reservation
    // has an address.
    if (PlayRequestFor(first.record)) balloon.text += L"\n" + strings.Text(kIdsReminderWatch);
    return balloon;
}

std::optional<player::PlayRequest> PlayRequestFor(const settings::ReservationRecord& record) {
    player::PlayRequest request;
    // Blanks, CR and LF around the address are ignored; an all-blank address gives none.
    request.address = Trimmed(record.rmediaid);
    if (request.address.empty()) return std::nullopt;
    const bool onDemand = StartsWithIgnoringCase(request.address, L"lback://") ||
                          StartsWithIgnoringCase(request.address, L"http://") ||
                          StartsWithIgnoringCase(request.address, L"https://");
    request.kind = onDemand ? player::kKindOnDemand : player::kKindLive;
    // The address's last segment, when it is a number.
    const std::size_t slash = request.address.find_last_of(L'/');
    const std::wstring last =
        slash == std::wstring::npos ? request.address : request.address.substr(slash + 1);
    const bool digits = !last.empty() && std::all_of(last.begin(), last.end(), [](wchar_t c) {
        return c >= L'0' && c <= L'9';
    });
    request.number = digits ? player::ReadDecimal(last) : 0;
    request.name = record.rchannel.empty() ? record.rtitle : record.rchannel;
    return request;
}

}  // namespace services
