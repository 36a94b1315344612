// The player controls in a minimal container, as the client hosts them: in-place activation,
// the automation object of method 29 and its events, the journal, injections through
// WM_COPYDATA, the event-source control's property bag, persistence and unloading.

#include <gtest/gtest.h>
#include <windows.h>
#include <ocidl.h>
#include <ole2.h>
#include <olectl.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ComSupport_win.h"
#include "Injection.h"
#include "PlayerView.h"
#include "StandInTestSupport_win.h"
#include "TamriPlayerTestHost_win.h"
#include "settings/PlayRequestMessage.h"
#include "player/PlayerDispatchIds.h"

namespace {

using namespace standin_test;
using namespace player_test;
using tamriplayer::ComRef;
using tamriplayer::ToGuid;
namespace ids = player;

// Window class of the top-level host the controls are placed in; SetUp registers it and TearDown
// unregisters it in every test.
const wchar_t kHostClass[] = L"TamriPlayerTestHost";
// Fields of each play request the host window received, in arrival order; an invalid record is
// stored as an empty vector so that it still counts.
std::vector<std::vector<std::wstring>> g_playRequests;

// Host window procedure: records arriving with settings::kPlayRequestMessage carry the record
// pointer in wParam; every other message goes to the default procedure.
LRESULT CALLBACK HostProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == settings::kPlayRequestMessage) {
        const auto* record = reinterpret_cast<const settings::PlayRequestMessage*>(wParam);
        std::vector<std::wstring> fields;
        if (settings::IsValidPlayRequest(record)) {
            for (unsigned i = 0; i < settings::kPlayRequestFieldCount; ++i) {
                // Each field is copied by pointer and its own length, so fields need no terminator
                // and an empty field stays an empty string.
                fields.emplace_back(record->fields[i], record->lengths[i]);
            }
        }
        g_playRequests.push_back(fields);
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

// Returns a VARIANT that owns a newly allocated BSTR; Call clears its arguments after the
// invocation, so callers must not free it again.
VARIANT Text(const std::wstring& text) {
    VARIANT value;
    VariantInit(&value);
    V_VT(&value) = VT_BSTR;
    V_BSTR(&value) = SysAllocString(text.c_str());
    return value;
}

VARIANT Number(LONG number) {
    VARIANT value;
    VariantInit(&value);
    V_VT(&value) = VT_I4;
    V_I4(&value) = number;
    return value;
}

// One automation call as the client makes it; arguments in declaration order.
HRESULT Call(IDispatch* target, DISPID id, WORD kind, std::vector<VARIANT> arguments = {},
             VARIANT* result = nullptr) {
    // IDispatch::Invoke takes arguments last to first, so {a, b} is passed as rgvarg {b, a}.
    std::vector<VARIANT> reversed(arguments.rbegin(), arguments.rend());
    // A property put must name its single argument DISPID_PROPERTYPUT; every other kind passes no
    // named arguments.
    DISPID named = DISPID_PROPERTYPUT;
    DISPPARAMS parameters = {reversed.empty() ? nullptr : reversed.data(),
                             kind == DISPATCH_PROPERTYPUT ? &named : nullptr,
                             static_cast<UINT>(reversed.size()),
                             kind == DISPATCH_PROPERTYPUT ? 1u : 0u};
    VARIANT ignored;
    VariantInit(&ignored);
    // Property gets pass locale 0x400 and all other kinds pass 0; a result is always supplied, a
    // throwaway one when the caller wants none, so any returned value is freed right here.
    const HRESULT hr = target->Invoke(id, IID_NULL, kind == DISPATCH_PROPERTYGET ? 0x400 : 0, kind,
                                      &parameters, result ? result : &ignored, nullptr, nullptr);
    VariantClear(&ignored);
    // The arguments vector owns what Text and Number allocated; reversed holds only bitwise copies
    // and is therefore not cleared.
    for (VARIANT& value : arguments) VariantClear(&value);
    return hr;
}

// Reads the core's play-state property; a failed call or a result that is not VT_I4 returns -1,
// which never equals an ids::play_state constant, so it shows up as a mismatch.
LONG PlayState(IDispatch* core) {
    VARIANT state;
    VariantInit(&state);
    if (FAILED(Call(core, ids::dispatch::kPlayState, DISPATCH_PROPERTYGET, {}, &state)) ||
        V_VT(&state) != VT_I4) {
        return -1;
    }
    return V_I4(&state);
}

// A missing file gives an empty vector, because the ifstream fails on the first getline.
std::vector<std::string> ReadLines(const std::wstring& path) {
    std::vector<std::string> lines;
    std::ifstream file(path.c_str());
    for (std::string line; std::getline(file, line);) lines.push_back(line);
    return lines;
}

// Two passes: the first asks for the size, which with length -1 includes the terminator, so L"ab"
// gives 3 and the string is cut to 2 bytes; a conversion that returns 0 yields an empty string.
std::string Utf8(const std::wstring& text) {
    const int bytes =
        WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::string result(static_cast<size_t>(bytes), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, &result[0], bytes, nullptr, nullptr);
    result.resize(static_cast<size_t>(bytes > 0 ? bytes - 1 : 0));
    return result;
}

// Sends the fields joined by tamriplayer::JoinFields as WM_COPYDATA with dwData set to tag; the
// byte count leaves out the terminator, so 5 characters give cbData 10, and the window procedure's
// answer is returned to compare with TRUE or FALSE.
LRESULT Inject(HWND window, const std::vector<std::wstring>& fields,
               ULONG_PTR tag = ids::kInjectionTag) {
    const std::wstring text = tamriplayer::JoinFields(fields);
    COPYDATASTRUCT data = {tag, static_cast<DWORD>(text.size() * sizeof(wchar_t)),
                           const_cast<wchar_t*>(text.data())};
    return SendMessageW(window, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data));
}

// Saves what the screen shows of `window` as a 24-bit BMP file.
bool SaveWindowShot(HWND window, const std::wstring& path) {
    RECT area;
    // Copies the screen area under the window, so whatever lies on top of it on screen is captured
    // too.
    GetWindowRect(window, &area);
    const int width = area.right - area.left, height = area.bottom - area.top;
    HDC screen = GetDC(nullptr);
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    // A positive height makes a bottom-up DIB, the same row order a BMP file stores, so the bits
    // can be written out unchanged.
    info.bmiHeader.biHeight = height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HDC memory = CreateCompatibleDC(screen);
    HGDIOBJ old = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, width, height, screen, area.left, area.top, SRCCOPY);
    // The bitmap is deselected before it is written and freed; bits stays valid until
    // DeleteObject.
    SelectObject(memory, old);
    // Each 24-bit row is padded to a multiple of 4 bytes: width 500 gives 1500 bytes per row, and
    // width 481 gives 1443 rounded up to 1444.
    const DWORD imageSize = ((width * 3 + 3) / 4) * 4 * height;
    BITMAPFILEHEADER file = {};
    // bfType holds the BMP signature, and the pixels follow directly after the two headers because
    // 24-bit images have no colour table.
    file.bfType = 0x4D42;
    file.bfOffBits = sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER);
    file.bfSize = file.bfOffBits + imageSize;
    bool ok = false;
    if (FILE* f = _wfopen(path.c_str(), L"wb")) {
        ok = fwrite(&file, sizeof(file), 1, f) == 1 &&
             fwrite(&info.bmiHeader, sizeof(BITMAPINFOHEADER), 1, f) == 1 &&
             fwrite(bits, imageSize, 1, f) == 1;
        fclose(f);
    }
    DeleteDC(memory);
    DeleteObject(bitmap);
    ReleaseDC(nullptr, screen);
    return ok;
}

