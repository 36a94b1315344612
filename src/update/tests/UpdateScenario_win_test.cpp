// The update client against the demo update service, as the program runs it: a client
// process checks, downloads and records; the scenarios end it in the middle of a
// transfer, make the service ignore ranges, stop a transfer, refuse a package or send a
// wrong digest, and look at the registry, the files and the service's request log.

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/Text.h"
#include "platform/UpdatePlatform_win.h"
#include "platform/Win32Platform_win.h"
#include "services/DemoUpdateService_win.h"
#include "update/HttpClient.h"
#include "update/Sha256.h"
#include "update/UpdateRegistry.h"

namespace update {
namespace {

// Holds the download bookkeeping under the current user: the key's default value holds the offered
// version, and each package subkey holds its byte count and file name.
const std::wstring kPendingKey = L"Software\\Orvex\\Zereru\\Upd";
// Records finished packages: each package subkey carries Path, and in the signed runs also
// Signature and Version.
const std::wstring kInstalledKey = L"Software\\Orvex\\Zereru\\SetupInfo";
// The catalogue asks the service to generate packages of these sizes, and MainRequests finds the
// main package's requests in the log by this number.
constexpr uint32_t kMainSize = 600000;
constexpr uint32_t kDllSize = 70000;

// The release offered in the unsigned scenarios: version 1.0.0.2.Zereru, not forced, with two
// packages whose contents the service generates at the given sizes.
std::string Catalogue() {
    return "{\"result\": 0, \"version\": \"1.0.0.2.Zereru\", \"forced\": 0, \"note\": \"demo\","
           " \"updates\": [{\"id\": \"main-1\", \"name\": \"main.exe\", \"generated\": " +
           std::to_string(kMainSize) +
           "}, {\"id\": \"dll-1\", \"name\": \"dll.exe\", \"generated\": " +
           std::to_string(kDllSize) + "}]}";
}

// Returns the folder of the running test executable with its trailing backslash, which is where
// update_client.exe is expected; substr keeps everything up to and including the last backslash.
std::wstring TestFolder() {
    wchar_t path[MAX_PATH] = {};
    DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring full(path, length);
    return full.substr(0, full.find_last_of(L'\\') + 1);
}

class UpdateScenario : public ::testing::Test {
protected:
    // Clean runs before the service starts, so no record or partial file left by an earlier run
    // changes what the client resumes.
    void SetUp() override {
        Clean();
        ASSERT_TRUE(m_service.Start(Catalogue())) << platform::ToUtf8(m_service.Error());
    }
    void TearDown() override {
        m_service.Stop();
        Clean();
    }
    // Removes both registry trees and every plain file in the client's download folder; subfolders
    // are left alone.
    void Clean() {
        m_registry->DeleteTree(platform::RegRoot::CurrentUser, kPendingKey);
        m_registry->DeleteTree(platform::RegRoot::CurrentUser, kInstalledKey);
        std::wstring folder = m_files->TempFolder() + L"update_client.exe\\Upgrade";
        for (const platform::FolderEntry& entry : m_files->ListFolder(folder + L"\\*.*")) {
            if (!entry.folder) m_files->DeleteFile(folder + L"\\" + entry.name);
        }
    }

