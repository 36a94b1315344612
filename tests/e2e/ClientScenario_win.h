#pragma once
// The fixture every scenario of the running client starts from: no client left over from
// an earlier scenario, no pending or recorded update that would make the client offer it
// first, the window settings the scenarios change put back, and the stand-in player's
// journal open. It starts the real program from its folder, waits for what the window
// shows (the window, then the player's colour scheme, then the first wait for input), and
// ends the client through its own close when the scenario is over.
#include <windows.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Driver_win.h"

namespace e2e {

class ClientScenario : public ::testing::Test {
protected:
    // journalName: the stand-in player's journal of this scenario file.
    explicit ClientScenario(std::wstring journalName) : m_journalName(std::move(journalName)) {}

    void SetUp() override;
    void TearDown() override;

    // Starts the client and returns once its window shows (m_main); the player may still be
    // starting.
    void Launch(const std::wstring& arguments = {});
    // Starts the client and waits until the player is set up (its colour scheme is the last
    // step), its window is known (m_player) and the window first waits for input.
    void StartClient(const std::wstring& arguments = {});
    // Asks the window to close and expects the process to end.
    void CloseClient();

    size_t Mark() const { return m_journal->Lines().size(); }
    void Inject(const std::vector<std::wstring>& fields);
    // The player raises its events one by one, in order: once a marker event raised now is
    // in the journal, the window is done with every event before it.
    void Settle();
    // Waits until the window's rectangle stops changing (a size or a restore animates
    // through several positions on some systems), then lets the client finish painting.
    void SettleWindow();

    // The window settings scenarios change; deleted before and after each scenario.
    static void ResetWindowSettings();

    Process m_client;
    std::unique_ptr<PlayerJournal> m_journal;
    HWND m_main = nullptr;
    HWND m_player = nullptr;

private:
    std::wstring m_journalName;
};

}  // namespace e2e
