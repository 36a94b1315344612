/*
 * Turns the guide page's calls and the player's guide commands into calls on the player, the
 * window, the page and the config store. The page's FireEvent3, FireEvent2 and FireEvent calls go
 * through one chain: FireEvent3 trims and keeps the extras, FireEvent2 keeps the four parameters
 * and passes them to the player, and FireEvent either queues the request or starts it. An
 * on-demand request started this way starts the play-queue timer, and AdvancePlayQueue later
 * replays the newest request that waited. Status scripts reach the page only when CanReportStatus
 * allows. Cookie and reservation calls are checked for length before they are passed to
 * ConfigStore.
 */
#include "player/GuidePageBridge.h"

#include <cstdint>
#include <limits>
#include <utility>

#include "settings/ConfigStore.h"
#include "player/PlayerDispatchIds.h"
#include "player/ScriptText.h"
#include "platform/Text.h"

namespace player {
namespace {

// While the TV-wall flag is set, SetPageStatus sends kStatusTvWall in place of the status it was
// given.
constexpr const wchar_t kStatusTvWall[] = L"tvwall";
constexpr const wchar_t kStatusStop[] = L"stop";
// CanReportStatus compares these with the lower-cased address, so each entry must itself be
// lower-case.
constexpr const wchar_t* kErrorPageNames[] = {L"err404.html", L"tamri404.html"};
constexpr std::size_t kShortestPageAddress = 4;
// Field counts passed to GuideCommandFields. The handlers below never read field 0.
constexpr std::size_t kClickItemFields = 8;
constexpr std::size_t kClickPageFields = 3;
constexpr std::size_t kOnItemFields = 2;

// The blanks the C library's wide-character classification knows in every locale.
bool IsBlank(wchar_t c) {
    return c == L' ' || c == L'\t' || c == L'\n' || c == L'\v' || c == L'\f' || c == L'\r';
}

// Blanks at both ends are removed; text made only of blanks gives an empty string, because first
// meets last.
std::wstring Trimmed(const std::wstring& text) {
    std::size_t first = 0;
    std::size_t last = text.size();
    while (first < last && IsBlank(text[first])) ++first;
    while (last > first && IsBlank(text[last - 1])) --last;
    return text.substr(first, last - first);
}

// Only ASCII letters: the texts compared are addresses, and the result must not depend on
// the locale of the machine.
std::wstring AsciiLower(std::wstring text) {
    for (wchar_t& c : text) {
        if (c >= L'A' && c <= L'Z') c = static_cast<wchar_t>(c - L'A' + L'a');
    }
    return text;
}

// Only the head of `text` is lower-cased, so `prefix` must already be lower-case. A text shorter
// than the prefix never matches.
bool StartsWithIgnoringCase(const std::wstring& text, const std::wstring& prefix) {
    return text.size() >= prefix.size() && AsciiLower(text.substr(0, prefix.size())) == prefix;
}

bool Contains(const std::wstring& text, const wchar_t* part) {
    return text.find(part) != std::wstring::npos;
}

// Measured in UTF-16 units, like the limits in the header.
bool FitsName(const std::wstring& name) {
    return platform::Utf16Length(name) <= kMaxProfileNameLength;
}

bool FitsField(const std::wstring& field) {
    return platform::Utf16Length(field) <= kMaxReservationFieldLength;
}

}  // namespace

std::int32_t ReadDecimal(const std::wstring& text) {
    std::size_t i = 0;
    while (i < text.size() && IsBlank(text[i])) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == L'+' || text[i] == L'-')) {
        negative = text[i] == L'-';
        ++i;
    }
    // The negative limit is 2147483648, so INT32_MIN can be reached. For example, "-2147483649"
    // saturates to 2147483648 and then becomes -2147483648.
    const std::int64_t limit = negative ? -std::int64_t{std::numeric_limits<std::int32_t>::min()}
                                        : std::int64_t{std::numeric_limits<std::int32_t>::max()};
    std::int64_t value = 0;
    // Parsing stops at the first character that is not a digit, so "+12ab" gives 12 and "abc"
    // gives 0. Clamping and breaking at the limit keeps the int64 from overflowing on long runs of
    // digits.
    for (; i < text.size() && text[i] >= L'0' && text[i] <= L'9'; ++i) {
        value = value * 10 + (text[i] - L'0');
        if (value > limit) {
            value = limit;
            break;
        }
    }
    return static_cast<std::int32_t>(negative ? -value : value);
}

