/*
 * Implements the automation object by splitting each IDispatch call into a property put, a
 * property get or a method acting on one PlayerState, and by journaling every call with its
 * outcome. Each state change posts kViewChangedMessage to the view, if one is set. Play is
 * simulated with two one-shot timers on a message-only window: Start posts connecting, the connect
 * timer posts playing, and, unless the mode is live, the end timer later posts ended. Events are
 * queued under a generation number and raised one per posted message; each Start or Stop bumps the
 * generation, so events of an earlier play are dropped. A module-wide list of cores lets a
 * configuration path taken from a property bag reach every current and later core.
 */
#include "PlayerCore_win.h"

#include <oleauto.h>
#include <olectl.h>

#include <algorithm>
#include <fstream>
#include <iterator>

#include "Journal_win.h"
#include "SelfRegistration_win.h"

namespace tamriplayer {
namespace {

using namespace player;

const wchar_t kMessageWindowClass[] = L"TamriPlayerCoreMessages";
// One of these is posted for each queued event, and each one lets OnPosted raise a single event
// from the front of m_pending.
const UINT kFireMessage = WM_APP + 1;
// The connect timer ends the connecting phase, and the end timer ends an item that is not live.
const UINT_PTR kConnectedTimer = 1;
const UINT_PTR kEndTimer = 2;
// These defaults apply when the environment gives no valid value: 800 ms from connecting to
// playing, then 30000 ms until the item ends.
const UINT kDefaultConnectMs = 800;
const UINT kDefaultItemMs = 30000;

// This counter is only ever incremented, so journal names stay unique: the first core is core#1
// and the next is core#2, even after core#1 is gone.
LONG g_coreCount = 0;
// Holds every live core: the constructor adds it and the destructor removes it, and
// ShareConfiguration walks this list.
std::vector<PlayerCore*> g_cores;
// Holds the last shared path; a core created later reads it in its constructor, and an empty value
// means nothing has been shared.
std::wstring g_bagConfiguration;

// Accepts only a plain decimal value of at most 3600000 ms that fits the 16-character buffer;
// longer values return a length of 16 or more. For example, "1500" gives 1500, while "1500ms"
// fails the end-of-string check and "4000000" exceeds the limit, so both give the fallback.
UINT MillisecondsFromEnvironment(const wchar_t* name, UINT fallback) {
    wchar_t buffer[16] = {};
    const DWORD length = GetEnvironmentVariableW(name, buffer, 16);
    if (length == 0 || length >= 16) return fallback;
    wchar_t* end = nullptr;
    const unsigned long value = wcstoul(buffer, &end, 10);
    return end && *end == L'\0' && value <= 3600000 ? static_cast<UINT>(value) : fallback;
}

// The label is for the journal only; put outranks method and method outranks get, so a combined
// method-and-get call is logged as "method".
const wchar_t* KindName(WORD kind) {
    if (kind & DISPATCH_PROPERTYPUT) return L"put";
    if (kind & DISPATCH_METHOD) return L"method";
    return L"get";
}

// Reuses the class if it is already registered, so the second and every later core do not fail on
// re-registration; each core then swaps its own window's procedure to WindowProc.
bool RegisterMessageClass() {
    WNDCLASSEXW windowClass = {};
    windowClass.cbSize = sizeof(windowClass);
    if (GetClassInfoExW(ModuleInstance(), kMessageWindowClass, &windowClass)) return true;
    windowClass.lpfnWndProc = DefWindowProcW;
    windowClass.hInstance = ModuleInstance();
    windowClass.lpszClassName = kMessageWindowClass;
    return RegisterClassExW(&windowClass) != 0;
}

}  // namespace

// Loads the type library from this module's own file on every call, without registering it, and
// returns TYPE_E_CANTLOADLIBRARY when the module's path cannot be found.
HRESULT OwnTypeInfo(REFGUID guid, ITypeInfo** info) {
    if (!info) return E_POINTER;
    *info = nullptr;
    ComRef<ITypeLib> library;
    const std::wstring path = standin::ThisModulePath();
    if (path.empty()) return TYPE_E_CANTLOADLIBRARY;
    HRESULT hr = LoadTypeLibEx(path.c_str(), REGKIND_NONE, library.Put());
    if (FAILED(hr)) return hr;
    return library->GetTypeInfoOfGuid(guid, info);
}

// Any scheme other than gray returns the configured palette unchanged; Put only ever stores gray
// or colourful.
Palette SchemePalette(const PlayerState& state) {
    return state.scheme == kSchemeGray ? GrayPalette(state.palette) : state.palette;
}

// The new object comes back holding the one reference set by m_references' initializer, and the
// caller owns it.
PlayerCore* PlayerCore::Create() { return new PlayerCore(); }

void PlayerCore::UnregisterWindowClass() {
    UnregisterClassW(kMessageWindowClass, ModuleInstance());
}

// Members are initialized in declaration order, and m_journalName is declared before m_events, so
// the name already exists when m_events receives it.
PlayerCore::PlayerCore()
    : m_journalName(L"core#" + std::to_wstring(InterlockedIncrement(&g_coreCount))),
      m_events(this, m_journalName),
      m_connectMs(MillisecondsFromEnvironment(L"PELBO_PLAYER_CONNECT_MS", kDefaultConnectMs)),
      m_itemMs(MillisecondsFromEnvironment(L"PELBO_PLAYER_ITEM_MS", kDefaultItemMs)) {
    // This call is paired with ModuleRelease at the end of the destructor.
    ModuleAddRef();
    if (RegisterMessageClass()) {
        // A message-only window receives posted messages and timers but is never shown. If
        // registration or creation fails, m_messages stays null: Post then discards every event
        // and no timer ever runs.
        m_messages = CreateWindowExW(0, kMessageWindowClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE,
                                     nullptr, ModuleInstance(), nullptr);
    }
    if (m_messages) {
        // The user data is set before the procedure is swapped, so WindowProc finds the core on
        // the very first message it handles.
        SetWindowLongPtrW(m_messages, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
        SetWindowLongPtrW(m_messages, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&WindowProc));
    }
    g_cores.push_back(this);
    Journal(m_journalName, L"create");
    if (!g_bagConfiguration.empty()) ReadConfiguration(g_bagConfiguration);
}

PlayerCore::~PlayerCore() {
    g_cores.erase(std::remove(g_cores.begin(), g_cores.end(), this), g_cores.end());
    // Destroying the window also ends its timers, so no tick or fire message can reach this object
    // once it is gone.
    if (m_messages) DestroyWindow(m_messages);
    for (PendingEvent& pending : m_pending) {
        for (VARIANT& value : pending.arguments) VariantClear(&value);
    }
    m_events.Clear();
    Journal(m_journalName, L"release");
    ModuleRelease();
}

// The path is stored before the current cores reread it, so cores created afterwards pick it up in
// their constructors as well.
void PlayerCore::ShareConfiguration(const std::wstring& path) {
    g_bagConfiguration = path;
    for (PlayerCore* core : g_cores) core->ReadConfiguration(path);
}

HRESULT PlayerCore::QueryInterface(REFIID iid, void** object) {
    if (!object) return E_POINTER;
    *object = nullptr;
    // A query for IUnknown returns the same IDispatch pointer as a query for IDispatch, so both
    // give the object one identity.
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IDispatch)) {
        *object = static_cast<IDispatch*>(this);
    } else if (IsEqualIID(iid, IID_IConnectionPointContainer)) {
        *object = static_cast<IConnectionPointContainer*>(this);
    } else {
        return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
}

