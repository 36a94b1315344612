// What a viewer sees of the stand-in player in the real program, in every skin and in the
// gray period: each play state, a muted player, and full screen over the whole screen.
// The pictures are for a person to look at; the checks are on full screen.
#include <windows.h>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "ClientScenario_win.h"
#include "Driver_win.h"
#include "ScenarioSupport_win.h"

namespace {

using e2e::CaseName;
using e2e::SetDword;
using e2e::SetString;
using e2e::Utf8;

using Journal = e2e::PlayerJournal;

const wchar_t* const kSettingsKey = L"Software\\Orvex\\Zereru\\Config\\Other";
const wchar_t* const kSkinKey = L"Software\\Orvex\\Zereru\\Config\\Skin";
const wchar_t* const kConnectVariable = L"PELBO_PLAYER_CONNECT_MS";
constexpr DWORD kWait = 15000;

struct LookCase {
    const char* name;
    DWORD skin;
    const wchar_t* folder;
    bool gray;
};

void PrintTo(const LookCase& c, std::ostream* out) { e2e::PrintCase(c, out); }

// The full-screen picture the player shows, owned by the main window.
HWND FullScreenPicture(HWND owner) {
    for (HWND window = FindWindowExW(nullptr, nullptr, L"TamriPlayerFullScreen", nullptr); window;
         window = FindWindowExW(nullptr, window, L"TamriPlayerFullScreen", nullptr)) {
        if (GetWindow(window, GW_OWNER) == owner && IsWindowVisible(window)) return window;
    }
    return nullptr;
}

class PlayerLook : public e2e::ClientScenario, public ::testing::WithParamInterface<LookCase> {
protected:
    PlayerLook() : ClientScenario(L"pelbo-e2e-look-journal") {}

    void SetUp() override {
        ClientScenario::SetUp();
        // The player stays connecting until the scenario says it plays.
        SetEnvironmentVariableW(kConnectVariable, L"600000");
        e2e::MouseMoveTo({2, 2});
    }

    void TearDown() override {
        ClientScenario::TearDown();
        SetEnvironmentVariableW(kConnectVariable, nullptr);
    }

    // Hands the player an injection and waits until the core has journalled `expect`.
    void InjectAndWait(const std::vector<std::wstring>& fields, const std::string& expect) {
        const size_t from = Mark();
        ASSERT_NO_FATAL_FAILURE(Inject(fields));
        ASSERT_TRUE(m_journal->WaitFor("core", expect, from, kWait))
            << Journal::Dump(m_journal->Lines(), from);
    }

    void Play(const std::wstring& kind, const std::wstring& address, const std::wstring& number,
              const std::wstring& name) {
        InjectAndWait({L"play", kind, address, number, name, L"", L"", L"", L""},
                      "event 5101 (7) sinks=1");
    }

    void Word(const std::wstring& word) {
        ASSERT_NO_FATAL_FAILURE(Inject({L"event", L"208", word, L"0", L"0"}));
        Settle();
    }

    // The picture once the client and the player have painted what they were told.
    void Shot(const std::wstring& state, const RECT& area) {
        SettleWindow();
        e2e::WaitUntil([] { return false; }, 300);
        const LookCase& c = GetParam();
        const std::wstring name =
            std::wstring(L"player-") + c.folder + (c.gray ? L"-gray-" : L"-") + state;
        EXPECT_TRUE(e2e::SaveScreenArea(area, e2e::ScreenshotFolder() + name + L".bmp"))
            << Utf8(name);
    }

    void ShotOfPlayer(const std::wstring& state) {
        RECT area = {};
        GetWindowRect(m_player, &area);
        Shot(state, area);
    }
};

TEST_P(PlayerLook, EveryPlayStateMutedAndFullScreen) {
    const LookCase& c = GetParam();
    SetDword(kSkinKey, L"skin", c.skin);
    if (c.gray) {
        SetString(kSettingsKey, L"GrayStartTime", L"2000-01-01 00:00:00");
        SetString(kSettingsKey, L"GrayEndTime", L"2999-12-31 23:59:59");
    }
    StartClient();
    if (HasFatalFailure()) return;
    ShotOfPlayer(L"stopped");

    Play(L"p2p", L"pelbo://live/1", L"1", L"体育综合");
    if (HasFatalFailure()) return;
    ShotOfPlayer(L"connecting");
    InjectAndWait({L"event", L"5101", L"3"}, "event 5101 (3) sinks=1");
    if (HasFatalFailure()) return;
    ShotOfPlayer(L"playing-live");

    Play(L"vod", L"http://127.0.0.1:18080/vod/final.mp4", L"12", L"决赛回放 巴塞罗那对皇家马德里");
    if (HasFatalFailure()) return;
    InjectAndWait({L"event", L"5101", L"3"}, "event 5101 (3) sinks=1");
    if (HasFatalFailure()) return;
    ShotOfPlayer(L"playing-on-demand");
    ASSERT_NO_FATAL_FAILURE(Inject({L"state", L"2"}));
    ShotOfPlayer(L"paused");
    InjectAndWait({L"event", L"5101", L"8"}, "event 5101 (8) sinks=1");
    if (HasFatalFailure()) return;
    ShotOfPlayer(L"ended");

    // The mute word is taken into the next play request.
    Word(L"mute");
    if (HasFatalFailure()) return;
    Play(L"p2p", L"pelbo://live/2", L"2", L"体育频道 HD");
    if (HasFatalFailure()) return;
    InjectAndWait({L"event", L"5101", L"3"}, "event 5101 (3) sinks=1");
    if (HasFatalFailure()) return;
    ShotOfPlayer(L"muted");

    // Full screen covers the whole screen, the task bar included, over the window, and the
    // player window stays in its place beneath it.
    RECT before = {};
    GetWindowRect(m_player, &before);
    ASSERT_NO_FATAL_FAILURE(Inject({L"fullscreen", L"1"}));
    ASSERT_TRUE(e2e::WaitUntil([&] { return FullScreenPicture(m_main) != nullptr; }, kWait));
    HWND picture = FullScreenPicture(m_main);
    RECT covered = {};
    GetWindowRect(picture, &covered);
    const RECT screen = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    EXPECT_TRUE(EqualRect(&covered, &screen))
        << covered.left << "," << covered.top << " " << covered.right << "x" << covered.bottom;
    EXPECT_TRUE(GetWindowLongW(picture, GWL_EXSTYLE) & WS_EX_TOPMOST);
    const POINT middle = {screen.right / 2, screen.bottom / 2};
    const POINT corner = {screen.right - 2, screen.bottom - 2};
    EXPECT_EQ(WindowFromPoint(middle), picture);
    EXPECT_EQ(WindowFromPoint(corner), picture);
    RECT after = {};
    GetWindowRect(m_player, &after);
    EXPECT_TRUE(EqualRect(&before, &after));
    Shot(L"full-screen", screen);

    ASSERT_NO_FATAL_FAILURE(Inject({L"fullscreen", L"0"}));
    EXPECT_TRUE(e2e::WaitUntil([&] { return FullScreenPicture(m_main) == nullptr; }, kWait));
}

const LookCase kLookCases[] = {
    {"Black", 0, L"black", false},
    {"Red", 1, L"red", false},
    {"Sport", 2, L"sport", false},
    {"BlackGrayPeriod", 0, L"black", true},
};

INSTANTIATE_TEST_SUITE_P(Skins, PlayerLook, ::testing::ValuesIn(kLookCases), CaseName<LookCase>);

}  // namespace
