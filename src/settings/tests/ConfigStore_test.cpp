/*
 * Tests ConfigStore against a FakePlatform that supplies the registry, profile files, special
 * folders, clock, message box and string table. Each test seeds the fake, calls the store, then
 * checks three things: the return value, the fake's stored state, and that every registry key was
 * closed again. Reads never warn. A failed registry write must show exactly one warning box, using
 * text the store loads from the string table. Cookie, profile and reservation values live in INI
 * files in a Pelbo folder. Reservations are a JSON list that ReservationList parses back into
 * records.
 */
#include "settings/ConfigStore.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "settings/ReservationList.h"
#include "platform/Text.h"
#include "platform/fakes/FakePlatform.h"

namespace settings {
namespace {

using platform::FakeFileSystem;
using platform::LocalTime;
using platform::RegRoot;

// Registered in the fake string table under kIdsConfigWriteFailed, so the box text matches only if
// the store loads its warning from that id.
const std::wstring kWarning = L"更新配置失败，请使用管理员身份运行！";
const std::wstring kProduct = L"Pelbo-Tamrix";
constexpr RegRoot kUser = RegRoot::CurrentUser;

class ConfigStoreTest : public ::testing::Test {
protected:
    // Every fixture test starts with the warning text registered. The standalone TEST bodies below
    // register it on their own fakes.
    ConfigStoreTest() { fake.Strings().Set(kIdsConfigWriteFailed, kWarning); }

    // The path the store is expected to use for its per-user INI files: the fake's AppData folder,
    // then Pelbo, then the file name.
    static std::wstring UserFile(const std::wstring& name) {
        return std::wstring(FakeFileSystem::kAppData) + L"\\Pelbo\\" + name;
    }

    // Requires exactly one box with no owner window, the warning text, the product as caption and
    // the warning icon flag. ASSERT_EQ returns from the helper before calls[0] is touched when
    // there are no calls.
    void ExpectOneWarning() {
        const auto& calls = fake.Messages().Calls();
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].owner, nullptr);
        EXPECT_EQ(calls[0].text, kWarning);
        EXPECT_EQ(calls[0].caption, kProduct);
        EXPECT_EQ(calls[0].flags, platform::kMbIconWarning);
    }

    // The records of a stored list, "id:rchannel" joined by ";".
    std::wstring StoredRecords(const std::wstring& listKey) {
        // Parses the stored list with ReservationList and prints the records in Records() order,
        // for example "1:a;2:b" after records 1 and 2 are sent.
        ReservationList list(listKey);
        list.Load(store.GetAllReservation(listKey));
        std::wstring out;
        for (const auto& entry : list.Records()) {
            if (!out.empty()) out += L";";
            out += std::to_wstring(entry.first) + L":" + entry.second.rchannel;
        }
        return out;
    }

    platform::FakePlatform fake;
    // Declared after fake, so it is built after the fake it borrows services from and destroyed
    // before it.
    ConfigStore store{fake.Services(), kProduct};
    // Both keys come from ProductPath. The next test pins settingsKey, including its trailing
    // backslash.
    const std::wstring settingsKey = ProductPath(kSettingsKeyTemplate);
    const std::wstring skinKey = ProductPath(kSkinKeyTemplate);
};

TEST_F(ConfigStoreTest, ProductPathFillsInTheProductKey) {
    EXPECT_EQ(settingsKey, L"Software\\Orvex\\Zereru\\Config\\Other\\");
    EXPECT_EQ(ProductPath(kProductRootTemplate), L"Software\\Orvex\\Zereru");
}

// --- CRegistry ---------------------------------------------------------------------------

TEST_F(ConfigStoreTest, QueryStringTakesAt259CharactersAndLeavesOutAloneOnFailure) {
    // 258 + 1 = 259 characters, the longest string QueryString accepts. The 260-character value on
    // the next lines is the shortest it refuses.
    const std::wstring fits = std::wstring(258, L'n') + L"尾";
    fake.Registry().PutString(kUser, settingsKey, L"Fits", fits);
    fake.Registry().PutString(kUser, settingsKey, L"TooLong", std::wstring(260, L'n'));
    fake.Registry().PutDword(kUser, settingsKey, L"Number", 7);
    {
        CRegistry key(store);
        std::wstring out = L"unchanged";
        EXPECT_FALSE(key.QueryString(L"Fits", out)) << "no key held";
        ASSERT_TRUE(key.CreateKey(settingsKey));

        // The lowercase "fits" finds the value written as "Fits": value names match regardless of
        // case.
        EXPECT_TRUE(key.QueryString(L"fits", out));
        EXPECT_EQ(out, fits);
        // A string that is too long, a DWORD and a missing name all fail, and each leaves out
        // exactly as it was.
        for (const wchar_t* name : {L"TooLong", L"Number", L"Absent"}) {
            out = L"unchanged";
            EXPECT_FALSE(key.QueryString(name, out)) << platform::ToUtf8(name);
            EXPECT_EQ(out, L"unchanged");
        }
    }
    // Leaving the scope destroys the CRegistry, which must close its key. Failed queries must not
    // warn.
    EXPECT_EQ(fake.Registry().OpenKeyCount(), 0u);
    EXPECT_TRUE(fake.Messages().Calls().empty());
}