// The screenshots folder of the build tree (the tests run in the tree's top folder).
std::wstring Screenshots() {
    // Built from the current directory, so the tests must start in the build tree's top folder;
    // CreateDirectoryW simply fails if the folder already exists.
    wchar_t folder[MAX_PATH] = {};
    GetCurrentDirectoryW(MAX_PATH, folder);
    const std::wstring path = std::wstring(folder) + L"\\screenshots";
    CreateDirectoryW(path.c_str(), nullptr);
    return path + L"\\";
}

// The colour the control draws at (x, y) through IViewObject::Draw, as 0xRRGGBB.
std::uint32_t DrawnColour(IOleObject* control, int x, int y) {
    // 0xFFFFFFFF marks a control without IViewObject; no 0xRRGGBB colour can take that value,
    // because its top byte is nonzero.
    ComRef<IViewObject> view;
    if (FAILED(control->QueryInterface(IID_IViewObject, reinterpret_cast<void**>(view.Put())))) {
        return 0xFFFFFFFF;
    }
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    // 480 by 280 matches the control's in-place rectangle {10, 10, 490, 290}, and the paint test
    // gives LayOut the same size, so their coordinates agree.
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 480, 280);
    HGDIOBJ old = SelectObject(memory, bitmap);
    const RECTL bounds = {0, 0, 480, 280};
    // Draws into the memory DC rather than reading the screen, so the result is what the control
    // paints, whatever covers its window.
    view->Draw(DVASPECT_CONTENT, -1, nullptr, nullptr, nullptr, memory, &bounds, nullptr, nullptr,
               0);
    const COLORREF pixel = GetPixel(memory, x, y);
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    // COLORREF keeps red in its low byte; swapping the bytes gives 0xRRGGBB, so #14324A from the
    // configuration compares as 0x14324A.
    return (static_cast<std::uint32_t>(GetRValue(pixel)) << 16) | (GetGValue(pixel) << 8) |
           GetBValue(pixel);
}

