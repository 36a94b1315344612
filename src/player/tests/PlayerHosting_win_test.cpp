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
#include "player/tests/StandInPlayer_win.h"
#include "res/resource.h"

namespace framework {
namespace {

using testing_templates::Control;
using testing_templates::Template;

using player_test::ToGuid;

// Renders the class id in the braced registry form that StringFromGUID2 writes, 38 characters plus
// the terminator, so 64 wide characters always fit; the template names each control's class by
// this text.
std::u16string ClassText(const player::ClassId& id) {
    wchar_t text[64] = {};
    StringFromGUID2(ToGuid(id), text, 64);
    return std::u16string(text, text + wcslen(text));
}

// Appends the 32-bit value low byte first: 2381, which is 0x94D, becomes the bytes 4D 09 00 00.
void PutLittleEndian(std::vector<uint8_t>& bytes, uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// The player's persisted state: its extent in HIMETRIC units.
std::vector<uint8_t> PlayerState(uint32_t width, uint32_t height) {
    // Sixteen bytes in a fixed order (magic, version, width, height); the test later expects the
    // window's journal to show them read back as "load stream 2381x1085".
    std::vector<uint8_t> bytes;
    PutLittleEndian(bytes, player::kPersistMagic);
    PutLittleEndian(bytes, player::kPersistVersion);
    PutLittleEndian(bytes, width);
    PutLittleEndian(bytes, height);
    return bytes;
}

// Each test runs between OLE initialisation and the player's shutdown; a failed OleInitialize or
// Start ends the test before any dialog exists.
class PlayerHostingTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(SUCCEEDED(OleInitialize(nullptr)));
        ASSERT_TRUE(m_player.Start(L"framework-player-journal"));
    }

    void TearDown() override {
        m_player.Stop();
        OleUninitialize();
        m_player.Unload();
    }

    std::vector<std::string> JournalOf(const std::string& prefix) const {
        return m_player.Journal(prefix);
    }

    player_test::StandInPlayer m_player;
};

// Returns lines.size() when the line is absent, so EXPECT_LT(IndexOf(...), size) checks presence,
// and an order check between two absent lines fails because both indices equal the size.
size_t IndexOf(const std::vector<std::string>& lines, const std::string& line) {
    for (size_t i = 0; i < lines.size(); ++i) {
        if (lines[i] == line) return i;
    }
    return lines.size();
}

class PlayerDialog : public CDialog {
public:
    // The player control is created visible and carries the persisted bytes; the event source has
    // style 0 and no data, so it is created hidden and the test expects it initialised fresh
    // ("init-new").
    PlayerDialog() : CDialog(0) {
        SetTemplate(Template(
            {Control(IDC_PLAYER, ClassText(player::kPlayerWindowClassId), WS_VISIBLE, 113, 5, 60,
                     25, PlayerState(2381, 1085)),
             Control(IDC_EVENT_SOURCE, ClassText(player::kEventSourceClassId), 0, 0, 0, 99, 31)}));
    }
    // Called from OnInitDialog once the template's controls exist; left empty, the dialog only
    // creates and destroys them.
    std::function<void(PlayerDialog&)> probe;

protected:
    BOOL OnInitDialog() override {
        BOOL result = CDialog::OnInitDialog();
        if (probe) probe(*this);
        // Destroying the window straight after the probe tears down both controls, whose teardown
        // steps the test then reads from the journal.
        DestroyWindow(m_hWnd);
        return result;
    }
};

TEST_F(PlayerHostingTest, TemplateHostsBothPlayerControlsAndTheyGoInOrder) {
    PlayerDialog dialog;
    // sourceShown starts true so the EXPECT_FALSE below fails rather than passes if the probe
    // never ran.
    bool playerShown = false, sourceShown = true;
    InvokeResult player;
    bool playerHasDispatch = false;
    dialog.probe = [&](PlayerDialog& d) {
        HWND window = d.GetDlgItem(IDC_PLAYER);
        HWND source = d.GetDlgItem(IDC_EVENT_SOURCE);
        ASSERT_NE(window, nullptr);
        ASSERT_NE(source, nullptr);
        // Reads the style bits of the windows actually created, so the check follows the styles
        // given in the template.
        playerShown = (GetWindowLongW(window, GWL_STYLE) & WS_VISIBLE) != 0;
        sourceShown = (GetWindowLongW(source, GWL_STYLE) & WS_VISIBLE) != 0;
        platform::ComPtr<IDispatch> control;
        d.GetControlUnknown(IDC_PLAYER)
            ->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(control.Put()));
        player = CallMethod(control.Get(), player::window::kGetPlayer);
        // Only a non-null VT_UNKNOWN result is asked for IDispatch; any other result leaves
        // playerHasDispatch false.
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
    // Both controls must finish in the same order: in-place deactivation, site cleared, close,
    // release. Release must be present; an earlier step that is missing takes the size as its
    // index and fails the comparison after it.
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
