#pragma once
// The guide page's bridge to the player: play requests from the page (the external
// object's FireEvent family) with their queue and timer, status and colour scripts run in
// the page, guide commands raised by the player, the guide address shown inside the
// player, and the page's cookies and reservation lists. All of it runs on the
// user-interface thread; the Windows side converts automation arguments and calls in.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "player/GuideExternal.h"
#include "player/GuidePageServices.h"
#include "player/PageBridge.h"

namespace settings {
class ConfigStore;
}

namespace player {

constexpr const wchar_t kKindLive[] = L"p2p";
constexpr const wchar_t kKindOnDemand[] = L"vod";
constexpr std::uint32_t kPlayQueueMs = 15000;
// The play queue holds the request that plays and the newest one waiting.
constexpr std::size_t kPlayQueueKept = 2;

// Longest texts, in UTF-16 units, that the page may hand to the INI files: section names
// (cookie names, reservation list keys), cookie values and each reservation field. Longer
// ones are refused whole rather than cut, so that nothing is stored under another name.
constexpr std::size_t kMaxProfileNameLength = 255;
constexpr std::size_t kMaxCookieLength = 4096;
constexpr std::size_t kMaxReservationFieldLength = 1024;

// One queued play request.
struct PlayRequest {
    std::wstring address;
    std::wstring kind;
    std::int32_t number = 0;
    std::wstring name;
    std::wstring parameter1;
    std::wstring parameter2;
    std::wstring parameter3;
    std::wstring parameter4;
    std::wstring extra1;
    std::wstring extra2;
};

// A decimal number as the guide and the play request message write it: leading blanks,
// an optional sign, digits up to the first other character; no digits give 0 and values
// beyond 32 bits saturate.
std::int32_t ReadDecimal(const std::wstring& text);

// The argument list of a guide command such as epg_live:clickitem(a,b,c): the text between
// the first "(" and the first ")" split at commas into `count` fields; missing fields are
// empty, and a ")" before the "(" gives an empty list.
std::vector<std::wstring> GuideCommandFields(const std::wstring& command, std::size_t count);

class GuidePageBridge final : public IPageBridge, public IGuideExternal {
public:
    // Every collaborator outlives the bridge. `version` is the program's file version,
    // handed to the page as it asks.
    GuidePageBridge(IPlayerCalls& player, IPageWindow& window, IPageScriptRunner& page,
                    ITvWallPoller& poller, settings::ConfigStore& store, std::wstring version);

    // Play requests of the page. 1 when the request was swallowed (the live stream already
    // plays) or queued behind another, else 0.
    std::int32_t FireEvent(const std::wstring& address, const std::wstring& kind,
                           std::int32_t number, const std::wstring& name);
    std::int32_t FireEvent2(const std::wstring& address, const std::wstring& kind,
                            std::int32_t number, const std::wstring& name, const std::wstring& p1,
                            const std::wstring& p2, const std::wstring& p3, const std::wstring& p4);
    std::int32_t FireEvent3(const std::wstring& address, const std::wstring& kind,
                            std::int32_t number, const std::wstring& name, const std::wstring& p1,
                            const std::wstring& p2, const std::wstring& p3, const std::wstring& p4,
                            const std::wstring& e1, const std::wstring& e2);

    // Empties the play queue; true when `address` is the live stream playing now, in which
    // case the player's guide is hidden.
    bool IsSameLiveStream(const std::wstring& address);

    // False while the error page is shown or the page has no real address.
    bool CanReportStatus();
    // Runs `script` in the page; a failure is ignored.
    void RunPageScript(const std::wstring& script);

    // The guide address the TV-wall poller found; `offer` when it is a usable address. The
    // poller runs on a thread of its own and must hand addresses over on this one.
    void UpdateGuideAddress(const std::wstring& text, bool offer);
    // Player method 133.
    void SetPlayerOption(const std::wstring& name, const std::wstring& value);
    // The gray state the skin was loaded with, so that the first paint reloads nothing.
    void SetAppliedGrayState(bool gray) { m_lastGray = gray; }

    // IGuideExternal: the external object's methods. Each play request takes only the
    // fields its method carries. Texts over the limits above are refused (0 or an empty text)
    // before anything reaches a file.
    std::int32_t FireEvent(const GuidePlayRequest& request) override;
    std::int32_t FireEvent2(const GuidePlayRequest& request) override;
    std::int32_t FireEvent3(const GuidePlayRequest& request) override;
    std::wstring GetPelboVersion() override { return m_version; }
    std::wstring GetAllReservation(const std::wstring& listKey) override;
    std::int32_t SendReservation(const std::wstring& listKey, const std::wstring& rid,
                                 const std::wstring& rchannel, const std::wstring& rtitle,
                                 const std::wstring& rstarttime,
                                 const std::wstring& rmediaid) override;
    std::int32_t DeleteReservation(const std::wstring& listKey, const std::wstring& rid) override;
    std::wstring GetCookie(const std::wstring& name) override;
    // 1 when stored, 0 when the store refused the write.
    std::int32_t SetCookie(const std::wstring& name, const std::wstring& value) override;
    std::int32_t DelCookie(const std::wstring& name) override;

    // IPageBridge.
    void AdvancePlayQueue() override;
    void SetPageStatus(std::int32_t number, const std::wstring& status) override;
    void OnGuideClickItem(const std::wstring& command) override;
    void OnGuideClickPage(const std::wstring& command) override;
    void OnGuideItem(const std::wstring& command) override;
    void SyncColourScheme() override;
    bool IsPlayRequestPending() const override { return m_requestPending; }
    void ClearPlayRequestPending() override { m_requestPending = false; }
    std::wstring KeptPlayParameter1() const override { return m_parameter1; }
    void OnPlayRequestMessage(const PlayRequestFields& fields) override;

    // State the window and tests look at.
    const std::vector<PlayRequest>& PlayQueue() const { return m_queue; }
    bool IsGuideAddressShown() const { return m_guideAddressShown; }
    bool HasRequestStarted() const { return m_requestStarted; }
    bool IsTvWallFlagSet() const { return m_tvwall; }
    const std::wstring& TvWallId() const { return m_tvwallId; }

private:
    void KillQueueTimer();
    void SwitchPlayMode(bool live);
    void HideGuide();

    IPlayerCalls& m_player;
    IPageWindow& m_window;
    IPageScriptRunner& m_page;
    ITvWallPoller& m_poller;
    settings::ConfigStore& m_store;
    const std::wstring m_version;

    std::wstring m_lastAddress;
    bool m_requestStarted = false;
    bool m_requestPending = false;
    bool m_tvwall = false;
    std::wstring m_tvwallId;
    std::wstring m_parameter1;
    std::wstring m_parameter2;
    std::wstring m_parameter3;
    std::wstring m_parameter4;
    std::wstring m_extra1;
    std::wstring m_extra2;
    std::vector<PlayRequest> m_queue;
    bool m_queueTimerStarted = false;
    bool m_guideAddressShown = false;
    bool m_lastGray = false;
};

}  // namespace player