// Pumps messages for `milliseconds` and counts the clock's timer messages for `window`.
int ClockTicks(HWND window, DWORD milliseconds) {
    // Every message is dispatched as well as counted, so timers and painting keep working during
    // the wait.
    int ticks = 0;
    const DWORD start = GetTickCount();
    // Unsigned subtraction keeps the elapsed time right even when GetTickCount wraps around.
    while (GetTickCount() - start < milliseconds) {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (message.message == WM_TIMER && message.hwnd == window) ++ticks;
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        // Waits up to 10 ms or until new input arrives, so the loop neither spins nor leaves
        // messages waiting long.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
    return ticks;
}

// The full-screen picture the player shows over the screen, owned by `owner`.
HWND FullScreenWindow(HWND owner) {
    // Walks every top-level window of the full-screen class and takes the one owned by the given
    // host, ignoring such windows from other processes.
    for (HWND window = FindWindowExW(nullptr, nullptr, L"TamriPlayerFullScreen", nullptr); window;
         window = FindWindowExW(nullptr, window, L"TamriPlayerFullScreen", nullptr)) {
        if (GetWindow(window, GW_OWNER) == owner) return window;
    }
    return nullptr;
}

// Event ids in the order the sink recorded them, so whole sequences can be compared.
std::vector<DISPID> Ids(const EventSink& sink) {
    std::vector<DISPID> ids;
    for (const RecordedEvent& event : sink.events) ids.push_back(event.id);
    return ids;
}

// Each test gets the private classes root, a registered TamriPlayer.ocx, a topmost host window and
// a journal file named after the process; TearDown releases the site, window, variables, journal
// and registration.
class PlayerControlTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_classes.Active());
        // OLE must be initialised on this thread before any control is created; OleUninitialize in
        // TearDown balances it.
        ASSERT_TRUE(SUCCEEDED(OleInitialize(nullptr)));
        ASSERT_NE(nullptr, m_module.Get()) << "LoadLibraryW failed, error " << GetLastError();
        // The module registers itself into the private classes root before any control is created
        // and is unregistered in TearDown.
        ASSERT_EQ(S_OK, m_module.Export<EntryPoint>("DllRegisterServer")());
        m_getClassObject = m_module.Export<GetClassObject>("DllGetClassObject");
        m_canUnloadNow = m_module.Export<EntryPoint>("DllCanUnloadNow");
        ASSERT_NE(nullptr, m_getClassObject);
        ASSERT_NE(nullptr, m_canUnloadNow);

        WNDCLASSW windowClass = {};
        windowClass.lpfnWndProc = HostProc;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.lpszClassName = kHostClass;
        // A class brush may name a system colour as its index plus one.
        windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
        RegisterClassW(&windowClass);
        // The host is topmost and visible, so screen shots and window visibility checks see the
        // control's window; WS_CLIPCHILDREN keeps the host's background from painting over it.
        m_host = CreateWindowExW(WS_EX_TOPMOST, kHostClass, L"Player host",
                                 WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 40, 40, 500, 300, nullptr,
                                 nullptr, GetModuleHandleW(nullptr), nullptr);
        ASSERT_NE(nullptr, m_host);
        // The vector is global and outlives the fixture, so every test starts it empty.
        g_playRequests.clear();

        wchar_t folder[MAX_PATH] = {};
        GetTempPathW(MAX_PATH, folder);
        m_journal = std::wstring(folder) + L"player-journal-" +
                    std::to_wstring(GetCurrentProcessId()) + L".txt";
        DeleteFileW(m_journal.c_str());
        // The journal path and a 30 ms connect time reach the control through environment
        // variables, which keeps the connecting-to-playing steps short in the event tests.
        SetEnvironmentVariableW(ids::kJournalVariable, m_journal.c_str());
        SetEnvironmentVariableW(L"PELBO_PLAYER_CONNECT_MS", L"30");
    }

    void TearDown() override {
        // The site is destroyed before the host window it refers to.
        m_site.reset();
        if (m_host) DestroyWindow(m_host);
        UnregisterClassW(kHostClass, GetModuleHandleW(nullptr));
        SetEnvironmentVariableW(ids::kJournalVariable, nullptr);
        SetEnvironmentVariableW(L"PELBO_PLAYER_CONNECT_MS", nullptr);
        SetEnvironmentVariableW(L"PELBO_PLAYER_ITEM_MS", nullptr);
        DeleteFileW(m_journal.c_str());
        // Called only when the module loaded, so there is an export to call.
        if (m_module.Get()) m_module.Export<EntryPoint>("DllUnregisterServer")();
        OleUninitialize();
    }

    // Creates a control through the module's own class factory rather than CoCreateInstance; an
    // empty ComRef is returned when either step fails.
    ComRef<IOleObject> Create(const ids::ClassId& id) {
        ComRef<IClassFactory> factory;
        ComRef<IOleObject> control;
        if (FAILED(m_getClassObject(ToGuid(id), IID_IClassFactory,
                                    reinterpret_cast<void**>(factory.Put()))) ||
            FAILED(factory->CreateInstance(nullptr, IID_IOleObject,
                                           reinterpret_cast<void**>(control.Put())))) {
            return {};
        }
        return control;
    }

    // Created, given the site, initialised and active in place in the host window.
    ComRef<IOleObject> CreateActive(const ids::ClassId& id, RECT place = {10, 10, 490, 290}) {
        // Each call replaces the site; it is set before SetClientSite and lives in m_site until
        // the test ends, past Shut.
        m_site = std::make_unique<TestSite>(m_host, place, m_configuration);
        ComRef<IOleObject> control = Create(id);
        if (!control) return {};
        control->SetClientSite(m_site.get());
        ComRef<IPersistStreamInit> persist;
        if (SUCCEEDED(control->QueryInterface(IID_IPersistStreamInit,
                                              reinterpret_cast<void**>(persist.Put())))) {
            // InitNew puts the control into its default state before activation; a control without
            // IPersistStreamInit is activated without it.
            persist->InitNew();
        }
        // place is passed as the position rectangle inside m_host, so the control's window takes
        // that area.
        if (FAILED(control->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, m_site.get(), 0, m_host,
                                   &place))) {
            return {};
        }
        return control;
    }

    // Null when the control has no IOleInPlaceObject or no window yet, that is, before in-place
    // activation.
    static HWND WindowOf(IOleObject* control) {
        ComRef<IOleInPlaceObject> inPlace;
        HWND window = nullptr;
        if (SUCCEEDED(control->QueryInterface(IID_IOleInPlaceObject,
                                              reinterpret_cast<void**>(inPlace.Put())))) {
            inPlace->GetWindow(&window);
        }
        return window;
    }

    // Method 29 of the player window: the automation object.
    static ComRef<IDispatch> CoreOf(IOleObject* control) {
        // The control's own IDispatch is the player window; kGetPlayer returns the automation
        // object as VT_UNKNOWN and IDispatch is queried from it, while any other result leaves the
        // ComRef empty and VariantClear drops the returned reference.
        ComRef<IDispatch> window;
        ComRef<IDispatch> core;
        if (FAILED(
                control->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(window.Put())))) {
            return {};
        }
        VARIANT result;
        VariantInit(&result);
        if (SUCCEEDED(Call(window.Get(), ids::window::kGetPlayer, DISPATCH_METHOD, {}, &result)) &&
            V_VT(&result) == VT_UNKNOWN && V_UNKNOWN(&result)) {
            V_UNKNOWN(&result)->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(core.Put()));
        }
        VariantClear(&result);
        return core;
    }

    // Finds the connection point for the player events interface and advises the sink on it; a
    // failure at any step returns cookie 0, which the tests check against.
    static DWORD Advise(IUnknown* source, EventSink& sink, ComRef<IConnectionPoint>& point) {
        ComRef<IConnectionPointContainer> container;
        DWORD cookie = 0;
        if (SUCCEEDED(source->QueryInterface(IID_IConnectionPointContainer,
                                             reinterpret_cast<void**>(container.Put()))) &&
            SUCCEEDED(container->FindConnectionPoint(ToGuid(ids::kPlayerEventsInterfaceId),
                                                     point.Put()))) {
            point->Advise(static_cast<IDispatch*>(&sink), &cookie);
        }
        return cookie;
    }

    // After Close and clearing the site, the unload test expects the site to hold only its own
    // reference; the control itself is still released by the caller's ComRef.
    static void Shut(ComRef<IOleObject>& control) {
        control->Close(OLECLOSE_NOSAVE);
        control->SetClientSite(nullptr);
    }

    using GetClassObject = HRESULT(WINAPI*)(REFCLSID, REFIID, void**);

    PrivateClassesRoot m_classes;
    // Declared after m_classes so that it loads with the override in place and is freed before the
    // override ends.
    Module m_module{ProgramFolder() + L"TamriPlayer.ocx"};
    GetClassObject m_getClassObject = nullptr;
    EntryPoint m_canUnloadNow = nullptr;
    HWND m_host = nullptr;
    std::wstring m_journal;
    std::wstring m_configuration = L"C:\\Pelbo\\Resource\\Skin\\black\\player\\tamriconfig.xml";
    std::unique_ptr<TestSite> m_site;
    const IID m_events = ToGuid(ids::kPlayerEventsInterfaceId);
};