// For "epg_live:clickitem(a,b,c)" with count 4, open is 18 and close is 24, so rest is "a,b,c,"
// and the fields are "a", "b", "c" and "". Without "(", the text before ")" is used; without ")",
// the list is empty.
std::vector<std::wstring> GuideCommandFields(const std::wstring& command, std::size_t count) {
    // Positions as signed numbers, -1 when absent: the list is the text after the "(" up to
    // the ")", and a negative start or length counts as 0.
    const auto position = [&command](wchar_t c) {
        const std::size_t found = command.find(c);
        return found == std::wstring::npos ? std::int64_t{-1} : static_cast<std::int64_t>(found);
    };
    const std::int64_t open = position(L'(');
    const std::int64_t close = position(L')');
    const std::int64_t size = static_cast<std::int64_t>(command.size());
    std::int64_t start = open + 1;
    std::int64_t length = close - open - 1;
    if (start < 0) start = 0;
    if (length < 0) length = 0;
    if (start > size) start = size;
    if (length > size - start) length = size - start;
    // The appended comma ends the last field, so each pass of the loop takes exactly one comma.
    std::wstring rest =
        command.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(length)) + L",";

    std::vector<std::wstring> fields;
    fields.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t comma = rest.find(L',');
        // When rest runs out, the remaining fields are empty. The result always holds `count`
        // entries, so the handlers index below `count` without checks.
        if (comma == std::wstring::npos) {
            fields.emplace_back();
            continue;
        }
        fields.push_back(rest.substr(0, comma));
        rest.erase(0, comma + 1);
    }
    return fields;
}

GuidePageBridge::GuidePageBridge(IPlayerCalls& player, IPageWindow& window, IPageScriptRunner& page,
                                 ITvWallPoller& poller, settings::ConfigStore& store,
                                 std::wstring version)
    : m_player(player),
      m_window(window),
      m_page(page),
      m_poller(poller),
      m_store(store),
      m_version(std::move(version)) {}

std::int32_t GuidePageBridge::FireEvent(const std::wstring& address, const std::wstring& kind,
                                        std::int32_t number, const std::wstring& name) {
    // Only the exact text "p2p" is live; anything else, including an empty kind, takes the
    // on-demand path.
    const bool live = kind == kKindLive;
    // Live requests never enter the queue. Repeating the stream that already plays returns 1 and
    // changes nothing else.
    if (live && IsSameLiveStream(address)) return 1;
    if (!live) {
        PlayRequest request{address,      kind,         number,       name,     m_parameter1,
                            m_parameter2, m_parameter3, m_parameter4, m_extra1, m_extra2};
        // Only the request that plays and the newest one can still be played: a newer
        // request replaces the one waiting, so a page firing without end holds two.
        if (m_queue.size() >= kPlayQueueKept) {
            // With two kept, the queue is [playing, waiting], and a third request overwrites the
            // waiting one.
            m_queue.back() = std::move(request);
        } else {
            m_queue.push_back(std::move(request));
        }
        // The timer replays the newest of the requests made while the first one starts.
        if (m_queue.size() > 1) return 1;
        // Only the request that finds the queue empty gets here; restarting the timer makes the
        // 15000 ms count from this request.
        KillQueueTimer();
        m_window.StartPlayQueueTimer(kPlayQueueMs);
        m_queueTimerStarted = true;
    }
    // m_requestStarted is never cleared in this file; once set, UpdateGuideAddress stops offering
    // the guide.
    m_requestStarted = true;
    m_requestPending = true;
    // The page is told before the flag is cleared, and only when CanReportStatus allows it.
    if (m_tvwall) {
        SetPageStatus(number, kStatusStop);
        m_tvwall = false;
    }
    // IsSameLiveStream compares against this address; it is kept for both kinds.
    m_lastAddress = address;

    // The old mode's playback is stopped before the new request's number and name are set.
    SwitchPlayMode(live);
    m_player.PutProperty(dispatch::kNumber, number);
    m_player.PutProperty(dispatch::kName, name);
    m_player.CallMethod(dispatch::kMute, {std::int32_t{m_window.IsMuted() ? 1 : 0}});
    const std::wstring connecting = m_window.ConnectingText(name);
    m_player.CallMethod(dispatch::kSetText, {text_code::kConnecting, connecting});
    if (live) {
        // The first parameter kept by the last FireEvent2 still applies to a plain FireEvent call.
        if (!m_parameter1.empty()) {
            m_player.CallMethod(dispatch::kSetText, {text_code::kConnectingLive, connecting});
        }
        m_player.PlayLive(address);
        return 0;
    }
    if (!m_extra1.empty()) m_player.CallMethod(dispatch::kSetExtraParameter, {m_extra1});
    // kLookBackPrefix must be lower-case. A look-back address is set as a property instead of
    // being played through kPlayOnDemand.
    if (StartsWithIgnoringCase(address, kLookBackPrefix)) {
        m_player.PutProperty(dispatch::kLookBackAddress, address);
    } else {
        m_player.CallMethod(dispatch::kPlayOnDemand, {address});
    }
    return 0;
}

