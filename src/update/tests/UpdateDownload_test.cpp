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

// Makes size bytes where byte i is 'A' + (7i mod 26); for i = 4 that is 28 mod 26 = 2, giving 'C'.
// Each byte depends only on its position, so Package(n) is a prefix of any longer Package. The
// resume cases rely on this.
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

// Narrow form of the hex digest, for the release XML that the fake service serves. Entries
// themselves carry the wide form.
std::string DigestOf(const std::string& bytes) {
    std::wstring hex = WideDigestOf(bytes);
    return std::string(hex.begin(), hex.end());
}

class DownloadTest : public UpdateFixture {
protected:
    // An entry for kLink whose finished file lies in the upgrade folder. downloaded is the byte
    // count the manager takes as already on disk.
    UpdateEntry Entry(uint32_t downloaded = 0) {
        UpdateEntry entry;
        entry.id = L"A1";
        entry.name = L"main.exe";
        entry.link = kLink;
        entry.fileName = UpgradeFolder() + L"\\pelboupdate.1234.tmp.exe";
        entry.downloaded = downloaded;
        return entry;
    }
    // Bytes arrive in this ".tmp" file. The tests expect it to be gone and its content under
    // fileName once a download succeeds.
    std::wstring Partial() { return Entry().fileName + L".tmp"; }
    // Extra headers of every request the fake transport opened, in order. An empty text marks a
    // request for the whole file.
    std::vector<std::wstring> RangeHeaders() {
        std::vector<std::wstring> headers;
        for (const auto& opened : m_http.Opened()) headers.push_back(opened.headers);
        return headers;
    }
};

const std::wstring kTag = L"\"v1\"";

// Headers of a resumed request: Resume(8192) asks for bytes 8192 to the end. If-Range lets the
// server send the whole file instead when the validator no longer matches.
std::wstring Resume(uint32_t offset, const std::wstring& validator = kTag) {
    return L"Range: bytes=" + std::to_wstring(offset) + L"-\r\nIf-Range: " + validator + L"\r\n";
}

struct ResumeCase {
    const char* name;
    std::string partial;     // content of the partial file; "-" for none
    uint32_t recorded;       // "UpdFileBytes"
    std::wstring validator;  // "UpdFileValidator"
    uint32_t status;         // of a scripted answer to the first request (0: served with Range)
    std::wstring header;     // the extra headers of the first request
    std::size_t requests;    // requests made in all
};

class ResumeTest : public DownloadTest, public ::testing::WithParamInterface<ResumeCase> {};

TEST_P(ResumeTest, ContinuesOrRestartsAsTheServerAnswers) {
    const ResumeCase& c = GetParam();
    const std::string content = Package(20000);
    if (c.partial != "-") m_files.PutFile(Partial(), c.partial);
    // The scripted reply answers only the first request. Any later request, and the first one when
    // status is 0, falls through to the resource added below, which honours Range and If-Range.
    platform::FakeHttpReply scripted = platform::FakeHttpReply::Ok(content);
    scripted.headers = {{L"ETag", kTag}};
    // A 416 carries no body, so the manager has to ask again without a Range. That is why the case
    // expects two requests.
    if (c.status == 416) {
        scripted = platform::FakeHttpReply::Ok("");
        scripted.status = 416;
    } else if (c.status == 206) {
        // A partial reply, but of the whole file rather than from the offset asked for.
        scripted.status = 206;
        scripted.headers.push_back({L"Content-Range", L"bytes 0-19999/20000"});
    }
    if (c.status != 0) m_http.Script(scripted);
    m_http.AddResource(kLink, content, kTag);

    UpdateEntry entry = Entry(c.recorded);
    entry.validator = c.validator;
    entry.totalSize = static_cast<uint32_t>(content.size());
    EXPECT_TRUE(m_manager->DownloadFile(entry));
    EXPECT_EQ(entry.downloaded, content.size());
    EXPECT_EQ(m_files.Content(entry.fileName), content) << "the finished file is whole";
    EXPECT_FALSE(m_files.HasFile(Partial()));
    std::vector<std::wstring> headers = RangeHeaders();
    ASSERT_FALSE(headers.empty());
    // The first request shows the decision made from the partial file and the record. No file, no
    // recorded count or no validator means no Range. A file shorter than the record resumes at its
    // own length (5000), and a longer one resumes at the record (8192).
    EXPECT_EQ(headers.front(), c.header);
    EXPECT_EQ(headers.size(), c.requests);
    if (headers.size() > 1) {
        EXPECT_EQ(headers.back(), L"") << "asked again from the start";
    }
    // Every case ends with the pending count at the full 20000 bytes and the validator set to the
    // server's tag, even when the record held another tag or none.
    EXPECT_EQ(PendingBytes(L"main.exe"), content.size());
    EXPECT_EQ(entry.validator, kTag);
}