    // The client takes the service port, a time limit in seconds and an optional mode on its
    // command line. Only the thread handle is closed here, so the caller owns the returned process
    // handle and must close it; nullptr means the process could not be created.
    HANDLE StartClient(int seconds = 100, const wchar_t* mode = L"") {
        std::wstring program = TestFolder() + L"update_client.exe";
        std::wstring command = L"\"" + program + L"\" " + std::to_wstring(m_service.Port()) + L" " +
                               std::to_wstring(seconds) + L" " + mode;
        STARTUPINFOW startup = {};
        startup.cb = sizeof(startup);
        PROCESS_INFORMATION process = {};
        if (!CreateProcessW(program.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                            nullptr, &startup, &process)) {
            return nullptr;
        }
        CloseHandle(process.hThread);
        return process.hProcess;
    }
    // The number of packages the client reported, or -1 when it did not end in time.
    int RunClient(const wchar_t* mode = L"") {
        // Returns -2 when the process cannot be created. Otherwise it waits up to 150 s, reads the
        // exit code, and ends the process with code 99 if it ran over.
        HANDLE process = StartClient(100, mode);
        if (!process) return -2;
        DWORD code = 0;
        bool ended = WaitForSingleObject(process, 150000) == WAIT_OBJECT_0;
        GetExitCodeProcess(process, &code);
        if (!ended) TerminateProcess(process, 99);
        CloseHandle(process);
        return ended ? static_cast<int>(code) : -1;
    }
    // Returns nullopt when the key cannot be opened for reading; the value is read with the
    // kPathBytes limit.
    std::optional<std::wstring> String(const std::wstring& key, const std::wstring& name) {
        UpdateKey open(*m_registry);
        if (!open.Open(key, platform::RegAccess::Read)) return std::nullopt;
        return open.String(name, kPathBytes);
    }
    // Returns nullopt when the package has no bookkeeping subkey at all, which keeps "never
    // started" apart from a count of 0.
    std::optional<uint32_t> Bytes(const std::wstring& name) {
        UpdateKey open(*m_registry);
        if (!open.Open(kPendingKey + L"\\" + name, platform::RegAccess::Read)) return std::nullopt;
        return open.Dword(L"UpdFileBytes");
    }
    // Starts a client and ends it hard once the main package has some bytes but not all.
    uint32_t KillInTheMiddle() {
        // The count before this run is the base, so each round must add more than 50000 bytes
        // before the kill.
        const uint32_t start = Bytes(L"main.exe").value_or(0);
        HANDLE process = StartClient();
        EXPECT_NE(process, nullptr);
        // Polls every 10 ms for about 30 s. A null process skips the loop, and the count read at
        // the end is returned either way.
        for (int i = 0; i < 3000 && process; ++i) {
            std::optional<uint32_t> now = Bytes(L"main.exe");
            // With a base of 120000, the client is ended at the first poll that sees more than
            // 170000 but fewer than 600000 bytes.
            if (now && *now > start + 50000 && *now < kMainSize) {
                TerminateProcess(process, 99);
                // Waits up to 10 s for the process to end before the count is read back.
                WaitForSingleObject(process, 10000);
                break;
            }
            Sleep(10);
        }
        if (process) CloseHandle(process);
        return Bytes(L"main.exe").value_or(0);
    }
    // The digest the service names for a package.
    std::wstring ServiceDigest(const std::wstring& name) {
        // Calls the service's AutoUpdate2 method directly and cuts the digest out of the reply
        // text: the sha256 attribute that follows the package's name attribute.
        HttpClient client(*m_http, L"127.0.0.1", m_service.Port());
        std::wstring reply;
        if (client.CallMethod(L"AutoUpdate2", {{L"clientVersionInfo", L"1"}, {L"clientID", L""}},
                              &reply) != 0) {
            return {};
        }
        std::size_t at = reply.find(L"name=\"" + name + L"\"");
        at = at == std::wstring::npos ? at : reply.find(L"sha256=\"", at);
        // The 8 skips the text sha256=" and 64 is the length of a SHA-256 digest in hex. An empty
        // string means the call failed or one of the two attributes was missing.
        return at == std::wstring::npos ? std::wstring() : reply.substr(at + 8, 64);
    }
    // Hashes the file in 64 KiB reads and adds up its size in *size. A file that cannot be opened
    // gives an empty digest and leaves *size untouched.
    std::wstring FileDigest(const std::wstring& path, uint64_t* size) {
        std::unique_ptr<platform::IFile> file = m_files->OpenRead(path);
        if (!file) return {};
        Sha256 hash;
        std::string buffer(65536, '\0');
        *size = 0;
        uint32_t read = 0;
        while (file->Read(&buffer[0], 65536, &read) && read > 0) {
            hash.Update(buffer.data(), read);
            *size += read;
        }
        return hash.FinishHex();
    }
    // A package counts as finished only when all of these hold: its record names a file whose
    // digest matches the one the service gives now, the file has the expected size, and its
    // pending bookkeeping subkey is gone.
    void ExpectRecordedAndWhole(const std::wstring& name, uint64_t expectedSize) {
        std::optional<std::wstring> path = String(kInstalledKey + L"\\" + name, L"Path");
        ASSERT_TRUE(path) << platform::ToUtf8(name) << " is recorded";
        uint64_t size = 0;
        EXPECT_EQ(FileDigest(*path, &size), ServiceDigest(name)) << platform::ToUtf8(name);
        EXPECT_EQ(size, expectedSize);
        EXPECT_FALSE(Bytes(name)) << "its download bookkeeping is gone";
    }
    // Requests for the main package in the log, from line `from` on.
    std::vector<std::string> MainRequests(std::size_t from = 0) {
        std::vector<std::string> found;
        const std::string log = m_service.Log();
        std::size_t line = 0;
        // Splits the log on newlines and numbers the lines from 0. A last line without a newline
        // is still read. Only lines at or after `from` that name the main package are kept.
        for (std::size_t start = 0; start < log.size(); ++line) {
            std::size_t end = log.find('\n', start);
            if (end == std::string::npos) end = log.size();
            std::string text = log.substr(start, end - start);
            if (line >= from &&
                text.find("generated-" + std::to_string(kMainSize)) != std::string::npos) {
                found.push_back(text);
            }
            start = end + 1;
        }
        return found;
    }
    // The newline count is also the index of the next log line, so a value taken before a run and
    // passed to MainRequests selects only that run's requests.
    std::size_t LogLines() {
        const std::string log = m_service.Log();
        return static_cast<std::size_t>(std::count(log.begin(), log.end(), '\n'));
    }
    // Matches the logged open-ended range; for 100000 the text is "range": "bytes=100000-".
    bool LogHasRange(uint32_t from) {
        return m_service.Log().find("\"range\": \"bytes=" + std::to_string(from) + "-\"") !=
               std::string::npos;
    }

