/*
 * Hosts the player control for the main window and talks to the player's automation object.
 * CreateSite builds the property site that carries the configuration and keeps one reference to
 * it; InitPlayer then gets the automation object through the player window's kGetPlayer method,
 * hands it the configuration path, advises the site as the event sink and sets the colour scheme,
 * showing an error box on any failure. Property puts, method calls and gets forward to the
 * framework's invoke helpers and do nothing without an automation object. ReleasePlayer unadvises
 * and drops the object before DropSite lets go of the site.
 */
#include "player/PlayerHost_win.h"

#include <new>
#include <utility>

#include "framework/OleControlSite_win.h"
#include "player/PlayerDispatchIds.h"

namespace player {

namespace {

constexpr wchar_t kConfigurationFile[] = L"player\\tamriconfig.xml";

}  // namespace

std::wstring PlayerFailureText() {
    // The message text is followed by the web host macro and a page path.
    return std::wstring(
               L"初始化播放控件失败，请关闭程序或访问Pelbo常见问题页面查找解决方案，\n\n网址:") +
           PELBO_WEB_HOST + L"/sub_faq.shtml";
}

std::wstring ConfigurationFile(const std::wstring& baseFolder) {
    return baseFolder + kConfigurationFile;
}

CPlayerHost::CPlayerHost(std::wstring programFolder, std::wstring skinFolder, std::wstring caption,
                         IPlayerEventSink* events)
    : m_configurationFolder(std::move(programFolder) + std::move(skinFolder)),
      m_caption(std::move(caption)),
      m_events(events),
      m_messageBox([](HWND owner, const std::wstring& text, const std::wstring& title, UINT type) {
          // The default box calls MessageBoxW; the member is a callable so the text shown on
          // failure goes through one place.
          return MessageBoxW(owner, text.c_str(), title.c_str(), type);
      }) {}

CPlayerHost::~CPlayerHost() {
    ReleasePlayer();
    DropSite();
}

framework::COleControlSite* CPlayerHost::CreateSite(framework::COleControlContainer* container) {
    // nothrow allocation: a failed allocation returns null to the container instead of throwing.
    auto* site = new (std::nothrow) CPropertySite(container);
    if (!site) return nullptr;
    // Any earlier site is released first, so the host owns exactly one site and clears the old
    // one's owner link.
    DropSite();
    site->SetOwner(this);
    // The host's own reference keeps the site alive while m_site points at it; DropSite gives it
    // back.
    site->InternalAddRef();
    m_site = site;
    return site;
}

void CPlayerHost::DropSite() {
    CPropertySite* site = std::exchange(m_site, nullptr);
    if (!site) return;
    site->SetOwner(nullptr);
    site->InternalRelease();
}

std::wstring CPlayerHost::ConfigurationPath() const {
    return ConfigurationFile(m_configurationFolder);
}

bool CPlayerHost::ObtainPlayer(IUnknown* playerWindow) {
    // Once obtained, the automation object is kept and later calls return true without asking the
    // window again.
    if (m_player) return true;
    platform::ComPtr<IDispatch> window;
    if (!playerWindow || FAILED(playerWindow->QueryInterface(
                             IID_IDispatch, reinterpret_cast<void**>(window.Put())))) {
        return false;
    }
    framework::InvokeResult core = framework::CallMethod(window.Get(), window::kGetPlayer);
    const VARIANT& value = core.value.Get();
    IUnknown* object = nullptr;
    // The player may return the object as either VT_UNKNOWN or VT_DISPATCH; both are read through
    // the same interface pointer and queried for IDispatch.
    if (value.vt == VT_UNKNOWN) object = value.punkVal;
    if (value.vt == VT_DISPATCH) object = value.pdispVal;
    if (!object) return false;
    platform::ComPtr<IDispatch> player;
    if (FAILED(object->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(player.Put()))) ||
        !player) {
        return false;
    }
    m_player = std::move(player);
    return true;
}

