// The stand-in player controls hosted from a dialog template, as the main window hosts them:
// the template's data becomes the player's persisted state, both controls activate, the
// player window hands out its automation object, and both go in the agreed order.

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "framework/Automation_win.h"
#include "framework/Dialog_win.h"
#include "framework/tests/TestTemplates_win.h"
#include "platform/ComPtr_win.h"
#include "player/PlayerDispatchIds.h"
#include "player/tests/PlayerJournal_win.h"
#include "res/resource.h"

namespace framework {
namespace {

using testing_templates::Control;
using testing_templates::Template;

GUID ToGuid(const player::ClassId& id) {
    GUID guid = {id.data1, id.data2, id.data3, {}};
    for (int i = 0; i < 8; ++i) guid.Data4[i] = id.data4[i];
    return guid;
}

std::u16string ClassText(const player::ClassId& id) {
    wchar_t text[64] = {};
    StringFromGUID2(ToGuid(id), text, 64);
    return std::u16string(text, text + wcslen(text));
}

void PutLittleEndian(std::vector<uint8_t>& bytes, uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// The player's persisted state: its extent in HIMETRIC units.
std::vector<uint8_t> PlayerState(uint32_t width, uint32_t height) {
    std::vector<uint8_t> bytes;
    PutLittleEndian(bytes, player::kPersistMagic);
    PutLittleEndian(bytes, player::kPersistVersion);
    PutLittleEndian(bytes, width);
    PutLittleEndian(bytes, height);
    return bytes;
}

class PlayerHostingTest : public ::testing::Test {
protected:
    using GetClassObject = HRESULT(WINAPI*)(REFCLSID, REFIID, void**);

    void SetUp() override {
        ASSERT_TRUE(SUCCEEDED(OleInitialize(nullptr)));
        wchar_t path[MAX_PATH] = {};
        GetModuleFileNameW(nullptr, path, MAX_PATH);
        std::wstring folder(path);
        folder = folder.substr(0, folder.find_last_of(L'\\') + 1) + L"Pelbo-Tamrix\\";
        m_module = LoadLibraryW((folder + L"TamriPlayer.ocx").c_str());
        ASSERT_NE(m_module, nullptr);
        auto getClassObject = reinterpret_cast<GetClassObject>(
            reinterpret_cast<void*>(GetProcAddress(m_module, "DllGetClassObject")));
        ASSERT_NE(getClassObject, nullptr);
        // The classes are offered to this process only: nothing is written to the registry.
        for (const player::ClassId* id :
             {&player::kPlayerWindowClassId, &player::kEventSourceClassId}) {
            platform::ComPtr<IUnknown> factory;
            ASSERT_EQ(getClassObject(ToGuid(*id), IID_IClassFactory,
                                     reinterpret_cast<void**>(factory.Put())),
                      S_OK);
            DWORD cookie = 0;
            ASSERT_EQ(CoRegisterClassObject(ToGuid(*id), factory.Get(), CLSCTX_INPROC_SERVER,
                                            REGCLS_MULTIPLEUSE, &cookie),
                      S_OK);
            m_cookies.push_back(cookie);
        }
        wchar_t temp[MAX_PATH] = {};
        GetTempPathW(MAX_PATH, temp);
        m_journal = std::wstring(temp) + L"framework-player-journal-" +
                    std::to_wstring(GetCurrentProcessId()) + L".txt";
        DeleteFileW(m_journal.c_str());
        SetEnvironmentVariableW(player::kJournalVariable, m_journal.c_str());
    }

    void TearDown() override {
        for (DWORD cookie : m_cookies) CoRevokeClassObject(cookie);
        SetEnvironmentVariableW(player::kJournalVariable, nullptr);
        DeleteFileW(m_journal.c_str());
        OleUninitialize();
        if (m_module) FreeLibrary(m_module);
    }

    std::vector<std::string> JournalOf(const std::string& prefix) const {
        return player_test::ReadPlayerJournal(m_journal, prefix);
    }

    HMODULE m_module = nullptr;
    std::vector<DWORD> m_cookies;
    std::wstring m_journal;
};

size_t IndexOf(const std::vector<std::string>& lines, const std::string& line) {
    for (size_t i = 0; i < lines.size(); ++i) {
        if (lines[i] == line) return i;
    }
    return lines.size();
}

class PlayerDialog : public CDialog {
public:
    PlayerDialog() : CDialog(0) {
        SetTemplate(Template(
            {Control(IDC_PLAYER, ClassText(player::kPlayerWindowClassId), WS_VISIBLE, 113, 5, 60,
                     25, PlayerState(2381, 1085)),
             Control(IDC_EVENT_SOURCE, ClassText(player::kEventSourceClassId), 0, 0, 0, 99, 31)}));
    }
    std::function<void(PlayerDialog&)> probe;

protected:
    BOOL OnInitDialog() override {
        BOOL result = CDialog::OnInitDialog();
        if (probe) probe(*this);
        DestroyWindow(m_hWnd);
        return result;
    }
};

TEST_F(PlayerHostingTest, TemplateHostsBothPlayerControlsAndTheyGoInOrder) {
    PlayerDialog dialog;
    bool playerShown = false, sourceShown = true;
    InvokeResult player;
    bool playerHasDispatch = false;
    dialog.probe = [&](PlayerDialog& d) {
        HWND window = d.GetDlgItem(IDC_PLAYER);
        HWND source = d.GetDlgItem(IDC_EVENT_SOURCE);
        ASSERT_NE(window, nullptr);
        ASSERT_NE(source, nullptr);
        playerShown = (GetWindowLongW(window, GWL_STYLE) & WS_VISIBLE) != 0;
        sourceShown = (GetWindowLongW(source, GWL_STYLE) & WS_VISIBLE) != 0;
        platform::ComPtr<IDispatch> control;
        d.GetControlUnknown(IDC_PLAYER)
            ->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(control.Put()));
        player = CallMethod(control.Get(), player::window::kGetPlayer);
        if (player.value.Type() == VT_UNKNOWN && player.value.Get().punkVal) {
            platform::ComPtr<IDispatch> automation;
            playerHasDispatch = SUCCEEDED(player.value.Get().punkVal->QueryInterface(
                IID_IDispatch, reinterpret_cast<void**>(automation.Put())));
        }
        player = InvokeResult();  // the player object goes before the dialog
    };
    dialog.DoModal();

    EXPECT_TRUE(playerShown);
    EXPECT_FALSE(sourceShown);
    EXPECT_TRUE(playerHasDispatch);
    const std::vector<std::string> window = JournalOf("window#");
    const std::vector<std::string> source = JournalOf("source#");
    EXPECT_LT(IndexOf(window, "load stream 2381x1085"), window.size());
    EXPECT_LT(IndexOf(source, "init-new"), source.size());
    for (const std::vector<std::string>* lines : {&window, &source}) {
        const size_t deactivated = IndexOf(*lines, "inplace-deactivate");
        const size_t cleared = IndexOf(*lines, "site cleared");
        const size_t closed = IndexOf(*lines, "close");
        const size_t released = IndexOf(*lines, "release");
        ASSERT_LT(released, lines->size());
        EXPECT_LT(deactivated, cleared);
        EXPECT_LT(cleared, closed);
        EXPECT_LT(closed, released);
    }
}

}  // namespace
}  // namespace framework