// The denied CreateKey warns once but does not drop settingsKey, so the query still reads
// GrayStartTime and one key stays open until the destructor.
TEST_F(ConfigStoreTest, FailedCreateKeyWarnsAndKeepsTheKeyHeldBefore) {
    fake.Registry().PutString(kUser, settingsKey, L"GrayStartTime", L"2013-04-20 00:00:00");
    fake.Registry().DenyWrites(kUser, skinKey);
    {
        CRegistry key(store);
        ASSERT_TRUE(key.CreateKey(settingsKey));
        EXPECT_FALSE(key.CreateKey(skinKey));
        ExpectOneWarning();
        std::wstring out;
        EXPECT_TRUE(key.QueryString(L"GrayStartTime", out));
        EXPECT_EQ(fake.Registry().OpenKeyCount(), 1u);
    }
    EXPECT_EQ(fake.Registry().OpenKeyCount(), 0u);
}

// Opening a second key closes the first, so only one is open. The missing skin key is created
// along the way.
TEST_F(ConfigStoreTest, CreateKeyClosesTheKeyHeldBefore) {
    CRegistry key(store);
    ASSERT_TRUE(key.CreateKey(settingsKey));
    ASSERT_TRUE(key.CreateKey(skinKey));
    EXPECT_EQ(fake.Registry().OpenKeyCount(), 1u);
    EXPECT_TRUE(fake.Registry().KeyExists(kUser, skinKey));
}

TEST_F(ConfigStoreTest, QuerySkinReadsTheValueWrittenAsSkin) {
    fake.Registry().PutDword(kUser, skinKey, L"Skin", 3);
    CRegistry key(store);
    uint32_t skin = 99;
    EXPECT_FALSE(key.QuerySkin(skin));
    ASSERT_TRUE(key.CreateKey(skinKey));
    EXPECT_TRUE(key.QuerySkin(skin));
    EXPECT_EQ(skin, 3u);

    // Replacing "Skin" with a binary value under "skin" makes QuerySkin fail, and skin keeps its
    // sentinel 99.
    fake.Registry().Put(kUser, skinKey, L"skin", platform::RegValue{platform::kRegBinary, {1, 2}});
    skin = 99;
    EXPECT_FALSE(key.QuerySkin(skin));
    EXPECT_EQ(skin, 99u);
}

// --- Registry values ---------------------------------------------------------------------

TEST_F(ConfigStoreTest, SkinWrittenAsSkinIsReadAsSkin) {
    // The trailing true lets WriteDword create the missing key. The write on the next line omits
    // it and succeeds only because the key now exists.
    EXPECT_TRUE(store.WriteDword(skinKey, L"Skin", 4, true));
    EXPECT_EQ(store.ReadDword(kUser, skinKey, L"skin"), 4u);
    EXPECT_TRUE(store.WriteDword(skinKey, L"skin", 5));
    EXPECT_EQ(store.ReadDword(kUser, skinKey, L"Skin"), 5u);
    EXPECT_TRUE(fake.Messages().Calls().empty());
    EXPECT_EQ(fake.Registry().OpenKeyCount(), 0u);
}

// A 2-byte and an 8-byte binary both fail as DWORDs, and a 260-character string fails as a string.
// All give nullopt with no warning and no key left open.
TEST_F(ConfigStoreTest, ReadsTreatEveryFailureAsAnAbsentValue) {
    fake.Registry().Put(kUser, settingsKey, L"Short",
                        platform::RegValue{platform::kRegBinary, {1, 2}});
    fake.Registry().Put(kUser, settingsKey, L"Long",
                        platform::RegValue{platform::kRegBinary, {1, 2, 3, 4, 5, 6, 7, 8}});
    fake.Registry().PutString(kUser, settingsKey, L"Note", std::wstring(260, L'n'));
    EXPECT_EQ(store.ReadDword(kUser, L"Software\\Absent", L"CloseAction"), std::nullopt);
    EXPECT_EQ(store.ReadDword(kUser, settingsKey, L"CloseAction"), std::nullopt);
    EXPECT_EQ(store.ReadDword(kUser, settingsKey, L"Short"), std::nullopt);
    EXPECT_EQ(store.ReadDword(kUser, settingsKey, L"Long"), std::nullopt);
    EXPECT_EQ(store.ReadString(kUser, settingsKey, L"Note"), std::nullopt);
    EXPECT_EQ(store.ReadString(kUser, L"Software\\Absent", L"Note"), std::nullopt);
    EXPECT_TRUE(fake.Messages().Calls().empty());
    EXPECT_EQ(fake.Registry().OpenKeyCount(), 0u);
}