bool CPlayerHost::InitPlayer(HWND owner, IUnknown* playerWindow, bool grayPeriod) noexcept {
    try {
        if (ObtainPlayer(playerWindow)) {
            // Order matters: the configuration is put before events are connected and the colour
            // scheme is set on the configured player.
            PutProperty(dispatch::kConfiguration, framework::Variant(ConfigurationPath()));
            ConnectPlayerEvents();
            SetColourScheme(grayPeriod);
            return true;
        }
    } catch (...) {
        // Reported below, as a player that gives no automation object is.
    }
    // Reached both when no automation object was obtained and when a step threw.
    ShowFailure(owner);
    return false;
}

void CPlayerHost::ShowFailure(HWND owner) noexcept {
    try {
        if (m_messageBox) m_messageBox(owner, PlayerFailureText(), m_caption, MB_ICONERROR | MB_OK);
    } catch (...) {
        // Nothing more can be said: the caller ends the window.
    }
}

HRESULT CPlayerHost::ConnectPlayerEvents() {
    // S_FALSE marks nothing done without an error: no player, or below, a player without
    // connection points.
    if (!m_player) return S_FALSE;
    // A second initialisation must not advise a second time: the first cookie would be
    // lost and its sink never unadvised.
    if (m_connection && m_cookie) return S_OK;
    platform::ComPtr<IConnectionPointContainer> container;
    if (FAILED(m_player->QueryInterface(IID_IConnectionPointContainer,
                                        reinterpret_cast<void**>(container.Put()))) ||
        !container) {
        return S_FALSE;
    }
    HRESULT hr = container->FindConnectionPoint(PlayerEventsIid(), m_connection.Put());
    if (FAILED(hr) || !m_connection) {
        // The connection point is cleared on failure so a later call can try again from the start.
        m_connection.Reset();
        return FAILED(hr) ? hr : E_UNEXPECTED;
    }
    platform::ComPtr<IDispatch> sink;
    // The sink is the site answering for the event interface; the cookie is stored only when
    // Advise succeeds, and ReleasePlayer relies on it being non-zero.
    if (m_site && SUCCEEDED(m_site->InternalQueryInterface(PlayerEventsIid(),
                                                           reinterpret_cast<void**>(sink.Put())))) {
        DWORD cookie = 0;
        hr = m_connection->Advise(sink.Get(), &cookie);
        if (SUCCEEDED(hr)) m_cookie = cookie;
    }
    return hr;
}

void CPlayerHost::SetColourScheme(bool grayPeriod) {
    PutProperty(dispatch::kColourScheme,
                framework::Variant(std::wstring(grayPeriod ? kSchemeGray : kSchemeColourful)));
}

void CPlayerHost::ReconfigurePlayer(const std::wstring& baseFolder, bool grayPeriod) {
    // The folder is stored even without a player, so a later ConfigurationPath uses the new skin.
    m_configurationFolder = baseFolder;
    if (!m_player) return;
    PutProperty(dispatch::kReconfigure, framework::Variant(ConfigurationFile(baseFolder)));
    SetColourScheme(grayPeriod);
}

HRESULT CPlayerHost::PutProperty(DISPID id, const framework::Variant& value) {
    // Without a player these calls return 0, which is S_OK, and do nothing.
    if (!m_player) return 0;
    return framework::PutProperty(m_player.Get(), id, value).hr;
}

HRESULT CPlayerHost::CallMethod(DISPID id, std::initializer_list<framework::Variant> args) {
    if (!m_player) return 0;
    return framework::CallMethod(m_player.Get(), id, args).hr;
}

framework::InvokeResult CPlayerHost::GetProperty(DISPID id) {
    if (!m_player) {
        framework::InvokeResult nothing;
        nothing.hr = 0;
        return nothing;
    }
    return framework::GetProperty(m_player.Get(), id);
}

void CPlayerHost::ReleasePlayer() {
    // The members are cleared first: the calls below may re-enter the window.
    platform::ComPtr<IConnectionPoint> connection = std::move(m_connection);
    const DWORD cookie = std::exchange(m_cookie, 0);
    platform::ComPtr<IDispatch> player = std::move(m_player);
    // The connection is unadvised before the player reference goes, so the player still exists
    // when the sink is removed.
    if (connection && cookie) connection->Unadvise(cookie);
    connection.Reset();
    player.Reset();
}

}  // namespace player
