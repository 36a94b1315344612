// The guide page with the real program: the browser control asks the guide host for the
// page, and the page's own script, fetched from the guide host and run by the development
// client where no page engine can show it, plays a live channel on the stand-in player
// through the external object and the bridge. The same script from another origin gets
// nothing, and the release client runs no script at all.
#include <winsock2.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "ClientScenario_win.h"
#include "Driver_win.h"
#include "GuidePageScript.h"
#include "ScenarioSupport_win.h"

namespace {

using Journal = e2e::PlayerJournal;

const std::wstring kMainTitle = L"Pelbo-Tamrix客户端";
constexpr DWORD kWait = 15000;
constexpr u_short kGuidePort = 18080;

// A host on loopback, for as long as the scenario runs: it answers the paths it was given
// with their bodies and every other request with an empty page, and keeps the request
// lines.
class GuideHost {
public:
    explicit GuideHost(std::map<std::string, std::string> bodies = {}, u_short port = kGuidePort)
        : m_bodies(std::move(bodies)) {
        WSADATA data;
        m_started = WSAStartup(MAKEWORD(2, 2), &data) == 0;
        if (!m_started) return;
        sockaddr_in address = {};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // Another scenario's host may still be letting the port go.
        for (int attempt = 0; attempt < 20 && !m_listening; ++attempt) {
            if (attempt > 0) Sleep(250);
            if (m_listener != INVALID_SOCKET) closesocket(m_listener);
            m_listener = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
            m_listening =
                m_listener != INVALID_SOCKET &&
                bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 &&
                listen(m_listener, 4) == 0;
        }
        if (m_listening) m_thread = std::thread([this] { Serve(); });
    }
    ~GuideHost() {
        m_stop = true;
        if (m_listener != INVALID_SOCKET) closesocket(m_listener);
        if (m_thread.joinable()) m_thread.join();
        if (m_started) WSACleanup();
    }
    bool Listening() const { return m_listening; }
    bool WaitForRequest(const std::string& line, DWORD timeoutMs) {
        return e2e::WaitUntil(
            [&] {
                EnterCriticalSection(&m_lock);
                bool seen = false;
                for (const std::string& request : m_requests) seen = seen || request == line;
                LeaveCriticalSection(&m_lock);
                return seen;
            },
            timeoutMs);
    }

private:
    void Serve() {
        while (!m_stop) {
            fd_set ready;
            FD_ZERO(&ready);
            FD_SET(m_listener, &ready);
            timeval wait = {0, 100000};
            if (select(0, &ready, nullptr, nullptr, &wait) <= 0) continue;
            SOCKET client = accept(m_listener, nullptr, nullptr);
            if (client == INVALID_SOCKET) continue;
            char buffer[2048];
            const int got = recv(client, buffer, sizeof(buffer) - 1, 0);
            if (got > 0) {
                std::string request(buffer, static_cast<size_t>(got));
                const std::string line = request.substr(0, request.find("\r\n"));
                EnterCriticalSection(&m_lock);
                m_requests.push_back(line);
                LeaveCriticalSection(&m_lock);
                const size_t pathStart = line.find(' ') + 1;
                const auto found =
                    m_bodies.find(line.substr(pathStart, line.find(' ', pathStart) - pathStart));
                const std::string body = found == m_bodies.end() ? std::string() : found->second;
                const std::string reply =
                    "HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\n"
                    "Content-Length: " +
                    std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
                send(client, reply.data(), static_cast<int>(reply.size()), 0);
            }
            closesocket(client);
        }
    }

    struct Lock {
        Lock() { InitializeCriticalSection(&section); }
        ~Lock() { DeleteCriticalSection(&section); }
        CRITICAL_SECTION section;
    } m_lockHolder;
    CRITICAL_SECTION& m_lock = m_lockHolder.section;
    std::map<std::string, std::string> m_bodies;
    bool m_started = false;
    bool m_listening = false;
    std::atomic<bool> m_stop{false};
    SOCKET m_listener = INVALID_SOCKET;
    std::thread m_thread;
    std::vector<std::string> m_requests;
};

// A click on the play button of a live row, as the page's own markup carries it.
const char kClickLiveRow[] =
    u8R"(
var window = { external: external };
var row = { act: "play", media: "pelbo://live/5", mediaType: "p2p", mediaHD: "5",
            mediaTitle: "赛车频道", start: "19:35", end: "21:45", line: "hd" };
PelboGuide.click({ className: "", getAttribute: function (name) {
    return row.hasOwnProperty(name) ? row[name] : null; } });
)";

const std::map<std::string, std::string> kGuideScripts = {{"/guide.js", kGuidePageScript},
                                                          {"/click.js", kClickLiveRow}};

// The scripts' addresses on a host of loopback at `port`.
std::wstring ScriptsAt(u_short port) {
    const std::wstring host = L"http://127.0.0.1:" + std::to_wstring(port);
    return host + L"/guide.js;" + host + L"/click.js";
}

