#pragma once
// The stand-in player in a test process: its two classes offered to this process only
// (nothing is written to the registry), from the program folder the build assembles beside
// the tests, and its journal in a file of the test's own.

#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ComPtr_win.h"
#include "player/PlayerDispatchIds.h"
#include "player/tests/PlayerJournal_win.h"

namespace player_test {

inline GUID ToGuid(const player::ClassId& id) {
    GUID guid = {id.data1, id.data2, id.data3, {}};
    for (int i = 0; i < 8; ++i) guid.Data4[i] = id.data4[i];
    return guid;
}

// The program folder beside the test program, with a trailing backslash.
inline std::wstring TestProgramFolder() {
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring folder(path);
    return folder.substr(0, folder.find_last_of(L'\\') + 1) + L"Pelbo-Tamrix\\";
}

class StandInPlayer {
public:
    StandInPlayer() = default;
    StandInPlayer(const StandInPlayer&) = delete;
    StandInPlayer& operator=(const StandInPlayer&) = delete;
    ~StandInPlayer() { Stop(); }

    // Offers the classes and starts a journal named after `name` (COM must be up).
    ::testing::AssertionResult Start(const std::wstring& name) {
        using GetClassObject = HRESULT(WINAPI*)(REFCLSID, REFIID, void**);
        m_module = LoadLibraryW((TestProgramFolder() + L"TamriPlayer.ocx").c_str());
        if (!m_module) return ::testing::AssertionFailure() << "TamriPlayer.ocx did not load";
        auto getClassObject = reinterpret_cast<GetClassObject>(
            reinterpret_cast<void*>(GetProcAddress(m_module, "DllGetClassObject")));
        if (!getClassObject) return ::testing::AssertionFailure() << "no DllGetClassObject";
        for (const player::ClassId* id :
             {&player::kPlayerWindowClassId, &player::kEventSourceClassId}) {
            platform::ComPtr<IUnknown> factory;
            DWORD cookie = 0;
            if (getClassObject(ToGuid(*id), IID_IClassFactory,
                               reinterpret_cast<void**>(factory.Put())) != S_OK ||
                CoRegisterClassObject(ToGuid(*id), factory.Get(), CLSCTX_INPROC_SERVER,
                                      REGCLS_MULTIPLEUSE, &cookie) != S_OK) {
                return ::testing::AssertionFailure() << "a player class was not offered";
            }
            m_cookies.push_back(cookie);
        }
        wchar_t temp[MAX_PATH] = {};
        GetTempPathW(MAX_PATH, temp);
        m_journal =
            std::wstring(temp) + name + L"-" + std::to_wstring(GetCurrentProcessId()) + L".txt";
        DeleteFileW(m_journal.c_str());
        SetEnvironmentVariableW(player::kJournalVariable, m_journal.c_str());
        return ::testing::AssertionSuccess();
    }

    // Withdraws the classes and the journal; call before COM goes.
    void Stop() {
        for (DWORD cookie : m_cookies) CoRevokeClassObject(cookie);
        m_cookies.clear();
        if (!m_journal.empty()) {
            SetEnvironmentVariableW(player::kJournalVariable, nullptr);
            DeleteFileW(m_journal.c_str());
            m_journal.clear();
        }
    }
    // After COM has gone.
    void Unload() {
        if (m_module) FreeLibrary(m_module);
        m_module = nullptr;
    }

    std::vector<std::string> Journal(const std::string& prefix) const {
        return ReadPlayerJournal(m_journal, prefix);
    }

private:
    HMODULE m_module = nullptr;
    std::vector<DWORD> m_cookies;
    std::wstring m_journal;
};

}  // namespace player_test
