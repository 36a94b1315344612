/*
 * Tests the choice logic behind the close prompt and the settings dialog against the in-memory
 * fake platform: which close action is preselected and stored, how skins map to the three skin
 * slots and which slot is checked, how the log-on command is built and recognised, and that
 * writing settings touches only what the user changed. Each fixture test builds a ConfigStore over
 * the fake's services. Registry values are seeded with PutDword or PutString and read back with
 * GetDword or GetString, and warnings are counted from the fake's recorded message calls.
 * Table-driven tests reset the keys they use at the top of each iteration because the fixture
 * lives across all cases of one test.
 */
#include "dialogs/DialogChoices.h"

#include <gtest/gtest.h>

#include <functional>

#include "platform/fakes/FakePlatform.h"

namespace dialogs {
namespace {

using platform::RegRoot;
constexpr RegRoot kUser = RegRoot::CurrentUser;
// Registry paths keep their trailing backslash, and values written by the code under test are
// looked up at exactly these strings, so a path mismatch shows up as nullopt from every lookup.
const std::wstring kOther = L"Software\\Orvex\\Zereru\\Config\\Other\\";
const std::wstring kSkin = L"Software\\Orvex\\Zereru\\Config\\Skin\\";
const std::wstring kRun = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run\\";
const std::wstring kProgram = L"C:\\Program Files\\Pelbo Tamrix\\Pelbo-Tamrix.exe";
// The log-on command the tests expect to be written: the program path in double quotes, then the
// /start switch.
const std::wstring kQuoted = L"\"" + kProgram + L"\" /start";

// Each skin is named "skin<id>", so the other-slot checks can derive the expected name from the id
// alone; the third field is the same for every entry and is never checked.
skin::SkinList Skins(std::initializer_list<std::int32_t> ids) {
    skin::SkinList list;
    for (std::int32_t id : ids)
        list[id] = skin::ThemeEntry{id, L"skin" + std::to_wstring(id), L"f"};
    return list;
}

class DialogChoicesTest : public ::testing::Test {
protected:
    // Both keys are created and their handles closed at once, so each test starts with the Other
    // and Run keys present but holding no values.
    DialogChoicesTest() {
        fake.Registry().CreateKey(kUser, kOther, &m_key);
        fake.Registry().CloseKey(m_key);
        fake.Registry().CreateKey(kUser, kRun, &m_key);
        fake.Registry().CloseKey(m_key);
    }
    std::optional<std::uint32_t> Dword(const std::wstring& key, const wchar_t* name) {
        return fake.Registry().GetDword(kUser, key, name);
    }
    // Every message-box call the fake recorded counts, and failed writes surface as exactly such
    // calls.
    std::size_t Warnings() { return fake.Messages().Calls().size(); }