// Two sinks share one point: first is given the core so it can record the play state read during
// each event, second gets none; both must see the same sequence.
TEST_F(PlayerControlTest, PlayCallRaisesOpenStateThenPlayStatesToEverySinkAfterTheCall) {
    ComRef<IOleObject> control = CreateActive(ids::kPlayerWindowClassId);
    ASSERT_TRUE(control);
    ComRef<IDispatch> core = CoreOf(control.Get());
    ASSERT_TRUE(core);
    EventSink first(m_events, core.Get()), second(m_events, nullptr);
    ComRef<IConnectionPoint> point;
    const DWORD cookie = Advise(core.Get(), first, point);
    ASSERT_NE(0u, cookie);
    DWORD secondCookie = 0;
    ASSERT_EQ(S_OK, point->Advise(static_cast<IDispatch*>(&second), &secondCookie));
    EXPECT_EQ(ids::play_state::kStopped, PlayState(core.Get()));

    ComRef<IDispatch> window;
    ASSERT_EQ(S_OK, control->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(window.Put())));
    VARIANT result;
    VariantInit(&result);
    ASSERT_EQ(S_OK, Call(window.Get(), ids::window::kPlayLive, DISPATCH_METHOD,
                         {Text(L"p2p://channel/5")}, &result));
    // The play call returns a VT_BOOL result.
    EXPECT_EQ(VT_BOOL, V_VT(&result));
    // Nothing is raised inside the caller's call.
    EXPECT_TRUE(first.events.empty());

    // Events arrive only while messages are pumped: the open state first, then play states 7 and
    // 3, which the recorded reads below show to be kConnecting and kPlaying.
    ASSERT_TRUE(PumpUntil([&] { return first.events.size() >= 3; }));
    EXPECT_EQ((std::vector<DISPID>{5001, 5101, 5101}), Ids(first));
    EXPECT_EQ(std::to_wstring(ids::open_state::kMediaOpen), first.events[0].arguments.at(0));
    EXPECT_EQ(L"7", first.events[1].arguments.at(0));
    EXPECT_EQ(L"3", first.events[2].arguments.at(0));
    // Property 15 already reads the state that each play-state event announces.
    EXPECT_EQ(ids::play_state::kConnecting, first.events[1].playStateSeen);
    EXPECT_EQ(ids::play_state::kPlaying, first.events[2].playStateSeen);
    EXPECT_EQ(ids::play_state::kPlaying, PlayState(core.Get()));
    EXPECT_EQ(Ids(first), Ids(second));

    // Method 13 of the window stops the live channel: state 1.
    ASSERT_EQ(S_OK, Call(window.Get(), ids::window::kStopLive, DISPATCH_METHOD));
    ASSERT_TRUE(PumpUntil([&] { return first.events.size() >= 4; }));
    EXPECT_EQ(L"1", first.events[3].arguments.at(0));
    EXPECT_EQ(ids::play_state::kStopped, PlayState(core.Get()));

    // A second Unadvise with the same cookie must fail; afterwards each sink counts only its own
    // initial reference, so the point no longer holds either one.
    EXPECT_EQ(S_OK, point->Unadvise(cookie));
    EXPECT_EQ(CONNECT_E_NOCONNECTION, point->Unadvise(cookie));
    EXPECT_EQ(S_OK, point->Unadvise(secondCookie));
    EXPECT_EQ(1, first.References());
    EXPECT_EQ(1, second.References());
    // The point, core and window references are dropped before the control is shut.
    point.Reset();
    core.Reset();
    window.Reset();
    Shut(control);
}

