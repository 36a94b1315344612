/*
 * Tests the reminder schedule for reservations. ParseStartTime reads a record's start text,
 * ToLocalSeconds and FromLocalSeconds convert calendar times to a second count, and PlanReminders
 * takes the reservation lists, a lead in minutes, the ShownReminders record and the current time.
 * It returns the reminders now due and the time of the next one. ReminderLoop drives these as a
 * window would: it adds each due reminder to the shown record and keeps the next time for a timer,
 * so repeated ticks, clock changes and restarts can be checked. ShownReminders is checked for its
 * size bound and text form, then BalloonFor and PlayRequestFor for what a reminder says and plays.
 */
#include "services/ReminderSchedule.h"

#include <gtest/gtest.h>

#include <cwchar>
#include <map>
#include <string>
#include <vector>

#include "platform/fakes/FakeClock.h"
#include "platform/fakes/FakeStringTable.h"

namespace services {
namespace {

using platform::LocalTime;
using settings::ReservationList;
using settings::ReservationRecord;

LocalSeconds At(int year, int month, int day, int hour, int minute, int second = 0) {
    // Seconds default to 0, so At(2026, 12, 13, 19, 35) is 19:35:00 local.
    return ToLocalSeconds(LocalTime{year, month, day, hour, minute, second});
}

ReservationRecord Programme(const std::wstring& rid, const std::wstring& start,
                            const std::wstring& title = L"中超 成都—武汉",
                            const std::wstring& channel = L"足球频道",
                            const std::wstring& media = L"pelbo://live/2") {
    // The parameters come as title then channel, but the record takes channel before title, so the
    // order inside the braces differs from the parameter list.
    return ReservationRecord{rid, channel, title, start, media};
}

ReservationList ListOf(const std::wstring& key, const std::vector<ReservationRecord>& records) {
    ReservationList list(key);
    for (const ReservationRecord& record : records) list.Insert(record);
    return list;
}

// What the main window does with the plan: the clock shows `now`, the due reminders are
// shown and remembered, and the timer is set to the next one.
class ReminderLoop {
public:
    ReminderLoop(std::vector<ReservationList> lists, std::uint32_t lead)
        : m_lists(std::move(lists)), m_lead(lead) {}

    // Plans at the clock's time; returns what was shown.
    std::vector<Reminder> Tick() {
        // Every due reminder is added to m_shown with its key and due time, so a later Tick at the
        // same or a later time leaves it out. m_next is overwritten every time, including with
        // nullopt when nothing lies ahead.
        ReminderPlan plan = PlanReminders(m_lists, m_lead, m_shown, ToLocalSeconds(clock.Now()));
        for (const Reminder& reminder : plan.due) m_shown.Add(reminder.key, reminder.due);
        m_next = plan.next;
        return plan.due;
    }
    // A restart: the record of what was shown comes back from its text.
    void Restart() {
        // Copies the record through its text form and back, so anything Text() does not keep is
        // lost, as it would be across a real restart.
        ShownReminders stored;
        stored.Load(m_shown.Text());
        m_shown = stored;
    }
    std::optional<LocalSeconds> Next() const { return m_next; }
    // The fake clock holds a LocalTime, so Set converts from seconds and Tick converts back.
    void Set(LocalSeconds now) { clock.Set(FromLocalSeconds(now)); }

