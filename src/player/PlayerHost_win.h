#pragma once
// The main window's hold on the player: the site of its event-source control, the
// player's automation object (the player dispatch) with the connection of its events,
// the configuration file handed to it, its colour scheme, and the three routines through
// which every automation call on the player is made.

#include <windows.h>
#include <ocidl.h>

#include <functional>
#include <initializer_list>
#include <string>

#include "framework/Automation_win.h"
#include "platform/ComPtr_win.h"
#include "player/PropertySite_win.h"

namespace framework {
class COleControlContainer;
class COleControlSite;
}  // namespace framework

namespace player {

class IPlayerEventSink;

// The text of the box shown when the player cannot be initialised; the FAQ page's address
// follows it.
std::wstring PlayerFailureText();

// The configuration file of a skin: `baseFolder` ends with a backslash.
std::wstring ConfigurationFile(const std::wstring& baseFolder);

class CPlayerHost final : public IPropertySiteOwner {
public:
    using MessageBoxFunction = std::function<int(HWND owner, const std::wstring& text,
                                                 const std::wstring& caption, UINT type)>;

    // `programFolder` and `skinFolder` end with a backslash; `caption` is the product name
    // shown on the failure box; `events` receives the player's events and outlives the host.
    CPlayerHost(std::wstring programFolder, std::wstring skinFolder, std::wstring caption,
                IPlayerEventSink* events);
    ~CPlayerHost() override;
    CPlayerHost(const CPlayerHost&) = delete;
    CPlayerHost& operator=(const CPlayerHost&) = delete;

    // The site for the event-source control, for the window's CreateControlSite: it starts
    // with the container's reference and the host keeps one of its own. Null when it
    // cannot be allocated.
    framework::COleControlSite* CreateSite(framework::COleControlContainer* container);

    // Obtains the player dispatch from the player window (once), hands it the
    // configuration file, connects its events and sets the colour scheme. False, after the
    // failure box, when the player gives no automation object or anything goes wrong; the
    // window then runs its exit sequence.
    bool InitPlayer(HWND owner, IUnknown* playerWindow, bool grayPeriod) noexcept;
    // S_FALSE when there is no player dispatch or it has no connection-point container;
    // otherwise the result of the connection-point lookup or of Advise. A connection
    // that exists already is kept.
    HRESULT ConnectPlayerEvents();
    // After a skin change: `baseFolder` is the program folder with the new skin folder.
    // From then on the property bag answers with the new skin's configuration file too.
    void ReconfigurePlayer(const std::wstring& baseFolder, bool grayPeriod);
    void SetColourScheme(bool grayPeriod);

    // The three routines of every player call. Without a player dispatch they do nothing
    // and report 0.
    HRESULT PutProperty(DISPID id, const framework::Variant& value);
    HRESULT CallMethod(DISPID id, std::initializer_list<framework::Variant> args = {});
    framework::InvokeResult GetProperty(DISPID id);

    // The exit sequence's part: unadvises the events when they were connected, then
    // releases the connection point and the player dispatch. Safe to call again.
    void ReleasePlayer();

    IDispatch* PlayerDispatch() const { return m_player.Get(); }
    bool EventsConnected() const { return m_cookie != 0; }
    CPropertySite* Site() const { return m_site; }

    std::wstring ConfigurationPath() const override;
    IPlayerEventSink* EventSink() const override { return m_events; }

    // Tests show the failure box elsewhere.
    void SetMessageBox(MessageBoxFunction show) { m_messageBox = std::move(show); }

private:
    bool ObtainPlayer(IUnknown* playerWindow);
    void ShowFailure(HWND owner) noexcept;
    void DropSite();

    std::wstring m_configurationFolder;  // the program folder with the current skin folder
    std::wstring m_caption;
    IPlayerEventSink* m_events;
    MessageBoxFunction m_messageBox;

    platform::ComPtr<IDispatch> m_player;
    platform::ComPtr<IConnectionPoint> m_connection;
    DWORD m_cookie = 0;
    CPropertySite* m_site = nullptr;  // one reference of the host's own
};

}  // namespace player
