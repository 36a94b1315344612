/*
 * Provides the fixture behind each client scenario: before and after every scenario it closes any
 * leftover client and deletes the window settings and the update and setup registry data under the
 * current user. Starting happens in stages: Launch waits for the main window, StartClient then
 * polls the player journal for a core line beginning "put 22 (", finds the player child window and
 * waits for input idle. Settle and SettleWindow let scenarios wait for the player's events or the
 * window's geometry to finish before checking. TearDown closes the client through WM_CLOSE and
 * kills it if it has not exited within 5 seconds.
 */
#include "ClientScenario_win.h"

namespace e2e {

namespace {

const wchar_t* const kProductKey = L"Software\\Orvex\\Zereru";
const wchar_t* const kSettingsKey = L"Software\\Orvex\\Zereru\\Config\\Other";
const wchar_t* const kSkinKey = L"Software\\Orvex\\Zereru\\Config\\Skin";
const wchar_t* const kMainTitle = L"Pelbo-Tamrix客户端";
constexpr int kPlayerId = 1012;
// Milliseconds, used for every wait below.
constexpr DWORD kWait = 15000;

RECT WindowRect(HWND window) {
    RECT rect = {};
    GetWindowRect(window, &rect);
    return rect;
}

}  // namespace

void ClientScenario::SetUp() {
    // A client left over from an earlier scenario would take the single instance.
    if (HWND stray = WaitForWindow(kMainTitle, 0)) {
        PostMessageW(stray, WM_CLOSE, 0, 0);
        // This only gives the old window half a second to go; its exit is not checked.
        Sleep(500);
    }
    ResetWindowSettings();
    // Downloads a demo run left behind would have the client offer an update first.
    RegDeleteTreeW(HKEY_CURRENT_USER, (std::wstring(kProductKey) + L"\\Upd").c_str());
    RegDeleteTreeW(HKEY_CURRENT_USER, (std::wstring(kProductKey) + L"\\SetupInfo").c_str());
    m_journal = std::make_unique<PlayerJournal>(m_journalName);
}

void ClientScenario::TearDown() {
    if (m_client.Running()) {
        // Matching on the process id keeps a same-titled window of another process from being
        // closed.
        if (HWND main = WaitForWindow(kMainTitle, 0, m_client.Id())) {
            PostMessageW(main, WM_CLOSE, 0, 0);
        }
        if (!m_client.WaitForExit(5000)) m_client.Kill();
    }
    m_journal.reset();
    ResetWindowSettings();
    RegDeleteTreeW(HKEY_CURRENT_USER, (std::wstring(kProductKey) + L"\\SetupInfo").c_str());
}

void ClientScenario::ResetWindowSettings() {
    for (const wchar_t* name : {L"CloseAction", L"GrayStartTime", L"GrayEndTime"}) {
        RegDeleteKeyValueW(HKEY_CURRENT_USER, kSettingsKey, name);
    }
    RegDeleteKeyValueW(HKEY_CURRENT_USER, kSkinKey, L"skin");
}

void ClientScenario::Launch(const std::wstring& arguments) {
    ASSERT_TRUE(m_client.Start(ProgramExe(), arguments));
    m_main = WaitForWindow(kMainTitle, kWait, m_client.Id());
    ASSERT_NE(m_main, nullptr);
}

void ClientScenario::StartClient(const std::wstring& arguments) {
    ASSERT_NO_FATAL_FAILURE(Launch(arguments));
    // The window may be found before it is shown, so visibility is awaited separately.
    ASSERT_TRUE(WaitUntil([&] { return IsWindowVisible(m_main) != FALSE; }, kWait));
    ASSERT_TRUE(WaitUntil(
        [&] {
            const std::vector<PlayerJournal::Line> lines = m_journal->Lines();
            for (const PlayerJournal::Line& line : lines) {
                // This is a prefix match: an object such as "core2" also counts, while one shorter
                // than four characters never does.
                if (line.object.compare(0, 4, "core") == 0 &&
                    line.text.compare(0, 8, "put 22 (") == 0) {
                    return true;
                }
            }
            return false;
        },
        kWait))
        << PlayerJournal::Dump(m_journal->Lines());
    m_player = GetDlgItem(m_main, kPlayerId);
    ASSERT_NE(m_player, nullptr);
    // Start-up is over when the window first waits for input, as a person would see it.
    ASSERT_EQ(WaitForInputIdle(m_client.Handle(), kWait), 0u);
}

void ClientScenario::CloseClient() {
    // This lets CloseClient work even if m_main was never set.
    HWND main = m_main ? m_main : WaitForWindow(kMainTitle, kWait, m_client.Id());
    ASSERT_NE(main, nullptr);
    PostMessageW(main, WM_CLOSE, 0, 0);
    EXPECT_TRUE(m_client.WaitForExit(kWait));
}

void ClientScenario::Inject(const std::vector<std::wstring>& fields) {
    ASSERT_TRUE(InjectIntoPlayer(m_player, fields));
}

void ClientScenario::Settle() {
    // The mark is taken before injecting so only newer lines count: with 12 lines now, the wait
    // looks from index 12 on.
    const size_t from = Mark();
    Inject({L"event", L"5001", L"0"});
    ASSERT_TRUE(m_journal->WaitFor("core", "event 5001 (0) sinks=1", from, kWait))
        << PlayerJournal::Dump(m_journal->Lines(), from);
}

void ClientScenario::SettleWindow() {
    RECT last = WindowRect(m_main);
    for (int stable = 0; stable < 3;) {
        // The predicate never holds, so this only pauses about 60 ms between readings.
        WaitUntil([] { return false; }, 60);
        const RECT now = WindowRect(m_main);
        // Any change resets the count, so three equal readings in a row are needed.
        stable = EqualRect(&now, &last) ? stable + 1 : 0;
        last = now;
    }
    DWORD_PTR answer = 0;
    // Returns once the window's thread has handled the earlier messages, or early if it is hung;
    // the result is ignored.
    SendMessageTimeoutW(m_main, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, kWait, &answer);
    WaitForInputIdle(m_client.Handle(), kWait);
}

}  // namespace e2e