ULONG PlayerCore::AddRef() { return static_cast<ULONG>(InterlockedIncrement(&m_references)); }

ULONG PlayerCore::Release() {
    const LONG count = InterlockedDecrement(&m_references);
    // The function returns the local count, not the member, because the object may already have
    // been deleted.
    if (count == 0) delete this;
    return static_cast<ULONG>(count);
}

HRESULT PlayerCore::GetTypeInfoCount(UINT* count) {
    if (!count) return E_POINTER;
    *count = 1;
    return S_OK;
}

HRESULT PlayerCore::GetTypeInfo(UINT index, LCID, ITypeInfo** info) {
    if (!info) return E_POINTER;
    *info = nullptr;
    if (index != 0) return DISP_E_BADINDEX;
    return OwnTypeInfo(kCoreDispatchId, info);
}

HRESULT PlayerCore::GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) {
    ComRef<ITypeInfo> info;
    const HRESULT hr = OwnTypeInfo(kCoreDispatchId, info.Put());
    if (FAILED(hr)) return hr;
    return info->GetIDsOfNames(names, count, ids);
}

// Logs one line per call after the call runs, in the form kind, id, arguments, then either "->
// value" or a failure code. For example, E_INVALIDARG is appended as "failed 0x80070057".
HRESULT PlayerCore::Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* parameters,
                           VARIANT* result, EXCEPINFO*, UINT* argumentError) {
    const HRESULT hr = Call(id, flags, parameters, result, argumentError);
    std::wstring line = std::wstring(KindName(flags)) + L" " + std::to_wstring(id) + L" " +
                        ArgumentsText(parameters);
    // A VB-style read, sent with both the method and get flags, is logged without its value.
    if (SUCCEEDED(hr) && result && (flags & DISPATCH_PROPERTYGET) && !(flags & DISPATCH_METHOD)) {
        line += L" -> " + ValueText(*result);
    }
    if (FAILED(hr)) {
        wchar_t code[16] = {};
        swprintf(code, 16, L"%08lX", static_cast<unsigned long>(hr));
        line += L" failed 0x" + std::wstring(code);
    }
    Journal(m_journalName, line);
    return hr;
}