// The same path under the user root has no value, so the root argument really selects where the
// read goes.
TEST_F(ConfigStoreTest, MachineValuesAreReadFromTheMachineRoot) {
    const std::wstring cpu = L"HARDWARE\\DESCRIPTION\\System\\CentralProcessor\\0\\";
    fake.Registry().PutDword(RegRoot::LocalMachine, cpu, L"~MHz", 2400);
    EXPECT_EQ(store.ReadDword(RegRoot::LocalMachine, cpu, L"~MHz"), 2400u);
    EXPECT_EQ(store.ReadDword(kUser, cpu, L"~MHz"), std::nullopt);
}

// 7 + 252 = 259 characters round-trip. One more character still writes (returns true) but reads
// back as nullopt.
TEST_F(ConfigStoreTest, StringsRoundTripUpTo259Characters) {
    const std::wstring note = L"修复了若干问题" + std::wstring(252, L'。');
    ASSERT_EQ(note.size(), 259u);
    EXPECT_TRUE(store.WriteString(ProductPath(kMainSetupKeyTemplate), L"Note", note, true));
    EXPECT_EQ(store.ReadString(kUser, ProductPath(kMainSetupKeyTemplate), L"note"), note);

    EXPECT_TRUE(store.WriteString(ProductPath(kMainSetupKeyTemplate), L"Note", note + L"!"));
    EXPECT_EQ(store.ReadString(kUser, ProductPath(kMainSetupKeyTemplate), L"Note"), std::nullopt);
}

// Both reads use kMainSetupKeyTemplate. The "wrong" Path under kSetupInfoKeyTemplate must never be
// returned, and an absent value gives an empty string.
TEST_F(ConfigStoreTest, TheProgramsUpdateNoteAndInstallerPathAreReadFromItsSetupKey) {
    const std::wstring key = ProductPath(kMainSetupKeyTemplate);
    EXPECT_EQ(store.ReadMainUpdateNote(), L"");
    EXPECT_EQ(store.ReadMainUpdatePath(), L"");

    fake.Registry().PutString(kUser, key, L"Note", L"修复了若干问题");
    fake.Registry().PutString(kUser, key, L"Path", L"C:\\Updates\\setup.exe");
    fake.Registry().PutString(kUser, ProductPath(kSetupInfoKeyTemplate), L"Path", L"wrong");
    EXPECT_EQ(store.ReadMainUpdateNote(), L"修复了若干问题");
    EXPECT_EQ(store.ReadMainUpdatePath(), L"C:\\Updates\\setup.exe");

    // The note's key is opened for all access, the path's for reading only.
    fake.Registry().SetReadOnly(true);
    // A read-only registry refuses the note's all-access open, so only the note comes back empty.
    EXPECT_EQ(store.ReadMainUpdateNote(), L"");
    EXPECT_EQ(store.ReadMainUpdatePath(), L"C:\\Updates\\setup.exe");
    fake.Registry().SetReadOnly(false);

    // A DWORD Path and a 260-character Note both read as empty, with no key left open and no
    // warning.
    fake.Registry().PutDword(kUser, key, L"Path", 1);
    fake.Registry().PutString(kUser, key, L"Note", std::wstring(260, L'新'));
    EXPECT_EQ(store.ReadMainUpdateNote(), L"");
    EXPECT_EQ(store.ReadMainUpdatePath(), L"");
    EXPECT_EQ(fake.Registry().OpenKeyCount(), 0u);
    EXPECT_TRUE(fake.Messages().Calls().empty());
}

// Without the create flag, a missing key makes the write fail and warn, and the key must not be
// created.
TEST_F(ConfigStoreTest, WriteIntoAMissingKeyWithoutCreatingItFailsAndWarns) {
    EXPECT_FALSE(store.WriteDword(settingsKey, L"CloseAction", 0));
    ExpectOneWarning();
    EXPECT_FALSE(fake.Registry().KeyExists(kUser, settingsKey));
}