// The right first 8192 bytes of the package, and a block of the same size with other bytes, which
// stands for a partial file of a different version.
const std::string kFirst8192 = Package(20000).substr(0, 8192);
const std::string kOtherFile(8192, 'o');

// Status 200 and 416 replies answer the ranged request. A 200 brings the whole file in that one
// request, while a 416 costs a second request from zero.
const ResumeCase kResumeCases[] = {
    {"PartialContentIsAppended", kFirst8192, 8192, kTag, 0, Resume(8192), 1},
    {"WholeFileAgainStartsFromZero", kFirst8192, 8192, kTag, 200, Resume(8192), 1},
    {"RangePastTheEndStartsFromZero", kFirst8192, 8192, kTag, 416, Resume(8192), 2},
    {"DeletedPartialStartsFromZero", "-", 8192, kTag, 0, L"", 1},
    {"PartialShorterThanTheRecordResumesWhereTheFileEnds", kFirst8192.substr(0, 5000), 8192, kTag,
     0, Resume(5000), 1},
    {"NothingRecordedStartsFromZeroOverOldBytes", std::string(30000, 'x'), 0, kTag, 0, L"", 1},
    {"NoValidatorOnRecordStartsFromZero", kOtherFile, 8192, L"", 0, L"", 1},
    {"ChangedFileComesWholeInsteadOfFromTheMiddle", kOtherFile, 8192, L"\"v0\"", 0,
     Resume(8192, L"\"v0\""), 1},
    {"PartialReplyFromAnotherOffsetStartsFromZero", kOtherFile, 8192, kTag, 206, Resume(8192), 2},
    {"LongerPartialIsCutAtTheResumeOffset", kFirst8192 + std::string(30000, 'x'), 8192, kTag, 0,
     Resume(8192), 1},
};

INSTANTIATE_TEST_SUITE_P(Resume, ResumeTest, ::testing::ValuesIn(kResumeCases),
                         [](const auto& item) { return std::string(item.param.name); });

// A transfer cut at 6000 of 10000 bytes, whose reply has both a weak ETag and Last-Modified,
// leaves a record keeping the Last-Modified text rather than the weak tag. The next run sends that
// text as If-Range.
TEST_F(DownloadTest, FirstTransferRemembersItsValidatorAndTheNextRunResumesWithIt) {
    const std::string content = Package(10000);
    platform::FakeHttpReply shortReply = platform::FakeHttpReply::Ok(content.substr(0, 6000));
    shortReply.contentLength = 10000;
    shortReply.headers = {{L"ETag", L"W/\"weak\""},
                          {L"Last-Modified", L"Sun, 13 Dec 2026 07:00:00 GMT"}};
    m_http.Script(shortReply);
    // Registers the pending download that LoadPendingDownloads reads back below, with the count
    // and validator the failed transfer saved.
    PutPending(L"main.exe", L"A1", kLink, Entry().fileName, 0);
    UpdateEntry entry = Entry();
    entry.totalSize = 10000;
    // Fails because the body stops 4000 bytes short of its Content-Length.
    EXPECT_FALSE(m_manager->DownloadFile(entry));

    std::vector<UpdateEntry> pending = m_manager->LoadPendingDownloads();
    ASSERT_EQ(pending.size(), 1u);
    EXPECT_EQ(pending[0].downloaded, 6000u);
    EXPECT_EQ(pending[0].validator, L"Sun, 13 Dec 2026 07:00:00 GMT");
    m_http.AddResource(kLink, content, L"Sun, 13 Dec 2026 07:00:00 GMT");
    pending[0].totalSize = 10000;
    EXPECT_TRUE(m_manager->DownloadFile(pending[0]));
    EXPECT_EQ(RangeHeaders().back(), Resume(6000, L"Sun, 13 Dec 2026 07:00:00 GMT"));
    EXPECT_EQ(m_files.Content(entry.fileName), content);
}

