// The exchange with the update service: reading its reply, merging it with unfinished
// downloads, and naming and recording the download list.

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/Text.h"
#include "update/tests/UpdateFixture.h"

namespace update::testing {
namespace {

using platform::FromUtf8;

// One reply document and what reading it must give: the result code returned, the ids of the
// entries kept in reply order, and the offered version, where an empty id list with an empty
// version means nothing was taken from the reply.
struct ParseCase {
    const char* name;
    std::string xml;  // the document after the entities are replaced
    uint32_t result;
    std::vector<std::wstring> ids;  // of the entries, in order
    std::wstring version;
};

class ParseUpdateReplyTest : public UpdateFixture,
                             public ::testing::WithParamInterface<ParseCase> {};

// Each case runs on a fresh fixture and so on a fresh manager, so entries from one case never
// carry into the next.
TEST_P(ParseUpdateReplyTest, ReadsResultReleaseAndUpdates) {
    const ParseCase& c = GetParam();
    // The document is widened with FromUtf8 and handed over already unescaped; the return value is
    // the reply's result code, which is 1 whenever the result element is missing or the document
    // cannot be read at all.
    EXPECT_EQ(m_manager->ParseUpdateReply(FromUtf8(c.xml)), c.result);
    std::vector<std::wstring> ids;
    for (const UpdateEntry& entry : m_manager->Entries()) ids.push_back(entry.id);
    // Ids are compared as a sequence, so kept entries must stay in reply order. Dropped elements
    // leave gaps: an empty name, a name with "..\\", a three-character digest or a size of "12k"
    // each lose their entry while G, with a 64-character digest and size 4096, stays.
    EXPECT_EQ(ids, c.ids);
    // The release version is read even when the result is not 0, as ResultOtherThanZero shows, but
    // is left empty when the string or root element is missing.
    EXPECT_EQ(m_manager->OfferedVersion(), c.version);
}

// Two well-formed entries, A1 then B1, shared by most cases, so {A1, B1} is expected wherever the
// list is read whole.
const std::string kTwo = UpdateXml("A1", "main.exe", "http://dl.test/a.exe") +
                         UpdateXml("B1", "dll.exe", "http://dl.test/b.exe");
// The wrapper as the service sends it, with a namespace attribute that must not stop the string
// element from matching.
const std::string kWrap = "<string xmlns=\"http://tempuri.org/\">";

const ParseCase kParseCases[] = {
    {"ResultZeroWithTwoUpdates",
     kWrap + ReleaseXml(kTwo) + "</string>",
     0,
     {L"A1", L"B1"},
     L"1.0.0.2.Zereru"},
    {"DeclarationAndCommentBeforeTheFirstElement",
     "<?xml version=\"1.0\"?><!-- x --><string>" + ReleaseXml(kTwo) + "</string>",
     0,
     {L"A1", L"B1"},
     L"1.0.0.2.Zereru"},
    {"ResultMissingCountsAsOne",
     "<string><root><release version=\"2\"/>" + kTwo + "</root></string>",
     1,
     {L"A1", L"B1"},
     L"2"},
    {"ResultOtherThanZero",
     "<string><root><result>3</result><release version=\"2\"/>" + kTwo + "</root></string>",
     3,
     {L"A1", L"B1"},
     L"2"},
    {"ElementAndAttributeNamesInOtherCases",
     "<STRING><Root><RESULT>0</RESULT><RELEASE VERSION=\"3\"/><UPDATE ID=\"U\" Name=\"dll.exe\" "
     "LINK=\"http://dl.test/u\"/></Root></STRING>",
     0,
     {L"U"},
     L"3"},
    {"FirstElementNotString",
     "<root><result>0</result><release version=\"2\"/>" + kTwo + "</root>",
     1,
     {},
     L""},
    {"RootMissing", "<string><result>0</result><release/>" + kTwo + "</string>", 1, {}, L""},
    {"ReleaseMissingStopsAfterTheResult",
     "<string><root><result>0</result>" + kTwo + "</root></string>",
     0,
     {},
     L""},
    {"OtherSiblingsAreSkipped",
     "<string><root><result>0</result><release version=\"2\"/><notice>hi</notice>" +
         UpdateXml("A1", "main.exe", "http://dl.test/a.exe") + "<update/>" +
         UpdateXml("B1", "dll.exe", "http://dl.test/b.exe") + "</root></string>",
     0,
     {L"A1", L"B1"},
     L"2"},
    {"UpdatesAfterTheEndOfRootAreNotRead",
     "<string><root><result>0</result><release version=\"2\"/>" +
         UpdateXml("A1", "main.exe", "http://dl.test/a.exe") + "</root>" +
         UpdateXml("B1", "dll.exe", "http://dl.test/b.exe") + "</string>",
     0,
     {L"A1"},
     L"2"},
    {"NestedUpdatesAreNotEntries",
     "<string><root><result>0</result><release version=\"2\"/><update id=\"A1\" name=\"main.exe\" "
     "link=\"http://dl.test/a.exe\">" +
         UpdateXml("N", "dll.exe", "http://dl.test/n.exe") + "</update></root></string>",
     0,
     {L"A1"},
     L"2"},
    {"NotWellFormedYieldsNothing",
     "<string><root><result>0</result><release version=\"2\"/>" +
         UpdateXml("A1", "main.exe", "http://dl.test/a.exe") + "<update id=\"B",
     1,
     {},
     L""},
    {"EmptyReply", "", 1, {}, L""},
    {"UnusableNamesAndDigestsAreDropped",
     "<string>" +
         ReleaseXml(UpdateXml("E", "", "http://dl.test/e") +
                    UpdateXml("P", "..\\Run", "http://dl.test/p") +
                    UpdateXml("H", "dll.exe", "http://dl.test/h", "sha256=\"abc\"") +
                    UpdateXml("S", "dll.exe", "http://dl.test/s", "size=\"12k\"") +
                    UpdateXml("G", "resource.exe", "http://dl.test/g",
                              "sha256=\"" + std::string(64, 'A') + "\" size=\"4096\"")) +
         "</string>",
     0,
     {L"G"},
     L"1.0.0.2.Zereru"},
    {"IdsNamesAndLinksTheRecordCannotGiveBackAreRefused",
     "<string>" +
         ReleaseXml(UpdateXml(std::string(36, 'i'), "main.exe", "http://dl.test/a") +
                    UpdateXml("N", std::string(70, 'n'), "http://dl.test/n") +
                    UpdateXml("L", "dll.exe", "http://dl.test/" + std::string(250, 'l')) +
                    UpdateXml(std::string(31, 'k'), std::string(63, 'm'),
                              "http://dl.test/" + std::string(244, 'l'))) +
         "</string>",
     0,
     {std::wstring(31, L'k')},
     L"1.0.0.2.Zereru"},
    {"PackagesOverTwoGibibytesAreRefused",
     "<string>" +
         ReleaseXml(UpdateXml("Z", "dll.exe", "http://dl.test/z", "size=\"2147483648\"") +
                    UpdateXml("M", "main.exe", "http://dl.test/m", "size=\"2147483647\"")) +
         "</string>",
     0,
     {L"M"},
     L"1.0.0.2.Zereru"},
};

// Each instance is named after its case, so the names must be unique and made only of letters,
// digits and underscores, as gtest requires.
INSTANTIATE_TEST_SUITE_P(Replies, ParseUpdateReplyTest, ::testing::ValuesIn(kParseCases),
                         [](const auto& item) { return std::string(item.param.name); });

// The digest of 64 upper-case 'B' is stored as 64 lower-case 'b', the unknown attribute x is
// passed over, and a forced value of 7 already reads as forced.
TEST_F(UpdateFixture, ReplyAttributesFillTheEntryAndTheRelease) {
    std::string xml =
        "<string>" +
        ReleaseXml(UpdateXml("G", "resource.exe", "http://dl.test/g",
                             "sha256=\"" + std::string(64, 'B') + "\" size=\"4096\" x=\"1\""),
                   "1.0.0.9.Zereru", 7, "画面更清晰") +
        "</string>";
    ASSERT_EQ(m_manager->ParseUpdateReply(FromUtf8(xml)), 0u);
    ASSERT_EQ(m_manager->Entries().size(), 1u);
    const UpdateEntry& entry = m_manager->Entries()[0];
    EXPECT_EQ(entry.name, L"resource.exe");
    EXPECT_EQ(entry.link, L"http://dl.test/g");
    EXPECT_EQ(entry.sha256, std::wstring(64, L'b'));
    EXPECT_TRUE(entry.hasExpectedSize);
    EXPECT_EQ(entry.expectedSize, 4096u);
    // Reading the reply alone names no file; files are given during CheckForUpdates.
    EXPECT_TRUE(entry.fileName.empty());
    EXPECT_TRUE(m_manager->Forced());
    EXPECT_EQ(m_manager->ReleaseNote(), L"画面更清晰");
}

// The VersionInfo value recorded under the program's key is sent as it stands and the version
// callback is never called. Each new entry gets a file in the upgrade folder, numbered 1000 for
// the first and 1001 for the second in reply order.
TEST_F(UpdateFixture, CheckSendsTheRecordedVersionAndNamesNewFilesInTheUpgradeFolder) {
    m_platform.Registry().PutString(kUser, L"Software\\Orvex\\Zereru", L"VersionInfo",
                                    L"2.0.0.0.Zereru");
    ScriptReply(ReleaseXml(kTwo, "2.0.0.1.Zereru"));
    bool pending = false;
    EXPECT_TRUE(m_manager->CheckForUpdates(&pending));
    EXPECT_TRUE(pending);
    ASSERT_EQ(m_http.Sent().size(), 1u);
    // The request body is form-encoded, with an empty clientID.
    EXPECT_EQ(m_http.Sent()[0].body, "clientVersionInfo=2.0.0.0.Zereru&clientID=");
    EXPECT_TRUE(m_versionAsked.empty()) << "the recorded version wins over the resource";

    ASSERT_EQ(m_manager->Entries().size(), 2u);
    std::wstring first = m_manager->Entries()[0].fileName;
    std::wstring second = m_manager->Entries()[1].fileName;
    EXPECT_EQ(first, UpgradeFolder() + L"\\pelboupdate.1000.tmp.exe");
    EXPECT_EQ(second, UpgradeFolder() + L"\\pelboupdate.1001.tmp.exe");
    // Nothing is left in the temporary folder itself.
    for (const std::wstring& file : m_files.AllFiles()) {
        // rfind with position 0 returns 0 only when the path starts with the upgrade folder and a
        // backslash.
        EXPECT_EQ(file.rfind(UpgradeFolder() + L"\\", 0), 0u) << platform::ToUtf8(file);
    }
    // Each unfinished download is a subkey named after its component under kPending; its default
    // value holds the id, and UpdFileBytes starts at 0 for a download not yet begun.
    platform::FakeRegistry& registry = m_platform.Registry();
    std::wstring key = std::wstring(kPending) + L"\\dll.exe";
    EXPECT_EQ(registry.GetString(kUser, key, L""), L"B1");
    EXPECT_EQ(registry.GetString(kUser, key, L"UpdFileLink"), L"http://dl.test/b.exe");
    EXPECT_EQ(registry.GetString(kUser, key, L"UpdFileName"), second);
    EXPECT_EQ(registry.GetDword(kUser, key, L"UpdFileBytes"), 0u);
}

// With no recorded version, the callback is asked with an empty path, and its answer for that path
// is what gets sent.
TEST_F(UpdateFixture, WithoutRecordedVersionTheProgramsOwnIsSent) {
    ScriptReply(ReleaseXml(""));
    bool pending = true;
    EXPECT_TRUE(m_manager->CheckForUpdates(&pending));
    EXPECT_FALSE(pending) << "a reply that lists nothing leaves nothing to do";
    // The callback was called once, with an empty path.
    EXPECT_EQ(m_versionAsked, std::vector<std::wstring>{L""});
    EXPECT_EQ(m_http.Sent().at(0).body, "clientVersionInfo=1.0.0.0.Zereru&clientID=");
}

// main.exe matches A1 even though its id and link differ in case, so it resumes at 8192 bytes on
// its old file. old.exe, whose link B1 now uses, is dropped together with its key and partial
// file, and B1 starts from 0 on a new file. resource.exe, which the reply neither names nor links
// to, is kept. Partial data lives at the file name plus ".tmp".
TEST_F(UpdateFixture, MergeResumesMatchingDropsStaleAndKeepsUnmentionedDownloads) {
    const std::wstring resumed = UpgradeFolder() + L"\\pelboupdate.0aaa.tmp.exe";
    const std::wstring stale = UpgradeFolder() + L"\\pelboupdate.0bbb.tmp.exe";
    const std::wstring kept = UpgradeFolder() + L"\\pelboupdate.0ccc.tmp.exe";
    PutPending(L"main.exe", L"a1", L"HTTP://DL.TEST/a.exe", resumed, 8192);
    PutPending(L"old.exe", L"OLD", L"http://dl.test/b.exe", stale, 100);
    PutPending(L"resource.exe", L"R1", L"http://dl.test/r.exe", kept, 50);
    m_files.PutFile(resumed + L".tmp", std::string(8192, 'a'));
    m_files.PutFile(stale + L".tmp", std::string(100, 'b'));
    m_files.PutFile(kept + L".tmp", std::string(50, 'r'));
    ScriptReply(ReleaseXml(kTwo));

    bool pending = false;
    EXPECT_TRUE(m_manager->CheckForUpdates(&pending));
    EXPECT_TRUE(pending);
    const std::vector<UpdateEntry>& entries = m_manager->Entries();
    // The reply's entries come first, in reply order, followed by the kept downloads.
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].id, L"A1");
    EXPECT_EQ(entries[0].fileName, resumed);
    EXPECT_EQ(entries[0].downloaded, 8192u);
    EXPECT_EQ(entries[1].id, L"B1");
    EXPECT_NE(entries[1].fileName, stale);
    EXPECT_EQ(entries[1].downloaded, 0u);
    EXPECT_EQ(entries[2].id, L"R1");
    EXPECT_EQ(entries[2].fileName, kept);

