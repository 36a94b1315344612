// The programme-data module as the poller loads and calls it: the stand-in of the program
// folder, copied with a script of its own into a private folder.
#include "services/ProgrammeModule_win.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <set>
#include <thread>
#include <string>
#include <vector>

#include "services/TvWall.h"

namespace services {
namespace {

// Builds the subfolder path from the running program's own file. GetModuleFileNameW with a null
// module fills the wide buffer with the executable's full path and returns its length. The string
// is cut to that length, and everything after the last backslash is replaced by Pelbo-Tamrix\.
// Were there no backslash, npos plus one wraps to 0, and only the subfolder name would remain.
std::wstring ProgramFolder() {
    std::wstring path(MAX_PATH * 4, L'\0');
    const DWORD length = GetModuleFileNameW(nullptr, &path[0], static_cast<DWORD>(path.size()));
    path.resize(length);
    return path.substr(0, path.find_last_of(L'\\') + 1) + L"Pelbo-Tamrix\\";
}

bool WriteBytes(const std::wstring& path, const std::string& bytes) {
    // CREATE_ALWAYS creates the file or truncates an existing one, and a share mode of 0 keeps
    // other handles out while it is open.
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    const BOOL ok =
        WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(file);
    // The handle is closed on both outcomes. The result is true only when WriteFile succeeded and
    // every byte was written, so a short write counts as a failure.
    return ok && written == bytes.size();
}

std::string ReadBytes(const std::wstring& path) {
    // Opens with read and write sharing, so a file that another handle still holds open for
    // writing can be read.
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_EXISTING, 0, nullptr);
    // A file that cannot be opened gives an empty string, the same as an empty file.
    if (file == INVALID_HANDLE_VALUE) return {};
    std::string bytes;
    char chunk[4096];
    DWORD read = 0;
    // Reads 4096-byte chunks until ReadFile fails or reports zero bytes, which is how a
    // synchronous read signals the end of the file.
    while (ReadFile(file, chunk, sizeof(chunk), &read, nullptr) && read > 0)
        bytes.append(chunk, read);
    CloseHandle(file);
    return bytes;
}

// A private folder holding a copy of the stand-in and its script; removed at the end.
class ModuleFolder {
public:
    // The folder name joins the temp path, the process id and a per-process counter, so two
    // folders of one run, or of two runs at once, do not collide. For example, the second folder
    // of process 812 is pelbo-programme-812-2\.
    explicit ModuleFolder(const std::string& script) {
        wchar_t temp[MAX_PATH] = {};
        GetTempPathW(MAX_PATH, temp);
        m_folder = std::wstring(temp) + L"pelbo-programme-" +
                   std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(++s_count) +
                   L"\\";
        CreateDirectoryW(m_folder.c_str(), nullptr);
        m_copied = CopyFileW((ProgramFolder() + kProgrammeModuleFile).c_str(), ModulePath().c_str(),
                             FALSE) != FALSE;
        // WriteBytes sits left of the &&, so the script is written even when the copy failed;
        // m_copied then stays false.
        m_copied = WriteBytes(m_folder + L"VEZiz.cfg", script) && m_copied;
        m_journal = m_folder + L"journal.txt";
        // Environment variables are shared by everything in the process, so a module loaded later
        // sees the journal path of the folder constructed last. The script variable is removed, so
        // only the journal variable is set here.
        SetEnvironmentVariableW(L"PELBO_VEZIZ_JOURNAL", m_journal.c_str());
        SetEnvironmentVariableW(L"PELBO_VEZIZ_SCRIPT", nullptr);
    }
    // Removes the journal variable, then the three files it knows of, then the folder.
    // RemoveDirectoryW only removes an empty directory, so any other file left behind keeps the
    // folder in place.
    ~ModuleFolder() {
        SetEnvironmentVariableW(L"PELBO_VEZIZ_JOURNAL", nullptr);
        for (const wchar_t* name : {kProgrammeModuleFile, L"VEZiz.cfg", L"journal.txt"}) {
            DeleteFileW((m_folder + name).c_str());
        }
        RemoveDirectoryW(m_folder.c_str());
    }
    bool Copied() const { return m_copied; }
    std::wstring ModulePath() const { return m_folder + kProgrammeModuleFile; }
    std::vector<std::string> Journal() const {
        // A missing journal reads as empty and gives no lines.
        const std::string bytes = ReadBytes(m_journal);
        std::vector<std::string> lines;
        // Splits at newlines and drops the separators. A trailing newline adds no empty last line,
        // because the loop ends once start reaches the size. Two newlines in a row do give an
        // empty line: the bytes a, newline, newline, b, newline give a, an empty line and b.
        for (std::size_t start = 0; start < bytes.size();) {
            std::size_t end = bytes.find('\n', start);
            if (end == std::string::npos) end = bytes.size();
            lines.push_back(bytes.substr(start, end - start));
            start = end + 1;
        }
        return lines;
    }

private:
    // Shared by every ModuleFolder in the process and incremented before use, so the first folder
    // gets 1.
    static inline int s_count = 0;
    std::wstring m_folder;
    std::wstring m_journal;
    bool m_copied = false;
};

TEST(ProgrammeModule, LoadsOnlyFromTheFullPathItIsGiven) {
    ModuleFolder folder("");
    ASSERT_TRUE(folder.Copied());
    // The first load must succeed, so that the null result below comes from the path alone and not
    // from a broken copy.
    EXPECT_NE(Win32ProgrammeModule::Load(folder.ModulePath()), nullptr);
    // Not found where it is looked for: no library of that name elsewhere stands in.
    const std::wstring elsewhere = folder.ModulePath() + L".missing\\VEZiz.dll";
    EXPECT_EQ(Win32ProgrammeModule::Load(elsewhere), nullptr);
}

TEST(ProgrammeModule, TheTextComesBackWhetherTheModuleFillsTheBufferOrReplacesThePointer) {
    struct Case {
        const char* name;
        std::string script;
        std::wstring text;
        std::int32_t interval;
    };
    // Longer than the 999 units the buffer can hold, so the filled-buffer and replaced-pointer
    // paths give different lengths.
    const std::string longText(1500, 'x');
    // GetEpgInfo is always asked with 10, and cases without an interval line expect that same 10
    // back. The UTF-8 bytes of the third script come back as the two UTF-16 units expected, and an
    // empty script gives an empty text.
    const Case cases[] = {
        {"filled buffer", "text=http://127.0.0.1/tvwall.html\ninterval=30\nresult=2\n",
         L"http://127.0.0.1/tvwall.html", 30},
        {"replaced pointer", "text=http://127.0.0.1/own\nreplace=1\n", L"http://127.0.0.1/own", 10},
        {"Chinese text", "text=\xE4\xBD\x93\xE8\x82\xB2\n", L"\u4F53\u80B2", 10},
        // The buffer holds 999 units and a terminator.
        {"overlong text", "text=" + longText + "\n", std::wstring(999, L'x'), 10},
        {"overlong replaced text", "text=" + longText + "\nreplace=1\n", std::wstring(1500, L'x'),
         10},
        {"no text", "", L"", 10},
    };
    for (const Case& c : cases) {
        ModuleFolder folder(c.script);
        // Declared after the folder, so at the end of each pass the module is destroyed before the
        // folder's destructor deletes the copied file.
        std::unique_ptr<IProgrammeModule> module = Win32ProgrammeModule::Load(folder.ModulePath());
        ASSERT_NE(module, nullptr) << c.name;
        // The download must start with result 0 before GetEpgInfo is asked. SPORT is also the
        // group the poller passes, as the journal check in the next test expects.
        ASSERT_EQ(module->InitialDownload(L"SPORT"), 0) << c.name;
        const std::optional<EpgFetch> fetch = module->GetEpgInfo(10);
        ASSERT_TRUE(fetch) << c.name;
        EXPECT_EQ(fetch->text, c.text) << c.name;
        EXPECT_EQ(fetch->interval, c.interval) << c.name;
    }
}

TEST(ProgrammeModule, GuideCommandsOfAnotherThreadReachTheModuleFromThePollerThreadAlone) {
    // The hour-long interval keeps any timed fetch out of the test, so only the first fetch and
    // the two FetchNow calls produce addresses.
    ModuleFolder folder("demo=1\ninterval=3600\n");
    ASSERT_TRUE(folder.Copied());
    std::mutex lock;
    std::condition_variable changed;
    std::vector<std::wstring> addresses;
    // The factory loads the module from the private folder. The hand-over callback, run by the
    // poller, appends each text under the mutex and wakes the waiting test thread.
    CTVWall poller([&] { return Win32ProgrammeModule::Load(folder.ModulePath()); },
                   [&](std::wstring text, bool) {
                       std::lock_guard<std::mutex> guard(lock);
                       addresses.push_back(std::move(text));
                       changed.notify_all();
                   });
    std::thread thread([&] { poller.RunPolling(); });
    auto waitForAddresses = [&](std::size_t count) {
        // Waits at most 30 s for the count and returns false rather than hanging when addresses
        // stop coming.
        std::unique_lock<std::mutex> guard(lock);
        return changed.wait_for(guard, std::chrono::seconds(30),
                                [&] { return addresses.size() >= count; });
    };
    EXPECT_TRUE(waitForAddresses(1));
    // Each selection is followed by FetchNow so its effect shows in the next address. The second
    // address carries page 3 and range 0-20 with an empty channel; the third adds cctv5 and keeps
    // the page and range.
    poller.SetDownloadByPageRange(3, L"0-20");
    poller.FetchNow();
    poller.SetDownloadByChannelID(L"cctv5");
    poller.FetchNow();
    EXPECT_TRUE(waitForAddresses(3));
    // StopPolling makes RunPolling return, so the join does not block. The addresses are read
    // afterwards without the lock because the poller thread has ended.
    poller.StopPolling();
    thread.join();

    const std::wstring host = PELBO_WEB_HOST;
    ASSERT_EQ(addresses.size(), 3u);
    EXPECT_EQ(addresses[1], host + L"/tvwall.html?page=3&range=0-20&channel=");
    EXPECT_EQ(addresses[2], host + L"/tvwall.html?page=3&range=0-20&channel=cctv5");
    // Every call, from the download's start to its end, came from one thread.
    const std::vector<std::string> journal = folder.Journal();
    ASSERT_FALSE(journal.empty());
    std::set<std::string> threads;
    // Each line is expected to begin like thread 4242 followed by the call. The search for a space
    // starts at index 7, just past "thread ", so the kept prefix is thread 4242, the same form as
    // testThread below.
    for (const std::string& line : journal) threads.insert(line.substr(0, line.find(' ', 7)));
    EXPECT_EQ(threads.size(), 1u) << journal.front();
    EXPECT_NE(journal.front().find("InitialDownload(\"SPORT\")"), std::string::npos);
    // UInitialDownload closes the journal, so the teardown also ran on that single thread.
    EXPECT_NE(journal.back().find("UInitialDownload()"), std::string::npos);
    const std::string testThread = "thread " + std::to_string(GetCurrentThreadId());
    EXPECT_EQ(threads.count(testThread), 0u);
}

TEST(ProgrammeModule, AModuleWhoseDownloadDoesNotStartIsTakenBackAndNeverPolled) {
    // init=3 makes InitialDownload return 3. RunPolling runs on the test thread here, and the
    // FetchNow after it reaches nothing, so the journal holds exactly the failed start and the
    // UInitialDownload that follows it.
    ModuleFolder folder("init=3\ntext=http://127.0.0.1/tvwall.html\n");
    ASSERT_TRUE(folder.Copied());
    bool handedOver = false;
    CTVWall poller([&] { return Win32ProgrammeModule::Load(folder.ModulePath()); },
                   [&](std::wstring, bool) { handedOver = true; });
    poller.RunPolling();  // returns at once: there is nothing to poll
    EXPECT_FALSE(poller.IsRunning());
    poller.FetchNow();
    const std::vector<std::string> journal = folder.Journal();
    ASSERT_EQ(journal.size(), 2u);
    EXPECT_NE(journal[0].find("InitialDownload(\"SPORT\") -> 3"), std::string::npos);
    EXPECT_NE(journal[1].find("UInitialDownload()"), std::string::npos);
    EXPECT_FALSE(handedOver);
}

}  // namespace
}  // namespace services