    platform::FakeClock clock;

private:
    std::vector<ReservationList> m_lists;
    std::uint32_t m_lead;
    ShownReminders m_shown;
    std::optional<LocalSeconds> m_next;
};

std::vector<ReminderKind> Kinds(const std::vector<Reminder>& reminders) {
    // Keeps only the kinds, in order, so tests can compare due lists without keys or records.
    std::vector<ReminderKind> kinds;
    for (const Reminder& r : reminders) kinds.push_back(r.kind);
    return kinds;
}

// --- Start times ---------------------------------------------------------------------------

TEST(ReminderStartTime, ReadsTheMachineFormsAndNothingElse) {
    struct Case {
        const char* name;
        const wchar_t* text;
        std::optional<LocalSeconds> expected;
    };
    // Accepted forms: year, month and day joined by all dashes or all slashes, then blanks, hour
    // and minute, optional seconds, and blanks at either end. Month, day and hour may have one
    // digit, but minutes need two and the year exactly four. The date must exist (2028 is a leap
    // year, 2026 is not), and hour, minute and second stay below 24, 60 and 60. Labels, trailing
    // words and anything else give nullopt.
    const Case cases[] = {
        {"dashes", L"2026-12-13 19:35", At(2026, 12, 13, 19, 35)},
        {"slashes", L"2026/12/13 19:35", At(2026, 12, 13, 19, 35)},
        {"dashes with seconds", L"2026-12-13 19:35:20", At(2026, 12, 13, 19, 35, 20)},
        {"slashes with seconds", L"2026/12/13 19:35:20", At(2026, 12, 13, 19, 35, 20)},
        {"one-digit month, day and hour", L"2026-1-5 9:05", At(2026, 1, 5, 9, 5)},
        {"blanks around", L"  2026-12-13   19:35 ", At(2026, 12, 13, 19, 35)},
        {"leap day", L"2028-02-29 00:00", At(2028, 2, 29, 0, 0)},
        {"label", L"12月13日 19:35", std::nullopt},
        {"time only", L"19:35", std::nullopt},
        {"date only", L"2026-12-13", std::nullopt},
        {"mixed separators", L"2026-12/13 19:35", std::nullopt},
        {"no blank", L"2026-12-1319:35", std::nullopt},
        {"T separator", L"2026-12-13T19:35", std::nullopt},
        {"trailing text", L"2026-12-13 19:35 开始", std::nullopt},
        {"one-digit minute", L"2026-12-13 19:5", std::nullopt},
        {"month 13", L"2026-13-01 10:00", std::nullopt},
        {"31 November", L"2026-11-31 10:00", std::nullopt},
        {"29 February of a common year", L"2026-02-29 10:00", std::nullopt},
        {"hour 24", L"2026-12-13 24:00", std::nullopt},
        {"minute 60", L"2026-12-13 23:60", std::nullopt},
        {"second 60", L"2026-12-13 23:59:60", std::nullopt},
        {"empty seconds", L"2026-12-13 23:59:", std::nullopt},
        {"five-digit year", L"20260-12-13 10:00", std::nullopt},
        {"empty", L"", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(ParseStartTime(c.text), c.expected) << c.name;
}

TEST(ReminderStartTime, LocalSecondsCountCalendarDaysBothWays) {
    // The times include a leap day, a date in 2100 and a time before 1970, whose count is negative
    // because 1970-01-01 00:00 counts as 0.
    const LocalTime times[] = {{1970, 1, 1, 0, 0, 0},    {2000, 2, 29, 23, 59, 59},
                               {2026, 12, 31, 12, 0, 1}, {2027, 1, 1, 0, 0, 0},
                               {2100, 3, 1, 6, 30, 0},   {1969, 12, 31, 23, 0, 0}};
    for (const LocalTime& t : times) {
        const LocalTime back = FromLocalSeconds(ToLocalSeconds(t));
        EXPECT_EQ(std::vector<int>(
                      {back.year, back.month, back.day, back.hour, back.minute, back.second}),
                  std::vector<int>({t.year, t.month, t.day, t.hour, t.minute, t.second}));
    }
    // The differences show plain calendar seconds: a year end is 60 s after 23:59. From 28
    // February to 1 March 2028 is two days, because 2028 has a 29th.
    EXPECT_EQ(At(2027, 1, 1, 0, 0) - At(2026, 12, 31, 23, 59), 60);
    EXPECT_EQ(At(2028, 3, 1, 0, 0) - At(2028, 2, 28, 0, 0), 2 * 86400);
    EXPECT_EQ(At(1970, 1, 2, 0, 0), 86400);
}

// --- When reminders fall due ----------------------------------------------------------------

TEST(ReminderPlan, AProgrammeIsRemindedBeforeItsStartAndAtItOnceEach) {
    // With a lead of 5, the early reminder is due 300 s before the start, so at 19:00 nothing is
    // due and the next time is 19:55.
    ReminderLoop loop({ListOf(L"sports_reserve", {Programme(L"1", L"2026-12-13 20:00")})}, 5);
    loop.Set(At(2026, 12, 13, 19, 0));
    EXPECT_TRUE(loop.Tick().empty());
    EXPECT_EQ(loop.Next(), At(2026, 12, 13, 19, 55));

    loop.Set(*loop.Next());
    EXPECT_EQ(Kinds(loop.Tick()), std::vector<ReminderKind>{ReminderKind::kEarly});
    // Once the early reminder is shown, the next time moves to the start itself.
    EXPECT_EQ(loop.Next(), At(2026, 12, 13, 20, 0));
    loop.Set(At(2026, 12, 13, 19, 57));  // a time change or a resume in between
    // Nothing is due: the early reminder is already in the shown record and the start is three
    // minutes off.
    EXPECT_TRUE(loop.Tick().empty());

    loop.Set(At(2026, 12, 13, 20, 0, 1));  // the timer came a second late
    // A start reminder is still given a second after the start. After it nothing lies ahead, and a
    // further tick gives nothing.
    EXPECT_EQ(Kinds(loop.Tick()), std::vector<ReminderKind>{ReminderKind::kStart});
    EXPECT_EQ(loop.Next(), std::nullopt);
    EXPECT_TRUE(loop.Tick().empty());
}

TEST(ReminderPlan, PastProgrammesAndUnreadableTimesAreNotReminded) {
    struct Case {
        const char* name;
        LocalTime now;
        std::vector<ReminderKind> due;
        std::optional<LocalSeconds> next;
    };
    // All four records share one list, and only rid 1 has a start in a machine form, so every due
    // reminder must come from it.
    const LocalSeconds start = At(2026, 12, 13, 20, 0);
    // The start reminder is due from the start until just under two minutes after it: 20:01:59
    // gives it, 20:02:00 does not. At 19:57 the early reminder, whose time of 19:55 has passed, is
    // given at once, and the next time is the start. A day before, the next time is the start
    // minus 300 s.
    const Case cases[] = {
        {"an hour later", {2026, 12, 13, 21, 0, 0}, {}, std::nullopt},
        {"past the grace", {2026, 12, 13, 20, 2, 0}, {}, std::nullopt},
        {"within the grace", {2026, 12, 13, 20, 1, 59}, {ReminderKind::kStart}, std::nullopt},
        {"three minutes before: the early one at once",
         {2026, 12, 13, 19, 57, 0},
         {ReminderKind::kEarly},
         start},
        {"a day before", {2026, 12, 12, 20, 0, 0}, {}, start - 300},
    };
    for (const Case& c : cases) {
        const std::vector<ReservationList> lists = {
            ListOf(L"k", {Programme(L"1", L"2026-12-13 20:00"), Programme(L"2", L"12月13日 20:00"),
                          Programme(L"3", L"明晚八点"), Programme(L"4", L"")})};
        // Each case starts from an empty shown record, so PlanReminders is tested alone, without
        // the loop.
        ReminderPlan plan = PlanReminders(lists, 5, ShownReminders(), ToLocalSeconds(c.now));
        EXPECT_EQ(Kinds(plan.due), c.due) << c.name;
        EXPECT_EQ(plan.next, c.next) << c.name;
        for (const Reminder& r : plan.due) EXPECT_EQ(r.record.rid, L"1") << c.name;
    }
}

TEST(ReminderPlan, ALeadOfZeroGivesOnlyTheStartReminder) {
    ReminderLoop loop({ListOf(L"k", {Programme(L"1", L"2026-12-13 20:00")})}, 0);
    loop.Set(At(2026, 12, 13, 19, 58));
    EXPECT_TRUE(loop.Tick().empty());
    // A lead of 0 puts no early reminder ahead, so at 19:58 the next time is the start itself.
    EXPECT_EQ(loop.Next(), At(2026, 12, 13, 20, 0));
    loop.Set(*loop.Next());
    EXPECT_EQ(Kinds(loop.Tick()), std::vector<ReminderKind>{ReminderKind::kStart});
}

TEST(ReminderPlan, TheSameProgrammeInSeveralListsOrTwiceInOneIsRemindedOnce) {
    const ReservationRecord first = Programme(L"11", L"2026-12-13 20:00");
    ReservationRecord sameLater = first;
    sameLater.rid = L"12";
    ReservationRecord sameOtherForm = first;
    sameOtherForm.rid = L"13";
    sameOtherForm.rstarttime = L"2026/12/13 20:00:00";
    const ReservationRecord otherChannel =
        Programme(L"14", L"2026-12-13 20:00", L"中超 成都—武汉", L"体育综合", L"pelbo://live/1");
    // Rids 11 and 12 are one programme in one list. Rid 13 is the same programme in another list,
    // with the start written with slashes and seconds. Rid 14 differs in channel and media. At the
    // start only start reminders are given, and there are two. The identity therefore leaves out
    // the rid, the list and the form of the start, while rid 14 counts as a separate programme.
    ReminderLoop loop({ListOf(L"sports_reserve", {first, sameLater}),
                       ListOf(L"other_list", {sameOtherForm, otherChannel})},
                      5);
    loop.Set(At(2026, 12, 13, 20, 0));
    const std::vector<Reminder> shown = loop.Tick();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_NE(shown[0].record.rchannel, shown[1].record.rchannel);
    EXPECT_NE(shown[0].key, shown[1].key);
}

TEST(ReminderPlan, SeveralDueAtOnceComeSoonestStartFirst) {
    const std::vector<ReservationList> lists = {
        ListOf(L"k", {Programme(L"1", L"2026-12-13 20:03", L"later"),
                      Programme(L"2", L"2026-12-13 20:00", L"now"),
                      Programme(L"3", L"2026-12-13 20:01", L"soon")})};
    // At 20:00 with a lead of 5, all three are due: now's start, and the early reminders of soon
    // and later, whose times of 19:56 and 19:58 have passed. They come sorted by start time, not
    // list order, and the next time is soon's start at 20:01.
    ReminderPlan plan = PlanReminders(lists, 5, ShownReminders(), At(2026, 12, 13, 20, 0));
    ASSERT_EQ(plan.due.size(), 3u);
    EXPECT_EQ(plan.due[0].record.rtitle, L"now");
    EXPECT_EQ(plan.due[0].kind, ReminderKind::kStart);
    EXPECT_EQ(plan.due[1].record.rtitle, L"soon");
    EXPECT_EQ(plan.due[2].record.rtitle, L"later");
    EXPECT_EQ(plan.next, At(2026, 12, 13, 20, 1));
}

// --- Clock changes and restarts --------------------------------------------------------------

TEST(ReminderPlan, AClockSetBackRemindsNothingTwiceAndOneSetForwardSkipsThePast) {
    ReminderLoop loop({ListOf(L"k", {Programme(L"1", L"2026-12-13 20:00", L"A"),
                                     Programme(L"2", L"2026-12-13 22:00", L"B")})},
                      5);
    // Starting exactly at A's start gives only A's start reminder, and B's early time of 21:55
    // becomes the next.
    loop.Set(At(2026, 12, 13, 20, 0));
    EXPECT_EQ(loop.Tick().size(), 1u);  // A starts (its early one was missed while off)
    EXPECT_EQ(loop.Next(), At(2026, 12, 13, 21, 55));

    loop.Set(At(2026, 12, 13, 19, 0));  // the clock goes back an hour
    EXPECT_TRUE(loop.Tick().empty());
    // A's early reminder was never shown and lies ahead again; its start was shown.
    EXPECT_EQ(loop.Next(), At(2026, 12, 13, 19, 55));
    loop.Set(At(2026, 12, 13, 19, 55));
    EXPECT_EQ(Kinds(loop.Tick()), std::vector<ReminderKind>{ReminderKind::kEarly});
    loop.Set(At(2026, 12, 13, 20, 0));
    EXPECT_TRUE(loop.Tick().empty()) << "A's start was reminded before the change";

    loop.Set(At(2026, 12, 14, 8, 0));  // forward past B
    // B's start at 22:00 lies ten hours back, far past the grace, and its early time too, so
    // nothing is given and nothing lies ahead.
    EXPECT_TRUE(loop.Tick().empty());
    EXPECT_EQ(loop.Next(), std::nullopt);
}

TEST(ReminderPlan, ARestartRemindsNothingAgain) {
    // The shown record survives each restart. After the first restart the early reminder at 19:56
    // is not repeated. After the second, the start, still within its grace at 20:01, is not
    // repeated either.
    ReminderLoop loop({ListOf(L"k", {Programme(L"1", L"2026-12-13 20:00")})}, 5);
    loop.Set(At(2026, 12, 13, 19, 56));
    EXPECT_EQ(loop.Tick().size(), 1u);
    loop.Restart();
    EXPECT_TRUE(loop.Tick().empty());
    loop.Set(At(2026, 12, 13, 20, 0, 30));
    EXPECT_EQ(loop.Tick().size(), 1u);
    loop.Restart();
    loop.Set(At(2026, 12, 13, 20, 1));
    EXPECT_TRUE(loop.Tick().empty());
}

TEST(ShownReminders, KeepsTheNewestAndReadsBackWhatItWrote) {
    ShownReminders shown;
    // Makes 300 keys of s plus 16 hex digits, written into 18 units (17 characters and the
    // terminator), with due times from 1000 on.
    for (int i = 0; i < 300; ++i) {
        wchar_t key[18];
        std::swprintf(key, 18, L"s%016x", i);
        shown.Add(key, 1000 + i);
    }
    EXPECT_EQ(shown.Size(), ShownReminders::kCapacity);
    // Key 0x2b (43) is gone while 0x2c (44) through 0x12b (299) are kept. Dropping the oldest
    // first leaves the newest 256, which is the kCapacity these checks need.
    EXPECT_FALSE(shown.Contains(L"s0000000000000000")) << "the oldest went";
    EXPECT_FALSE(shown.Contains(L"s000000000000002b"));
    EXPECT_TRUE(shown.Contains(L"s000000000000002c"));
    EXPECT_TRUE(shown.Contains(L"s000000000000012b"));

    ShownReminders back;
    // A fresh record loaded from the text writes the same text and has the same size, so Text and
    // Load agree on order and form.
    back.Load(shown.Text());
    EXPECT_EQ(back.Text(), shown.Text());
    EXPECT_EQ(back.Size(), ShownReminders::kCapacity);
}

TEST(ShownReminders, ReadsOnlyWellFormedEntries) {
    ShownReminders shown;
    // Entries are separated by semicolons, each a due time, a colon and a key. Only the first and
    // last entries survive. Skipped are an empty entry, one without a colon, a negative time, a
    // twenty-digit time, a key starting with x, a key with 15 hex digits and one with uppercase
    // letters, and none of these stops the rest from being read.
    shown.Load(
        L"100:s00000000000000aa;;garbage;-5:s00000000000000bb;7:x00000000000000cc;"
        L"8:s00000000000000d;9:S00000000000000EE;99999999999999999999:e00000000000000ff;"
        L"200:e0123456789abcdef");
    EXPECT_TRUE(shown.Contains(L"s00000000000000aa"));
    EXPECT_TRUE(shown.Contains(L"e0123456789abcdef"));
    EXPECT_EQ(shown.Size(), 2u);
}

// --- Many reservations --------------------------------------------------------------------

// Thousands of reservations in many lists, some at the same minute and some repeated, run
// through by a timer that always fires at the next due time: every programme still to
// come is reminded exactly twice, in order, and nothing once more.
TEST(ReminderPlan, ThousandsOfReservationsAreEachRemindedOnceBeforeAndOnceAtTheStart) {
    const LocalSeconds begin = At(2026, 12, 13, 8, 0);
    std::vector<ReservationList> lists;
    std::map<std::wstring, int> expected;  // title -> reminders
    std::uint32_t seed = 12345;
    // A linear congruential generator with a fixed seed, so every run draws the same programmes.
    // The low 8 bits are dropped before the remainder is taken.
    auto random = [&seed](std::uint32_t range) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) % range;
    };
    for (int l = 0; l < 4; ++l) {
        ReservationList list(L"list" + std::to_wstring(l));
        for (int i = 0; i < 500; ++i) {
            const int programme = static_cast<int>(random(100));
            // Programme numbers 0 to 99 start every 7 minutes from an hour before begin: number 0
            // at 07:00, number 10 at 08:10, number 99 at 18:33. A number drawn again, in this list
            // or another, is the same programme, because title, channel, media and the parsed
            // start all match.
            const LocalSeconds start = begin - 3600 + static_cast<LocalSeconds>(programme) * 60 * 7;
            const LocalTime t = FromLocalSeconds(start);
            wchar_t when[32];
            // Even lists write dashes and odd lists slashes, so duplicates across lists also
            // differ in form.
            std::swprintf(when, 32,
                          l % 2 ? L"%04d/%02d/%02d %02d:%02d" : L"%04d-%02d-%02d %02d:%02d", t.year,
                          t.month, t.day, t.hour, t.minute);
            const std::wstring title = L"P" + std::to_wstring(programme);
            list.Insert(Programme(std::to_wstring(l * 1000 + i), when, title));
            // Counts on both reminders only when the early time is at or after begin. That holds
            // from number 10 on, whose early time is 08:05.
            if (start - 300 >= begin) expected[title] = 2;
        }
        lists.push_back(std::move(list));
    }
    ReminderLoop loop(std::move(lists), 5);
    loop.Set(begin);
    std::map<std::wstring, int> reminded;
    LocalSeconds last = 0;
    // The first tick at begin gives what is due at once, such as the early reminder of a programme
    // starting within five minutes.
    for (const Reminder& r : loop.Tick()) ++reminded[r.record.rtitle];
    int ticks = 0;
    // Each pass sets the clock to exactly the next time, as a timer would. The next time must grow
    // strictly, every tick must give something, and each reminder's due time must equal the clock.
    // The 100000 bound ends the loop if the next time never runs out.
    while (loop.Next() && ticks < 100000) {
        ASSERT_GT(*loop.Next(), last);
        last = *loop.Next();
        loop.Set(last);
        const std::vector<Reminder> due = loop.Tick();
        ASSERT_FALSE(due.empty()) << "a timer fired for nothing";
        for (const Reminder& r : due) {
            EXPECT_EQ(r.due, last);
            ++reminded[r.record.rtitle];
        }
        ++ticks;
    }
    // Those already started or in their last five minutes at the beginning had one or none.
    for (const auto& entry : expected) EXPECT_EQ(reminded[entry.first], 2) << entry.first;
    for (const auto& entry : reminded) EXPECT_LE(entry.second, 2) << entry.first;
    // 2000 draws over 100 numbers cover well over 80 of the 90 numbers from 10 on, so this fails
    // if the drawing stops covering the range.
    EXPECT_GT(expected.size(), 80u);
}

// --- The balloon and the click ------------------------------------------------------------

class ReminderBalloonTest : public ::testing::Test {
protected:
    ReminderBalloonTest() {
        // Registers the strings BalloonFor looks up: a title taking minutes, a title for a start,
        // a line taking the count of further reminders, and a line inviting a click.
        strings.Set(kIdsReminderSoon, L"%d分钟后开始");
        strings.Set(kIdsReminderNow, L"节目开始了");
        strings.Set(kIdsReminderMore, L"另有%d个预约节目");
        strings.Set(kIdsReminderWatch, L"点击这里观看");
    }
    platform::FakeStringTable strings;
};

TEST_F(ReminderBalloonTest, SaysWhatStartsOnWhichChannelAndWhen) {
    const std::vector<ReservationList> lists = {
        ListOf(L"k", {Programme(L"1", L"2026-12-13 19:35"),
                      Programme(L"2", L"2026-12-13 19:36", L"CBA 北京—新疆", L"篮球频道", L"")})};
    // At 19:30:30 only the first programme's early reminder is due, since the second's is at
    // 19:31. With 4 minutes 30 seconds left, the title reads 5. The text is the title, then the
    // channel, two blanks and the start as HH:MM, then the watch line.
    ReminderPlan early = PlanReminders(lists, 5, ShownReminders(), At(2026, 12, 13, 19, 30, 30));
    ReminderBalloon balloon = BalloonFor(early.due, At(2026, 12, 13, 19, 30, 30), strings);
    EXPECT_EQ(balloon.title, L"5分钟后开始");
    EXPECT_EQ(balloon.text, L"中超 成都—武汉\n足球频道  19:35\n点击这里观看");

    // At 19:35:10 the first programme's start and the second's early reminder are both due. The
    // start comes first, so the title takes the start form, and the other reminder is counted in
    // the further line before the watch line.
    ReminderPlan both = PlanReminders(lists, 5, ShownReminders(), At(2026, 12, 13, 19, 35, 10));
    balloon = BalloonFor(both.due, At(2026, 12, 13, 19, 35, 10), strings);
    EXPECT_EQ(balloon.title, L"节目开始了");
    EXPECT_EQ(balloon.text, L"中超 成都—武汉\n足球频道  19:35\n另有1个预约节目\n点击这里观看");

    // The second programme alone, with a lead of 0, at its start: its media is empty, so no watch
    // line is added.
    ReminderPlan second = PlanReminders({ListOf(L"k", {lists[0].Records().at(2)})}, 0,
                                        ShownReminders(), At(2026, 12, 13, 19, 36));
    balloon = BalloonFor(second.due, At(2026, 12, 13, 19, 36), strings);
    EXPECT_EQ(balloon.text, L"CBA 北京—新疆\n篮球频道  19:36") << "nothing to watch";
}

TEST(ReminderPlayRequest, TheReservationsAddressPlaysAsAGuideClickWould) {
    struct Case {
        const char* name;
        const wchar_t* media;
        const wchar_t* channel;
        bool plays;
        const wchar_t* address;
        const wchar_t* kind;
        std::int32_t number;
        const wchar_t* displayName;
    };
    const Case cases[] = {
        {"live channel", L"pelbo://live/3", L"篮球频道", true, L"pelbo://live/3", L"p2p", 3,
         L"篮球频道"},
        {"blanks around", L"  pelbo://live/12 ", L"c", true, L"pelbo://live/12", L"p2p", 12, L"c"},
        {"look-back", L"LBACK://2/20261212", L"足球频道", true, L"LBACK://2/20261212", L"vod",
         20261212, L"足球频道"},
        {"web address", L"http://127.0.0.1:18080/vod/goal-week.mp4", L"c", true,
         L"http://127.0.0.1:18080/vod/goal-week.mp4", L"vod", 0, L"c"},
        {"no number", L"pelbo://live/main", L"c", true, L"pelbo://live/main", L"p2p", 0, L"c"},
        {"digits inside the last segment", L"pelbo://live/ch3", L"c", true, L"pelbo://live/ch3",
         L"p2p", 0, L"c"},
        {"huge number", L"pelbo://live/99999999999", L"c", true, L"pelbo://live/99999999999",
         L"p2p", 2147483647, L"c"},
        {"no channel: the title", L"pelbo://live/1", L"", true, L"pelbo://live/1", L"p2p", 1,
         L"中超 成都—武汉"},
        {"no address", L"  ", L"c", false, L"", L"", 0, L""},
    };
    for (const Case& c : cases) {
        const std::optional<player::PlayRequest> request = PlayRequestFor(
            Programme(L"1", L"2026-12-13 20:00", L"中超 成都—武汉", c.channel, c.media));
        ASSERT_EQ(request.has_value(), c.plays) << c.name;
        if (!request) continue;
        EXPECT_EQ(request->address, c.address) << c.name;
        EXPECT_EQ(request->kind, c.kind) << c.name;
        EXPECT_EQ(request->number, c.number) << c.name;
        EXPECT_EQ(request->name, c.displayName) << c.name;
    }
}

}  // namespace
}  // namespace services