    EXPECT_FALSE(m_files.HasFile(stale + L".tmp")) << "the stale download is gone";
    EXPECT_FALSE(m_platform.Registry().KeyExists(kUser, std::wstring(kPending) + L"\\old.exe"));
    EXPECT_EQ(m_files.Content(resumed + L".tmp"), std::string(8192, 'a'));
    EXPECT_EQ(m_files.Content(kept + L".tmp"), std::string(50, 'r'));
}

// Naming a new file first clears the upgrade folder, but spares a resumed download's partial file,
// the package a SetupInfo record points to, and subfolders.
TEST_F(UpdateFixture, NamingANewFileClearsLeftoversButSparesDownloadsAndWaitingPackages) {
    const std::wstring resumed = UpgradeFolder() + L"\\pelboupdate.0aaa.tmp.exe";
    const std::wstring waiting = UpgradeFolder() + L"\\pelboupdate.0ddd.tmp.exe";
    const std::wstring leftover = UpgradeFolder() + L"\\pelboupdate.0eee.tmp.exe";
    PutPending(L"main.exe", L"A1", L"http://dl.test/a.exe", resumed, 10);
    m_files.PutFile(resumed + L".tmp", "0123456789");
    PutInstalled(L"resource.exe", L"R0", waiting);
    m_files.PutFile(leftover, "old");
    m_files.CreateFolders(UpgradeFolder() + L"\\sub");
    ScriptReply(ReleaseXml(kTwo));

    bool pending = false;
    m_manager->CheckForUpdates(&pending);
    EXPECT_TRUE(m_files.HasFile(resumed + L".tmp"));
    EXPECT_TRUE(m_files.HasFile(waiting));
    EXPECT_FALSE(m_files.HasFile(leftover));
    EXPECT_TRUE(m_files.IsFolder(UpgradeFolder() + L"\\sub"));
}

