// The store's side of the reminders: every reservation list of the file, the reminder
// settings under the settings key, and the record of reminders shown.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/fakes/FakePlatform.h"
#include "settings/ConfigStore.h"

namespace settings {
namespace {

using platform::FakeFileSystem;
using platform::RegRoot;

// Each test gets a fresh fake platform, so the registry and the INI files start empty.
class ConfigStoreReminders : public ::testing::Test {
protected:
    // The path the store uses for reads: the fake user application-data folder, then "Pelbo", then
    // the file.
    static std::wstring UserFile(const std::wstring& name) {
        return std::wstring(FakeFileSystem::kAppData) + L"\\Pelbo\\" + name;
    }

    platform::FakePlatform fake;
    ConfigStore store{fake.Services(), L"Pelbo-Tamrix"};
    // The settings key with the product key filled in; the reminder values live here.
    const std::wstring settingsKey = ProductPath(kSettingsKeyTemplate);
};

TEST_F(ConfigStoreReminders, EveryListOfTheFileIsReadWhateverItsKey) {
    EXPECT_TRUE(store.ReadAllReservationLists().empty()) << "no file yet";
    ASSERT_EQ(store.SendReservation(L"sports_reserve", L"1", L"足球频道", L"中超",
                                    L"2026-12-13 19:35", L"pelbo://live/2"),
              1);
    ASSERT_EQ(store.SendReservation(L"节目预约", L"2", L"篮球频道", L"CBA", L"2026-12-13 19:35",
                                    L"pelbo://live/3"),
              1);
    ASSERT_EQ(store.SendReservation(L"sports_reserve", L"3", L"网球频道", L"公开赛",
                                    L"2026-12-13 20:00", L"pelbo://live/4"),
              1);
    // A section that holds no list, and one with text that is no list, give empty lists.
    ASSERT_TRUE(fake.Profiles().WriteString(UserFile(kSystemIni), L"notes", L"Other", L"x"));
    ASSERT_TRUE(
        fake.Profiles().WriteString(UserFile(kSystemIni), L"broken", L"Json", L"{\"broken\":"));

    // Lists come in section order of the file: the first list key, then the second, then the two
    // hand-written sections.
    const std::vector<ReservationList> lists = store.ReadAllReservationLists();
    ASSERT_EQ(lists.size(), 4u);
    // The third send joined the first list instead of opening a new section, so that list holds
    // ids 1 and 3.
    EXPECT_EQ(lists[0].Records().size(), 2u);
    // Records are keyed by the numeric id, so "3" is looked up as 3.
    EXPECT_EQ(lists[0].Records().at(3).rchannel, L"网球频道");
    ASSERT_EQ(lists[1].Records().size(), 1u);
    EXPECT_EQ(lists[1].Records().at(2).rtitle, L"CBA");
    // The "notes" section holds no list and "broken" holds unparsable text; each still yields a
    // list, with no records.
    EXPECT_TRUE(lists[2].Records().empty());
    EXPECT_TRUE(lists[3].Records().empty());
}

TEST_F(ConfigStoreReminders, RemindersAreOnUnlessTurnedOffAndTheSwitchIsStored) {
    EXPECT_TRUE(store.RemindersOn());
    EXPECT_TRUE(store.SetRemindersOn(false));
    EXPECT_FALSE(store.RemindersOn());
    EXPECT_TRUE(store.SetRemindersOn(true));
    EXPECT_TRUE(store.RemindersOn());
    // Whether or not the name's case is folded, a nonzero DWORD leaves reminders on.
    fake.Registry().PutDword(RegRoot::CurrentUser, settingsKey, L"reminders", 7);
    EXPECT_TRUE(store.RemindersOn());
    // Only a DWORD 0 turns reminders off; a string "0" does not.
    fake.Registry().PutString(RegRoot::CurrentUser, settingsKey, L"Reminders", L"0");
    EXPECT_TRUE(store.RemindersOn()) << "a string is no switch";
}

TEST_F(ConfigStoreReminders, TheLeadIsFiveMinutesUnlessStoredAndAtMostADay) {
    struct Case {
        const char* name;
        bool stored;
        std::uint32_t value;
        std::uint32_t expected;
    };
    const Case cases[] = {
        {"absent", false, 0, 5},
        {"zero: none", true, 0, 0},
        {"ten", true, 10, 10},
        {"a day", true, 1440, 1440},
        {"more than a day", true, 1441, 1440},
        {"largest", true, 0xFFFFFFFFu, 1440},
    };
    // Each case builds its own platform and store, so an absent value is truly absent and not left
    // over from an earlier case.
    for (const Case& c : cases) {
        platform::FakePlatform platform;
        ConfigStore config{platform.Services(), L"Pelbo-Tamrix"};
        if (c.stored) {
            platform.Registry().PutDword(RegRoot::CurrentUser, settingsKey, L"RemindMinutes",
                                         c.value);
        }
        // Traced: 1441 and 0xFFFFFFFF are both capped at 1440, while 0 passes through as "no early
        // reminder".
        EXPECT_EQ(config.RemindMinutes(), c.expected) << c.name;
    }
}

TEST_F(ConfigStoreReminders, TheShownRecordIsKeptBesideTheLists) {
    EXPECT_EQ(store.ReadShownReminders(), L"");
    EXPECT_TRUE(store.WriteShownReminders(L"100:s0123456789abcdef"));
    EXPECT_EQ(store.ReadShownReminders(), L"100:s0123456789abcdef");
    // The record sits in section "Shown", key "Reminders" of Reminders.ini.
    EXPECT_EQ(fake.Profiles().ReadString(UserFile(kRemindersIni), L"Shown", L"Reminders"),
              L"100:s0123456789abcdef");
    // System.ini gets no section, so ReadAllReservationLists cannot mistake the record for a list.
    EXPECT_TRUE(fake.Profiles().SectionNames(UserFile(kSystemIni)).empty())
        << "nothing of it among the reservation lists";
}

}  // namespace
}  // namespace settings
