// The hand-over of recorded packages to the updater and the update offer.

#include <gtest/gtest.h>

#include "settings/WindowMessages.h"
#include "update/tests/UpdateFixture.h"

namespace update::testing {
namespace {

// Packages of the client's own download folder: nothing else is ever started.
const std::wstring kMain = UpgradeFolder() + L"\\pelboupdate.00a1.tmp.exe";
const std::wstring kDll = UpgradeFolder() + L"\\pelboupdate.00b2.tmp.exe";
const std::wstring kRes = UpgradeFolder() + L"\\pelboupdate.00c3.tmp.exe";

// Records every text shown and pushes every caption into one shared list in call order, so
// captions[1] is the declined dialog's caption after the install question; both answers default to
// kIdNo.
class FakePrompt final : public IUpdatePrompt {
public:
    bool IsClosing() override { return closing; }
    int AskInstall(const std::wstring& text, const std::wstring& caption) override {
        asked.push_back(text);
        captions.push_back(caption);
        return installAnswer;
    }
    int ShowDeclined(const std::wstring& text, const std::wstring& caption) override {
        declined.push_back(text);
        captions.push_back(caption);
        return declinedAnswer;
    }
    bool closing = false;
    int installAnswer = kIdNo;
    int declinedAnswer = kIdNo;
    std::vector<std::wstring> asked, declined, captions;
};

struct CommandCase {
    const char* name;
    std::vector<std::pair<std::wstring, std::wstring>> packages;  // component, path
    std::wstring offered;  // "" for no offered version recorded
    std::wstring program;
    std::wstring parameters;
    bool restart;
};

class PrepareInstallTest : public UpdateFixture,
                           public ::testing::WithParamInterface<CommandCase> {};

// restart starts as the opposite of the expected value, so the check proves PrepareInstall writes
// it.
TEST_P(PrepareInstallTest, BuildsTheUpdaterCommandLine) {
    const CommandCase& c = GetParam();
    for (const auto& [component, path] : c.packages) PutInstalled(component, L"id", path);
    if (!c.offered.empty()) m_platform.Registry().PutString(kUser, kPending, L"", c.offered);
    bool restart = !c.restart;
    EXPECT_TRUE(m_manager->PrepareInstall(m_window, &restart));
    EXPECT_EQ(restart, c.restart);
    EXPECT_EQ(m_manager->UpdaterProgram(), c.program);
    EXPECT_EQ(m_manager->UpdaterParameters(), c.parameters);
}

// The program is the main package if recorded, else the library, else the resource, and the
// parameters start with its path. /dep names the library and /res the resource, /ver carries the
// full offered version, and /exe appears whenever main is absent. Restart is false only for the
// resource alone, and the main package alone without a version gets empty parameters.
const CommandCase kCommandCases[] = {
    {"ResourceOnly",
     {{L"resource.exe", kRes}},
     L"1.0.0.2.Zereru",
     kRes,
     kRes + L" /exe=Quenz /ver=1.0.0.2.Zereru",
     false},
    {"MainAndLibrary",
     {{L"main.exe", kMain}, {L"dll.exe", kDll}},
     L"1.0.0.2.Zereru",
     kMain,
     kMain + L" /dep=" + kDll + L" /ver=1.0.0.2.Zereru",
     true},
    {"AllThree",
     {{L"main.exe", kMain}, {L"dll.exe", kDll}, {L"resource.exe", kRes}},
     L"1.0.0.3",
     kMain,
     kMain + L" /dep=" + kDll + L" /res=" + kRes + L" /ver=1.0.0.3",
     true},
    {"LibraryAndResource",
     {{L"dll.exe", kDll}, {L"resource.exe", kRes}},
     L"",
     kDll,
     kDll + L" /exe=Quenz /res=" + kRes,
     true},
    {"MainAloneWithoutVersionHasNoParameters", {{L"main.exe", kMain}}, L"", kMain, L"", true},
};

INSTANTIATE_TEST_SUITE_P(Packages, PrepareInstallTest, ::testing::ValuesIn(kCommandCases),
                         [](const auto& item) { return std::string(item.param.name); });

// NUM of 0 means nothing to install. A NUM of 1 whose only subkey is an unknown component also
// gives nothing, and NUM is set back to 0.
TEST_F(UpdateFixture, NothingInstallableWhenTheCountIsZeroOrNoPathIsRecorded) {
    PutInstalled(L"main.exe", L"id", kMain);
    m_platform.Registry().PutDword(kUser, kInstalled, L"NUM", 0);
    bool restart = true;
    EXPECT_FALSE(m_manager->PrepareInstall(m_window, &restart));
    EXPECT_FALSE(restart);

    m_platform.Registry().DeleteTree(kUser, kInstalled);
    m_platform.Registry().PutDword(kUser, kInstalled, L"NUM", 1);
    m_platform.Registry().PutString(kUser, std::wstring(kInstalled) + L"\\other.exe", L"Path",
                                    kMain);
    EXPECT_FALSE(m_manager->PrepareInstall(m_window, &restart));
    EXPECT_EQ(m_platform.Registry().GetDword(kUser, kInstalled, L"NUM"), 0u);
    EXPECT_EQ(m_manager->InstallableCount(), 0u);
}

// One recorded package without its file makes the whole record go: both keys are removed and the
// resource package's existing file is deleted too.
TEST_F(UpdateFixture, MissingPackageFilePurgesTheWholeRecord) {
    PutInstalled(L"main.exe", L"a", kMain, false);
    PutInstalled(L"resource.exe", L"r", kRes);
    m_platform.Registry().PutString(kUser, kPending, L"", L"1.0.0.2.Zereru");
    bool restart = false;
    EXPECT_FALSE(m_manager->PrepareInstall(m_window, &restart));
    EXPECT_FALSE(m_platform.Registry().KeyExists(kUser, kInstalled));
    EXPECT_FALSE(m_platform.Registry().KeyExists(kUser, kPending));
    EXPECT_FALSE(m_files.HasFile(kRes)) << "the files of the record go with it";
}

// Unlike the full purge, only the dll.exe record without a file is removed: kInstalled stays
// because a foreign subkey remains, and the unfinished download's record is untouched.
TEST_F(UpdateFixture, PurgeKeepsKeysThatStillHoldUnfinishedDownloads) {
    PutInstalled(L"dll.exe", L"b", kDll, false);
    m_platform.Registry().PutString(kUser, std::wstring(kInstalled) + L"\\foreign", L"X", L"1");
    PutPending(L"resource.exe", L"r", L"http://dl.test/r", kRes, 10);
    m_manager->ValidateSetupInfo();
    EXPECT_FALSE(m_platform.Registry().KeyExists(kUser, std::wstring(kInstalled) + L"\\dll.exe"));
    EXPECT_TRUE(m_platform.Registry().KeyExists(kUser, kInstalled)) << "another subkey is left";
    EXPECT_TRUE(m_platform.Registry().KeyExists(kUser, std::wstring(kPending) + L"\\resource.exe"));
}

TEST(ShortenOfferedVersion, CutsAtTheLastDotOnlyAfterThreeDots) {
    EXPECT_EQ(UpdateManager::ShortenOfferedVersion(L"1.0.0.2.Zereru"), L"1.0.0.2");
    EXPECT_EQ(UpdateManager::ShortenOfferedVersion(L"1.0.0.2"), L"1.0.0.2");
    EXPECT_EQ(UpdateManager::ShortenOfferedVersion(L"1.0.0.2.3.4"), L"1.0.0.2.3");
    EXPECT_EQ(UpdateManager::ShortenOfferedVersion(L""), L"");
    EXPECT_EQ(UpdateManager::ShortenOfferedVersion(L"...."), L"...");
}

class OfferTest : public UpdateFixture {
protected:
    // Runs the offer on the calling thread, then joins whatever thread it started.
    void Offer() {
        m_manager->UpdateOfferThread(m_window, m_prompt);
        EXPECT_TRUE(m_manager->Join(10000));
    }
    // Records the main and library packages, a note on main, and the offered version the offer
    // shows.
    void RecordMainAndLibrary() {
        PutInstalled(L"main.exe", L"a", kMain);
        PutInstalled(L"dll.exe", L"b", kDll);
        m_platform.Registry().PutString(kUser, std::wstring(kInstalled) + L"\\main.exe", L"Note",
                                        L"更清晰");
        m_platform.Registry().PutString(kUser, kPending, L"", L"1.0.0.2.Zereru");
    }
    FakePrompt m_prompt;
};

// A resource package alone is started without a question, shown with kShow; the check follows, and
// nothing is posted.
TEST_F(OfferTest, ResourcePackageIsHandedOverSilentlyAndACheckFollows) {
    PutInstalled(L"resource.exe", L"r", kRes);
    m_platform.Registry().PutString(kUser, kPending, L"", L"1.0.0.2.Zereru");
    ScriptReply(ReleaseXml(""));
    Offer();
    EXPECT_TRUE(m_prompt.asked.empty());
    ASSERT_EQ(m_shell.OpenedFiles().size(), 1u);
    EXPECT_EQ(m_shell.OpenedFiles()[0].file, kRes);
    EXPECT_EQ(m_shell.OpenedFiles()[0].parameters, kRes + L" /exe=Quenz /ver=1.0.0.2.Zereru");
    EXPECT_EQ(m_shell.OpenedFiles()[0].show, platform::kShow);
    EXPECT_EQ(m_http.Sent().size(), 1u) << "the check runs";
    EXPECT_TRUE(Posted().empty());
}

// The question is string 197 with the shortened version, then two line breaks and main's note. The
// updater gets the full version, kWmUpdateExit is posted, and no check is sent.
TEST_F(OfferTest, AcceptedOfferStartsTheUpdaterAndEndsTheClient) {
    RecordMainAndLibrary();
    m_prompt.installAnswer = kIdYes;
    Offer();
    ASSERT_EQ(m_prompt.asked.size(), 1u);
    EXPECT_EQ(
        m_prompt.asked[0],
        L"我们检测到最新的1.0.0.2版本 Pelbo-Tamrix客户端软件，\n\r您是否希望升级？\n\r\n\r更清晰");
    EXPECT_EQ(m_prompt.captions[0], L"Pelbo-Tamrix客户端 升级提示");
    ASSERT_EQ(m_shell.OpenedFiles().size(), 1u);
    EXPECT_EQ(m_shell.OpenedFiles()[0].parameters,
              kMain + L" /dep=" + kDll + L" /ver=1.0.0.2.Zereru");
    EXPECT_EQ(Posted(), (std::vector<std::vector<long long>>{{settings::kWmUpdateExit, 0, 0}}));
    EXPECT_TRUE(m_http.Sent().empty()) << "no check when the client ends";
}

// When the updater cannot be started, no exit is posted and the check runs instead.
TEST_F(OfferTest, UpdaterThatCannotStartLeavesTheClientRunningAndChecks) {
    RecordMainAndLibrary();
    m_prompt.installAnswer = kIdYes;
    m_shell.SetSucceeds(false);
    ScriptReply(ReleaseXml(""));
    Offer();
    EXPECT_TRUE(Posted().empty());
    EXPECT_EQ(m_http.Sent().size(), 1u);
}

// A declined offer writes UpgradePopup 0 and sends a (forced 0, popup 0) report, whose wake-up is
// posted as kWmUpdateProcessed. Answering yes to the second dialog opens string 199 with
// kShowNormal.
TEST_F(OfferTest, DeclinedOfferRemembersItAndOffersTheHomePage) {
    RecordMainAndLibrary();
    m_prompt.declinedAnswer = kIdYes;
    Offer();
    EXPECT_EQ(m_platform.Registry().GetDword(kUser, kSettings, L"UpgradePopup"), 0u);
    EXPECT_EQ(Posted(),
              (std::vector<std::vector<long long>>{{settings::kWmUpdateProcessed, 0, 0}}));
    EXPECT_EQ(Reports(), (std::vector<std::vector<long long>>{{0, 0}}));
    ASSERT_EQ(m_prompt.declined.size(), 1u);
    EXPECT_EQ(m_prompt.captions[1], L"Pelbo-Tamrix客户端 升级提示");
    ASSERT_EQ(m_shell.OpenedFiles().size(), 1u);
    EXPECT_EQ(m_shell.OpenedFiles()[0].file, L"http://web.test/");
    EXPECT_EQ(m_shell.OpenedFiles()[0].show, platform::kShowNormal);
    EXPECT_TRUE(m_http.Sent().empty());
}

// Requests that are not scripted fail to connect, so the recheck's download of N cannot finish and
// the entry list stays readable. The reply's main.exe carries the waiting package's id "a" and is
// left out.
TEST_F(OfferTest, AfterADeclineOnlyARecheckRuns) {
    RecordMainAndLibrary();
    m_platform.Registry().PutDword(kUser, kSettings, L"UpgradePopup", 0);
    // Offered as newer than the waiting main program, whose version the recheck reports.
    ScriptReply(ReleaseXml(UpdateXml("a", "main.exe", "http://dl.test/a.exe") +
                               UpdateXml("N", "resource.exe", "http://dl.test/n.exe"),
                           "1.0.0.6.Zereru"));
    m_http.SetUnscriptedError(platform::kNetCannotConnect);
    Offer();
    EXPECT_TRUE(m_prompt.asked.empty());
    EXPECT_TRUE(m_shell.OpenedFiles().empty());
    EXPECT_TRUE(m_manager->Recheck());
    ASSERT_EQ(m_manager->Entries().size(), 1u) << "the waiting main package is not fetched again";
    EXPECT_EQ(m_manager->Entries()[0].id, L"N");
}

// Only 0 stops the offer; 1 still asks.
TEST_F(OfferTest, PopupValueOneStillOffers) {
    RecordMainAndLibrary();
    m_platform.Registry().PutDword(kUser, kSettings, L"UpgradePopup", 1);
    Offer();
    EXPECT_EQ(m_prompt.asked.size(), 1u);
}

// A closing window stops the offer before any question, start or check.
TEST_F(OfferTest, ClosingWindowEndsTheOfferAtOnce) {
    RecordMainAndLibrary();
    m_prompt.closing = true;
    Offer();
    EXPECT_TRUE(m_prompt.asked.empty());
    EXPECT_TRUE(m_shell.OpenedFiles().empty());
    EXPECT_TRUE(m_http.Sent().empty());
}

// A denied write gives one warning through the platform messages, and the offer still goes on to
// the declined dialog.
TEST_F(OfferTest, FailedPopupWriteWarnsAndGoesOn) {
    RecordMainAndLibrary();
    m_platform.Registry().DenyWrites(kUser, kSettings);
    Offer();
    EXPECT_EQ(m_platform.Messages().Calls().size(), 1u);
    EXPECT_EQ(m_prompt.declined.size(), 1u);
}

TEST_F(OfferTest, OfferThreadRunsOnceAndJoins) {
    PutInstalled(L"resource.exe", L"r", kRes);
    ScriptReply(ReleaseXml(""));
    // StartOfferThread must report that it started; Join then waits for the thread.
    ASSERT_TRUE(m_manager->StartOfferThread(m_window, m_prompt));
    EXPECT_TRUE(m_manager->Join(10000));
    EXPECT_EQ(m_shell.OpenedFiles().size(), 1u);
}

}  // namespace
}  // namespace update::testing