// A service answering 500 still gives a usable check when downloads are recorded: the one recorded
// download is listed with its 7 bytes and pending is set.
TEST_F(UpdateFixture, FailedExchangeStillPursuesUnfinishedDownloads) {
    PutPending(L"dll.exe", L"B1", L"http://dl.test/b.exe", UpgradeFolder() + L"\\b.exe", 7);
    ScriptStatus(500);
    bool pending = false;
    EXPECT_TRUE(m_manager->CheckForUpdates(&pending));
    EXPECT_TRUE(pending);
    ASSERT_EQ(m_manager->Entries().size(), 1u);
    EXPECT_EQ(m_manager->Entries()[0].id, L"B1");
    EXPECT_EQ(m_manager->Entries()[0].downloaded, 7u);
}

// The offered version kept in kPending's default value outlives a failed exchange.
TEST_F(UpdateFixture, FailedExchangeKeepsTheLastGoodOfferedVersion) {
    platform::FakeRegistry& registry = m_platform.Registry();
    registry.PutString(kUser, kPending, L"", L"1.0.0.2.Zereru");
    PutPending(L"dll.exe", L"B1", L"http://dl.test/b.exe", UpgradeFolder() + L"\\b.exe", 0);
    ScriptStatus(500);
    m_manager->StartUpdateCheck(false);
    ASSERT_TRUE(m_manager->Join(10000));
    EXPECT_EQ(registry.GetString(kUser, kPending, L""), L"1.0.0.2.Zereru");
}

