// Reminders of the programmes reserved in the guide: one window timer set to the next due
// reminder, a balloon from the tray icon when reminders fall due, and the play request a
// click on the balloon makes. What is due when is decided in services/ReminderSchedule.

#include "mainwnd/TamriPlayerDlg_win.h"

#include <shellapi.h>

#include "res/resource.h"

namespace mainwnd {

static_assert(services::kIdsReminderSoon == IDS_REMINDER_SOON &&
                  services::kIdsReminderNow == IDS_REMINDER_NOW &&
                  services::kIdsReminderMore == IDS_REMINDER_MORE &&
                  services::kIdsReminderWatch == IDS_REMINDER_WATCH,
              "the balloon's strings are the program's");
static_assert(kCmdTrayReminders == IDM_TRAY_REMINDERS, "the tray menu's item");

namespace {

// A window timer waits at most this long (USER_TIMER_MAXIMUM, about 24.8 days); a later
// reminder is planned again when it runs out.
constexpr ULONGLONG kLongestWaitMs = 0x7FFFFFFF;
// The timer fires this much after the due second, so the clock reads that second.
constexpr ULONGLONG kAfterDueMs = 200;

ULONGLONG FileTimeUnits(const FILETIME& time) {
    return static_cast<ULONGLONG>(time.dwHighDateTime) << 32 | time.dwLowDateTime;
}

// Milliseconds from now until a local wall-clock time. The time is taken through the time
// zone's rules for its own date, so a daylight-saving change before it moves the wait
// with it.
UINT MillisecondsUntil(services::LocalSeconds due) {
    const platform::LocalTime local = services::FromLocalSeconds(due);
    SYSTEMTIME wall = {};
    wall.wYear = static_cast<WORD>(local.year);
    wall.wMonth = static_cast<WORD>(local.month);
    wall.wDay = static_cast<WORD>(local.day);
    wall.wHour = static_cast<WORD>(local.hour);
    wall.wMinute = static_cast<WORD>(local.minute);
    wall.wSecond = static_cast<WORD>(local.second);
    SYSTEMTIME universal = {};
    FILETIME dueTime = {};
    if (!TzSpecificLocalTimeToSystemTime(nullptr, &wall, &universal) ||
        !SystemTimeToFileTime(&universal, &dueTime)) {
        return USER_TIMER_MINIMUM;
    }
    FILETIME nowTime = {};
    GetSystemTimeAsFileTime(&nowTime);
    const ULONGLONG dueUnits = FileTimeUnits(dueTime);
    const ULONGLONG nowUnits = FileTimeUnits(nowTime);
    ULONGLONG wait = dueUnits > nowUnits ? (dueUnits - nowUnits) / 10000 : 0;
    wait += kAfterDueMs;
    return static_cast<UINT>(wait < kLongestWaitMs ? wait : kLongestWaitMs);
}

}  // namespace

// List changes, clock changes and resumes all come here: the plan runs once, after the
// message that asked for it.
void CTamriPlayerDlg::ReplanRemindersSoon() {
    if (m_hWnd && !m_closing) SetTimer(m_hWnd, kReminderTimer, USER_TIMER_MINIMUM, nullptr);
}

void CTamriPlayerDlg::PlanReminders() {
    KillTimer(m_hWnd, kReminderTimer);
    if (m_closing || !m_config.RemindersOn()) return;
    if (!m_shownReminders) {
        m_shownReminders.emplace();
        m_shownReminders->Load(m_config.ReadShownReminders());
    }
    const services::LocalSeconds now = services::ToLocalSeconds(m_config.Services().clock.Now());
    const services::ReminderPlan plan = services::PlanReminders(
        m_config.ReadAllReservationLists(), m_config.RemindMinutes(), *m_shownReminders, now);
    if (!plan.due.empty()) {
        for (const services::Reminder& reminder : plan.due) {
            m_shownReminders->Add(reminder.key, reminder.due);
        }
        m_config.WriteShownReminders(m_shownReminders->Text());
        ShowReminders(plan.due, now);
    }
    if (plan.next) SetTimer(m_hWnd, kReminderTimer, MillisecondsUntil(*plan.next), nullptr);
}

void CTamriPlayerDlg::ShowReminders(const std::vector<services::Reminder>& due,
                                    services::LocalSeconds now) {
    const services::ReminderBalloon balloon =
        services::BalloonFor(due, now, m_config.Services().strings);
    if (m_tray.ShowBalloon(balloon.title, balloon.text)) {
        m_reminderPlay = services::PlayRequestFor(due.front().record);
    }
}

// A click on the balloon: the window comes back as from the tray, and the programme plays
// as a click on it in the guide would play it.
void CTamriPlayerDlg::OnReminderClick() {
    if (m_closing) return;
    std::optional<player::PlayRequest> play = std::move(m_reminderPlay);
    m_reminderPlay.reset();
    m_trayClicks.DoubleClicked();
    KillTimer(m_hWnd, kTrayMenuTimer);
    ShowAndRestore();
    if (play) {
        m_bridge.FireEvent2(play->address, play->kind, play->number, play->name, L"", L"", L"",
                            L"");
    }
}

void CTamriPlayerDlg::ToggleReminders() {
    m_config.SetRemindersOn(!m_config.RemindersOn());
    PlanReminders();
}

}  // namespace mainwnd