// Live after on-demand stops on-demand only if the player window exists. Live after live always
// stops live. On-demand after live stops live only if the window exists. On-demand after on-demand
// stops nothing.
void GuidePageBridge::SwitchPlayMode(bool live) {
    const bool wasLive = m_window.PlayMode() == kKindLive;
    if (live) {
        if (!wasLive) {
            if (m_player.PlayerWindowExists()) m_player.CallMethod(dispatch::kStopOnDemand, {});
        } else {
            m_player.StopLive();
        }
        m_window.SetPlayMode(kKindLive);
        return;
    }
    if (wasLive && m_player.PlayerWindowExists()) m_player.StopLive();
    m_window.SetPlayMode(kKindOnDemand);
}

std::int32_t GuidePageBridge::FireEvent2(const std::wstring& address, const std::wstring& kind,
                                         std::int32_t number, const std::wstring& name,
                                         const std::wstring& p1, const std::wstring& p2,
                                         const std::wstring& p3, const std::wstring& p4) {
    // The check runs before the parameters are overwritten, so a swallowed request leaves the kept
    // ones as they were.
    if (kind == kKindLive && IsSameLiveStream(address)) return 1;
    m_parameter1 = p1;
    m_parameter2 = p2;
    m_parameter3 = p3;
    m_parameter4 = p4;
    // The parameters are kept even when no player window exists to receive them.
    if (m_player.PlayerWindowExists()) {
        // The player numbers the second and third parameters the other way round.
        m_player.CallMethod(dispatch::kSetPlayParameter,
                            {kPlayParameterReset, std::wstring(L"reset")});
        m_player.CallMethod(dispatch::kSetPlayParameter, {std::int32_t{1}, p1});
        m_player.CallMethod(dispatch::kSetPlayParameter, {std::int32_t{2}, p3});
        m_player.CallMethod(dispatch::kSetPlayParameter, {std::int32_t{3}, p2});
        m_player.CallMethod(dispatch::kSetPlayParameter, {std::int32_t{4}, p4});
    }
    // FireEvent's result is dropped, so this returns 0 unless the check above swallowed the
    // request.
    FireEvent(address, kind, number, name);
    return 0;
}

std::int32_t GuidePageBridge::FireEvent3(const std::wstring& address, const std::wstring& kind,
                                         std::int32_t number, const std::wstring& name,
                                         const std::wstring& p1, const std::wstring& p2,
                                         const std::wstring& p3, const std::wstring& p4,
                                         const std::wstring& e1, const std::wstring& e2) {
    // Only the extras are trimmed; the parameters are kept exactly as given.
    m_extra1 = Trimmed(e1);
    m_extra2 = Trimmed(e2);
    FireEvent2(address, kind, number, name, p1, p2, p3, p4);
    return 0;
}

bool GuidePageBridge::IsSameLiveStream(const std::wstring& address) {
    // The queue is cleared on every call, whatever the result.
    m_queue.clear();
    if (m_window.PlayMode() != kKindLive || m_lastAddress != address) return false;
    SetPlayerOption(kOptionGuideShown, L"false");
    return true;
}