// A partial file that already has the full size and a matching digest and size is moved into place
// without opening any request.
TEST_F(DownloadTest, CompletePartialFileIsFinishedWithoutAskingForMore) {
    const std::string content = Package(20000);
    m_files.PutFile(Partial(), content);
    UpdateEntry entry = Entry(20000);
    entry.validator = kTag;
    entry.totalSize = 20000;
    entry.sha256 = WideDigestOf(content);
    entry.hasExpectedSize = true;
    entry.expectedSize = 20000;
    EXPECT_TRUE(m_manager->DownloadFile(entry));
    EXPECT_TRUE(m_http.Opened().empty());
    EXPECT_EQ(m_files.Content(entry.fileName), content);
    EXPECT_FALSE(m_files.HasFile(Partial()));
}

// The size on disk is complete but the digest is wrong. The manager discards those bytes and
// fetches the whole file in one request with no Range.
TEST_F(DownloadTest, CompleteLookingPartialFileWithAnotherDigestIsFetchedAnew) {
    const std::string content = Package(20000);
    m_files.PutFile(Partial(), std::string(20000, 'o'));
    m_http.AddResource(kLink, content, kTag);
    UpdateEntry entry = Entry(20000);
    entry.validator = kTag;
    entry.totalSize = 20000;
    entry.sha256 = WideDigestOf(content);
    EXPECT_TRUE(m_manager->DownloadFile(entry));
    EXPECT_EQ(RangeHeaders(), std::vector<std::wstring>{L""});
    EXPECT_EQ(m_files.Content(entry.fileName), content);
}

TEST_F(DownloadTest, DigestCoversTheBytesAlreadyOnDisk) {
    // The server continues the right file, but the bytes on disk are not its beginning.
    const std::string content = Package(20000);
    m_files.PutFile(Partial(), kOtherFile);
    m_http.AddResource(kLink, content, kTag);
    UpdateEntry entry = Entry(8192);
    entry.validator = kTag;
    entry.totalSize = 20000;
    entry.sha256 = WideDigestOf(content);
    // The digest covers the foreign 8192 bytes on disk plus the appended rest, so the check fails.
    // The partial file is dropped, the final file holds nothing, and the pending count is reset to
    // 0.
    EXPECT_FALSE(m_manager->DownloadFile(entry));
    EXPECT_EQ(RangeHeaders(), std::vector<std::wstring>{Resume(8192)});
    EXPECT_FALSE(m_files.HasFile(Partial()));
    EXPECT_FALSE(m_files.HasFile(entry.fileName) && !m_files.Content(entry.fileName).empty());
    EXPECT_EQ(PendingBytes(L"main.exe"), 0u);

    // Resumed onto the right beginning, the same digest is accepted.
    m_files.PutFile(Partial(), kFirst8192);
    entry.downloaded = 8192;
    entry.validator = kTag;
    EXPECT_TRUE(m_manager->DownloadFile(entry));
    EXPECT_EQ(m_files.Content(entry.fileName), content);
}

// The reply streams 1 MiB for a 5000-byte package. Reading stops at the first chunk that passes
// the size, so downloaded is two chunks. RecordDownload then neither keeps the file nor records it
// as installed.
TEST_F(DownloadTest, TransferFarLongerThanItsSizeStopsAtTheFirstChunkBeyond) {
    m_http.Script(platform::FakeHttpReply::Ok(Package(1 << 20)));
    UpdateEntry entry = Entry();
    entry.totalSize = 5000;
    EXPECT_TRUE(m_manager->DownloadFile(entry));
    EXPECT_EQ(entry.downloaded, 2 * UpdateManager::kChunk);
    m_manager->RecordDownload(entry, true);
    EXPECT_FALSE(m_files.HasFile(entry.fileName));
    EXPECT_FALSE(m_platform.Registry().KeyExists(kUser, kInstalled));
}

