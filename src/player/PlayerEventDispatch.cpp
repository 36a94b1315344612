/*
 * Routes the four player events to the window and to the page bridge without keeping state of its
 * own. Command words are sorted by prefix: guide commands go to the bridge whole, full-screen
 * words are dropped, and the nine window words run through RunWindowCommand. Open and play states
 * drive the bridge's play queue and page status, and a left press in mini mode starts the window
 * drag. Size and close commands first take the player out of full screen and record that for the
 * window's next restore.
 */
#include "player/PlayerEventDispatch.h"

#include "player/PlayerDispatchIds.h"

namespace player {
namespace {

constexpr wchar_t kGuidePrefix[] = L"epg_live";
// The guide's command follows the prefix and one separator of any kind: epg_live:clickitem(...).
constexpr std::wstring::size_type kGuideCommandPosition = 9;

constexpr const wchar_t* kWindowWords[] = {L"mute",   L"notmute", L"topmost", L"notopmost", L"mini",
                                           L"normal", L"size_1x", L"iconic",  L"close"};

constexpr std::int32_t kLeftButton = 1;
constexpr std::int32_t kCloseActionExit = 1;

// Only the first occurrence counts: "epg_live:clickpage(clickitem)" is not a clickitem.
bool FirstOccursAt(const std::wstring& word, const wchar_t* part, std::wstring::size_type at) {
    // The search finds the first occurrence anywhere, so a part that also appears earlier in the
    // word is rejected even if it also stands at the expected position.
    return word.find(part) == at;
}

}  // namespace

std::uint32_t MakeCommandPoint(std::int32_t x, std::int32_t y) {
    // Each coordinate keeps its low 16 bits: x = 10, y = 20 gives 0x0014000A, and x = -1 gives
    // 0xFFFF in the low half.
    return (static_cast<std::uint32_t>(x) & 0xFFFFu) |
           ((static_cast<std::uint32_t>(y) & 0xFFFFu) << 16);
}

bool IsWindowCommandWord(const std::wstring& word) {
    for (const wchar_t* candidate : kWindowWords) {
        if (word == candidate) return true;
    }
    return false;
}

PlayerEventDispatch::PlayerEventDispatch(IPlayerWindow& window, IPageBridge& bridge)
    : m_window(window), m_bridge(bridge) {}

void PlayerEventDispatch::OnCommand(const std::wstring& word, std::int32_t x, std::int32_t y) {
    // Guide words are consumed here even when their command is none of the three known ones.
    if (FirstOccursAt(word, kGuidePrefix, 0)) {
        if (FirstOccursAt(word, L"clickitem", kGuideCommandPosition)) {
            m_bridge.OnGuideClickItem(word);
        } else if (FirstOccursAt(word, L"clickpage", kGuideCommandPosition)) {
            m_bridge.OnGuideClickPage(word);
        } else if (FirstOccursAt(word, L"onitem", kGuideCommandPosition)) {
            m_bridge.OnGuideItem(word);
        }
        return;
    }
    // The player handles full screen itself; its words only pass by here.
    if (FirstOccursAt(word, L"nofullscreen", 0) || FirstOccursAt(word, L"fullscreen", 0)) {
        return;
    }
    if (IsWindowCommandWord(word)) RunWindowCommand(word, x, y);
}

void PlayerEventDispatch::OnOpenStateChange(std::int32_t state) {
    // Any open state from 22 to 24 counts as open; 21, opening, does not move the queue.
    if (state >= open_state::kFirstOpen && state <= open_state::kLastOpen) {
        m_bridge.AdvancePlayQueue();
    }
}

void PlayerEventDispatch::OnPlayStateChange(std::int32_t state) {
    switch (state) {
        case play_state::kStopped:
        case play_state::kEnded:
            // A new request stops the item before it: that stop is not the page's news.
            if (!m_bridge.IsPlayRequestPending()) m_bridge.SetPageStatus(0, L"stop");
            break;
        case play_state::kConnecting:
            m_bridge.SetPageStatus(0, L"play");
            break;
        // Playing ends the pending request; the queue advances only when the last request kept no
        // play parameter 1.
        case play_state::kPlaying:
            m_bridge.SetPageStatus(0, L"play");
            m_bridge.ClearPlayRequestPending();
            if (m_bridge.KeptPlayParameter1().empty()) m_bridge.AdvancePlayQueue();
            break;
        default:
            break;
    }
}

void PlayerEventDispatch::OnMousePress(std::int32_t button, std::int32_t /*shift*/,
                                       std::int32_t /*x*/, std::int32_t /*y*/) {
    if (button == kLeftButton && m_window.IsMiniMode()) m_window.StartMiniDrag();
}

void PlayerEventDispatch::RunWindowCommand(const std::wstring& word, std::int32_t x,
                                           std::int32_t y) {
    // Mute and topmost change only a window flag, so they skip the full-screen preparation the
    // size commands need.
    if (word == L"mute" || word == L"notmute") {
        m_window.SetMuteFlag(word == L"mute");
        return;
    }
    if (word == L"topmost" || word == L"notopmost") {
        // Both words reach the same toggle; which one arrived is not passed on.
        m_window.ToggleTopmost();
        return;
    }
    // Guards direct callers: RunWindowCommand is public and may be handed any word.
    if (!IsWindowCommandWord(word)) return;

    // Runs before every size or close command, so full screen is left and remembered before the
    // window changes.
    PrepareForWindowChange();
    const std::uint32_t point = MakeCommandPoint(x, y);
    if (word == L"mini") {
        // The normal rectangle is saved before a maximised window is restored, and the remembered
        // full-screen flag is reset to 0 after the preparation stored it, so leaving mini mode
        // later does not re-enter full screen.
        m_window.SaveNormalRect();
        m_window.SetFullScreenOnRestore(0);
        if (m_window.IsMaximised()) m_window.SendSystemCommand(SystemCommand::kRestore, point);
        m_window.EnterMiniMode();
    } else if (word == L"normal") {
        if (m_window.IsMaximised()) m_window.SendSystemCommand(SystemCommand::kRestore, point);
        m_window.LeaveMiniMode();
    } else if (word == L"size_1x") {
        // As with mini, the flag the preparation stored is overwritten with 0 so the one-times
        // size is not followed by full screen on restore.
        m_window.SetFullScreenOnRestore(0);
        if (m_window.IsMaximised()) m_window.SendSystemCommand(SystemCommand::kRestore, point);
        m_window.SizeOneX();
    } else if (word == L"iconic") {
        // The full-screen flag stays, so that restoring the window re-enters full screen.
        m_window.SendSystemCommand(SystemCommand::kMinimise, point);
    } else if (word == L"close") {
        // Outside mini mode the side panel is expanded before the window closes or goes to the
        // tray.
        if (!m_window.IsMiniMode()) m_window.SetPanelCollapsed(false);
        ApplyCloseAction();
    }
}

// The player leaves full screen before the window changes its size or goes away; the
// window remembers whether it was, for its next restore.
void PlayerEventDispatch::PrepareForWindowChange() {
    const std::int32_t fullScreen = m_window.GetPlayerFullScreen();
    m_window.SetFullScreenOnRestore(fullScreen);
    if (fullScreen == 1) m_window.PutPlayerFullScreen(0);
}

void PlayerEventDispatch::ApplyCloseAction() {
    // Only close action 1 posts a close; every other answer hides the window to the tray.
    if (m_window.QueryCloseAction() == kCloseActionExit) {
        m_window.PostClose();
    } else {
        m_window.HideToTray();
    }
}

}  // namespace player