// A programme (on demand or look-back) comes to its end; a live channel plays on.
TEST_F(PlayerControlTest, OnDemandAndLookBackItemsEnd) {
    // Items last 50 ms here, so on-demand and look-back items reach their end while the test
    // pumps.
    SetEnvironmentVariableW(L"PELBO_PLAYER_ITEM_MS", L"50");
    struct Case {
        const char* name;
        DISPID id;
        WORD kind;
        const wchar_t* address;
    };
    const Case cases[] = {
        {"on demand", ids::dispatch::kPlayOnDemand, DISPATCH_METHOD, L"http://vod/item.mp4"},
        {"look-back", ids::dispatch::kLookBackAddress, DISPATCH_PROPERTYPUT, L"lback://5/1200"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ComRef<IOleObject> control = CreateActive(ids::kPlayerWindowClassId);
        ASSERT_TRUE(control);
        ComRef<IDispatch> core = CoreOf(control.Get());
        EventSink sink(m_events, core.Get());
        ComRef<IConnectionPoint> point;
        const DWORD cookie = Advise(core.Get(), sink, point);
        // Look-back starts by putting an address property and on demand by a method call; both
        // must then report open state, connecting, playing and finally play state 8.
        ASSERT_EQ(S_OK, Call(core.Get(), c.id, c.kind, {Text(c.address)}));
        ASSERT_TRUE(PumpUntil([&] { return sink.events.size() >= 4; }));
        EXPECT_EQ((std::vector<DISPID>{5001, 5101, 5101, 5101}), Ids(sink));
        // The fourth event carries 8, which PlayState then reads as kEnded.
        EXPECT_EQ(L"8", sink.events[3].arguments.at(0));
        EXPECT_EQ(ids::play_state::kEnded, PlayState(core.Get()));
        point->Unadvise(cookie);
        point.Reset();
        core.Reset();
        Shut(control);
    }
}

// Accepted puts are read back; then the refusals: an unknown scheme or option gives E_INVALIDARG,
// a missing argument DISP_E_BADPARAMCOUNT, text where a number is wanted DISP_E_TYPEMISMATCH, and
// an unknown id or a put on the play state DISP_E_MEMBERNOTFOUND.
TEST_F(PlayerControlTest, CoreKeepsWhatTheClientSetsAndRefusesWhatItDoesNotKnow) {
    ComRef<IOleObject> control = CreateActive(ids::kPlayerWindowClassId);
    ComRef<IDispatch> core = CoreOf(control.Get());
    ASSERT_TRUE(core);
    using namespace ids::dispatch;
    EXPECT_EQ(S_OK, Call(core.Get(), kFullScreen, DISPATCH_PROPERTYPUT, {Number(1)}));
    VARIANT value;
    VariantInit(&value);
    ASSERT_EQ(S_OK, Call(core.Get(), kFullScreen, DISPATCH_PROPERTYGET, {}, &value));
    EXPECT_EQ(VT_I4, V_VT(&value));
    EXPECT_EQ(1, V_I4(&value));
    EXPECT_EQ(S_OK, Call(core.Get(), kColourScheme, DISPATCH_PROPERTYPUT, {Text(L"gray")}));
    // value is reused after the VT_I4 read, which needed no clearing; the BSTR result is cleared
    // once it has been checked.
    ASSERT_EQ(S_OK, Call(core.Get(), kColourScheme, DISPATCH_PROPERTYGET, {}, &value));
    EXPECT_STREQ(L"gray", V_BSTR(&value));
    VariantClear(&value);
    EXPECT_EQ(S_OK, Call(core.Get(), kSetText, DISPATCH_METHOD,
                         {Number(ids::text_code::kTopmost), Text(L"topmost")}));
    EXPECT_EQ(S_OK, Call(core.Get(), kSetOption, DISPATCH_METHOD,
                         {Text(L"setepgurl"), Text(L"http://guide/wall")}));
    EXPECT_EQ(S_OK, Call(core.Get(), kSetPlayParameter, DISPATCH_METHOD,
                         {Number(ids::kPlayParameterReset), Text(L"reset")}));

    EXPECT_EQ(E_INVALIDARG, Call(core.Get(), kColourScheme, DISPATCH_PROPERTYPUT, {Text(L"pink")}));
    EXPECT_EQ(E_INVALIDARG,
              Call(core.Get(), kSetOption, DISPATCH_METHOD, {Text(L"volume"), Text(L"5")}));
    EXPECT_EQ(DISP_E_BADPARAMCOUNT, Call(core.Get(), kSetText, DISPATCH_METHOD, {Number(0)}));
    EXPECT_EQ(DISP_E_TYPEMISMATCH,
              Call(core.Get(), kMute, DISPATCH_METHOD, {Text(L"not a number")}));
    EXPECT_EQ(DISP_E_MEMBERNOTFOUND, Call(core.Get(), 999, DISPATCH_METHOD));
    EXPECT_EQ(DISP_E_MEMBERNOTFOUND,
              Call(core.Get(), kPlayState, DISPATCH_PROPERTYPUT, {Number(3)}));
    core.Reset();
    Shut(control);
}

// The container must offer exactly one point, for the events interface, and refuse any other
// interface id with CONNECT_E_NOCONNECTION and a null point.
TEST_F(PlayerControlTest, ConnectionPointServesOnlyTheEventInterface) {
    ComRef<IOleObject> control = CreateActive(ids::kPlayerWindowClassId);
    ComRef<IDispatch> core = CoreOf(control.Get());
    ASSERT_TRUE(core);
    ComRef<IConnectionPointContainer> container;
    ASSERT_EQ(S_OK, core->QueryInterface(IID_IConnectionPointContainer,
                                         reinterpret_cast<void**>(container.Put())));
    ComRef<IConnectionPoint> wrong;
    EXPECT_EQ(CONNECT_E_NOCONNECTION, container->FindConnectionPoint(IID_IDispatch, wrong.Put()));
    EXPECT_FALSE(wrong);

    ComRef<IEnumConnectionPoints> points;
    ASSERT_EQ(S_OK, container->EnumConnectionPoints(points.Put()));
    ComRef<IConnectionPoint> point;
    ULONG fetched = 0;
    ASSERT_EQ(S_OK, points->Next(1, point.Put(), &fetched));
    ASSERT_EQ(1u, fetched);
    IConnectionPoint* more = nullptr;
    // S_FALSE with fetched 0 marks the end of the enumeration after a single point.
    EXPECT_EQ(S_FALSE, points->Next(1, &more, &fetched));
    EXPECT_EQ(0u, fetched);
    IID iid = {};
    ASSERT_EQ(S_OK, point->GetConnectionInterface(&iid));
    EXPECT_TRUE(IsEqualIID(m_events, iid));
    ComRef<IConnectionPointContainer> owner;
    ASSERT_EQ(S_OK, point->GetConnectionPointContainer(owner.Put()));
    EXPECT_EQ(container.Get(), owner.Get());

    // A sink that answers only for IDispatch (a site's ambient properties) is not taken.
    EventSink ambient(IID_IDispatch, nullptr);
    // The cookie starts at 7, so a refused Advise must be seen writing 0 into it.
    DWORD cookie = 7;
    EXPECT_EQ(CONNECT_E_CANNOTCONNECT, point->Advise(static_cast<IDispatch*>(&ambient), &cookie));
    EXPECT_EQ(0u, cookie);
    // A count of 1 shows the refused sink was not kept.
    EXPECT_EQ(1, ambient.References());

    owner.Reset();
    point.Reset();
    points.Reset();
    container.Reset();
    core.Reset();
    Shut(control);
}

// The journal is matched as an ordered subsequence: each expected text must appear in a line after
// the previous match, with other lines allowed in between.
TEST_F(PlayerControlTest, JournalHasOneLinePerStepInOrder) {
    ComRef<IOleObject> control = CreateActive(ids::kPlayerWindowClassId);
    ASSERT_TRUE(control);
    ComRef<IDispatch> core = CoreOf(control.Get());
    EventSink sink(m_events, nullptr);
    ComRef<IConnectionPoint> point;
    const DWORD cookie = Advise(core.Get(), sink, point);
    ASSERT_EQ(S_OK, Call(core.Get(), ids::dispatch::kSetText, DISPATCH_METHOD,
                         {Number(0), Text(L"正在连接 \"体育\"")}));
    ASSERT_EQ(S_OK, Call(core.Get(), ids::dispatch::kPlayOnDemand, DISPATCH_METHOD,
                         {Text(L"http://vod/1")}));
    ASSERT_TRUE(PumpUntil([&] { return sink.events.size() >= 3; }));
    point->Unadvise(cookie);
    point.Reset();
    core.Reset();
    Shut(control);
    // The last expected line, release, can only be written once this final reference is dropped.
    control.Reset();

    const std::vector<std::string> expected = {
        "window#",
        " create",
        " init-new",
        " inplace-activate",
        " method 29 () -> unknown",
        " advise 1",
        Utf8(L" method 130 (0, \"正在连接 \\\"体育\\\"\")"),
        " method 127 (\"http://vod/1\")",
        " event 5001 (22) sinks=1",
        " event 5101 (7) sinks=1",
        " event 5101 (3) sinks=1",
        " unadvise 1",
        " inplace-deactivate",
        " close",
        " release",
    };
    const std::vector<std::string> lines = ReadLines(m_journal);
    size_t next = 0;
    for (const std::string& line : lines) {
        // next advances at most once per line, so two expected texts never match the same line.
        if (next < expected.size() && line.find(expected[next]) != std::string::npos) ++next;
    }
    std::ostringstream all;
    for (const std::string& line : lines) all << line << "\n";
    // On failure the message names the first expected text not found and prints the whole journal.
    EXPECT_EQ(expected.size(), next)
        << "missing from " << (next < expected.size() ? expected[next] : "") << " on in:\n"
        << all.str();
}

// Injections go to the player's own window: the event verb raises event 208 with the remaining
// fields as arguments, state sets the play state, fullscreen is read back through the core, and
// play is forwarded to the host as a play request.
TEST_F(PlayerControlTest, CopyDataInjectionsRaiseEventsSetTheStateAndForwardPlayRequests) {
    ComRef<IOleObject> control = CreateActive(ids::kPlayerWindowClassId);
    ComRef<IDispatch> core = CoreOf(control.Get());
    HWND window = WindowOf(control.Get());
    ASSERT_NE(nullptr, window);
    EventSink sink(m_events, nullptr);
    ComRef<IConnectionPoint> point;
    const DWORD cookie = Advise(core.Get(), sink, point);

    // TRUE is the WM_COPYDATA answer for an accepted injection.
    EXPECT_EQ(TRUE, Inject(window, {L"event", L"208", L"epg_live:clickitem(1,2)", L"10", L"20"}));
    ASSERT_TRUE(PumpUntil([&] { return !sink.events.empty(); }));
    EXPECT_EQ(208, sink.events[0].id);
    EXPECT_EQ((std::vector<std::wstring>{L"epg_live:clickitem(1,2)", L"10", L"20"}),
              sink.events[0].arguments);

    // Read back without pumping, so the state must change within the SendMessage.
    EXPECT_EQ(TRUE, Inject(window, {L"state", L"3"}));
    EXPECT_EQ(ids::play_state::kPlaying, PlayState(core.Get()));

    // Full screen entered as the user would: the host reads it back.
    EXPECT_EQ(TRUE, Inject(window, {L"fullscreen", L"1"}));
    VARIANT fullScreen;
    VariantInit(&fullScreen);
    ASSERT_TRUE(SUCCEEDED(
        Call(core.Get(), ids::dispatch::kFullScreen, DISPATCH_PROPERTYGET, {}, &fullScreen)));
    EXPECT_EQ(VT_I4, V_VT(&fullScreen));
    EXPECT_EQ(1, V_I4(&fullScreen));

    EXPECT_EQ(TRUE, Inject(window,
                           {L"play", L"p2p", L"p2p://9", L"9", L"体育频道", L"a", L"", L"c", L""}));
    ASSERT_EQ(1u, g_playRequests.size());
    EXPECT_EQ(
        (std::vector<std::wstring>{L"p2p", L"p2p://9", L"9", L"体育频道", L"a", L"", L"c", L""}),
        g_playRequests[0]);

    // Refused: another tag, an unknown verb, an event with a missing argument.
    EXPECT_EQ(FALSE, Inject(window, {L"event", L"5101", L"3"}, 0x1234));
    EXPECT_EQ(FALSE, Inject(window, {L"jump", L"3"}));
    EXPECT_EQ(FALSE, Inject(window, {L"event", L"208", L"close", L"1"}));
    // Waits 100 ms so that any event raised by the refused injections would be counted before the
    // check.
    PumpUntil([] { return false; }, 100);
    EXPECT_EQ(1u, sink.events.size());

    point->Unadvise(cookie);
    point.Reset();
    core.Reset();
    Shut(control);
}

// The injection tool, as the demo uses it, finds the player window by itself.
TEST_F(PlayerControlTest, InjectionToolReachesThePlayerWindow) {
    ComRef<IOleObject> control = CreateActive(ids::kPlayerWindowClassId);
    ComRef<IDispatch> core = CoreOf(control.Get());
    EventSink sink(m_events, nullptr);
    ComRef<IConnectionPoint> point;
    const DWORD cookie = Advise(core.Get(), sink, point);

    // The tool is found through the program folder's parent; the quotes keep a path with spaces
    // whole, and CreateProcessW needs a writable command buffer, hence &command[0].
    std::wstring command =
        L"\"" + ProgramFolder() + L"..\\components\\player_inject.exe\" event 208 close 3 4";
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process = {};
    ASSERT_TRUE(CreateProcessW(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                               &startup, &process))
        << "error " << GetLastError();
    // The tool's message is answered by this thread's loop.
    EXPECT_TRUE(PumpUntil([&] { return WaitForSingleObject(process.hProcess, 0) == WAIT_OBJECT_0; },
                          20000));
    // 99 stays if GetExitCodeProcess fails, so the exit check then fails.
    DWORD exitCode = 99;
    GetExitCodeProcess(process.hProcess, &exitCode);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    EXPECT_EQ(0u, exitCode);
    // The event is awaited by pumping, like the other injected events.
    ASSERT_TRUE(PumpUntil([&] { return !sink.events.empty(); }));
    EXPECT_EQ((std::vector<std::wstring>{L"close", L"3", L"4"}), sink.events[0].arguments);

    point->Unadvise(cookie);
    point.Reset();
    core.Reset();
    Shut(control);
}

// The event-source control loads from the site acting as a property bag, must ask only for
// configuration, and journals the path it read with its backslashes doubled.
TEST_F(PlayerControlTest, EventSourceControlReadsConfigurationFromTheSiteBag) {
    ComRef<IOleObject> source = Create(ids::kEventSourceClassId);
    ASSERT_TRUE(source);
    m_site = std::make_unique<TestSite>(m_host, RECT{0, 0, 10, 10}, m_configuration);
    source->SetClientSite(m_site.get());
    ComRef<IPersistPropertyBag> persist;
    ASSERT_EQ(S_OK, source->QueryInterface(IID_IPersistPropertyBag,
                                           reinterpret_cast<void**>(persist.Put())));
    // m_site serves as the IPropertyBag; no error log is passed.
    ASSERT_EQ(S_OK, persist->Load(m_site.get(), nullptr));
    EXPECT_EQ(std::vector<std::wstring>{L"configuration"}, m_site->propertiesRead);
    bool journalled = false;
    for (const std::string& line : ReadLines(m_journal)) {
        journalled = journalled ||
                     line.find("bag read configuration \"C:\\\\Pelbo\\\\") != std::string::npos;
    }
    EXPECT_TRUE(journalled);
    ASSERT_EQ(S_OK,
              source->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, m_site.get(), 0, m_host, nullptr));
    HWND window = WindowOf(source.Get());
    ASSERT_NE(nullptr, window);
    // The event-source control's window exists but is not shown.
    EXPECT_FALSE(IsWindowVisible(window));

    // The player created after it starts from the configuration the bag gave.
    ComRef<IOleObject> player = Create(ids::kPlayerWindowClassId);
    // This player is never sited or activated, yet its configuration property must return the path
    // the source read from the bag.
    ComRef<IDispatch> core = CoreOf(player.Get());
    ASSERT_TRUE(core);
    VARIANT path;
    VariantInit(&path);
    ASSERT_EQ(S_OK,
              Call(core.Get(), ids::dispatch::kConfiguration, DISPATCH_PROPERTYGET, {}, &path));
    EXPECT_EQ(m_configuration, V_BSTR(&path));
    VariantClear(&path);

    // The event-source control raises the events injected into its window.
    EventSink sink(m_events, nullptr);
    ComRef<IConnectionPoint> point;
    const DWORD cookie = Advise(source.Get(), sink, point);
    ASSERT_NE(0u, cookie);
    EXPECT_EQ(TRUE, Inject(window, {L"event", L"6510", L"1", L"0", L"5", L"6"}));
    // Checked without pumping, so the source must raise the injected event within the SendMessage.
    ASSERT_EQ(1u, sink.events.size());
    EXPECT_EQ(6510, sink.events[0].id);
    point->Unadvise(cookie);
    point.Reset();
    core.Reset();
    player.Reset();
    persist.Reset();
    Shut(source);
}

