#pragma once
// What the guide page bridge needs around it: the player's automation calls, the main
// window's play state and timer, a way to run script in the page and the TV-wall poller.
// Each is a small interface so that the bridge's rules can be tested with recording fakes;
// the main window and the player host implement them on Windows.

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace player {

// One argument or result of a player call: VT_I4 or VT_BSTR.
using PlayerValue = std::variant<std::int32_t, std::wstring>;

// Calls on the player. Without a player dispatch (or a player window, for the window's
// own methods) every call does nothing.
class IPlayerCalls {
public:
    virtual ~IPlayerCalls() = default;

    // Calls on the player's automation object (ids of namespace dispatch).
    virtual void PutProperty(std::int32_t id, const PlayerValue& value) = 0;
    virtual void CallMethod(std::int32_t id, const std::vector<PlayerValue>& args) = 0;
    // Nothing when the player has no such property or answers with another type.
    virtual std::optional<PlayerValue> GetProperty(std::int32_t id) = 0;

    virtual bool PlayerWindowExists() = 0;
    // The player window's own methods window::kPlayLive and window::kStopLive.
    virtual void PlayLive(const std::wstring& address) = 0;
    virtual void StopLive() = 0;
};

// The main window's side of the page.
class IPageWindow {
public:
    virtual ~IPageWindow() = default;

    // "vod" or "p2p": the kind of what plays.
    virtual const std::wstring& PlayMode() const = 0;
    virtual void SetPlayMode(const std::wstring& mode) = 0;
    // Set by the player's "mute" word, sent with every play request.
    virtual bool IsMuted() = 0;
    virtual bool IsMiniMode() = 0;

    // Timer 3; starting replaces a running one.
    virtual void StartPlayQueueTimer(std::uint32_t milliseconds) = 0;
    virtual void KillPlayQueueTimer() = 0;

    // The address of the page the browser shows.
    virtual const std::wstring& CurrentAddress() const = 0;
    // True while the local error page is, or is about to be, shown.
    virtual bool ErrorPageShown() const = 0;

    // String 202 with the display name: the text the player shows while it connects.
    virtual std::wstring ConnectingText(const std::wstring& name) = 0;

    // Whether the configured gray period is on now.
    virtual bool IsGrayPeriod() = 0;
    // Reloads the skin set and the side-panel label in gray or in colour.
    virtual void ApplyGraySkin(bool gray) = 0;

    // The page stored or deleted a reservation: the reminders are planned again.
    virtual void ReservationsChanged() {}
};

// Runs script text in the guide page. False when there is no page or the script failed;
// the script's result is discarded.
class IPageScriptRunner {
public:
    virtual ~IPageScriptRunner() = default;
    virtual bool RunScript(const std::wstring& script) = 0;
};

// The TV-wall programme-data poller, as the guide commands reach it.
class ITvWallPoller {
public:
    virtual ~ITvWallPoller() = default;

    // False when there is no poller or it has been stopped.
    virtual bool IsRunning() = 0;
    // Module selections; each does nothing when the module lacks the entry point.
    virtual void SetDownloadByPageRange(std::int32_t page, const std::wstring& range) = 0;
    virtual void SetDownloadByChannelID(const std::wstring& channel) = 0;
    // Fetches the guide address once and hands it to the page bridge.
    virtual void FetchNow() = 0;
};

// Stands in while there is no poller: the guide's page and channel commands are ignored.
class NullTvWallPoller final : public ITvWallPoller {
public:
    bool IsRunning() override { return false; }
    void SetDownloadByPageRange(std::int32_t, const std::wstring&) override {}
    void SetDownloadByChannelID(const std::wstring&) override {}
    void FetchNow() override {}
};

}  // namespace player