// A mandatory release whose download an earlier run began stays mandatory, with its note,
// when a run that cannot reach the service finishes the download.
TEST_F(UpdateFixture, FailedExchangeKeepsTheLastGoodReleasesMandatoryMarkAndNote) {
    // The first run records the forced release and its note, but no resource is scripted for the
    // package, so the download stays unfinished and its record stays behind.
    ScriptReply(ReleaseXml(UpdateXml("A1", "main.exe", "http://dl.test/a.exe"), "1.0.0.2.Zereru", 1,
                           "必须升级"));
    m_manager->StartUpdateCheck(false);
    ASSERT_TRUE(m_manager->Join(10000));
    ASSERT_TRUE(PendingBytes(L"main.exe").has_value()) << "the package host did not answer";

    // The new manager stands for the next run; it shares the fakes, so registry and files carry
    // over, and its window has to be set again.
    m_manager = NewManager();
    m_manager->SetWindow(m_window);
    ScriptStatus(500);
    // The service now fails, but the package host serves 3000 bytes. The finished package moves
    // under SetupInfo with Force 1 and the first run's note, and one report arrives with forced 1
    // and popup 1.
    m_http.AddResource(L"http://dl.test/a.exe", std::string(3000, 'p'));
    m_manager->StartUpdateCheck(false);
    ASSERT_TRUE(m_manager->Join(10000));
    platform::FakeRegistry& registry = m_platform.Registry();
    const std::wstring key = std::wstring(kInstalled) + L"\\main.exe";
    ASSERT_TRUE(registry.GetString(kUser, key, L"Path").has_value());
    EXPECT_EQ(registry.GetDword(kUser, key, L"Force"), 1u);
    EXPECT_EQ(registry.GetString(kUser, key, L"Note"), L"必须升级");
    EXPECT_EQ(Reports(), (std::vector<std::vector<long long>>{{1, 1}}));
}