// Checks the flags in a fixed order: a put wins first; a method comes next, falling back to a get
// only when no such method exists; a pure get comes last. A call with null parameters is rejected
// before any of these.
HRESULT PlayerCore::Call(DISPID id, WORD kind, DISPPARAMS* parameters, VARIANT* result,
                         UINT* argumentError) {
    if (!parameters) return E_INVALIDARG;
    if (kind & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) {
        return Put(id, parameters, argumentError);
    }
    if (kind & DISPATCH_METHOD) {
        const HRESULT hr = Method(id, parameters, argumentError);
        // A property read written as a method call (VB style) still reads the property.
        if (hr != DISP_E_MEMBERNOTFOUND || !(kind & DISPATCH_PROPERTYGET)) return hr;
    }
    if (kind & DISPATCH_PROPERTYGET) {
        if (parameters->cArgs != 0) return DISP_E_BADPARAMCOUNT;
        return Get(id, result);
    }
    return DISP_E_MEMBERNOTFOUND;
}

// A put takes exactly one argument. The cases that return S_OK directly skip the Changed call at
// the end, because Start and ReadConfiguration already call Changed themselves.
HRESULT PlayerCore::Put(DISPID id, DISPPARAMS* parameters, UINT* argumentError) {
    if (parameters->cArgs != 1) return DISP_E_BADPARAMCOUNT;
    std::wstring text;
    LONG number = 0;
    HRESULT hr = S_OK;
    switch (id) {
        case dispatch::kLookBackAddress:
            if (FAILED(hr = StringArgument(parameters, 0, text, argumentError))) return hr;
            Start(L"look-back", text);
            return S_OK;
        case dispatch::kFullScreen:
            if (FAILED(hr = NumberArgument(parameters, 0, number, argumentError))) return hr;
            // Only exactly 1 turns full screen on; 0, 2 and -1 all turn it off.
            m_state.fullScreen = number == 1;
            break;
        case dispatch::kNumber:
            if (FAILED(hr = NumberArgument(parameters, 0, number, argumentError))) return hr;
            m_state.number = number;
            break;
        case dispatch::kName:
            if (FAILED(hr = StringArgument(parameters, 0, text, argumentError))) return hr;
            m_state.name = text;
            break;
        case dispatch::kConfiguration:
        case dispatch::kReconfigure:
            if (FAILED(hr = StringArgument(parameters, 0, text, argumentError))) return hr;
            ReadConfiguration(text);
            return S_OK;
        case dispatch::kColourScheme:
            if (FAILED(hr = StringArgument(parameters, 0, text, argumentError))) return hr;
            // Any scheme other than the two known ones is rejected before the state is touched.
            if (text != kSchemeGray && text != kSchemeColourful) return E_INVALIDARG;
            m_state.scheme = text;
            break;
        case dispatch::kPlayState:
            return DISP_E_MEMBERNOTFOUND;  // read only
        default:
            return DISP_E_MEMBERNOTFOUND;
    }
    Changed();
    return S_OK;
}