// Runs without site or activation: changing the extent after InitNew must make the control dirty,
// Save with TRUE must clear that, and a second control loading the stream must report 4000 by
// 3000.
TEST_F(PlayerControlTest, PersistedStateRoundTripsAndABadStreamIsRefused) {
    ComRef<IOleObject> control = Create(ids::kPlayerWindowClassId);
    ComRef<IPersistStreamInit> persist;
    ASSERT_EQ(S_OK, control->QueryInterface(IID_IPersistStreamInit,
                                            reinterpret_cast<void**>(persist.Put())));
    ASSERT_EQ(S_OK, persist->InitNew());
    SIZEL extent = {};
    ASSERT_EQ(S_OK, control->GetExtent(DVASPECT_CONTENT, &extent));
    EXPECT_EQ(ids::kDefaultExtentWidth, extent.cx);
    EXPECT_EQ(ids::kDefaultExtentHeight, extent.cy);
    SIZEL changed = {4000, 3000};
    ASSERT_EQ(S_OK, control->SetExtent(DVASPECT_CONTENT, &changed));
    EXPECT_EQ(S_OK, persist->IsDirty());

    ComRef<IStream> stream;
    ASSERT_EQ(S_OK, CreateStreamOnHGlobal(nullptr, TRUE, stream.Put()));
    ASSERT_EQ(S_OK, persist->Save(stream.Get(), TRUE));
    EXPECT_EQ(S_FALSE, persist->IsDirty());

    ComRef<IOleObject> copy = Create(ids::kPlayerWindowClassId);
    ComRef<IPersistStreamInit> copyPersist;
    ASSERT_EQ(S_OK, copy->QueryInterface(IID_IPersistStreamInit,
                                         reinterpret_cast<void**>(copyPersist.Put())));
    LARGE_INTEGER start = {};
    // Save leaves the stream position at the end, so it is rewound before Load.
    stream->Seek(start, STREAM_SEEK_SET, nullptr);
    ASSERT_EQ(S_OK, copyPersist->Load(stream.Get()));
    ASSERT_EQ(S_OK, copy->GetExtent(DVASPECT_CONTENT, &extent));
    EXPECT_EQ(4000, extent.cx);
    EXPECT_EQ(3000, extent.cy);

    // Another magic, or a stream cut short, is refused and leaves the extent alone.
    const BYTE foreign[16] = {'X', 'X', 'X', 'X', 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
    const BYTE shortStream[8] = {'T', 'P', 'L', 'Y', 1, 0, 0, 0};
    for (const auto& bytes : {std::vector<BYTE>(foreign, foreign + 16),
                              std::vector<BYTE>(shortStream, shortStream + 8)}) {
        ComRef<IStream> bad;
        ASSERT_EQ(S_OK, CreateStreamOnHGlobal(nullptr, TRUE, bad.Put()));
        bad->Write(bytes.data(), static_cast<ULONG>(bytes.size()), nullptr);
        bad->Seek(start, STREAM_SEEK_SET, nullptr);
        EXPECT_EQ(STG_E_INVALIDHEADER, copyPersist->Load(bad.Get()));
    }
    // The extent loaded before must survive both failed loads.
    ASSERT_EQ(S_OK, copy->GetExtent(DVASPECT_CONTENT, &extent));
    EXPECT_EQ(4000, extent.cx);
}

// What plays, in the colours of the configuration, then in greys for the gray scheme; the
// screenshots show both.
TEST_F(PlayerControlTest, PaintsItsStateInTheColoursOfTheScheme) {
    // Writes a configuration with known colours to the temp folder; it is deleted at the end of
    // the test.
    wchar_t folder[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, folder);
    const std::wstring configuration = std::wstring(folder) + L"tamriconfig-test.xml";
    {
        std::ofstream file(configuration.c_str());
        file << "<tamriconfig><colors background=\"#14324A\" panel=\"#1F4F73\" "
                "text=\"#F2F6F8\" accent=\"#E8A33D\" muted=\"#9FB4C4\"/></tamriconfig>";
    }
    // The player stays connecting until the test says it plays.
    SetEnvironmentVariableW(L"PELBO_PLAYER_CONNECT_MS", L"600000");
    ComRef<IOleObject> control = CreateActive(ids::kPlayerWindowClassId);
    ComRef<IDispatch> core = CoreOf(control.Get());
    ASSERT_TRUE(core);
    using namespace ids::dispatch;
    // Return values are not checked here; only the painted result is.
    Call(core.Get(), kConfiguration, DISPATCH_PROPERTYPUT, {Text(configuration)});
    Call(core.Get(), kColourScheme, DISPATCH_PROPERTYPUT, {Text(L"colorfull")});
    Call(core.Get(), kNumber, DISPATCH_PROPERTYPUT, {Number(5)});
    Call(core.Get(), kName, DISPATCH_PROPERTYPUT, {Text(L"体育频道 HD")});
    Call(core.Get(), kMute, DISPATCH_METHOD, {Number(1)});
    Call(core.Get(), kSetText, DISPATCH_METHOD, {Number(0), Text(L"正在连接 体育频道 HD")});
    Call(core.Get(), kSetText, DISPATCH_METHOD, {Number(80), Text(L"topmost")});
    Call(core.Get(), kSetOption, DISPATCH_METHOD, {Text(L"enable"), Text(L"true")});
    Call(core.Get(), kSetOption, DISPATCH_METHOD,
         {Text(L"setepgurl"), Text(L"http://127.0.0.1:18080/wall")});
    Call(core.Get(), kSetOption, DISPATCH_METHOD, {Text(L"show"), Text(L"true")});
    ComRef<IDispatch> window;
    control->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(window.Put()));
    Call(window.Get(), ids::window::kPlayLive, DISPATCH_METHOD, {Text(L"p2p://channel/5")});
    // The connecting shot is taken after a 200 ms pause, so the control has painted.
    ASSERT_TRUE(PumpUntil([&] { return PlayState(core.Get()) == ids::play_state::kConnecting; }));
    PumpUntil([] { return false; }, 200);
    EXPECT_TRUE(SaveWindowShot(m_host, Screenshots() + L"player-window-connecting.bmp"));
    // Injected play-state event 5101 with argument 3 moves the player to kPlaying, since the long
    // connect time would otherwise keep it connecting.
    ASSERT_EQ(TRUE, Inject(WindowOf(control.Get()), {L"event", L"5101", L"3"}));
    ASSERT_TRUE(PumpUntil([&] { return PlayState(core.Get()) == ids::play_state::kPlaying; }));
    PumpUntil([] { return false; }, 200);

    // Beside the 16:9 picture is background, and the bottom bar is the panel: the
    // configured colours, then their greys.
    const tamriplayer::Layout layout = tamriplayer::LayOut(480, 280);
    // There must be a strip to the right of the picture; otherwise besideX would land on the
    // picture.
    ASSERT_LT(layout.picture.right, 479);
    // Midway between the picture's right edge and the right side, so picture.right 440 gives x
    // 460, and 40 pixels below the picture's top.
    const int besideX = (layout.picture.right + 480) / 2, besideY = layout.picture.top + 40;
    const int barX = (layout.stateText.left + layout.stateText.right) / 2;
    // The bottom row of the bar, below the middle of the state text.
    const int barY = layout.bar.bottom - 1;
    EXPECT_EQ(0x14324Au, DrawnColour(control.Get(), besideX, besideY));
    EXPECT_EQ(0x1F4F73u, DrawnColour(control.Get(), barX, barY));
    EXPECT_TRUE(SaveWindowShot(m_host, Screenshots() + L"player-window.bmp"));
    Call(core.Get(), kColourScheme, DISPATCH_PROPERTYPUT, {Text(L"gray")});
    PumpUntil([] { return false; }, 200);
    for (const POINT at : {POINT{besideX, besideY}, POINT{barX, barY}}) {
        const std::uint32_t gray = DrawnColour(control.Get(), at.x, at.y);
        EXPECT_NE(0x14324Au, gray);
        EXPECT_NE(0x1F4F73u, gray);
        // A grey has equal red, green and blue bytes, such as 0x3A3A3A.
        EXPECT_EQ(gray & 0xFF, (gray >> 8) & 0xFF);
        EXPECT_EQ(gray & 0xFF, (gray >> 16) & 0xFF);
    }
    EXPECT_TRUE(SaveWindowShot(m_host, Screenshots() + L"player-window-gray.bmp"));

    window.Reset();
    core.Reset();
    Shut(control);
    DeleteFileW(configuration.c_str());
}