    // Started in SetUp and stopped in TearDown, so it outlives every client process a test starts.
    testsupport::DemoUpdateService m_service;
    std::unique_ptr<platform::IRegistry> m_registry = platform::MakeWin32Registry();
    std::unique_ptr<platform::IDownloadFiles> m_files = platform::MakeWin32DownloadFiles();
    std::unique_ptr<platform::IHttpTransport> m_http = platform::MakeWin32HttpTransport();
};

TEST_F(UpdateScenario, CheckDownloadsBothPackagesAndRecordsThem) {
    // The exit code is the number of packages the client reported; here both were reported.
    EXPECT_EQ(RunClient(), 2);
    EXPECT_EQ(String(kPendingKey, L""), L"1.0.0.2.Zereru");
    ExpectRecordedAndWhole(L"main.exe", kMainSize);
    ExpectRecordedAndWhole(L"dll.exe", kDllSize);
}

TEST_F(UpdateScenario, KilledDownloadsResumeFromTheRecordedCount) {
    // Slows the service so a kill can land while the main package is still arriving.
    ASSERT_TRUE(m_service.Control("{\"rate\": 200000}"));
    uint32_t previous = 0;
    // Three kills in a row. Each round's count must grow and stay short of the whole file, and
    // from the second round on the log must show a ranged request starting at the previous round's
    // count.
    for (int round = 0; round < 3; ++round) {
        uint32_t recorded = KillInTheMiddle();
        ASSERT_GT(recorded, previous) << "round " << round;
        ASSERT_LT(recorded, kMainSize);
        if (round > 0) {
            EXPECT_TRUE(LogHasRange(previous)) << "resumed from " << previous;
        }
        previous = recorded;
    }
    // Removes the slowdown so the last run finishes; its request must resume from the last
    // recorded count.
    ASSERT_TRUE(m_service.Control("{\"rate\": 0}"));
    EXPECT_EQ(RunClient(), 2);
    EXPECT_TRUE(LogHasRange(previous));
    ExpectRecordedAndWhole(L"main.exe", kMainSize);
}

TEST_F(UpdateScenario, ServiceThatIgnoresRangesStillGivesAWholeFile) {
    ASSERT_TRUE(m_service.Control("{\"rate\": 200000}"));
    uint32_t recorded = KillInTheMiddle();
    ASSERT_GT(recorded, 0u);
    // The client still asks for the rest, but the service answers with the whole file. The digest
    // check shows the result is the whole package and not the old part with a full copy added.
    ASSERT_TRUE(m_service.Control("{\"rate\": 0, \"ignore_range\": true}"));
    EXPECT_EQ(RunClient(), 2);
    EXPECT_TRUE(LogHasRange(recorded)) << "the client asked for the rest";
    ExpectRecordedAndWhole(L"main.exe", kMainSize);
}

TEST_F(UpdateScenario, StoppedTransferKeepsItsBytesAndTheNextCheckFinishesIt) {
    // The service ends each transfer after 100000 bytes. The 70000-byte library arrives whole,
    // while the 600000-byte main package stops at exactly 100000, which is kept but not recorded.
    ASSERT_TRUE(m_service.Control("{\"stop_after\": 100000}"));
    EXPECT_EQ(RunClient(), 1) << "only the small package arrived whole";
    EXPECT_EQ(Bytes(L"main.exe"), 100000u);
    EXPECT_FALSE(String(kInstalledKey + L"\\main.exe", L"Path"));
    ASSERT_TRUE(m_service.Control("{\"stop_after\": -1}"));
    // Only at least one package is required here, since the library was already recorded by the
    // first run.
    EXPECT_GE(RunClient(), 1);
    EXPECT_TRUE(LogHasRange(100000));
    ExpectRecordedAndWhole(L"main.exe", kMainSize);
}

TEST_F(UpdateScenario, APackageReplacedOnTheServerComesWholeInsteadOfSpliced) {
    ASSERT_TRUE(m_service.Control("{\"rate\": 200000}"));
    uint32_t recorded = KillInTheMiddle();
    ASSERT_GT(recorded, 0u);
    // The service now serves a different main package under the same name. The second main request
    // must carry both the range from the recorded count and an If-Range validator, and the digest
    // check shows the file was fetched whole rather than joined to the old bytes.
    ASSERT_TRUE(m_service.Control("{\"rate\": 0, \"package_variant\": 1}"));
    const std::size_t before = LogLines();
    EXPECT_EQ(RunClient(), 2);
    std::vector<std::string> asked = MainRequests(before);
    ASSERT_GE(asked.size(), 2u);
    EXPECT_NE(asked[1].find("\"range\": \"bytes=" + std::to_string(recorded) + "-\""),
              std::string::npos)
        << asked[1];
    EXPECT_NE(asked[1].find("If-Range"), std::string::npos) << asked[1];
    ExpectRecordedAndWhole(L"main.exe", kMainSize);
}

TEST_F(UpdateScenario, APartialReplyFromTheWrongOffsetStartsTheFileOver) {
    ASSERT_TRUE(m_service.Control("{\"rate\": 200000}"));
    uint32_t recorded = KillInTheMiddle();
    ASSERT_GT(recorded, 0u);
    // The service answers a ranged request with a partial reply that starts at the wrong offset.
    ASSERT_TRUE(m_service.Control("{\"rate\": 0, \"wrong_range_start\": true}"));
    const std::size_t before = LogLines();
    EXPECT_EQ(RunClient(), 2);
    std::vector<std::string> asked = MainRequests(before);
    // The size, the ranged request answered from byte 0, then the whole file asked anew.
    ASSERT_EQ(asked.size(), 3u);
    EXPECT_NE(asked[1].find("bytes=" + std::to_string(recorded)), std::string::npos);
    EXPECT_NE(asked[2].find("\"range\": null"), std::string::npos) << asked[2];
    ExpectRecordedAndWhole(L"main.exe", kMainSize);
}

TEST_F(UpdateScenario, WithoutValidatorsAKilledDownloadStartsAgainFromZero) {
    // The service sends no validators, so the kill leaves a partial file the client cannot match
    // to a later reply.
    ASSERT_TRUE(m_service.Control("{\"rate\": 200000, \"no_validators\": true}"));
    uint32_t recorded = KillInTheMiddle();
    ASSERT_GT(recorded, 0u);
    ASSERT_TRUE(m_service.Control("{\"rate\": 0}"));
    const std::size_t before = LogLines();
    EXPECT_EQ(RunClient(), 2);
    // No request after the kill may resume from the recorded count.
    for (const std::string& line : MainRequests(before)) {
        EXPECT_EQ(line.find("bytes=" + std::to_string(recorded)), std::string::npos) << line;
    }
    ExpectRecordedAndWhole(L"main.exe", kMainSize);
}

TEST_F(UpdateScenario, APartialFileAlreadyWholeIsFinishedWithoutAskingForMore) {
    // The moment between the last byte and the record: the partial file is whole and
    // its count says so.
    ASSERT_TRUE(m_service.Control("{\"rate\": 200000}"));
    ASSERT_GT(KillInTheMiddle(), 0u);
    // UpdFileName names the partial file; its bytes live in a file of the same name with .tmp
    // appended.
    std::optional<std::wstring> file = String(kPendingKey + L"\\main.exe", L"UpdFileName");
    ASSERT_TRUE(file);
    uint32_t openError = 0;
    // Fetches the whole package straight from the service, without the client, to fill the partial
    // file.
    std::unique_ptr<platform::IHttpReply> reply = m_http->OpenUrl(
        L"test", m_service.Url(L"/packages/generated-" + std::to_wstring(kMainSize) + L".bin"), L"",
        &openError);
    ASSERT_TRUE(reply);
    std::string whole;
    char buffer[65536];
    uint32_t read = 0, error = 0;
    while (reply->Read(buffer, sizeof(buffer), &read, &error) && read > 0)
        whole.append(buffer, read);
    reply.reset();
    ASSERT_EQ(whole.size(), kMainSize);
    bool existed = false;
    std::unique_ptr<platform::IFile> partial = m_files->OpenReadWrite(*file + L".tmp", &existed);
    ASSERT_TRUE(partial && existed);
    // Overwrites the partial file from offset 0 with all 600000 bytes, then sets UpdFileBytes to
    // 600000. This recreates a client ended between its last write and its record.
    ASSERT_TRUE(partial->Seek(0) && partial->Write(whole.data(), kMainSize));
    partial.reset();
    UpdateKey sub(*m_registry);
    ASSERT_TRUE(sub.Open(kPendingKey + L"\\main.exe", platform::RegAccess::AllAccess));
    ASSERT_TRUE(sub.SetDword(L"UpdFileBytes", kMainSize));
    sub.Close();

    ASSERT_TRUE(m_service.Control("{\"rate\": 0}"));
    const std::size_t before = LogLines();
    EXPECT_EQ(RunClient(), 2);
    std::vector<std::string> asked = MainRequests(before);
    // The single main request is the size query, a range of bytes 0-0. No data request follows,
    // because the count already equals the size.
    ASSERT_EQ(asked.size(), 1u) << "only its size was asked";
    EXPECT_NE(asked[0].find("\"range\": \"bytes=0-0\""), std::string::npos) << asked[0];
    ExpectRecordedAndWhole(L"main.exe", kMainSize);
}

TEST_F(UpdateScenario, PackagesTheServiceRefusesAreLeftForLater) {
    // Every package request is answered with 404, so nothing is reported, both counts stay at 0
    // and nothing is recorded.
    ASSERT_TRUE(m_service.Control("{\"package_status\": 404}"));
    EXPECT_EQ(RunClient(), 0);
    EXPECT_EQ(Bytes(L"main.exe"), 0u);
    EXPECT_EQ(Bytes(L"dll.exe"), 0u);
    EXPECT_FALSE(String(kInstalledKey + L"\\main.exe", L"Path"));
}

TEST_F(UpdateScenario, WrongDigestIsNotRecordedAndIsFetchedAgain) {
    // The service names a digest that does not match. The finished download is not recorded and
    // its count goes back to 0, so the next run fetches both packages again.
    ASSERT_TRUE(m_service.Control("{\"wrong_hash\": true}"));
    EXPECT_EQ(RunClient(), 0);
    EXPECT_EQ(Bytes(L"main.exe"), 0u);
    EXPECT_FALSE(String(kInstalledKey + L"\\main.exe", L"Path"));
    ASSERT_TRUE(m_service.Control("{\"wrong_hash\": false}"));
    EXPECT_EQ(RunClient(), 2);
    ExpectRecordedAndWhole(L"main.exe", kMainSize);
    ExpectRecordedAndWhole(L"dll.exe", kDllSize);
}

// The release as the demo service offers it: the stand-in package, which writes its
// command line to a journal, as main program, library and resources, each signed with the
// demo key that this build trusts.
class SignedUpdateScenario : public UpdateScenario {
protected:
    // Does not call UpdateScenario::SetUp. It points the package's journal variable at a fresh
    // file in the temp folder, then starts the service with its default release instead of
    // Catalogue().
    void SetUp() override {
        Clean();
        wchar_t temp[MAX_PATH] = {};
        GetTempPathW(MAX_PATH, temp);
        m_journal = std::wstring(temp) + L"pelbo-signed-updatepkg-journal.txt";
        DeleteFileW(m_journal.c_str());
        SetEnvironmentVariableW(L"PELBO_UPDATEPKG_JOURNAL", m_journal.c_str());
        ASSERT_TRUE(m_service.Start()) << platform::ToUtf8(m_service.Error());
    }
    void TearDown() override {
        // Clears the journal variable, lets the base stop the service and clean up, then removes
        // the journal file.
        SetEnvironmentVariableW(L"PELBO_UPDATEPKG_JOURNAL", nullptr);
        UpdateScenario::TearDown();
        DeleteFileW(m_journal.c_str());
    }
    // The stand-in package's journal, waiting up to `waitMs` for it to appear.
    std::string Journal(int waitMs = 0) {
        // Checks every 50 ms, so a waitMs of 10000 gives 200 checks. A waitMs of 0 reads at once,
        // and a missing file gives an empty string.
        for (int i = 0; i < waitMs / 50; ++i) {
            if (GetFileAttributesW(m_journal.c_str()) != INVALID_FILE_ATTRIBUTES) break;
            Sleep(50);
        }
        std::unique_ptr<platform::IFile> file = m_files->OpenRead(m_journal);
        if (!file) return {};
        // Reads the whole file in one call sized from the file's length.
        std::string text(static_cast<std::size_t>(file->Size()), '\0');
        uint32_t read = 0;
        if (!text.empty()) file->Read(&text[0], static_cast<uint32_t>(text.size()), &read);
        return text;
    }
    // Every file the client left in its download folder, with its size.
    std::vector<std::pair<std::wstring, uint64_t>> DownloadFolderFiles() {
        std::vector<std::pair<std::wstring, uint64_t>> found;
        std::wstring folder = m_files->TempFolder() + L"update_client.exe\\Upgrade";
        for (const platform::FolderEntry& entry : m_files->ListFolder(folder + L"\\*.*")) {
            if (entry.folder) continue;
            std::unique_ptr<platform::IFile> file = m_files->OpenRead(folder + L"\\" + entry.name);
            // A file that cannot be opened is listed with size 0.
            found.emplace_back(entry.name, file ? file->Size() : 0);
        }
        return found;
    }
    size_t PackageRequests() {
        const std::string log = m_service.Log();
        size_t count = 0;
        // Counts each logged request whose path starts with /packages/, whichever package it
        // names.
        for (size_t at = log.find("\"path\": \"/packages/"); at != std::string::npos;
             at = log.find("\"path\": \"/packages/", at + 1)) {
            ++count;
        }
        return count;
    }