// Builds the value first, then clears *result before overwriting it so an old value is freed; when
// there is no result, the built value is freed instead.
HRESULT PlayerCore::Get(DISPID id, VARIANT* result) {
    VARIANT value;
    VariantInit(&value);
    switch (id) {
        case dispatch::kLookBackAddress:
            value = StringValue(m_state.mode == L"look-back" ? m_state.address : std::wstring());
            break;
        case dispatch::kFullScreen:
            value = NumberValue(m_state.fullScreen ? 1 : 0);
            break;
        case dispatch::kNumber:
            value = NumberValue(m_state.number);
            break;
        case dispatch::kName:
            value = StringValue(m_state.name);
            break;
        case dispatch::kConfiguration:
        case dispatch::kReconfigure:
            // Both ids return the path last given to ReadConfiguration, whether or not that file
            // was read successfully.
            value = StringValue(m_state.configurationPath);
            break;
        case dispatch::kPlayState:
            value = NumberValue(m_state.playState);
            break;
        case dispatch::kColourScheme:
            value = StringValue(m_state.scheme);
            break;
        default:
            return DISP_E_MEMBERNOTFOUND;
    }
    if (result) {
        VariantClear(result);
        *result = value;
    } else {
        VariantClear(&value);
    }
    return S_OK;
}

// For every method, expect checks the argument count before any argument is converted.
HRESULT PlayerCore::Method(DISPID id, DISPPARAMS* parameters, UINT* argumentError) {
    auto expect = [&](UINT count) {
        return parameters->cArgs == count ? S_OK : DISP_E_BADPARAMCOUNT;
    };
    std::wstring text, value;
    LONG number = 0;
    HRESULT hr = S_OK;
    switch (id) {
        case dispatch::kStopOnDemand:
            if (FAILED(hr = expect(0))) return hr;
            // A live play keeps going through this call, and the call returns S_OK even when
            // nothing is stopped.
            if (m_state.mode == L"on demand" || m_state.mode == L"look-back") Stop();
            return S_OK;
        case dispatch::kStopAll:
            if (FAILED(hr = expect(0))) return hr;
            // Nothing is posted when no play is running.
            if (!m_state.mode.empty()) Stop();
            return S_OK;
        case dispatch::kMute:
            if (FAILED(hr = expect(1)) ||
                FAILED(hr = NumberArgument(parameters, 0, number, argumentError)))
                return hr;
            m_state.mute = number != 0;
            break;
        case dispatch::kPlayOnDemand:
            if (FAILED(hr = expect(1)) ||
                FAILED(hr = StringArgument(parameters, 0, text, argumentError)))
                return hr;
            Start(L"on demand", text);
            return S_OK;
        case dispatch::kSetText:
            if (FAILED(hr = expect(2)) ||
                FAILED(hr = NumberArgument(parameters, 0, number, argumentError)) ||
                FAILED(hr = StringArgument(parameters, 1, text, argumentError))) {
                return hr;
            }
            if (number == text_code::kConnecting || number == text_code::kConnectingLive) {
                m_state.connectingText[number] = text;
            } else if (number == text_code::kTopmost) {
                if (text != kTopmostOn && text != kTopmostOff) return E_INVALIDARG;
                m_state.topmost = text == kTopmostOn;
            } else {
                return E_INVALIDARG;
            }
            break;
        case dispatch::kSetPlayParameter:
            if (FAILED(hr = expect(2)) ||
                FAILED(hr = NumberArgument(parameters, 0, number, argumentError)) ||
                FAILED(hr = StringArgument(parameters, 1, text, argumentError))) {
                return hr;
            }
            // The reset value clears all of the entries; 1 to 4 set a single entry, so 2 sets
            // playParameters[2], and entry 0 is never written.
            if (number == kPlayParameterReset) {
                for (std::wstring& parameter : m_state.playParameters) parameter.clear();
            } else if (number >= 1 && number <= 4) {
                m_state.playParameters[number] = text;
            } else {
                return E_INVALIDARG;
            }
            break;
        case dispatch::kSetExtraParameter:
            if (FAILED(hr = expect(1)) ||
                FAILED(hr = StringArgument(parameters, 0, text, argumentError)))
                return hr;
            m_state.extraParameter = text;
            break;
        case dispatch::kSetOption:
            if (FAILED(hr = expect(2)) ||
                FAILED(hr = StringArgument(parameters, 0, text, argumentError)) ||
                FAILED(hr = StringArgument(parameters, 1, value, argumentError))) {
                return hr;
            }
            if (text == kOptionGuideAddress) {
                m_state.guideAddress = value;
            } else if (text == kOptionGuideShown) {
                // Only the exact text "true" sets the flag; "True" or "1" clears it.
                m_state.guideShown = value == L"true";
            } else if (text == kOptionGuideEnabled) {
                m_state.guideEnabled = value == L"true";
            } else {
                return E_INVALIDARG;
            }
            break;
        default:
            return DISP_E_MEMBERNOTFOUND;
    }
    Changed();
    return S_OK;
}