// Each case writes the same data to two names. Sizes from 0 to 4 bytes count as present whatever
// the type. The 5-byte binary is not present, nor is the string "12", which is 6 bytes with its
// terminator.
TEST_F(ConfigStoreTest, AFlagOfAnyTypeUpToFourBytesIsPresent) {
    struct Case {
        const char* name;
        uint32_t type;
        std::vector<uint8_t> data;
        bool present;
    };
    const Case cases[] = {
        {"empty binary", platform::kRegBinary, {}, true},
        {"one byte", platform::kRegBinary, {1}, true},
        {"two bytes", platform::kRegBinary, {0, 0}, true},
        {"dword zero", platform::kRegDword, {0, 0, 0, 0}, true},
        {"empty string", platform::kRegSz, {0, 0}, true},
        {"one-character string", platform::kRegSz, {'1', 0, 0, 0}, true},
        {"typeless byte", platform::kRegNone, {7}, true},
        {"five bytes", platform::kRegBinary, {1, 2, 3, 4, 5}, false},
        {"longer string", platform::kRegSz, {'1', 0, '2', 0, 0, 0}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fake.Registry().Put(kUser, settingsKey, L"ClearCache", platform::RegValue{c.type, c.data});
        fake.Registry().Put(kUser, settingsKey, L"FirstRun", platform::RegValue{c.type, c.data});
        EXPECT_EQ(store.IsFlagPresent(kUser, settingsKey, L"ClearCache"), c.present);
        // Lowercase name and AllAccess: neither name case nor access mode may change the answer.
        EXPECT_EQ(
            store.IsFlagPresent(kUser, settingsKey, L"firstrun", platform::RegAccess::AllAccess),
            c.present);
    }
    EXPECT_EQ(fake.Registry().OpenKeyCount(), 0u);
    EXPECT_TRUE(fake.Messages().Calls().empty());
}

TEST_F(ConfigStoreTest, AnAbsentFlagOrKeyIsNotPresent) {
    EXPECT_FALSE(store.IsFlagPresent(kUser, settingsKey, L"FirstRun"));
    fake.Registry().PutDword(kUser, settingsKey, L"CloseAction", 0);
    EXPECT_FALSE(store.IsFlagPresent(kUser, settingsKey, L"FirstRun"));
    // Nothing is stored under the machine root, so a missing key reads as not present, without a
    // warning.
    EXPECT_FALSE(store.IsFlagPresent(RegRoot::LocalMachine, settingsKey, L"CloseAction"));
    EXPECT_TRUE(fake.Messages().Calls().empty());
}

TEST_F(ConfigStoreTest, DeleteValueRemovesItAndAnAbsentOneCountsAsFailed) {
    fake.Registry().PutDword(kUser, settingsKey, L"ClearCache", 1);
    // Deleting matches the name regardless of case. Deleting it again fails and, unlike a failed
    // read, warns once.
    EXPECT_TRUE(store.DeleteValue(settingsKey, L"clearcache"));
    EXPECT_FALSE(fake.Registry().Get(kUser, settingsKey, L"ClearCache"));
    EXPECT_TRUE(fake.Messages().Calls().empty());

    EXPECT_FALSE(store.DeleteValue(settingsKey, L"ClearCache"));
    ExpectOneWarning();
}

// Runs all 3 denials × 5 writes = 15 combinations, each on its own fake and store so warnings and
// open keys cannot carry over between runs.
TEST(ConfigStoreWrites, AFailedWriteWarnsOnceAndReportsFailure) {
    const std::wstring key = ProductPath(kSettingsKeyTemplate);
    struct Denial {
        const char* name;
        std::function<void(platform::FakeRegistry&)> apply;
    };
    const Denial denials[] = {
        {"key denied", [&](platform::FakeRegistry& r) { r.DenyWrites(kUser, key); }},
        {"user without rights", [](platform::FakeRegistry& r) { r.SetReadOnly(true); }},
        {"value write fails",
         [](platform::FakeRegistry& r) { r.FailValueWrites(platform::kRegAccessDenied); }},
    };
    struct Write {
        const char* name;
        std::function<bool(ConfigStore&)> run;
    };
    const Write writes[] = {
        {"WriteDword", [&](ConfigStore& s) { return s.WriteDword(key, L"CloseAction", 1); }},
        {"WriteDword creating",
         [&](ConfigStore& s) { return s.WriteDword(key, L"CloseAction", 1, true); }},
        {"WriteString", [&](ConfigStore& s) { return s.WriteString(key, L"Path", L"C:\\a.exe"); }},
        {"WriteString creating",
         [&](ConfigStore& s) { return s.WriteString(key, L"Path", L"C:\\a.exe", true); }},
        {"DeleteValue", [&](ConfigStore& s) { return s.DeleteValue(key, L"CloseAction"); }},
    };
    for (const Denial& denial : denials) {
        for (const Write& write : writes) {
            SCOPED_TRACE(std::string(denial.name) + " / " + write.name);
            platform::FakePlatform fake;
            fake.Strings().Set(kIdsConfigWriteFailed, kWarning);
            // Seeded before the denial so non-creating writes and DeleteValue find the key, and so
            // any write that slipped through would show as a changed value.
            fake.Registry().PutDword(kUser, key, L"CloseAction", 2);
            denial.apply(fake.Registry());
            ConfigStore store(fake.Services(), kProduct);

            EXPECT_FALSE(write.run(store));
            ASSERT_EQ(fake.Messages().Calls().size(), 1u);
            EXPECT_EQ(fake.Messages().Calls()[0].text, kWarning);
            EXPECT_EQ(fake.Messages().Calls()[0].flags, platform::kMbIconWarning);
            EXPECT_EQ(fake.Registry().GetDword(kUser, key, L"CloseAction"), 2u);
            EXPECT_EQ(fake.Registry().OpenKeyCount(), 0u);
        }
    }
}

// --- Gray period -------------------------------------------------------------------------

TEST(ConfigStoreGray, TheCurrentSecondMustLieStrictlyInsideThePeriod) {
    // The store reads GrayStartTime and GrayEndTime from the settings key. The clock's second must
    // be strictly after the start and strictly before the end. The cases show both times are
    // compared as text: "2013" < "2013-06-01 00:00:00" < "2014".
    struct Case {
        const char* name;
        const wchar_t* start;  // null: the value is absent
        const wchar_t* end;
        LocalTime now;
        bool gray;
    };
    // In "fields are zero-padded", the clock second must format as "2013-04-05 08:09:10" to fall
    // between 08:09:09 and 08:09:11.
    const Case cases[] = {
        {"inside", L"2013-04-20 00:00:00", L"2013-04-21 00:00:00", {2013, 4, 20, 12, 0, 0}, true},
        {"start is now",
         L"2013-04-20 12:00:00",
         L"2013-04-21 00:00:00",
         {2013, 4, 20, 12, 0, 0},
         false},
        {"a second after the start",
         L"2013-04-20 12:00:00",
         L"2013-04-21 00:00:00",
         {2013, 4, 20, 12, 0, 1},
         true},
        {"end is now",
         L"2013-04-20 00:00:00",
         L"2013-04-20 12:00:00",
         {2013, 4, 20, 12, 0, 0},
         false},
        {"after the end",
         L"2013-04-20 00:00:00",
         L"2013-04-21 00:00:00",
         {2013, 4, 21, 0, 0, 1},
         false},
        {"start later than end",
         L"2013-04-21 00:00:00",
         L"2013-04-20 00:00:00",
         {2013, 4, 20, 12, 0, 0},
         false},
        {"fields are zero-padded",
         L"2013-04-05 08:09:09",
         L"2013-04-05 08:09:11",
         {2013, 4, 5, 8, 9, 10},
         true},
        {"malformed texts compare as text", L"2013", L"2014", {2013, 6, 1, 0, 0, 0}, true},
        {"start absent", nullptr, L"2014-01-01 00:00:00", {2013, 6, 1, 0, 0, 0}, false},
        {"end absent", L"2013-01-01 00:00:00", nullptr, {2013, 6, 1, 0, 0, 0}, false},
    };
    const std::wstring key = ProductPath(kSettingsKeyTemplate);
    for (const Case& c : cases) {
        platform::FakePlatform fake;
        if (c.start) fake.Registry().PutString(kUser, key, L"GrayStartTime", c.start);
        if (c.end) fake.Registry().PutString(kUser, key, L"GrayEndTime", c.end);
        // The clock is set before the store is built, and each case has a fresh fake so stored
        // times cannot leak between cases.
        fake.Clock().Set(c.now);
        ConfigStore store(fake.Services(), kProduct);
        EXPECT_EQ(store.IsGrayPeriod(), c.gray) << c.name;
        EXPECT_EQ(fake.Registry().OpenKeyCount(), 0u) << c.name;
    }
}

TEST_F(ConfigStoreTest, NoSettingsKeyMeansNoGrayPeriod) { EXPECT_FALSE(store.IsGrayPeriod()); }

// --- INI files ---------------------------------------------------------------------------

TEST_F(ConfigStoreTest, WriteProfileValueMakesThePelboFolderWhenMissing) {
    EXPECT_FALSE(fake.Files().FileExists(std::wstring(FakeFileSystem::kAppData) + L"\\Pelbo"));
    EXPECT_TRUE(store.SetCookie(L"sid", L"abc"));
    EXPECT_TRUE(fake.Files().IsFolder(std::wstring(FakeFileSystem::kAppData) + L"\\Pelbo"));
    EXPECT_EQ(fake.Profiles().ReadString(UserFile(kCookiesIni), L"sid", L"Cookies"), L"abc");
    EXPECT_TRUE(store.SetCookie(L"uid", L"def"));
    EXPECT_EQ(store.GetCookie(L"sid"), L"abc");
    EXPECT_EQ(store.GetCookie(L"uid"), L"def");
}

// A failed folder creation and an empty AppData path both refuse the write before any profile
// write happens.
TEST_F(ConfigStoreTest, WriteFailsWhenTheFolderIsUnknownOrCannotBeMade) {
    fake.Files().SetMakeDirectoryFails(true);
    EXPECT_FALSE(store.SetCookie(L"sid", L"abc"));
    fake.Files().SetMakeDirectoryFails(false);
    fake.Files().SetSpecialFolder(platform::kFolderAppData, L"");
    EXPECT_FALSE(store.SetCookie(L"sid", L"abc"));
    EXPECT_EQ(store.GetCookie(L"sid"), L"");
    EXPECT_EQ(fake.Profiles().WriteCount(), 0u);
}

TEST_F(ConfigStoreTest, ReadProfileValueReadsOnlyTheUsersFolder) {
    // Writing to the common folder succeeds, but ReadProfileValue looks only in the user's copy.
    // Section and key names there match regardless of case.
    ASSERT_TRUE(store.WriteProfileValue(platform::kFolderCommonAppData, kPelboIni, L"Setting",
                                        L"LastRunDay", L"2013-07-05"));
    EXPECT_EQ(store.ReadProfileValue(kPelboIni, L"Setting", L"LastRunDay"), L"");
    ASSERT_TRUE(store.WriteProfileValue(platform::kFolderAppData, kPelboIni, L"Setting",
                                        L"LastRunDay", L"2013-07-06"));
    EXPECT_EQ(store.ReadProfileValue(kPelboIni, L"setting", L"lastrunday"), L"2013-07-06");
}

TEST_F(ConfigStoreTest, NamesTheFileCannotHoldAreRefusedAndTheFileStaysUntouched) {
    // A cookie and a reservation are stored first so both files exist, and any stray write would
    // change their text or the write count.
    ASSERT_TRUE(store.SetCookie(L"a", L"x"));
    ASSERT_EQ(store.SendReservation(L"a", L"1", L"c", L"t", L"s", L"m"), 1);
    const std::wstring cookies = *fake.Profiles().FileText(UserFile(kCookiesIni));
    const std::wstring system = *fake.Profiles().FileText(UserFile(kSystemIni));
    const std::size_t writes = fake.Profiles().WriteCount();

    // Empty, blank, CR, LF, embedded NUL and ']': names that cannot stand as a section name in the
    // file.
    const std::wstring names[] = {L"", L"  ", L"a\r", L"a\nb", std::wstring(L"a\0b", 3), L"a]b"};
    for (const std::wstring& name : names) {
        SCOPED_TRACE(platform::ToUtf8(name));
        EXPECT_FALSE(store.SetCookie(name, L"v"));
        EXPECT_FALSE(store.DelCookie(name));
        EXPECT_EQ(store.GetCookie(name), L"");
        EXPECT_EQ(store.SendReservation(name, L"2", L"c", L"t", L"s", L"m"), 0);
        EXPECT_EQ(store.DeleteReservation(name, L"1"), 0);
        EXPECT_EQ(store.GetAllReservation(name), L"");
    }
    EXPECT_EQ(fake.Profiles().WriteCount(), writes);
    EXPECT_EQ(*fake.Profiles().FileText(UserFile(kCookiesIni)), cookies);
    EXPECT_EQ(*fake.Profiles().FileText(UserFile(kSystemIni)), system);
}

// A value holding a line break or NUL is refused outright rather than cut short, so the old value
// stays.
TEST_F(ConfigStoreTest, ValuesWithLineBreaksAreRefusedWhole) {
    ASSERT_TRUE(store.SetCookie(L"sid", L"old"));
    EXPECT_FALSE(store.SetCookie(L"sid", L"new\nline"));
    EXPECT_FALSE(store.SetCookie(L"sid", L"new\rline"));
    EXPECT_FALSE(store.SetCookie(L"sid", std::wstring(L"new\0cut", 7)));
    EXPECT_EQ(store.GetCookie(L"sid"), L"old");
}

TEST_F(ConfigStoreTest, ValuesComeBackAsTheyWereSetWhateverTheirEnds) {
    // Leading and trailing spaces, tabs and quote marks at one or both ends, plus the empty
    // string, must all read back unchanged.
    const std::wstring values[] = {
        L"plain", L" padded ", L"\tleading tab", L"\"quoted\"",    L"'single'", L"\"",
        L"\"\"",  L"\"half",   L"a \"b\" c",     L"\"\"twice\"\"", L"中文 ",    L""};
    for (const std::wstring& value : values) {
        ASSERT_TRUE(store.SetCookie(L"sid", value));
        EXPECT_EQ(store.GetCookie(L"sid"), value) << platform::ToUtf8(value);
    }
}

TEST_F(ConfigStoreTest, LongValuesAreReadWhole) {
    std::wstring value;
    while (value.size() < 60000) value += L"观众偏好;";
    ASSERT_TRUE(store.SetCookie(L"prefs", value));
    EXPECT_EQ(store.GetCookie(L"prefs"), value);
}

TEST_F(ConfigStoreTest, DeletedCookieReadsEmptyAndKeepsItsKey) {
    EXPECT_EQ(store.GetCookie(L"sid"), L"");
    ASSERT_TRUE(store.SetCookie(L"sid", L"abc"));
    EXPECT_EQ(store.GetCookie(L"SID"), L"abc");
    EXPECT_TRUE(store.DelCookie(L"Sid"));
    EXPECT_EQ(store.GetCookie(L"sid"), L"");
    // Deleting empties the value but keeps the section and its Cookies key, as the exact file text
    // shows.
    EXPECT_EQ(*fake.Profiles().FileText(UserFile(kCookiesIni)), L"[sid]\r\nCookies=\r\n");
}

TEST_F(ConfigStoreTest, LastRunDayGoesToTheCommonFolder) {
    const std::wstring file = std::wstring(FakeFileSystem::kCommonAppData) + L"\\Pelbo\\Pelbo.ini";
    // 23:59:59 still writes the same day, formatted yyyy-mm-dd. The second write shows month and
    // day zero-padded ("07-05").
    fake.Clock().Set(LocalTime{2014, 1, 2, 23, 59, 59});
    EXPECT_TRUE(store.WriteLastRunDay());
    EXPECT_EQ(fake.Profiles().ReadString(file, L"Setting", L"LastRunDay"), L"2014-01-02");
    fake.Clock().Set(LocalTime{2013, 7, 5, 0, 0, 0});
    EXPECT_TRUE(store.WriteLastRunDay());
    EXPECT_EQ(fake.Profiles().ReadString(file, L"Setting", L"LastRunDay"), L"2013-07-05");
}

// --- Reservations ------------------------------------------------------------------------

TEST_F(ConfigStoreTest, SendStoresOneJsonLineAndGetAllReturnsItWithoutTabs) {
    EXPECT_EQ(store.GetAllReservation(L"k"), L"");
    EXPECT_EQ(store.SendReservation(L"k", L"1", L"体育", L"决赛", L"2013-07-05 20:00", L"m1"), 1);

    std::wstring stored = fake.Profiles().ReadString(UserFile(kSystemIni), L"k", L"Json");
    // The stored line carries the tabs of the JSON printer's layout. GetAllReservation returns the
    // text without them.
    EXPECT_NE(stored.find(L'\t'), std::wstring::npos) << "the printer's layout";
    EXPECT_EQ(store.GetAllReservation(L"k"),
              L"{ \"k\":[{ \"rid\":\"1\", \"rchannel\":\"体育\", \"rtitle\":\"决赛\", "
              L"\"rstarttime\":\"2013-07-05 20:00\", \"rmediaid\":\"m1\" }] }");
}

TEST_F(ConfigStoreTest, ASecondRecordWithTheSameNumberIsDropped) {
    ASSERT_EQ(store.SendReservation(L"k", L"7", L"first", L"t", L"s", L"m"), 1);
    // "007" counts as record 7, so the send still returns 1 but the first record stays and "007"
    // never appears.
    EXPECT_EQ(store.SendReservation(L"k", L"007", L"second", L"t", L"s", L"m"), 1);
    EXPECT_EQ(StoredRecords(L"k"), L"7:first");
    EXPECT_EQ(store.GetAllReservation(L"k").find(L"007"), std::wstring::npos);
}

TEST_F(ConfigStoreTest, TitleWithTabAndLineBreakSurvivesStoringAndReading) {
    const std::wstring title = L"上半场\t下半场\n加时";
    ASSERT_EQ(store.SendReservation(L"k", L"1", L"c", title, L"s", L"m"), 1);
    ReservationList list(L"k");
    // The tab and line break in the title survive the JSON round trip through the INI line.
    list.Load(store.GetAllReservation(L"k"));
    ASSERT_EQ(list.Records().size(), 1u);
    EXPECT_EQ(list.Records().begin()->second.rtitle, title);
}

TEST_F(ConfigStoreTest, MalformedListIsReplacedByTheNextRecordAlone) {
    ASSERT_TRUE(store.WriteProfileValue(platform::kFolderAppData, kSystemIni, L"k", L"Json",
                                        L"{\"k\":[{\"rid\":\"1\","));
    // Unparseable text is returned as stored. The next send discards it and keeps only the new
    // record.
    EXPECT_EQ(store.GetAllReservation(L"k"), L"{\"k\":[{\"rid\":\"1\",");
    EXPECT_EQ(store.SendReservation(L"k", L"5", L"new", L"t", L"s", L"m"), 1);
    EXPECT_EQ(StoredRecords(L"k"), L"5:new");
}

TEST_F(ConfigStoreTest, DeletingRecordsKeepsTheOthersAndTheLastLeavesAnEmptyArray) {
    ASSERT_EQ(store.SendReservation(L"k", L"1", L"a", L"t", L"s", L"m"), 1);
    ASSERT_EQ(store.SendReservation(L"k", L"2", L"b", L"t", L"s", L"m"), 1);
    EXPECT_EQ(store.DeleteReservation(L"k", L"1"), 1);
    EXPECT_EQ(StoredRecords(L"k"), L"2:b");
    EXPECT_EQ(store.DeleteReservation(L"k", L"2"), 1);
    // Removing the last record keeps the list key and stores an empty array.
    EXPECT_EQ(store.GetAllReservation(L"k"), L"{ \"k\":[] }");
}

TEST_F(ConfigStoreTest, ListKeysIgnoreCaseAndListsStaySeparate) {
    ASSERT_EQ(store.SendReservation(L"List", L"1", L"a", L"t", L"s", L"m"), 1);
    ASSERT_EQ(store.SendReservation(L"LIST", L"2", L"b", L"t", L"s", L"m"), 1);
    ASSERT_EQ(store.SendReservation(L"other", L"3", L"c", L"t", L"s", L"m"), 1);
    // "List" and "LIST" write into one list, whose records read back ordered 1 then 2. "other"
    // stays apart.
    EXPECT_EQ(StoredRecords(L"list"), L"1:a;2:b");
    EXPECT_EQ(StoredRecords(L"other"), L"3:c");
}

TEST_F(ConfigStoreTest, AFailedIniWriteReturnsZero) {
    ASSERT_EQ(store.SendReservation(L"k", L"1", L"a", L"t", L"s", L"m"), 1);
    // With read-only profile files, both operations return 0 and record 1 stays stored.
    fake.Profiles().SetReadOnly(true);
    EXPECT_EQ(store.SendReservation(L"k", L"2", L"b", L"t", L"s", L"m"), 0);
    EXPECT_EQ(store.DeleteReservation(L"k", L"1"), 0);
    EXPECT_EQ(StoredRecords(L"k"), L"1:a");
}

TEST_F(ConfigStoreTest, AFieldHoldingANulIsRefusedAndNothingIsWritten) {
    ASSERT_EQ(store.SendReservation(L"k", L"1", L"c", L"t", L"s", L"m"), 1);
    const std::wstring before = *fake.Profiles().FileText(UserFile(kSystemIni));
    const std::size_t writes = fake.Profiles().WriteCount();
    const std::wstring nul(L"2\0tail", 6);

    struct Case {
        const char* name;
        std::wstring rid, rchannel, rtitle, rstarttime, rmediaid;
    };
    // One case per field: a NUL in any of the five fields must refuse the whole send.
    const Case cases[] = {
        {"rid", nul, L"c", L"t", L"s", L"m"},      {"rchannel", L"2", nul, L"t", L"s", L"m"},
        {"rtitle", L"2", L"c", nul, L"s", L"m"},   {"rstarttime", L"2", L"c", L"t", nul, L"m"},
        {"rmediaid", L"2", L"c", L"t", L"s", nul},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(
            store.SendReservation(L"k", c.rid, c.rchannel, c.rtitle, c.rstarttime, c.rmediaid), 0)
            << c.name;
    }
    // "1\0..." read up to its NUL would remove record 1.
    EXPECT_EQ(store.DeleteReservation(L"k", std::wstring(L"1\0x", 3)), 0);

    // No refused call may write at all, so both the write count and the file text stay as before.
    EXPECT_EQ(fake.Profiles().WriteCount(), writes);
    EXPECT_EQ(*fake.Profiles().FileText(UserFile(kSystemIni)), before);
    EXPECT_EQ(StoredRecords(L"k"), L"1:c");
}

TEST_F(ConfigStoreTest, ALongListIsReadWholeAndKeptByTheNextSave) {
    ReservationList list(L"k");
    // 400 records with 100-character titles exceed 50000 characters of JSON. A truncated read
    // would look malformed and leave only the new record. The 401 expected are records 0 to 399
    // plus 400.
    for (int i = 0; i < 400; ++i) {
        list.Insert(
            ReservationRecord{std::to_wstring(i), L"频道", std::wstring(100, L'节'), L"s", L"m"});
    }
    ASSERT_TRUE(list.Save());
    const std::wstring text = list.StoredText();
    ASSERT_GT(text.size(), 50000u);
    ASSERT_TRUE(store.WriteProfileValue(platform::kFolderAppData, kSystemIni, L"k", L"Json", text));

    EXPECT_EQ(store.SendReservation(L"k", L"400", L"last", L"t", L"s", L"m"), 1);
    ReservationList stored(L"k");
    stored.Load(store.GetAllReservation(L"k"));
    EXPECT_EQ(stored.Records().size(), 401u);
}

}  // namespace
}  // namespace settings
