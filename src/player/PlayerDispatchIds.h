#pragma once
// Dispatch ids of the player control and of its automation object, the ids of its events
// and the values they carry, in one place for the player window and for the player itself.
// The same number can mean two things: 12 and 13 on the player window are not 12 and 13 on
// the player's automation object, so each target has its own names.

#include <cstdint>

namespace player {

// Identities of the player's classes and of its event interface, in the GUID layout
// (Data1, Data2, Data3, Data4[8]) so that Windows code can copy them into a GUID.
struct ClassId {
    std::uint32_t data1;
    std::uint16_t data2;
    std::uint16_t data3;
    std::uint8_t data4[8];
};

// The player window that the main window shows (control 1012).
constexpr ClassId kPlayerWindowClassId = {
    0xC728DAB8, 0xFDF5, 0x4CD7, {0x89, 0xDD, 0x87, 0x9D, 0x25, 0x79, 0x4C, 0x77}};
// The hidden control that reads its configuration from the site's property bag (control 1001).
constexpr ClassId kEventSourceClassId = {
    0x8821A59C, 0xA115, 0x430B, {0x9F, 0x0D, 0x08, 0x9D, 0xB4, 0xF8, 0xB7, 0xF3}};
// `_KvPlayerEvents`, the dispatch interface through which the player raises its events.
constexpr ClassId kPlayerEventsInterfaceId = {
    0x8821A59D, 0xA115, 0x430B, {0x9F, 0x0D, 0x08, 0x9D, 0xB4, 0xF8, 0xB7, 0xF3}};

// Calls on the player window.
namespace window {
constexpr std::int32_t kPlayLive = 12;   // method (BSTR address) -> VT_BOOL
constexpr std::int32_t kStopLive = 13;   // method ()
constexpr std::int32_t kGetPlayer = 29;  // method () -> VT_UNKNOWN, the automation object
}  // namespace window

// Calls on the player's automation object (returned by window::kGetPlayer).
namespace dispatch {
constexpr std::int32_t kLookBackAddress = 1;      // put BSTR "lback://..."
constexpr std::int32_t kFullScreen = 2;           // get / put I4, 1 = full screen
constexpr std::int32_t kNumber = 11;              // put I4
constexpr std::int32_t kName = 12;                // put BSTR display name
constexpr std::int32_t kConfiguration = 13;       // put BSTR configuration file path
constexpr std::int32_t kPlayState = 15;           // get I4, see PlayState
constexpr std::int32_t kReconfigure = 21;         // put BSTR configuration file path (skin change)
constexpr std::int32_t kColourScheme = 22;        // put BSTR kSchemeGray or kSchemeColourful
constexpr std::int32_t kStopOnDemand = 102;       // method (): on-demand and look-back stop
constexpr std::int32_t kStopAll = 104;            // method (): the window goes to the tray
constexpr std::int32_t kMute = 111;               // method (I4 flag)
constexpr std::int32_t kPlayOnDemand = 127;       // method (BSTR address)
constexpr std::int32_t kSetText = 130;            // method (I4 code, BSTR text), see TextCode
constexpr std::int32_t kSetPlayParameter = 131;   // method (I4 index, BSTR value)
constexpr std::int32_t kSetExtraParameter = 132;  // method (BSTR value)
constexpr std::int32_t kSetOption = 133;          // method (BSTR name, BSTR value)
}  // namespace dispatch

// Events on `_KvPlayerEvents`, each with a fixed argument count.
namespace event {
constexpr std::int32_t kCommand = 208;           // (BSTR word, I4 x, I4 y)
constexpr std::int32_t kOpenStateChange = 5001;  // (I4 state)
constexpr std::int32_t kPlayStateChange = 5101;  // (I4 state)
constexpr std::int32_t kMousePress = 6510;       // (I4 button, I4 shift, I4 x, I4 y)
}  // namespace event

namespace play_state {
constexpr std::int32_t kStopped = 1;
constexpr std::int32_t kPlaying = 3;
constexpr std::int32_t kConnecting = 7;
constexpr std::int32_t kEnded = 8;
}  // namespace play_state

// Open states 22 to 24 mean the item is open; the player reports kMediaOpen.
namespace open_state {
constexpr std::int32_t kOpening = 21;
constexpr std::int32_t kMediaOpen = 22;
constexpr std::int32_t kFirstOpen = 22;
constexpr std::int32_t kLastOpen = 24;
}  // namespace open_state

// Codes of dispatch::kSetText.
namespace text_code {
constexpr std::int32_t kConnecting = 0;
constexpr std::int32_t kConnectingLive = 1;
constexpr std::int32_t kTopmost = 80;  // text "topmost" or "notopmost"
}  // namespace text_code

// Index of dispatch::kSetPlayParameter that clears the play parameters (value "reset").
constexpr std::int32_t kPlayParameterReset = 80;

constexpr const wchar_t kSchemeGray[] = L"gray";
constexpr const wchar_t kSchemeColourful[] = L"colorfull";
constexpr const wchar_t kTopmostOn[] = L"topmost";
constexpr const wchar_t kTopmostOff[] = L"notopmost";
constexpr const wchar_t kOptionGuideAddress[] = L"setepgurl";
constexpr const wchar_t kOptionGuideShown[] = L"show";
constexpr const wchar_t kOptionGuideEnabled[] = L"enable";
constexpr const wchar_t kLookBackPrefix[] = L"lback://";

// WM_COPYDATA sent to a player window with this dwData is a test or demo injection: the
// data is UTF-16 text, fields separated by a null character, the first field the verb:
//   event 208 WORD X Y | event 5001 STATE | event 5101 STATE | event 6510 BUTTON SHIFT X Y
//   state STATE                    sets the play state (dispatch::kPlayState), no event
//   play KIND ADDRESS NUMBER NAME P1 P2 P3 P4
//                                  sends the play-request message to the top-level window
// The window answers TRUE when it carried the injection out.
constexpr std::uintptr_t kInjectionTag = 0x504C4A31;  // "PLJ1"

// The environment variable that names the player's journal file (one UTF-8 line per call,
// event and lifecycle step, appended and flushed at once).
constexpr const wchar_t kJournalVariable[] = L"PELBO_PLAYER_JOURNAL";

// Initial state persisted for the player window (IPersistStreamInit), little-endian:
// magic, format version, extent width and height in HIMETRIC units (32 bits each).
constexpr std::uint32_t kPersistMagic = 0x594C5054;  // "TPLY"
constexpr std::uint32_t kPersistVersion = 1;
constexpr std::uint32_t kPersistSize = 16;
constexpr std::int32_t kDefaultExtentWidth = 2381;
constexpr std::int32_t kDefaultExtentHeight = 1085;

}  // namespace player