// Records the path and resets the palette before reading, so a missing file or one over 1048576
// bytes leaves the default palette and is logged as "defaults".
void PlayerCore::ReadConfiguration(const std::wstring& path) {
    m_state.configurationPath = path;
    m_state.palette = Palette();
    m_state.configurationRead = false;
    std::ifstream file(path.c_str(), std::ios::binary);
    std::string text;
    if (file) text.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    if (file && text.size() <= 1024 * 1024) {
        m_state.configurationRead = ReadPalette(text, m_state.palette);
    }
    Journal(m_journalName,
            std::wstring(L"configuration ") + (m_state.configurationRead ? L"read" : L"defaults"));
    Changed();
}

void PlayerCore::PlayLive(const std::wstring& address) { Start(L"live", address); }

// An on-demand or look-back play is left running by this call.
void PlayerCore::StopLive() {
    if (m_state.mode == L"live") Stop();
}

// Bumps the generation first so that queued events of the previous play are dropped, and kills
// both timers. It then posts the open and connecting events and starts the connect timer. With the
// defaults, an on-demand item is connecting at 0 ms, playing at about 800 ms and ended at about
// 30800 ms.
void PlayerCore::Start(const std::wstring& mode, const std::wstring& address) {
    ++m_generation;
    if (m_messages) {
        KillTimer(m_messages, kConnectedTimer);
        KillTimer(m_messages, kEndTimer);
    }
    m_state.mode = mode;
    m_state.address = address;
    Post(m_generation, event::kOpenStateChange, {NumberValue(open_state::kMediaOpen)});
    Post(m_generation, event::kPlayStateChange, {NumberValue(play_state::kConnecting)});
    if (m_messages) SetTimer(m_messages, kConnectedTimer, m_connectMs, nullptr);
    Changed();
}

// Stop uses the same generation bump and timer reset as Start, so a stopped item never reaches
// playing or ended.
void PlayerCore::Stop() {
    ++m_generation;
    if (m_messages) {
        KillTimer(m_messages, kConnectedTimer);
        KillTimer(m_messages, kEndTimer);
    }
    m_state.mode.clear();
    Post(m_generation, event::kPlayStateChange, {NumberValue(play_state::kStopped)});
    Changed();
}

