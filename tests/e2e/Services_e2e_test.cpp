// The background services with the real program: the TV-wall poller against the stand-in
// programme-data module (scripted and journalled through its environment variables), and
// the install report against the demo web host, which plays the analytics endpoint.
#include <winsock2.h>
#include <windows.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "ClientScenario_win.h"
#include "Driver_win.h"
#include "ScenarioSupport_win.h"

namespace {

using e2e::Lines;
using e2e::ReadFileBytes;
using e2e::WriteFileBytes;

using Journal = e2e::PlayerJournal;

const std::wstring kMainTitle = L"Pelbo-Tamrix客户端";
const wchar_t* const kSettingsKey = L"Software\\Orvex\\Zereru\\Config\\Other";
// Control identifier of the player inside the main window; the guide test finds the player with
// GetDlgItem on it and injects events into it.
constexpr int kPlayerId = 1012;
constexpr DWORD kWait = 15000;
// Default port of DemoWebHost; the install report's expected query carries the same port, encoded,
// in its "b=" value.
constexpr u_short kWebHostPort = 18080;
constexpr u_short kUpdateServicePort = PELBO_UPDATE_PORT;

// Counts lines, not occurrences: the comparison adds 0 or 1 per line. For lines {"x GetEpgInfo ->
// 1 GetEpgInfo -> 2", "y"} and part "GetEpgInfo -> " the result is 1.
size_t CountContaining(const std::vector<std::string>& lines, const std::string& part) {
    size_t count = 0;
    for (const std::string& line : lines) count += line.find(part) != std::string::npos;
    return count;
}

// Keeps only the low byte of each UTF-16 unit, so ASCII text comes through unchanged; the guide
// test uses it to match the web host's address in the player journal.
std::string Narrow(const std::wstring& text) {
    std::string bytes;
    for (wchar_t c : text) bytes.push_back(static_cast<char>(c));
    return bytes;
}

// A demo service started as a Unix process from inside Wine on a fixed port: by default
// the demo web host (web_host.py) on the client's analytics and guide port. It logs one
// JSON line per request. `files` are written into its folder first (name, content), and
// `arguments` may name them as "{folder}/name".
class DemoWebHost {
public:
    // Every early return leaves m_listening false, so Listening() reports false and the destructor
    // skips Shutdown but still removes the folder.
    DemoWebHost(const char* script = PELBO_WEB_HOST_SCRIPT, u_short port = kWebHostPort,
                const std::string& arguments = "",
                const std::vector<std::pair<std::wstring, std::string>>& files = {})
        : m_port(port) {
        m_folder = e2e::TempFolder(L"pelbo-e2e-web-host");
        // The service runs as a Unix process, so every path on its command line is a Unix path;
        // outside Wine, UnixPath gives an empty string and the host is never started.
        const std::string folder = UnixPath(m_folder);
        const std::wstring python = DosPath(PELBO_PYTHON3);
        if (folder.empty() || python.empty()) return;
        // Files are written before the process starts, so the service finds its catalogue and
        // switches as soon as it reads its arguments.
        for (const auto& [name, content] : files) {
            if (!WriteFileBytes(m_folder + L"\\" + name, content)) return;
        }
        std::string extra = arguments;
        // Replaces every "{folder}"; 8 is that token's length. "--catalogue
        // \"{folder}/catalogue.json\"" becomes "--catalogue \"<unix folder>/catalogue.json\"".
        for (std::size_t at = extra.find("{folder}"); at != std::string::npos;
             at = extra.find("{folder}")) {
            extra.replace(at, 8, folder);
        }
        // --lifetime 300 bounds the service's life should Shutdown never run; the log and the
        // ready file both go to the host's own folder, where Requests and the wait below read
        // them.
        std::wstring command = L"\"" + python + L"\" \"" + Wide(script) + L"\" --port " +
                               std::to_wstring(port) + L" --lifetime 300 --log \"" +
                               Wide(folder + "/requests.jsonl") + L"\" --ready-file \"" +
                               Wide(folder + "/port") + L"\" " + Wide(extra);
        STARTUPINFOW startup = {};
        startup.cb = sizeof(startup);
        PROCESS_INFORMATION process = {};
        // command.data() is writable, as CreateProcessW requires for its command line.
        if (!CreateProcessW(python.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                            nullptr, &startup, &process)) {
            return;
        }
        // Both handles are closed at once: the object never waits on the process and ends it only
        // through the control request in Shutdown.
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
        // The port file appears once it listens; a port that is taken never gives one.
        m_listening =
            e2e::WaitUntil([&] { return !ReadFileBytes(m_folder + L"\\port").empty(); }, kWait);
    }
    ~DemoWebHost() {
        if (m_listening) Shutdown();
        e2e::DeleteFolder(m_folder);
    }
    bool Listening() const { return m_listening; }
    // Reads the whole log again on each call, so WaitForRequest sees requests logged after
    // construction.
    std::vector<std::string> Requests() const {
        return Lines(ReadFileBytes(m_folder + L"\\requests.jsonl"));
    }
    bool WaitForRequest(const std::string& part) const {
        return e2e::WaitUntil([&] { return CountContaining(Requests(), part) > 0; }, kWait);
    }
    const std::wstring& Folder() const { return m_folder; }

private:
    static std::wstring Wide(const std::string& text) {
        return std::wstring(text.begin(), text.end());
    }
    // Looks the conversion up at run time in kernel32; the returned buffer is released with
    // HeapFree on the process heap.
    static std::string UnixPath(const std::wstring& path) {
        using ToUnix = char*(__cdecl*)(const wchar_t*);
        auto toUnix = reinterpret_cast<ToUnix>(reinterpret_cast<void*>(
            GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
        char* unix = toUnix ? toUnix(path.c_str()) : nullptr;
        if (!unix) return {};
        std::string result(unix);
        HeapFree(GetProcessHeap(), 0, unix);
        return result;
    }
    static std::wstring DosPath(const char* path) {
        using ToDos = wchar_t*(__cdecl*)(const char*);
        auto toDos = reinterpret_cast<ToDos>(reinterpret_cast<void*>(
            GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_dos_file_name")));
        wchar_t* dos = toDos ? toDos(path) : nullptr;
        if (!dos) return {};
        std::wstring result(dos);
        HeapFree(GetProcessHeap(), 0, dos);
        return result;
    }
    // Sends a JSON shutdown to /_control with "Connection: close", then reads until the service
    // closes the connection, so the request has been answered before the port probing starts.
    void Shutdown() {
        WSADATA data;
        if (WSAStartup(MAKEWORD(2, 2), &data) != 0) return;
        SOCKET client = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        sockaddr_in address = {};
        address.sin_family = AF_INET;
        address.sin_port = htons(m_port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (client != INVALID_SOCKET &&
            connect(client, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0) {
            const std::string body = "{\"shutdown\": true}";
            const std::string request =
                "POST /_control HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                "Content-Length: " +
                std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
            send(client, request.data(), static_cast<int>(request.size()), 0);
            char reply[512];
            while (recv(client, reply, sizeof(reply), 0) > 0) {
            }
        }
        if (client != INVALID_SOCKET) closesocket(client);
        // The service answers before it stops listening: wait until the port is free, so
        // that a service started next on the same port finds it so.
        e2e::WaitUntil(
            [&] {
                SOCKET probe = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
                // With no socket to probe with, the wait ends at once instead of polling for
                // kWait.
                if (probe == INVALID_SOCKET) return true;
                // A successful connect means something still listens on the port; the wait ends
                // when a connect fails.
                const bool taken =
                    connect(probe, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
                closesocket(probe);
                return !taken;
            },
            kWait);
        // Reached only after WSAStartup succeeded, keeping startup and cleanup paired.
        WSACleanup();
    }

    // Port used both for the control request and for the free-port probe.
    u_short m_port;
    // Holds the request log, the ready file and the given files; deleted by the destructor.
    std::wstring m_folder;
    bool m_listening = false;
};

class Services : public e2e::ClientScenario {
protected:
    Services() : ClientScenario(L"pelbo-e2e-services-journal") {}

    // The module's environment variables are set in this process before any Launch, so the started
    // client sees them.
    void SetUp() override {
        ClientScenario::SetUp();
        // FirstRun is removed before and after every test, so only the install report test, which
        // sets it itself, starts with the flag.
        DeleteFirstRun();
        m_folder = e2e::TempFolder(L"pelbo-e2e-programme");
        SetEnvironmentVariableW(L"PELBO_VEZIZ_JOURNAL", ModuleJournalPath().c_str());
        SetEnvironmentVariableW(L"PELBO_VEZIZ_SCRIPT", (m_folder + L"\\script.cfg").c_str());
    }
    void TearDown() override {
        ClientScenario::TearDown();
        SetEnvironmentVariableW(L"PELBO_VEZIZ_JOURNAL", nullptr);
        SetEnvironmentVariableW(L"PELBO_VEZIZ_SCRIPT", nullptr);
        DeleteFirstRun();
        e2e::DeleteFolder(m_folder);
    }

    static void DeleteFirstRun() {
        HKEY key = nullptr;
        if (RegOpenKeyExW(HKEY_CURRENT_USER, kSettingsKey, 0, KEY_SET_VALUE, &key) == 0) {
            RegDeleteValueW(key, L"FirstRun");
            RegCloseKey(key);
        }
    }
    // Queries with no buffer and any type: the test only needs to know whether the value exists.
    static bool FirstRunPresent() {
        DWORD size = 0;
        return RegGetValueW(HKEY_CURRENT_USER, kSettingsKey, L"FirstRun", RRF_RT_ANY, nullptr,
                            nullptr, &size) == ERROR_SUCCESS;
    }

    std::wstring ModuleJournalPath() const { return m_folder + L"\\journal.txt"; }
    std::vector<std::string> ModuleJournal() const {
        return Lines(ReadFileBytes(ModuleJournalPath()));
    }
    // Succeeds once at least `count` journal lines contain `part`, polling for up to kWait.
    bool WaitForModuleCalls(const std::string& part, size_t count) const {
        return e2e::WaitUntil([&] { return CountContaining(ModuleJournal(), part) >= count; },
                              kWait);
    }
    std::string ModuleJournalText() const {
        std::string text;
        for (const std::string& line : ModuleJournal()) text += line + "\n";
        return text;
    }

    // Searches the whole player journal from its start, without a mark, across every source.
    bool PlayerGot(const std::string& part) const {
        for (const Journal::Line& line : m_journal->Lines()) {
            if (line.text.find(part) != std::string::npos) return true;
        }
        return false;
    }
    bool WaitForPlayer(const std::string& part) const {
        return e2e::WaitUntil([&] { return PlayerGot(part); }, kWait);
    }

    // The script is written before Launch so the module finds it when the client loads it; an
    // empty script is written too, replacing any left by an earlier start.
    void StartClient(const std::string& script) {
        ASSERT_TRUE(WriteFileBytes(m_folder + L"\\script.cfg", script));
        ASSERT_NO_FATAL_FAILURE(Launch());
    }

    std::wstring m_folder;
};

TEST_F(Services, GuideAddressesFollowThePageAndChannelCommandsAndTheModuleSeesOneThread) {
    StartClient("demo=1\ninterval=3600\n");
    // Page and range arrive in this order: "page=0&range=&channel=" first, then page 2 with range
    // 0-9, then the same with channel cctv5.
    const std::string guide = Narrow(PELBO_WEB_HOST) + "/tvwall.html?page=";
    ASSERT_TRUE(WaitForPlayer("\"setepgurl\", \"" + guide + "0&range=&channel=\""))
        << Journal::Dump(m_journal->Lines());
    EXPECT_TRUE(PlayerGot("\"enable\", \"true\""));
    EXPECT_TRUE(PlayerGot("\"show\", \"true\""));

    HWND player = GetDlgItem(m_main, kPlayerId);
    ASSERT_NE(player, nullptr);
    ASSERT_TRUE(e2e::InjectIntoPlayer(
        player, {L"event", L"208", L"epg_live:clickpage(p,2,0-9)", L"0", L"0"}));
    ASSERT_TRUE(WaitForPlayer("\"setepgurl\", \"" + guide + "2&range=0-9&channel=\""))
        << Journal::Dump(m_journal->Lines());
    ASSERT_TRUE(
        e2e::InjectIntoPlayer(player, {L"event", L"208", L"epg_live:onitem(c,cctv5)", L"0", L"0"}));
    ASSERT_TRUE(WaitForPlayer("\"setepgurl\", \"" + guide + "2&range=0-9&channel=cctv5\""))
        << Journal::Dump(m_journal->Lines());

    // Taken before CloseClient; the module's calls must come from a thread other than the
    // window's.
    const DWORD windowThread = GetWindowThreadProcessId(m_main, nullptr);
    CloseClient();
    const std::vector<std::string> calls = ModuleJournal();
    // The journal is read only after the client has closed, so every call it made is in it.
    ASSERT_GE(CountContaining(calls, "GetEpgInfo -> "), 3u) << ModuleJournalText();
    EXPECT_EQ(CountContaining(calls, "SetDownloadByPageRange(2, \"0-9\")"), 1u);
    EXPECT_EQ(CountContaining(calls, "SetDownloadByChannelID(\"cctv5\")"), 1u);
    EXPECT_EQ(CountContaining(calls, "UInitialDownload()"), 1u);
    std::set<std::string> threads;
    // The key is the text up to the first space from index 7, just past "thread ": "thread 4711
    // GetEpgInfo -> 0" yields "thread 4711". One key means all calls came from one thread.
    for (const std::string& line : calls) threads.insert(line.substr(0, line.find(' ', 7)));
    EXPECT_EQ(threads.size(), 1u) << ModuleJournalText();
    EXPECT_EQ(threads.count("thread " + std::to_string(windowThread)), 0u) << ModuleJournalText();
}

TEST_F(Services, ANotFoundTextHidesTheGuideAgain) {
    // Two text entries and a one-second interval: the first result shows the guide, and the
    // not-found page must then hide and disable it.
    StartClient("text=http://127.0.0.1/tvwall.html\ntext=http://127.0.0.1/404.html\ninterval=1\n");
    ASSERT_TRUE(WaitForPlayer("\"show\", \"true\"")) << Journal::Dump(m_journal->Lines());
    ASSERT_TRUE(WaitForPlayer("\"show\", \"false\"")) << Journal::Dump(m_journal->Lines());
    EXPECT_TRUE(PlayerGot("\"enable\", \"false\""));
}

TEST_F(Services, AnIntervalOfZeroDoesNotMakeThePollerSpin) {
    StartClient("text=http://127.0.0.1/tvwall.html\ninterval=0\n");
    // At least three completed fetches prove that polls are repeated, and the bound below shows
    // they do not come in a tight loop.
    ASSERT_TRUE(WaitForModuleCalls("GetEpgInfo -> ", 3)) << ModuleJournalText();
    // A poller that fetched continuously would have called thousands of times by now.
    EXPECT_LT(CountContaining(ModuleJournal(), "GetEpgInfo("), 10u) << ModuleJournalText();
}

TEST_F(Services, AModuleThatHangsDoesNotHoldTheExit) {
    // The module hangs for 120 seconds, and the exit must come within 60, so closing cannot wait
    // for the call to return.
    StartClient("text=http://127.0.0.1/tvwall.html\nhang=120000\n");
    ASSERT_TRUE(WaitForModuleCalls("GetEpgInfo(10) begins", 1)) << ModuleJournalText();
    PostMessageW(m_main, WM_CLOSE, 0, 0);
    // The exit wait is shorter than the hang, so the client must not wait for the hung call before
    // it ends.
    ASSERT_TRUE(m_client.WaitForExit(60000));
    // The module was not unloaded under the call still inside it.
    EXPECT_EQ(CountContaining(ModuleJournal(), "UInitialDownload"), 0u) << ModuleJournalText();
}

TEST_F(Services, TheInstallReportIsSentOnceWithEncodedValuesAndNotAgain) {
    DemoWebHost host;
    // A port already in use gives no ready file, and the test is skipped rather than failed.
    if (!host.Listening()) GTEST_SKIP() << "the web host's port is taken (a demo running?)";
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, kSettingsKey, 0, nullptr, 0, KEY_SET_VALUE,
                              nullptr, &key, nullptr),
              ERROR_SUCCESS);
    const DWORD one = 1;
    // 4 is sizeof(DWORD).
    RegSetValueExW(key, L"FirstRun", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&one), 4);
    RegCloseKey(key);

    StartClient("");
    ASSERT_TRUE(host.WaitForRequest("\"path\": \"/a.gif\""));
    // The client clears the flag after reporting; the second start then sends no report.
    EXPECT_TRUE(e2e::WaitUntil([] { return !FirstRunPresent(); }, kWait));
    CloseClient();
    // A second start finds no flag: it loads the guide and sends nothing.
    StartClient("");
    // The guide page request marks the second start as far enough along for a report to have been
    // sent.
    ASSERT_TRUE(host.WaitForRequest("\"path\": \"/sports.html\""));
    CloseClient();

    std::vector<std::string> reports;
    for (const std::string& line : host.Requests()) {
        if (line.find("\"path\": \"/a.gif\"") != std::string::npos) reports.push_back(line);
    }
    // The lambda builds the full request dump; gtest streams it only when the count is not one.
    ASSERT_EQ(reports.size(), 1u) << [&] {
        std::string all;
        for (const std::string& line : host.Requests()) all += line + "\n";
        return all;
    }();
    const std::string& report = reports[0];
    EXPECT_NE(report.find("\"user_agent\": \"PostParam\""), std::string::npos) << report;
    const std::string start = "\"query\": \"a=20402300283&t=&i=";
    const size_t id = report.find(start);
    ASSERT_NE(id, std::string::npos) << report;
    const size_t idEnd = report.find('&', id + start.size());
    ASSERT_NE(idEnd, std::string::npos) << report;
    // Without readable drives the identifier is "." and the 32-digit processor signature.
    const std::string machineId = report.substr(id + start.size(), idEnd - id - start.size());
    ASSERT_GE(machineId.size(), 33u) << report;
    // Checks only the last 32 characters, which must be uppercase hexadecimal digits; the
    // characters before them are not checked here.
    EXPECT_EQ(machineId.find_first_not_of("0123456789ABCDEF", machineId.size() - 32),
              std::string::npos)
        << report;
    // Compares from the "&" after the identifier to the end of the line, so the remaining fields,
    // their order and the closing JSON must match exactly.
    EXPECT_EQ(report.compare(idEnd, std::string::npos,
                             "&b=http%3A%2F%2F127.0.0.1%3A18080%2Finstaller&c=495382-1591449599"
                             "&s=&l=&z=8&j=0&f=&r=&kw=&ut=11&n=&js=&ck=1\", \"user_agent\": "
                             "\"PostParam\"}"),
              0)
        << report;
}

// Files in the crash-record folder of the current user.
std::size_t CrashRecordCount() {
    // Counts plain files only; "." and ".." and subfolders are directories and are skipped.
    const std::wstring pattern = e2e::SpecialFolder(CSIDL_APPDATA) + L"\\Pelbo\\Crashes\\*";
    WIN32_FIND_DATAW found = {};
    HANDLE search = FindFirstFileW(pattern.c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return 0;
    std::size_t count = 0;
    do {
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) ++count;
    } while (FindNextFileW(search, &found));
    FindClose(search);
    return count;
}

// Empty when the value is missing or not a DWORD.
std::optional<DWORD> PendingBytes() {
    DWORD value = 0;
    DWORD size = sizeof(value);
    if (RegGetValueW(HKEY_CURRENT_USER, L"Software\\Orvex\\Zereru\\Upd\\main.exe", L"UpdFileBytes",
                     RRF_RT_REG_DWORD, nullptr, &value, &size) != ERROR_SUCCESS) {
        return std::nullopt;
    }
    return value;
}

std::wstring PendingFile() {
    wchar_t path[MAX_PATH] = {};
    // RegGetValueW takes the size in bytes; a name longer than the buffer makes the read fail and
    // the result empty.
    DWORD size = sizeof(path);
    if (RegGetValueW(HKEY_CURRENT_USER, L"Software\\Orvex\\Zereru\\Upd\\main.exe", L"UpdFileName",
                     RRF_RT_REG_SZ, nullptr, path, &size) != ERROR_SUCCESS) {
        return {};
    }
    return path;
}

TEST_F(Services, ClosingWhileTheUpdateServiceStallsEndsCleanlyWithoutACrash) {
    struct Case {
        const char* name;
        std::string switches;
        std::string awaited;  // in the service's log once the client is held up
    } cases[] = {
        {"stalled reply", "{\"stall_reply\": 120}", "AutoUpdate2"},
        {"stalled download", "{\"stall_after\": 100000}", "generated-600000"},
    };
    // Each case gets its own update service on the same port; the previous one is shut down at the
    // end of the loop body, where its destructor waits for the port to be free.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears pending-download state from an earlier case or run, so the checks below see only
        // this start's records.
        RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\Orvex\\Zereru\\Upd");
        const std::string catalogue =
            "{\"result\": 0, \"version\": \"1.0.0.2.Zereru\", \"updates\": [{\"id\": \"main-1\", "
            "\"name\": \"main.exe\", \"generated\": 600000}]}";
        DemoWebHost service(PELBO_UPDATE_SERVICE_SCRIPT, kUpdateServicePort,
                            "--catalogue \"{folder}/catalogue.json\" --switches-file "
                            "\"{folder}/switches.json\"",
                            {{L"catalogue.json", catalogue}, {L"switches.json", c.switches}});
        // GTEST_SKIP returns from the whole test, so the remaining cases are skipped too.
        if (!service.Listening()) GTEST_SKIP() << "the update service's port is taken";
        // Baseline for the crash-record check below; records left from earlier runs do not count.
        const std::size_t crashes = CrashRecordCount();

        StartClient("");
        ASSERT_TRUE(service.WaitForRequest(c.awaited));
        // In the download case the client may not yet have recorded its progress; the wait's
        // result is ignored and the window is closed either way.
        if (c.awaited != "AutoUpdate2") {
            // The client is held up in the transfer: reading the stalled body, or (WinINet)
            // still closing the size query's stalled reply.
            e2e::WaitUntil([] { return PendingBytes().value_or(0) >= 100000; }, 3000);
        }
        PostMessageW(m_main, WM_CLOSE, 0, 0);
        // Starts at 99 so that an exit code never written fails the check for 0.
        DWORD code = 99;
        ASSERT_TRUE(m_client.WaitForExit(kWait, &code));
        EXPECT_EQ(code, 0u);
        EXPECT_EQ(CrashRecordCount(), crashes);
        // Nothing half-written: no package recorded, and a byte count the partial file holds.
        EXPECT_FALSE(RegGetValueW(HKEY_CURRENT_USER,
                                  L"Software\\Orvex\\Zereru\\SetupInfo\\main.exe", L"Path",
                                  RRF_RT_ANY, nullptr, nullptr, nullptr) == ERROR_SUCCESS);
        // Applies only when a positive byte count was recorded; the partial file must hold at
        // least that many bytes.
        if (std::optional<DWORD> bytes = PendingBytes(); bytes && *bytes > 0) {
            const std::string partial = ReadFileBytes(PendingFile() + L".tmp");
            EXPECT_GE(partial.size(), *bytes);
        }
        // The partial file's name comes from the registry, so it is read before the tree is
        // deleted.
        const std::wstring partialFile = PendingFile();
        RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\Orvex\\Zereru\\Upd");
        if (!partialFile.empty()) DeleteFileW((partialFile + L".tmp").c_str());
    }
}

}  // namespace