    std::wstring m_journal;
};

TEST_F(SignedUpdateScenario, SignedPackagesAreRecordedAndHandedToTheUpdater) {
    // Exit code 103 is what the client reports when three packages were recorded and the updater
    // started.
    EXPECT_EQ(RunClient(L"handover"), 103) << "three packages recorded, the updater started";
    std::optional<std::wstring> main = String(kInstalledKey + L"\\main.exe", L"Path");
    std::optional<std::wstring> dll = String(kInstalledKey + L"\\dll.exe", L"Path");
    std::optional<std::wstring> resources = String(kInstalledKey + L"\\resource.exe", L"Path");
    ASSERT_TRUE(main && dll && resources);
    // 88 characters is the base64 length of 64 bytes: 22 groups of 3 bytes, the last one padded,
    // at 4 characters each.
    EXPECT_EQ(String(kInstalledKey + L"\\main.exe", L"Signature").value_or(L"").size(), 88u);
    EXPECT_EQ(String(kInstalledKey + L"\\main.exe", L"Version"), L"1.0.0.2.Zereru");
    const std::string line = Journal(10000);
    // The journal must show the main package started with the library, the resources and the
    // version passed as switches.
    EXPECT_NE(line.find(platform::ToUtf8(*main + L" /dep=" + *dll + L" /res=" + *resources +
                                         L" /ver=1.0.0.2.Zereru")),
              std::string::npos)
        << line;
}

TEST_F(SignedUpdateScenario, TamperedPackageIsDownloadedRefusedDeletedAndNeverStarted) {
    // With tampered packages the client still downloads them (at least three package requests) but
    // records none. It leaves every file in its folder empty, resets the main count to 0 and never
    // starts the updater.
    ASSERT_TRUE(m_service.Control("{\"tamper\": true}"));
    EXPECT_EQ(RunClient(L"handover"), 0) << "nothing recorded, nothing started";
    EXPECT_GE(PackageRequests(), 3u) << "the packages were downloaded";
    EXPECT_FALSE(String(kInstalledKey + L"\\main.exe", L"Path"));
    for (const auto& [name, size] : DownloadFolderFiles()) {
        EXPECT_EQ(size, 0u) << platform::ToUtf8(name) << ": no byte of a refused package stays";
    }
    EXPECT_EQ(Bytes(L"main.exe"), 0u) << "the next check fetches it anew";
    EXPECT_EQ(Journal(), "") << "the updater never ran";

    // Once the service stops tampering, the same state leads to a normal hand-over.
    ASSERT_TRUE(m_service.Control("{\"tamper\": false}"));
    EXPECT_EQ(RunClient(L"handover"), 103);
    EXPECT_NE(Journal(10000), "");
}

TEST_F(SignedUpdateScenario, UnsignedOfferIsNotDownloaded) {
    // An offer without signatures is refused before any package is requested, and its pending
    // entry is not kept.
    ASSERT_TRUE(m_service.Control("{\"unsigned\": true}"));
    EXPECT_EQ(RunClient(L"handover"), 0);
    EXPECT_EQ(PackageRequests(), 0u);
    EXPECT_FALSE(Bytes(L"main.exe")) << "the entry is dropped";
    EXPECT_EQ(Journal(), "");
}

}  // namespace
}  // namespace update