// The event is tagged with the current generation, so a Start or Stop that comes before its turn
// drops it.
void PlayerCore::RaiseEvent(LONG dispatchId, std::vector<VARIANT> arguments) {
    Post(m_generation, dispatchId, std::move(arguments));
}

// This changes the state directly, without raising any event.
void PlayerCore::SetPlayState(LONG state) {
    m_state.playState = state;
    Changed();
}

void PlayerCore::SetFullScreen(bool fullScreen) {
    m_state.fullScreen = fullScreen;
    Changed();
}

// Each queued event gets one fire message. Because purging removes events but not their messages,
// some messages end up with no event, and OnPosted's empty check absorbs them.
void PlayerCore::Post(unsigned generation, LONG dispatchId, std::vector<VARIANT> arguments) {
    if (!m_messages) {
        for (VARIANT& value : arguments) VariantClear(&value);
        return;
    }
    // Events of an earlier play would be dropped when their turn came: they go now, so
    // that a client that makes requests faster than it takes events (a page script
    // holding the thread) does not pile them up.
    while (!m_pending.empty() && m_pending.front().generation != m_generation) {
        for (VARIANT& value : m_pending.front().arguments) VariantClear(&value);
        m_pending.pop_front();
    }
    m_pending.push_back({generation, dispatchId, std::move(arguments)});
    PostMessageW(m_messages, kFireMessage, 0, 0);
}

void PlayerCore::OnPosted() {
    if (m_pending.empty()) return;
    PendingEvent pending = std::move(m_pending.front());
    m_pending.pop_front();
    // Drops an event whose play was replaced after the event was queued.
    if (pending.generation != m_generation) {
        for (VARIANT& value : pending.arguments) VariantClear(&value);
        return;
    }
    // The state is the player's from the moment its event is raised.
    if (!pending.arguments.empty() && V_VT(&pending.arguments[0]) == VT_I4) {
        if (pending.dispatchId == event::kPlayStateChange) {
            m_state.playState = V_I4(&pending.arguments[0]);
        } else if (pending.dispatchId == event::kOpenStateChange) {
            m_state.openState = V_I4(&pending.arguments[0]);
        }
    }
    Changed();
    // A sink may release the last reference to this object while it runs.
    ComRef<PlayerCore> keep(this);
    m_events.Fire(pending.dispatchId, std::move(pending.arguments));
}

// Windows timers repeat, so killing the timer on its first tick makes every timer here one-shot.
void PlayerCore::OnTimer(UINT_PTR timer) {
    KillTimer(m_messages, timer);
    if (timer == kConnectedTimer) {
        Post(m_generation, event::kPlayStateChange, {NumberValue(play_state::kPlaying)});
        // A live channel plays on; a programme comes to its end.
        if (m_state.mode != L"live") SetTimer(m_messages, kEndTimer, m_itemMs, nullptr);
    } else if (timer == kEndTimer) {
        Post(m_generation, event::kPlayStateChange, {NumberValue(play_state::kEnded)});
    }
}

void PlayerCore::Changed() {
    // Posted: the view may enter or leave full screen, which is not done inside a call.
    if (m_view) PostMessageW(m_view, kViewChangedMessage, 0, 0);
}

// Any message other than a fire message or a timer, or any message arriving before the user data
// is set, goes to the default procedure.
LRESULT CALLBACK PlayerCore::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* core = reinterpret_cast<PlayerCore*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (core && message == kFireMessage) {
        core->OnPosted();
        return 0;
    }
    if (core && message == WM_TIMER) {
        core->OnTimer(wParam);
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

// The core has exactly one connection point, m_events, and both lookups go to it.
HRESULT PlayerCore::EnumConnectionPoints(IEnumConnectionPoints** points) {
    return EnumerateOnePoint(&m_events, points);
}

HRESULT PlayerCore::FindConnectionPoint(REFIID iid, IConnectionPoint** point) {
    return m_events.Find(iid, point);
}

}  // namespace tamriplayer
