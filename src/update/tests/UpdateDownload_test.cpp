// Downloads: resume, transfers that end early, the integrity check, the record of a
// finished package, and the download thread.

#include <gtest/gtest.h>

#include "settings/WindowMessages.h"
#include "platform/Text.h"
#include "update/Sha256.h"
#include "update/tests/UpdateFixture.h"

namespace update::testing {
namespace {

const std::wstring kLink = L"http://dl.test/main.exe";

std::string Package(std::size_t size) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>('A' + (i * 7) % 26);
    return bytes;
}

std::wstring WideDigestOf(const std::string& bytes) {
    Sha256 hash;
    hash.Update(bytes.data(), bytes.size());
    return hash.FinishHex();
}

std::string DigestOf(const std::string& bytes) {
    std::wstring hex = WideDigestOf(bytes);
    return std::string(hex.begin(), hex.end());
}

class DownloadTest : public UpdateFixture {
protected:
    UpdateEntry Entry(uint32_t downloaded = 0) {
        UpdateEntry entry;
        entry.id = L"A1";
        entry.name = L"main.exe";
        entry.link = kLink;
        entry.fileName = UpgradeFolder() + L"\\pelboupdate.1234.tmp.exe";
        entry.downloaded = downloaded;
        return entry;
    }
    std::wstring Partial() { return Entry().fileName + L".tmp"; }
    std::vector<std::wstring> RangeHeaders() {
        std::vector<std::wstring> headers;
        for (const auto& opened : m_http.Opened()) headers.push_back(opened.headers);
        return headers;
    }
};

struct ResumeCase {
    const char* name;
    std::string partial;  // content of the partial file; "-" for none
    uint32_t recorded;    // "UpdFileBytes"
    uint32_t status;      // of the ranged request (0: the file is served with Range)
    std::wstring header;  // the Range header sent
    bool restarts;        // the download starts again from 0
};

class ResumeTest : public DownloadTest, public ::testing::WithParamInterface<ResumeCase> {};

TEST_P(ResumeTest, ContinuesOrRestartsAsTheServerAnswers) {
    const ResumeCase& c = GetParam();
    const std::string content = Package(20000);
    if (c.partial != "-") m_files.PutFile(Partial(), c.partial);
    if (c.status == 200) {
        m_http.Script(platform::FakeHttpReply::Ok(content));
    } else if (c.status == 416) {
        platform::FakeHttpReply past = platform::FakeHttpReply::Ok("");
        past.status = 416;
        m_http.Script(past);
    }
    m_http.AddResource(kLink, content);

    UpdateEntry entry = Entry(c.recorded);
    entry.totalSize = static_cast<uint32_t>(content.size());
    EXPECT_TRUE(m_manager->DownloadFile(entry));
    EXPECT_EQ(entry.downloaded, content.size());
    EXPECT_EQ(m_files.Content(entry.fileName), content) << "the finished file is whole";
    EXPECT_FALSE(m_files.HasFile(Partial()));
    std::vector<std::wstring> headers = RangeHeaders();
    ASSERT_FALSE(headers.empty());
    EXPECT_EQ(headers.front(), c.header);
    if (c.restarts && !c.header.empty()) {
        // 416 asks again without a range; 200 brings the whole file at once.
        EXPECT_EQ(headers.size(), c.status == 416 ? 2u : 1u);
    } else {
        EXPECT_EQ(headers.size(), 1u);
    }
    EXPECT_EQ(PendingBytes(L"main.exe"), content.size());
}

const std::string kFirst8192 = Package(20000).substr(0, 8192);

const ResumeCase kResumeCases[] = {
    {"PartialContentIsAppended", kFirst8192, 8192, 0, L"Range: bytes=8192-\r\n", false},
    {"WholeFileAgainStartsFromZero", kFirst8192, 8192, 200, L"Range: bytes=8192-\r\n", true},
    {"RangePastTheEndStartsFromZero", kFirst8192, 8192, 416, L"Range: bytes=8192-\r\n", true},
    {"DeletedPartialStartsFromZero", "-", 8192, 0, L"", true},
    {"PartialShorterThanTheRecordResumesWhereTheFileEnds", kFirst8192.substr(0, 5000), 8192, 0,
     L"Range: bytes=5000-\r\n", false},
    {"NothingRecordedStartsFromZeroOverOldBytes", std::string(30000, 'x'), 0, 0, L"", true},
};

INSTANTIATE_TEST_SUITE_P(Resume, ResumeTest, ::testing::ValuesIn(kResumeCases),
                         [](const auto& item) { return std::string(item.param.name); });

TEST_F(DownloadTest, TransferThatEndsEarlyKeepsThePartialFileAndItsCount) {
    const std::string content = Package(10000);
    platform::FakeHttpReply shortReply = platform::FakeHttpReply::Ok(content.substr(0, 6000));
    shortReply.contentLength = 10000;
    m_http.Script(shortReply);
    UpdateEntry entry = Entry();
    entry.totalSize = 10000;
    EXPECT_FALSE(m_manager->DownloadFile(entry));
    EXPECT_EQ(entry.downloaded, 6000u);
    EXPECT_EQ(m_files.Content(Partial()), content.substr(0, 6000));
    EXPECT_FALSE(m_files.HasFile(entry.fileName) && !m_files.Content(entry.fileName).empty());
    EXPECT_EQ(PendingBytes(L"main.exe"), 6000u);

    m_manager->RecordDownload(entry, false);
    EXPECT_FALSE(m_platform.Registry().KeyExists(kUser, kInstalled));
    EXPECT_EQ(PendingBytes(L"main.exe"), 6000u) << "the next check resumes it";
    EXPECT_TRUE(Posted().empty());
}

TEST_F(DownloadTest, FailedReadEndsTheDownloadWithWhatArrived) {
    platform::FakeHttpReply broken = platform::FakeHttpReply::Ok(Package(9000));
    broken.readFailsAfter = 4096;
    m_http.Script(broken);
    UpdateEntry entry = Entry();
    entry.totalSize = 9000;
    EXPECT_FALSE(m_manager->DownloadFile(entry));
    EXPECT_EQ(entry.downloaded, 4096u);
    EXPECT_EQ(PendingBytes(L"main.exe"), 4096u);
}

TEST_F(DownloadTest, HashMismatchDeletesTheFileAndTheNextRunFetchesItAgain) {
    const std::string good = Package(5000);
    std::string bad = good;
    bad[100] = '!';
    m_http.Script(platform::FakeHttpReply::Ok(bad));
    UpdateEntry entry = Entry();
    entry.sha256 = WideDigestOf(good);
    entry.totalSize = 5000;
    EXPECT_FALSE(m_manager->DownloadFile(entry));
    m_manager->RecordDownload(entry, false);
    EXPECT_FALSE(m_files.HasFile(Partial()));
    EXPECT_FALSE(m_platform.Registry().KeyExists(kUser, kInstalled));
    EXPECT_EQ(PendingBytes(L"main.exe"), 0u);
    EXPECT_TRUE(Posted().empty());

    m_http.Script(platform::FakeHttpReply::Ok(good));
    entry.downloaded = *PendingBytes(L"main.exe");
    EXPECT_TRUE(m_manager->DownloadFile(entry));
    EXPECT_EQ(m_files.Content(entry.fileName), good);
}

TEST_F(DownloadTest, SizeOtherThanAnnouncedIsRejected) {
    m_http.Script(platform::FakeHttpReply::Ok(Package(5000)));
    UpdateEntry entry = Entry();
    entry.hasExpectedSize = true;
    entry.expectedSize = 4999;
    entry.totalSize = 5000;
    EXPECT_FALSE(m_manager->DownloadFile(entry));
    EXPECT_FALSE(m_files.HasFile(Partial()));
}

TEST_F(DownloadTest, DigestIsComparedWhenTheSizeIsGivenToo) {
    const std::string good = Package(5000);
    std::string bad = good;
    bad[4000] = '!';
    m_http.Script(platform::FakeHttpReply::Ok(bad));
    UpdateEntry entry = Entry();
    entry.sha256 = WideDigestOf(good);
    entry.hasExpectedSize = true;
    entry.expectedSize = 5000;
    entry.totalSize = 5000;
    EXPECT_FALSE(m_manager->DownloadFile(entry)) << "the right size does not make up for the bytes";
    EXPECT_FALSE(m_files.HasFile(Partial()));
    EXPECT_TRUE(m_files.Content(entry.fileName).empty());
}

TEST_F(DownloadTest, FinishedPackageIsRecordedAndTheWindowTold) {
    const std::string content = Package(5000);
    m_http.Script(platform::FakeHttpReply::Ok(content));
    ASSERT_EQ(
        m_manager->ParseUpdateReply(platform::FromUtf8(
            "<string>" + ReleaseXml("", "1.0.0.2.Zereru", 1, std::string(300, 'n')) + "</string>")),
        0u);
    m_manager->SetWindow(m_window);
    PutPending(L"main.exe", L"A1", kLink, Entry().fileName, 0);
    UpdateEntry entry = Entry();
    entry.sha256 = WideDigestOf(content);
    entry.totalSize = 5000;
    ASSERT_TRUE(m_manager->DownloadFile(entry));
    m_manager->RecordDownload(entry, true);

    platform::FakeRegistry& registry = m_platform.Registry();
    std::wstring key = std::wstring(kInstalled) + L"\\main.exe";
    EXPECT_EQ(registry.GetDword(kUser, kInstalled, L"NUM"), 1u);
    EXPECT_EQ(registry.GetString(kUser, key, L"Path"), entry.fileName);
    EXPECT_EQ(registry.GetString(kUser, key, L"CabID"), L"A1");
    EXPECT_EQ(registry.GetDword(kUser, key, L"Force"), 1u);
    EXPECT_EQ(registry.GetString(kUser, key, L"Note"), std::wstring(259, L'n'));
    EXPECT_FALSE(registry.KeyExists(kUser, std::wstring(kPending) + L"\\main.exe"));
    EXPECT_EQ(m_http.DeletedCacheEntries(), std::vector<std::wstring>{kLink});
    // The report travels in the window's inbox; the message only wakes the window.
    EXPECT_EQ(Posted(),
              (std::vector<std::vector<long long>>{{settings::kWmUpdateProcessed, 0, 0}}));
    EXPECT_EQ(Reports(), (std::vector<std::vector<long long>>{{1, 1}}));
}

TEST_F(DownloadTest, MoreBytesThanTheServerAnnouncedAreThrownAway) {
    m_http.Script(platform::FakeHttpReply::Ok(Package(5000)));
    UpdateEntry entry = Entry();
    entry.totalSize = 4000;
    m_manager->SetWindow(m_window);
    EXPECT_TRUE(m_manager->DownloadFile(entry));
    m_manager->RecordDownload(entry, true);
    EXPECT_FALSE(m_files.HasFile(entry.fileName));
    EXPECT_FALSE(m_platform.Registry().KeyExists(kUser, kInstalled));
    EXPECT_TRUE(Posted().empty());
}

TEST_F(DownloadTest, SizeQueryAnsweredWith404LeavesTheEntryAlone) {
    const std::wstring file = Entry().fileName;
    PutPending(L"main.exe", L"A1", kLink, file, 300);
    m_files.PutFile(file + L".tmp", Package(300));
    ScriptStatus(500);  // the exchange fails: only the unfinished download is pursued
    platform::FakeHttpReply missing = platform::FakeHttpReply::Ok("not here");
    missing.status = 404;
    m_http.Script(missing);
    m_manager->StartUpdateCheck(false);
    ASSERT_TRUE(m_manager->Join(10000));
    EXPECT_EQ(m_http.Opened().size(), 1u) << "only the size was asked";
    EXPECT_EQ(PendingBytes(L"main.exe"), 300u);
    EXPECT_EQ(m_files.Content(file + L".tmp"), Package(300));
    EXPECT_TRUE(Posted().empty());
}

TEST_F(DownloadTest, CheckDownloadsEveryListedPackageOnItsThread) {
    const std::string a = Package(9000), b = Package(4097);
    ScriptReply(ReleaseXml(
        UpdateXml("A1", "main.exe", "http://dl.test/a.exe", "sha256=\"" + DigestOf(a) + "\"") +
        UpdateXml("B1", "dll.exe", "http://dl.test/b.exe")));
    m_http.AddResource(L"http://dl.test/a.exe", a);
    m_http.AddResource(L"http://dl.test/b.exe", b);
    m_manager->SetWindow(m_window);
    m_manager->StartUpdateCheck(false);
    ASSERT_TRUE(m_manager->Join(10000));

    platform::FakeRegistry& registry = m_platform.Registry();
    EXPECT_EQ(registry.GetString(kUser, kPending, L""), L"1.0.0.2.Zereru");
    auto path = registry.GetString(kUser, std::wstring(kInstalled) + L"\\dll.exe", L"Path");
    ASSERT_TRUE(path);
    EXPECT_EQ(m_files.Content(*path), b);
    path = registry.GetString(kUser, std::wstring(kInstalled) + L"\\main.exe", L"Path");
    ASSERT_TRUE(path);
    EXPECT_EQ(m_files.Content(*path), a);
    EXPECT_EQ(Reports(), (std::vector<std::vector<long long>>{{0, 1}, {0, 1}}));
    EXPECT_EQ(Posted().size(), 1u) << "one wake-up until the window takes its reports";
}

TEST_F(DownloadTest, StoppedManagerStartsNoDownload) {
    ScriptReply(ReleaseXml(UpdateXml("A1", "main.exe", "http://dl.test/a.exe")));
    m_http.AddResource(L"http://dl.test/a.exe", Package(100));
    m_manager->Stop();
    m_manager->StartUpdateCheck(false);
    EXPECT_TRUE(m_manager->Join(10000));
    EXPECT_TRUE(m_http.Opened().empty());
    EXPECT_TRUE(m_http.Sent().empty());
}

}  // namespace
}  // namespace update::testing