class GuidePage : public e2e::ClientScenario {
protected:
    GuidePage() : ClientScenario(L"pelbo-e2e-guide-journal") {}

    void TearDown() override {
        SetEnvironmentVariableW(L"PELBO_GUIDE_SCRIPTS", nullptr);
        ClientScenario::TearDown();
    }

    // Starts `program` with the scripts of the host at `port` named.
    void StartNaming(const std::wstring& program, u_short port) {
        SetEnvironmentVariableW(L"PELBO_GUIDE_SCRIPTS", ScriptsAt(port).c_str());
        ASSERT_TRUE(m_client.Start(program));
        ASSERT_NE(e2e::WaitForWindow(kMainTitle, kWait, m_client.Id()), nullptr);
    }
    // Whether the player is asked to play the clicked row within `ms`.
    bool RowPlayed(DWORD ms) {
        return m_journal->WaitFor("window", "method 12 (\"pelbo://live/5\") -> true", 0, ms);
    }
};

TEST_F(GuidePage, TheBrowserAsksTheGuideHostForThePage) {
    GuideHost host;
    ASSERT_TRUE(host.Listening()) << "the guide port is taken";
    ASSERT_TRUE(m_client.Start(e2e::ProgramExe()));
    ASSERT_NE(e2e::WaitForWindow(kMainTitle, kWait, m_client.Id()), nullptr);
    EXPECT_TRUE(host.WaitForRequest("GET /sports.html HTTP/1.1", kWait));
}

TEST_F(GuidePage, ALiveRowClickedInThePagesScriptPlaysOnThePlayer) {
    GuideHost host(kGuideScripts);
    ASSERT_TRUE(host.Listening()) << "the guide port is taken";
    SetEnvironmentVariableW(L"PELBO_GUIDE_SCRIPTS", ScriptsAt(kGuidePort).c_str());
    ASSERT_TRUE(m_client.Start(e2e::ProgramExe()));
    HWND main = e2e::WaitForWindow(kMainTitle, kWait, m_client.Id());
    ASSERT_NE(main, nullptr);

    // The page's request goes through the bridge as the player's calls, in order, and the
    // stand-in reports that it plays.
    ASSERT_TRUE(m_journal->WaitFor("window", "method 12 (\"pelbo://live/5\") -> true", 0, kWait))
        << Journal::Dump(m_journal->Lines());
    ASSERT_TRUE(m_journal->WaitFor("core", "event 5101 (3) sinks=1", 0, kWait));
    const std::vector<Journal::Line> lines = m_journal->Lines();
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"core", "method 131 (80, \"reset\")"},
        {"core", "method 131 (2, \"21:45\")"},
        {"core", "method 131 (4, \"hd\")"},
        {"core", "method 102 ()"},
        {"core", "put 11 (5)"},
        {"core", u8"put 12 (\"赛车频道\")"},
        {"core", "method 111 (0)"},
        {"core", u8"method 130 (0, \"正在连接 赛车频道......\")"},
        {"window", "method 12 (\"pelbo://live/5\") -> true"}};
    size_t at = 0;
    for (const auto& step : expected) {
        const size_t found = Journal::Find(lines, step.first, step.second, at);
        ASSERT_LT(found, lines.size()) << step.second << "\n" << Journal::Dump(lines);
        at = found + 1;
    }
    Sleep(500);  // the player paints what it plays
    e2e::SaveScreenshot(e2e::ScreenshotFolder() + L"main-guide-click.bmp");
}

// The same scripts served by another origin run as that origin's document: the client
// fetches and runs them, and their calls get nothing.
TEST_F(GuidePage, ThePagesScriptFromAnotherOriginPlaysNothing) {
    constexpr u_short kOtherPort = 18089;
    GuideHost other(kGuideScripts, kOtherPort);
    ASSERT_TRUE(other.Listening()) << "port " << kOtherPort << " is taken";
    StartNaming(e2e::ProgramExe(), kOtherPort);
    ASSERT_TRUE(other.WaitForRequest("GET /click.js HTTP/1.1", kWait));
    EXPECT_FALSE(RowPlayed(2000)) << Journal::Dump(m_journal->Lines());
}

// The release client reads no such variable: the guide host serves the scripts to no one.
TEST_F(GuidePage, TheReleaseClientRunsNoScripts) {
    GuideHost host(kGuideScripts);
    ASSERT_TRUE(host.Listening()) << "the guide port is taken";
    StartNaming(e2e::ReleaseProgramExe(), kGuidePort);
    EXPECT_TRUE(host.WaitForRequest("GET /sports.html HTTP/1.1", kWait));
    EXPECT_FALSE(RowPlayed(2000)) << Journal::Dump(m_journal->Lines());
    EXPECT_FALSE(host.WaitForRequest("GET /guide.js HTTP/1.1", 0));
}

}  // namespace