// Entries whose id or name could not be stored whole are dropped when the reply is read, so only
// C1 reaches the registry and loads back.
TEST_F(UpdateFixture, EntriesWithTooLongIdsOrNamesAreNeverRecorded) {
    const std::string longId(36, 'i');
    const std::string longName(70, 'n');
    ScriptReply(ReleaseXml(UpdateXml(longId, "main.exe", "http://dl.test/a.exe") +
                           UpdateXml("B1", longName, "http://dl.test/b.exe") +
                           UpdateXml("C1", "dll.exe", "http://dl.test/c.exe")));
    bool pending = false;
    EXPECT_TRUE(m_manager->CheckForUpdates(&pending));
    EXPECT_TRUE(pending);
    ASSERT_EQ(m_manager->Entries().size(), 1u);
    platform::FakeRegistry& registry = m_platform.Registry();
    EXPECT_FALSE(registry.KeyExists(kUser, std::wstring(kPending) + L"\\main.exe"));
    EXPECT_FALSE(registry.KeyExists(kUser, std::wstring(kPending) + L"\\" + FromUtf8(longName)));
    // What is recorded comes back whole in the next run.
    std::vector<UpdateEntry> again = m_manager->LoadPendingDownloads();
    ASSERT_EQ(again.size(), 1u);
    EXPECT_EQ(again[0].id, L"C1");
}