// The clock on the picture is drawn again once a second while something plays and the
// picture is seen, and not at all while stopped, hidden or behind the full-screen picture;
// full screen covers the whole screen until the player leaves it.
TEST_F(PlayerControlTest, ClockRunsOnlyWhilePlayingAndSeenAndFullScreenCoversTheScreen) {
    ComRef<IOleObject> control = CreateActive(ids::kPlayerWindowClassId);
    ASSERT_TRUE(control);
    ComRef<IDispatch> core = CoreOf(control.Get());
    ASSERT_TRUE(core);
    HWND player = WindowOf(control.Get());
    ASSERT_NE(nullptr, player);
    // For 1.5 s while stopped, no timer message may reach the player window.
    EXPECT_EQ(0, ClockTicks(player, 1500)) << "stopped";

    ComRef<IDispatch> window;
    control->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(window.Put()));
    Call(window.Get(), ids::window::kPlayLive, DISPATCH_METHOD, {Text(L"p2p://channel/5")});
    ASSERT_TRUE(PumpUntil([&] { return PlayState(core.Get()) == ids::play_state::kPlaying; }));
    // At one tick per second, 2.6 s allows between one and three ticks, leaving room for timing.
    int ticks = ClockTicks(player, 2600);
    EXPECT_GE(ticks, 1) << "playing";
    EXPECT_LE(ticks, 3) << "playing";

    // Hidden: a tick already on its way may come, then none.
    ShowWindow(m_host, SW_HIDE);
    // The first 1.2 s are pumped without checking, so that a tick already queued can pass.
    ClockTicks(player, 1200);
    EXPECT_EQ(0, ClockTicks(player, 2200)) << "hidden";
    ShowWindow(m_host, SW_SHOWNA);
    EXPECT_GE(ClockTicks(player, 2200), 1) << "shown again";
    // The clock as its own repaints left it, for a person to look at.
    EXPECT_TRUE(SaveWindowShot(m_host, Screenshots() + L"player-window-clock.bmp"));

    using namespace ids::dispatch;
    Call(core.Get(), kFullScreen, DISPATCH_PROPERTYPUT, {Number(1)});
    // Full screen opens a separate top-level window owned by the host, found by its class.
    ASSERT_TRUE(PumpUntil([&] { return FullScreenWindow(m_host) != nullptr; }));
    HWND fullScreen = FullScreenWindow(m_host);
    RECT covered = {};
    GetWindowRect(fullScreen, &covered);
    EXPECT_EQ(0, covered.left);
    EXPECT_EQ(0, covered.top);
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), covered.right);
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), covered.bottom);
    EXPECT_TRUE(IsWindowVisible(fullScreen));
    EXPECT_TRUE(GetWindowLongW(fullScreen, GWL_EXSTYLE) & WS_EX_TOPMOST);
    // The player window stays where its container put it.
    EXPECT_EQ(m_host, GetParent(player));
    PumpUntil([] { return false; }, 200);
    EXPECT_TRUE(SaveWindowShot(fullScreen, Screenshots() + L"player-window-full-screen.bmp"));
    // Counts ticks for both windows in one loop, since ClockTicks watches only one; the embedded
    // window is allowed at most one tick, which may already have been queued.
    int embedded = 0;
    ticks = 0;
    const DWORD start = GetTickCount();
    while (GetTickCount() - start < 3200) {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (message.message == WM_TIMER) {
                if (message.hwnd == fullScreen) ++ticks;
                if (message.hwnd == player) ++embedded;
            }
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
    EXPECT_GE(ticks, 1) << "full screen";
    // 3.2 s at one tick per second allows up to four ticks.
    EXPECT_LE(ticks, 4) << "full screen";
    EXPECT_LE(embedded, 1) << "behind the full-screen picture";

    // Escape leaves full screen as the user would; the player reports it.
    SendMessageW(fullScreen, WM_KEYDOWN, VK_ESCAPE, 0);
    ASSERT_TRUE(PumpUntil([&] { return FullScreenWindow(m_host) == nullptr; }));
    VARIANT value;
    VariantInit(&value);
    ASSERT_EQ(S_OK, Call(core.Get(), kFullScreen, DISPATCH_PROPERTYGET, {}, &value));
    EXPECT_EQ(0, V_I4(&value));
    EXPECT_GE(ClockTicks(player, 2200), 1) << "out of full screen";

    // After stopping, 1.2 s are skipped before the 2.2 s that must pass with no ticks.
    Call(core.Get(), kStopAll, DISPATCH_METHOD, {});
    ASSERT_TRUE(PumpUntil([&] { return PlayState(core.Get()) == ids::play_state::kStopped; }));
    ClockTicks(player, 1200);
    EXPECT_EQ(0, ClockTicks(player, 2200)) << "stopped again";

    // Full screen ends with the player.
    Call(core.Get(), kFullScreen, DISPATCH_PROPERTYPUT, {Number(1)});
    ASSERT_TRUE(PumpUntil([&] { return FullScreenWindow(m_host) != nullptr; }));
    window.Reset();
    core.Reset();
    Shut(control);
    // Shut alone must take the full-screen window away.
    EXPECT_EQ(nullptr, FullScreenWindow(m_host));
}