    platform::FakePlatform fake;
    // Members are initialised in declaration order, so `fake` must stay declared above `config`,
    // which takes its services.
    settings::ConfigStore config{fake.Services(), L"Pelbo-Tamrix"};
    platform::RegKey m_key = nullptr;
};

// Only a stored 1 preselects exit; an absent value, 0, 2 and an unknown 7 all leave exit
// unselected.
TEST_F(DialogChoicesTest, ClosePromptPreselectsExitOnlyForStoredExit) {
    struct Case {
        const char* name;
        std::optional<std::uint32_t> stored;
        bool exit;
    } cases[] = {{"absent", std::nullopt, false},
                 {"ask", 0, false},
                 {"exit", 1, true},
                 {"tray", 2, false},
                 {"unknown", 7, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Deleting the whole key each round keeps the absent case from seeing the previous case's
        // value.
        fake.Registry().DeleteTree(kUser, kOther);
        if (c.stored) fake.Registry().PutDword(kUser, kOther, L"CloseAction", *c.stored);
        EXPECT_EQ(ClosePromptPreselectsExit(config), c.exit);
    }
}

// With remember off the stored 0 stays untouched; with it on, exit stores 1 and tray stores 2. The
// return value is the exit choice in every case.
TEST_F(DialogChoicesTest, ClosePromptStoresTheChoiceOnlyWhenAskedTo) {
    struct Case {
        const char* name;
        bool exit, remember;
        std::optional<std::uint32_t> stored;
    } cases[] = {{"exit once", true, false, 0},
                 {"tray once", false, false, 0},
                 {"exit remembered", true, true, 1},
                 {"tray remembered", false, true, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fake.Registry().PutDword(kUser, kOther, L"CloseAction", 0);
        EXPECT_EQ(ConfirmClosePrompt(config, c.exit, c.remember), c.exit);
        EXPECT_EQ(Dword(kOther, L"CloseAction"), c.stored);
    }
    EXPECT_EQ(Warnings(), 0u);
}

// Deleting the key first shows that a remembered tray choice recreates it; after that, a denied
// write keeps the earlier 2, still returns the exit chosen for this one close, and warns exactly
// once.
TEST_F(DialogChoicesTest, ClosePromptCreatesAMissingKeyAndWarnsWhenTheWriteFails) {
    fake.Registry().DeleteTree(kUser, kOther);
    EXPECT_FALSE(ConfirmClosePrompt(config, false, true));
    EXPECT_EQ(Dword(kOther, L"CloseAction"), 2u);
    // From here on every value write fails with access denied.
    fake.Registry().FailValueWrites(platform::kRegAccessDenied);
    EXPECT_TRUE(ConfirmClosePrompt(config, true, true));  // the choice still holds once
    EXPECT_EQ(Dword(kOther, L"CloseAction"), 2u);
    EXPECT_EQ(Warnings(), 1u);
}

// The first slot shows id 0 and the second id 1; the other slot shows the largest remaining id,
// e.g. 9 out of {0, 1, 5, 9}. A stored value checks a slot only if that slot is visible and holds
// exactly that id; with nothing stored the first slot is checked if visible. Stored values past
// the signed range never match: 0xFFFFFFFC is not taken for -4, and 0x80000002 is not taken for 2.
TEST(SkinChoices, VisibleChoicesAndTheOneChecked) {
    struct Case {
        const char* name;
        skin::SkinList list;
        std::optional<std::uint32_t> stored;
        std::array<bool, 3> visible;
        std::int32_t otherId;
        std::optional<SkinSlot> checked;
    } cases[] = {
        {"three skins, third stored", Skins({0, 1, 2}), 2, {true, true, true}, 2, kSkinSlotOther},
        {"three skins, none stored",
         Skins({0, 1, 2}),
         std::nullopt,
         {true, true, true},
         2,
         kSkinSlotFirst},
        {"two skins hide the third", Skins({0, 1}), 1, {true, true, false}, 0, kSkinSlotSecond},
        {"stored skin without a choice", Skins({0, 1}), 2, {true, true, false}, 0, std::nullopt},
        {"largest other id wins", Skins({0, 1, 5, 9}), 9, {true, true, true}, 9, kSkinSlotOther},
        {"a smaller other id is not shown",
         Skins({0, 1, 5, 9}),
         5,
         {true, true, true},
         9,
         std::nullopt},
        {"no first skin, none stored",
         Skins({1, 2}),
         std::nullopt,
         {false, true, true},
         2,
         std::nullopt},
        {"negative id", Skins({-4, 0}), 0xFFFFFFFCu, {true, false, true}, -4, std::nullopt},
        {"stored past the id range",
         Skins({0, 1, 2}),
         0x80000002u,
         {true, true, true},
         2,
         std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SkinChoices choices = LayOutSkinChoices(c.list);
        for (int slot = 0; slot < kSkinSlotCount; ++slot) {
            EXPECT_EQ(choices[slot].visible, c.visible[slot]) << "slot " << slot;
        }
        // The id and name of the other slot only matter when it is shown; with two skins it is
        // hidden and its contents are not checked.
        if (c.visible[kSkinSlotOther]) {
            EXPECT_EQ(choices[kSkinSlotOther].id, c.otherId);
            EXPECT_EQ(choices[kSkinSlotOther].name, L"skin" + std::to_wstring(c.otherId));
        }
        EXPECT_EQ(CheckedSkinSlot(choices, c.stored), c.checked);
    }
}

// The command is the quoted path plus " /start", and at most 259 units long: a 250-unit path gives
// 2 quotes + 250 + 7 = 259, and one more unit is refused. A path that was not read whole, or an
// empty one, yields no command.
TEST(LogOnCommand, QuotesThePathAndRefusesWhatCannotBeStoredWhole) {
    EXPECT_EQ(LogOnCommand(kProgram), kQuoted);
    EXPECT_EQ(LogOnCommand(std::nullopt), std::nullopt);  // path not read whole
    EXPECT_EQ(LogOnCommand(std::wstring()), std::nullopt);
    const std::wstring longest = L"C:\\" + std::wstring(243, L'p') + L".exe";  // 250 units
    ASSERT_EQ(LogOnCommand(longest).value_or(L"").size(), 259u);
    EXPECT_EQ(LogOnCommand(longest + L"x"), std::nullopt);  // could not be read back
}

// Accepted forms are the quoted path with the switch, the unquoted path with the switch, and the
// bare unquoted path. The path must be this exact program at the very start, so another folder, a
// longer file name, a different program first, an unclosed quote and an empty value are all
// rejected.
TEST(LogOnCommand, RecognisesThisProgramInTheQuotedAndTheOlderForm) {
    struct Case {
        const char* name;
        std::wstring command;
        bool starts;
    } cases[] = {
        {"quoted", kQuoted, true},
        {"older unquoted", kProgram + L" /start", true},
        {"older without switch", kProgram, true},
        {"another copy", L"\"C:\\Other\\Pelbo-Tamrix.exe\" /start", false},
        {"a longer name", L"\"" + kProgram + L".old\" /start", false},
        {"unquoted longer name", kProgram + L".old /start", false},
        {"another program first", L"C:\\evil.exe " + kProgram + L" /start", false},
        {"open quote", L"\"" + kProgram + L" /start", false},
        {"empty", L"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(LogOnCommandStarts(c.command, kProgram), c.starts);
    }
}

// Each case reads the settings as the dialog would show them, applies the user's edits, and
// writes. Values that were shown as stored and left alone are not rewritten. A stored 0 reads as
// "not exit" and is written as 2 on OK. A skin id outside the list is kept, and the first
// remembered skin goes in when none was stored. Switching log-on on replaces another copy's value
// with this program's quoted form, and an older unquoted value of this program stays until log-on
// is switched off.
TEST_F(DialogChoicesTest, SettingsWriteOnlyWhatChanged) {
    struct Case {
        const char* name;
        std::optional<std::uint32_t> closeAction, skin;
        std::optional<std::wstring> run;
        // Changes the user makes to what was shown; null: OK at once.
        std::function<void(SettingsChosen&)> change;
        std::optional<std::uint32_t> closeAfter, skinAfter;
        std::optional<std::wstring> runAfter;
    } cases[] = {
        {"ask becomes tray on OK", 0, 0, std::nullopt, nullptr, 2, 0, std::nullopt},
        {"tray stays", 2, 1, std::nullopt, nullptr, 2, 1, std::nullopt},
        {"nothing stored writes nothing", std::nullopt, std::nullopt, std::nullopt, nullptr,
         std::nullopt, std::nullopt, std::nullopt},
        {"exit chosen", 2, 0, std::nullopt, [](SettingsChosen& c) { c.exitOnClose = true; }, 1, 0,
         std::nullopt},
        {"skin chosen", 2, 0, std::nullopt,
         [](SettingsChosen& c) { c.checkedSkin = kSkinSlotOther; }, 2, 2, std::nullopt},
        {"first skin chosen when none stored", 2, std::nullopt, std::nullopt,
         [](SettingsChosen& c) { c.checkedSkin = kSkinSlotSecond; }, 2, 1, std::nullopt},
        {"unlisted skin kept", 2, 7, std::nullopt, nullptr, 2, 7, std::nullopt},
        {"log-on on", 2, 0, std::nullopt, [](SettingsChosen& c) { c.startAtLogOn = true; }, 2, 0,
         kQuoted},
        {"another copy replaced", 2, 0, L"C:\\Old\\Pelbo-Tamrix.exe /start",
         [](SettingsChosen& c) { c.startAtLogOn = true; }, 2, 0, kQuoted},
        {"older value kept", 2, 0, kProgram + L" /start", nullptr, 2, 0, kProgram + L" /start"},
        {"older value removed", 2, 0, kProgram + L" /start",
         [](SettingsChosen& c) { c.startAtLogOn = false; }, 2, 0, std::nullopt},
    };
    const skin::SkinList list = Skins({0, 1, 2});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every round starts from empty keys, with the Run key recreated so a log-on write finds
        // it present.
        fake.Registry().DeleteTree(kUser, kOther);
        fake.Registry().DeleteTree(kUser, kSkin);
        fake.Registry().DeleteTree(kUser, kRun);
        fake.Registry().CreateKey(kUser, kRun, &m_key);
        fake.Registry().CloseKey(m_key);
        if (c.closeAction) fake.Registry().PutDword(kUser, kOther, L"CloseAction", *c.closeAction);
        if (c.skin) fake.Registry().PutDword(kUser, kSkin, L"Skin", *c.skin);
        if (c.run) fake.Registry().PutString(kUser, kRun, L"Pelbo", *c.run);

        const SettingsShown shown = ReadSettings(config, list, kProgram);
        // Starting from exactly what was shown makes a null change stand for OK pressed without
        // any edit.
        SettingsChosen chosen{shown.exitOnClose, shown.checkedSkin, shown.startAtLogOn};
        if (c.change) c.change(chosen);
        WriteSettings(config, shown, chosen, kProgram);

        EXPECT_EQ(Dword(kOther, L"CloseAction"), c.closeAfter);
        EXPECT_EQ(Dword(kSkin, L"Skin"), c.skinAfter);
        EXPECT_EQ(fake.Registry().GetString(kUser, kRun, L"Pelbo"), c.runAfter);
    }
    EXPECT_EQ(Warnings(), 0u);
}

// A user without write rights sees a warning for any write: OK without a change shows none.
TEST_F(DialogChoicesTest, SettingsUnchangedWriteNothing) {
    struct Case {
        const char* name;
        std::optional<std::uint32_t> closeAction, skin;
        std::optional<std::wstring> run;
    } cases[] = {
        {"tray, second skin, log-on", 2, 1, kQuoted},
        {"exit, third skin, older log-on", 1, 2, kProgram + L" /start"},
        {"nothing stored", std::nullopt, std::nullopt, std::nullopt},
        {"unlisted skin", 2, 9, std::nullopt},
    };
    const skin::SkinList list = Skins({0, 1, 2});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fake.Registry().DeleteTree(kUser, kOther);
        fake.Registry().DeleteTree(kUser, kSkin);
        fake.Registry().DeleteTree(kUser, kRun);
        if (c.closeAction) fake.Registry().PutDword(kUser, kOther, L"CloseAction", *c.closeAction);
        if (c.skin) fake.Registry().PutDword(kUser, kSkin, L"Skin", *c.skin);
        if (c.run) fake.Registry().PutString(kUser, kRun, L"Pelbo", *c.run);
        // Seeding happens before this switch, so only ReadSettings and WriteSettings run against
        // the read-only registry, and any write they attempt would add a warning.
        fake.Registry().SetReadOnly(true);
        const SettingsShown shown = ReadSettings(config, list, kProgram);
        WriteSettings(config, shown, {shown.exitOnClose, shown.checkedSkin, shown.startAtLogOn},
                      kProgram);
        // Switched back so the next round's deletes and puts succeed.
        fake.Registry().SetReadOnly(false);
        EXPECT_EQ(Warnings(), 0u);
    }
}

// The box is shown checked only when the Run value names this program. A 300-character value
// counts as not this program's, and an unknown program path never shows it checked.
TEST_F(DialogChoicesTest, LogOnStateShownFromTheRunValue) {
    struct Case {
        const char* name;
        std::optional<std::wstring> run;
        std::optional<std::wstring> program;
        bool shown;
    } cases[] = {
        {"quoted", kQuoted, kProgram, true},
        {"older", kProgram + L" /start", kProgram, true},
        {"another copy", L"\"C:\\Old\\Pelbo-Tamrix.exe\" /start", kProgram, false},
        {"absent", std::nullopt, kProgram, false},
        {"too long to read", std::wstring(300, L'x'), kProgram, false},
        {"program path unknown", kQuoted, std::nullopt, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fake.Registry().DeleteTree(kUser, kRun);
        if (c.run) fake.Registry().PutString(kUser, kRun, L"Pelbo", *c.run);
        EXPECT_EQ(ReadSettings(config, {}, c.program).startAtLogOn, c.shown);
    }
}

// Switching log-on on without a whole program path writes no Run value and warns once. Switching
// it off after the value was removed elsewhere warns once more. An open-key count of zero shows
// that every registry handle opened along the way was closed.
TEST_F(DialogChoicesTest, LogOnFailuresWarnOnceAndWriteNothingPartial) {
    const skin::SkinList list = Skins({0, 1});
    // A nullopt program path stands for a path that could not be read whole.
    SettingsShown shown = ReadSettings(config, list, std::nullopt);
    SettingsChosen chosen{shown.exitOnClose, shown.checkedSkin, true};
    WriteSettings(config, shown, chosen, std::nullopt);  // path not read whole
    EXPECT_EQ(fake.Registry().GetString(kUser, kRun, L"Pelbo"), std::nullopt);
    EXPECT_EQ(Warnings(), 1u);

    // Switched off while someone else already removed the value.
    fake.Registry().PutString(kUser, kRun, L"Pelbo", kQuoted);
    shown = ReadSettings(config, list, kProgram);
    ASSERT_TRUE(shown.startAtLogOn);
    // Recreating the Run key empty removes the value while the key itself stays, as if another
    // process had removed it.
    fake.Registry().DeleteTree(kUser, kRun);
    fake.Registry().CreateKey(kUser, kRun, &m_key);
    fake.Registry().CloseKey(m_key);
    chosen = {shown.exitOnClose, shown.checkedSkin, false};
    WriteSettings(config, shown, chosen, kProgram);
    EXPECT_EQ(Warnings(), 2u);
    EXPECT_EQ(fake.Registry().OpenKeyCount(), 0u);
}

}  // namespace
}  // namespace dialogs