// A 70-character subkey name is skipped when loading, and the walk carries on to the next subkey.
TEST_F(UpdateFixture, ASubkeyWithAnOverlongNameDoesNotEndTheWalk) {
    // Left by an older version; sorted before the others, it used to end the walk there.
    PutPending(std::wstring(70, L'a'), L"A1", L"http://dl.test/a.exe", L"C:\\a.exe", 5);
    PutPending(L"dll.exe", L"B1", L"http://dl.test/b.exe", L"C:\\b.exe", 6);
    std::vector<UpdateEntry> entries = m_manager->LoadPendingDownloads();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].name, L"dll.exe");
    EXPECT_EQ(entries[0].downloaded, 6u);
}

// With the exchange failed and no recorded download, the check is not usable and pending is
// cleared.
TEST_F(UpdateFixture, FailedExchangeWithNothingUnfinishedIsNotUsable) {
    ScriptStatus(500);
    bool pending = true;
    EXPECT_FALSE(m_manager->CheckForUpdates(&pending));
    EXPECT_FALSE(pending);
}

// The document has no result, so its result counts as 1: entries are listed, but none is recorded
// and pending stays false.
TEST_F(UpdateFixture, ReplyWithoutResultListsEntriesButLeavesNothingPending) {
    ScriptReply("<root><release version=\"2\"/>" + kTwo + "</root>");
    bool pending = true;
    EXPECT_TRUE(m_manager->CheckForUpdates(&pending));
    EXPECT_FALSE(pending);
    EXPECT_FALSE(m_platform.Registry().KeyExists(kUser, std::wstring(kPending) + L"\\main.exe"));
}

TEST_F(UpdateFixture, RecheckLeavesOutPackagesAlreadyWaitingAndAsksTheNewProgramsVersion) {
    PutInstalled(L"main.exe", L"a1", UpgradeFolder() + L"\\main.exe");
    m_manager->ValidateSetupInfo();  // learns the new main program's path
    m_manager->SetRecheck(true);
    ScriptReply(ReleaseXml(kTwo, "1.0.0.6.Zereru"));  // newer than the waiting program
    bool pending = false;
    EXPECT_TRUE(m_manager->CheckForUpdates(&pending));
    EXPECT_TRUE(pending);
    ASSERT_EQ(m_manager->Entries().size(), 1u);
    EXPECT_EQ(m_manager->Entries()[0].name, L"dll.exe");
    EXPECT_EQ(m_versionAsked, std::vector<std::wstring>{UpgradeFolder() + L"\\main.exe"});
}

// Records with an empty link or an empty file name are not loaded; one with a 32-character id
// loads with an empty id. The loaded list is sorted by name, since the test fixes no load order.
TEST_F(UpdateFixture, OnlyCompleteBookkeepingIsLoaded) {
    PutPending(L"main.exe", L"A1", L"http://dl.test/a.exe", L"C:\\a.exe", 5);
    PutPending(L"dll.exe", L"B1", L"", L"C:\\b.exe", 5);
    PutPending(L"resource.exe", L"R1", L"http://dl.test/r.exe", L"", 5);
    m_platform.Registry().PutString(kUser, std::wstring(kPending) + L"\\long.exe", L"",
                                    std::wstring(32, L'i'));
    m_platform.Registry().PutString(kUser, std::wstring(kPending) + L"\\long.exe", L"UpdFileLink",
                                    L"http://dl.test/l");
    m_platform.Registry().PutString(kUser, std::wstring(kPending) + L"\\long.exe", L"UpdFileName",
                                    L"C:\\l.exe");
    std::vector<UpdateEntry> entries = m_manager->LoadPendingDownloads();
    ASSERT_EQ(entries.size(), 2u);
    std::sort(entries.begin(), entries.end(),
              [](const UpdateEntry& a, const UpdateEntry& b) { return a.name < b.name; });
    EXPECT_EQ(entries[0].name, L"long.exe");
    EXPECT_EQ(entries[0].id, L"") << "an id longer than 31 characters counts as missing";
    EXPECT_EQ(entries[1].name, L"main.exe");
    EXPECT_EQ(entries[1].downloaded, 5u);
}

}  // namespace
}  // namespace update::testing
