#pragma once
// The player's automation object, which method 29 of the player window hands out: it keeps
// what the client tells it (number, name, texts, mute, colour scheme, guide address, play
// parameters, configuration), plays (pretends to) what it is given, and raises open-state
// and play-state events on its connection point. Events are posted to its own message
// window and raised from there, never inside the caller's Invoke.

#include <windows.h>
#include <ocidl.h>

#include <deque>
#include <string>
#include <vector>

#include "ComSupport_win.h"
#include "EventPoint_win.h"
#include "PlayerConfig.h"
#include "PlayerIds_win.h"

namespace tamriplayer {

// Posted to the view when the player's state has changed; it carries nothing, and the view
// reads the state again.
constexpr UINT kViewChangedMessage = WM_APP + 2;

// What the player shows; the player window paints it.
struct PlayerState {
    LONG playState = player::play_state::kStopped;
    LONG openState = 0;
    std::wstring mode;  // "live", "on demand", "look-back" or empty
    std::wstring address;
    LONG number = 0;
    std::wstring name;
    bool fullScreen = false;
    bool mute = false;
    bool topmost = false;
    std::wstring connectingText[2];
    std::wstring scheme = player::kSchemeColourful;
    std::wstring configurationPath;
    bool configurationRead = false;
    Palette palette;
    std::wstring playParameters[5];  // index 1 to 4
    std::wstring extraParameter;
    std::wstring guideAddress;
    bool guideShown = false;
    bool guideEnabled = false;
};

// COM objects end through their own Release, never by a delete through an interface, and
// the interfaces declare no destructor that could be made virtual.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"
class PlayerCore final : public IDispatch, public IConnectionPointContainer {
public:
    static PlayerCore* Create();  // reference count 1
    // When the module is unloaded, after the last player has gone.
    static void UnregisterWindowClass();

    const PlayerState& State() const { return m_state; }
    // The window told whenever the state changes (none: nobody), by kViewChangedMessage.
    void SetView(HWND view) { m_view = view; }

    // The player window's own calls.
    void PlayLive(const std::wstring& address);
    void StopLive();
    // Raised as if the player had raised it (injections); posted like every event.
    void RaiseEvent(LONG dispatchId, std::vector<VARIANT> arguments);
    void SetPlayState(LONG state);
    // Full screen as the user would enter or leave it, without a call from the host.
    void SetFullScreen(bool fullScreen);
    // The configuration given to the event-source control through its property bag.
    void ReadConfiguration(const std::wstring& path);
    // A configuration read from a property bag: every live and every later player takes it.
    static void ShareConfiguration(const std::wstring& path);
    const std::wstring& JournalName() const { return m_journalName; }

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override;
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, LCID, ITypeInfo** info) override;
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID,
                                            DISPID* ids) override;
    HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* parameters,
                                     VARIANT* result, EXCEPINFO*, UINT* argumentError) override;
    HRESULT STDMETHODCALLTYPE EnumConnectionPoints(IEnumConnectionPoints** points) override;
    HRESULT STDMETHODCALLTYPE FindConnectionPoint(REFIID iid, IConnectionPoint** point) override;

private:
    struct PendingEvent {
        unsigned generation;
        LONG dispatchId;
        std::vector<VARIANT> arguments;
    };

    PlayerCore();
    ~PlayerCore();
    HRESULT Call(DISPID id, WORD kind, DISPPARAMS* parameters, VARIANT* result,
                 UINT* argumentError);
    HRESULT Put(DISPID id, DISPPARAMS* parameters, UINT* argumentError);
    HRESULT Get(DISPID id, VARIANT* result);
    HRESULT Method(DISPID id, DISPPARAMS* parameters, UINT* argumentError);
    void Start(const std::wstring& mode, const std::wstring& address);
    void Stop();
    void Post(unsigned generation, LONG dispatchId, std::vector<VARIANT> arguments);
    void OnPosted();
    void OnTimer(UINT_PTR timer);
    void Changed();
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    LONG m_references = 1;
    std::wstring m_journalName;
    EventPoint m_events;
    PlayerState m_state;
    HWND m_view = nullptr;
    HWND m_messages = nullptr;
    std::deque<PendingEvent> m_pending;
    unsigned m_generation = 0;
    UINT m_connectMs;
    UINT m_itemMs;
};
#pragma GCC diagnostic pop

// The palette the scheme asks for: the configured colours, or their greys for "gray".
Palette SchemePalette(const PlayerState& state);

// The dispatch interface of the type library with this id, for GetTypeInfo/GetIDsOfNames.
HRESULT OwnTypeInfo(REFGUID guid, ITypeInfo** info);

}  // namespace tamriplayer