std::int32_t GuidePageBridge::FireEvent(const GuidePlayRequest& request) {
    return FireEvent(request.address, request.kind, request.number, request.name);
}

std::int32_t GuidePageBridge::FireEvent2(const GuidePlayRequest& request) {
    const std::wstring* p = request.parameters;
    return FireEvent2(request.address, request.kind, request.number, request.name, p[0], p[1], p[2],
                      p[3]);
}

std::int32_t GuidePageBridge::FireEvent3(const GuidePlayRequest& request) {
    const std::wstring* p = request.parameters;
    return FireEvent3(request.address, request.kind, request.number, request.name, p[0], p[1], p[2],
                      p[3], request.extras[0], request.extras[1]);
}

// A single entry is the request that already played, so nothing waits. With [A, B], B is copied,
// the queue is cleared, and B is fired again through FireEvent3 with its saved parameters and
// extras. If B is on-demand it becomes the only entry and restarts the timer.
void GuidePageBridge::AdvancePlayQueue() {
    KillQueueTimer();
    if (m_queue.empty()) return;
    if (m_queue.size() == 1) {
        m_queue.clear();
        return;
    }
    // A copy, because clear destroys the element it would refer to.
    const PlayRequest newest = m_queue.back();
    m_queue.clear();
    FireEvent3(newest.address, newest.kind, newest.number, newest.name, newest.parameter1,
               newest.parameter2, newest.parameter3, newest.parameter4, newest.extra1,
               newest.extra2);
}

void GuidePageBridge::KillQueueTimer() {
    // The flag stops the window from being asked to kill a timer that is not running.
    if (!m_queueTimerStarted) return;
    m_window.KillPlayQueueTimer();
    m_queueTimerStarted = false;
}

void GuidePageBridge::SetPageStatus(std::int32_t number, const std::wstring& status) {
    if (!CanReportStatus()) return;
    // m_tvwallId comes from the most recent clickitem command.
    RunPageScript(BuildStatusScript(m_tvwallId, number, m_tvwall ? kStatusTvWall : status));
}

bool GuidePageBridge::CanReportStatus() {
    if (m_window.ErrorPageShown()) return false;
    const std::wstring address = m_window.CurrentAddress();
    const std::wstring lowered = AsciiLower(address);
    for (const wchar_t* name : kErrorPageNames) {
        if (Contains(lowered, name)) return false;
    }
    return platform::Utf16Length(address) >= kShortestPageAddress;
}

void GuidePageBridge::RunPageScript(const std::wstring& script) { m_page.RunScript(script); }

// Field 3 is read as the number, field 2 as the name, and field 4 as the TV-wall id. Field 5 goes
// to p1, p2 is always empty, and fields 6 and 7 go to p3 and p4. The kind is always live.
void GuidePageBridge::OnGuideClickItem(const std::wstring& command) {
    const std::vector<std::wstring> f = GuideCommandFields(command, kClickItemFields);
    m_tvwallId = f[4];
    m_tvwall = true;
    FireEvent2(f[1], kKindLive, ReadDecimal(f[3]), f[2], f[5], L"", f[6], f[7]);
}

void GuidePageBridge::OnGuideClickPage(const std::wstring& command) {
    // Nothing happens unless the poller runs; otherwise it gets a new range and fetches at once.
    if (!m_poller.IsRunning()) return;
    const std::vector<std::wstring> f = GuideCommandFields(command, kClickPageFields);
    m_poller.SetDownloadByPageRange(ReadDecimal(f[1]), f[2]);
    m_poller.FetchNow();
}

void GuidePageBridge::OnGuideItem(const std::wstring& command) {
    if (!m_poller.IsRunning()) return;
    const std::vector<std::wstring> f = GuideCommandFields(command, kOnItemFields);
    m_poller.SetDownloadByChannelID(f[1]);
    m_poller.FetchNow();
}