// QueryRemoteSize sends "Range: bytes=0-0" and takes the total after the slash of a 206's
// Content-Range, or the Content-Length of a 200. On failure it sets the size to 0 rather than
// leaving the caller's 1. A "*" total gives kNetHeaderNotFound, and a total of 2147483648 gives
// 223.
TEST_F(DownloadTest, SizeQueryAsksForOneByteAndTakesTheWholeLength) {
    struct Case {
        const char* name;
        uint32_t status;
        std::wstring contentRange;
        uint32_t result;  // 0: the size is 20000
    } cases[] = {
        {"partial reply names the length", 206, L"bytes 0-0/20000", 0},
        {"whole file by its Content-Length", 200, L"", 0},
        {"partial reply without a length", 206, L"bytes 0-0/*", platform::kNetHeaderNotFound},
        {"partial reply over 2 GiB", 206, L"bytes 0-0/2147483648", 223},
    };
    for (const Case& c : cases) {
        platform::FakeHttpReply reply =
            platform::FakeHttpReply::Ok(std::string(c.status == 206 ? 1 : 20000, 'p'));
        reply.status = c.status;
        if (!c.contentRange.empty()) reply.headers = {{L"Content-Range", c.contentRange}};
        m_http.Script(reply);
        uint32_t size = 1;
        EXPECT_EQ(m_manager->QueryRemoteSize(kLink, &size), c.result) << c.name;
        EXPECT_EQ(size, c.result == 0 ? 20000u : 0u) << c.name;
        EXPECT_EQ(m_http.Opened().back().headers, L"Range: bytes=0-0\r\n") << c.name;
    }
}

// 0x80000000 bytes is refused with size 0, while 0x7FFFFFFF is accepted, so accepted sizes fit a
// signed 32-bit value.
TEST_F(DownloadTest, PackagesOverTwoGibibytesAreNotFetched) {
    platform::FakeHttpReply huge = platform::FakeHttpReply::Ok("");
    huge.contentLength = 0x80000000u;
    m_http.Script(huge);
    uint32_t size = 1;
    EXPECT_NE(m_manager->QueryRemoteSize(kLink, &size), 0u);
    EXPECT_EQ(size, 0u);

    platform::FakeHttpReply largest = platform::FakeHttpReply::Ok("");
    largest.contentLength = 0x7FFFFFFFu;
    m_http.Script(largest);
    EXPECT_EQ(m_manager->QueryRemoteSize(kLink, &size), 0u);
    EXPECT_EQ(size, 0x7FFFFFFFu);
}

// 6000 of 10000 announced bytes stay in the partial file together with their count. Recording with
// false marks nothing installed and posts nothing, and it keeps the count for resuming.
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

// readFailsAfter cuts the body at 4096 bytes. What arrived is kept and counted as pending.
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

// One changed byte makes the digest differ. The partial file is deleted and the pending count
// reset to 0, so the next attempt starts from zero and succeeds with the right bytes.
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
    // The count read back is 0 after the reset, so the retry asks for the whole file.
    entry.downloaded = *PendingBytes(L"main.exe");
    EXPECT_TRUE(m_manager->DownloadFile(entry));
    EXPECT_EQ(m_files.Content(entry.fileName), good);
}

// An expected size of 4999 against the 5000 bytes received fails the download and removes the
// partial file.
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
    // A file under the final name may exist, but none of the rejected bytes reach it.
    EXPECT_TRUE(m_files.Content(entry.fileName).empty());
}

// The release reply carries a 300-character note, which is stored as Note cut to 259. The finished
// package is recorded under Installed with its path, id and Force of 1. It is removed from
// Pending, its link is dropped from the HTTP cache, and a single wake-up is posted.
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

// A body longer than the announced 4000 bytes still downloads. Recording then throws the file
// away, records nothing and tells the window nothing.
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

// After the 404 to the size query, no download request follows. The 300-byte partial file and its
// count stay as they were for a later run.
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

// Two packages of one release, only one of them with a digest, are both fetched on the check's
// thread and recorded under Installed. The Pending key's default value holds the release version.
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

// Stop comes before StartUpdateCheck, so the check ends at once. Join returns true, and no request
// is opened or sent.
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