// DllCanUnloadNow must answer S_OK before any object exists, S_FALSE while the control or its
// connection point lives, and S_OK again only after the last reference is gone.
TEST_F(PlayerControlTest, ReleasingEverythingLetsTheModuleUnload) {
    EXPECT_EQ(S_OK, m_canUnloadNow());
    ComRef<IOleObject> control = CreateActive(ids::kPlayerWindowClassId);
    ASSERT_TRUE(control);
    ComRef<IDispatch> core = CoreOf(control.Get());
    EventSink sink(m_events, nullptr);
    ComRef<IConnectionPoint> point;
    Advise(core.Get(), sink, point);
    EXPECT_EQ(S_FALSE, m_canUnloadNow());

    // The connection point keeps its object alive: the sink is dropped only with it.
    Shut(control);
    // After Shut, the site holds only its own reference.
    EXPECT_EQ(1, m_site->References());
    core.Reset();
    // Release returning 0 shows the test held the last reference to the control.
    EXPECT_EQ(0u, control.Detach()->Release());
    EXPECT_EQ(S_FALSE, m_canUnloadNow());
    // The point still holds the sink, so the sink counts 2 until the point is released.
    EXPECT_EQ(2, sink.References());
    EXPECT_EQ(0u, point.Detach()->Release());
    EXPECT_EQ(1, sink.References());
    EXPECT_EQ(S_OK, m_canUnloadNow());
}

}  // namespace