void GuidePageBridge::UpdateGuideAddress(const std::wstring& text, bool offer) {
    const std::wstring lowered = AsciiLower(text);
    // An empty address, or one containing "404" anywhere, hides the guide instead.
    if (lowered.empty() || Contains(lowered, L"404")) {
        HideGuide();
        return;
    }
    // Enabling is sent only when the guide address was not shown before.
    if (!m_guideAddressShown) SetPlayerOption(kOptionGuideEnabled, L"true");
    // The address keeps its case: only the tests above look at the lowered copy.
    SetPlayerOption(kOptionGuideAddress, text);
    // The guide is offered at most once per shown address, only before any play request and only
    // outside mini mode.
    if (offer && !m_window.IsMiniMode() && !m_requestStarted && !m_guideAddressShown) {
        SetPlayerOption(kOptionGuideShown, L"true");
    }
    m_guideAddressShown = true;
}

void GuidePageBridge::HideGuide() {
    SetPlayerOption(kOptionGuideEnabled, L"false");
    SetPlayerOption(kOptionGuideShown, L"false");
    m_guideAddressShown = false;
}

void GuidePageBridge::SetPlayerOption(const std::wstring& name, const std::wstring& value) {
    m_player.CallMethod(dispatch::kSetOption, {name, value});
}

void GuidePageBridge::SyncColourScheme() {
    const bool gray = m_window.IsGrayPeriod();
    // The skin and the player property change only when the gray state changes, but the page
    // script runs on every call.
    if (gray != m_lastGray) {
        m_lastGray = gray;
        m_window.ApplyGraySkin(gray);
        m_player.PutProperty(dispatch::kColourScheme,
                             std::wstring(gray ? kSchemeGray : kSchemeColourful));
    }
    RunPageScript(BuildColourScript(gray));
}

void GuidePageBridge::OnPlayRequestMessage(const PlayRequestFields& fields) {
    // Takes the same path as the page's FireEvent2; a message carries no extras, so the kept ones
    // stay.
    FireEvent2(fields[settings::kFieldAddress], fields[settings::kFieldKind],
               ReadDecimal(fields[settings::kFieldNumber]), fields[settings::kFieldName],
               fields[settings::kFieldParameter1], fields[settings::kFieldParameter2],
               fields[settings::kFieldParameter3], fields[settings::kFieldParameter4]);
}

std::wstring GuidePageBridge::GetAllReservation(const std::wstring& listKey) {
    if (!FitsName(listKey)) return {};
    return m_store.GetAllReservation(listKey);
}

std::int32_t GuidePageBridge::SendReservation(const std::wstring& listKey, const std::wstring& rid,
                                              const std::wstring& rchannel,
                                              const std::wstring& rtitle,
                                              const std::wstring& rstarttime,
                                              const std::wstring& rmediaid) {
    // One over-long field refuses the whole reservation with 0, before the store is touched.
    if (!FitsName(listKey) || !FitsField(rid) || !FitsField(rchannel) || !FitsField(rtitle) ||
        !FitsField(rstarttime) || !FitsField(rmediaid)) {
        return 0;
    }
    if (!m_store.SendReservation(listKey, rid, rchannel, rtitle, rstarttime, rmediaid)) return 0;
    // The window hears of a change only after the store reports success.
    m_window.ReservationsChanged();
    return 1;
}

std::int32_t GuidePageBridge::DeleteReservation(const std::wstring& listKey,
                                                const std::wstring& rid) {
    if (!FitsName(listKey) || !FitsField(rid)) return 0;
    if (!m_store.DeleteReservation(listKey, rid)) return 0;
    m_window.ReservationsChanged();
    return 1;
}

std::wstring GuidePageBridge::GetCookie(const std::wstring& name) {
    if (!FitsName(name)) return {};
    return m_store.GetCookie(name);
}

std::int32_t GuidePageBridge::SetCookie(const std::wstring& name, const std::wstring& value) {
    // A cookie value may be up to 4096 UTF-16 units; one unit more gives 0.
    if (!FitsName(name) || platform::Utf16Length(value) > kMaxCookieLength) return 0;
    return m_store.SetCookie(name, value) ? 1 : 0;
}

std::int32_t GuidePageBridge::DelCookie(const std::wstring& name) {
    if (!FitsName(name)) return 0;
    return m_store.DelCookie(name) ? 1 : 0;
}

}  // namespace player
