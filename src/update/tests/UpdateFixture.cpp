/*
 * Builds what the tests share: helpers that compose reply documents and the escaped body the
 * service sends, helpers that write the registry records an earlier run would leave, and readers
 * of posted messages and inbox reports. The constructor fills the string table the offer reads and
 * builds a manager whose version callback records each path it is asked about. The destructor
 * destroys the manager before it checks that every registry key was closed.
 */
#include "update/tests/UpdateFixture.h"

namespace update::testing {

namespace {

// Only these four characters are replaced, each on its own, so the document travels as text inside
// the string element; ParseUpdateReply is handed the unescaped form.
std::string Escape(const std::string& xml) {
    std::string out;
    for (char c : xml) {
        if (c == '<') {
            out += "&lt;";
        } else if (c == '>') {
            out += "&gt;";
        } else if (c == '"') {
            out += "&quot;";
        } else if (c == '&') {
            out += "&amp;";
        } else {
            out += c;
        }
    }
    return out;
}

}  // namespace

// Built from the fake download files' temporary folder and program name, and used by the tests as
// the manager's download folder.
std::wstring UpgradeFolder() {
    return std::wstring(platform::FakeDownloadFiles::kTemp) +
           platform::FakeDownloadFiles::kProgram + L"\\Upgrade";
}

// The declaration and the namespaced string element match what the service sends; only the inner
// document is escaped.
std::string ServiceBody(const std::string& xml) {
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n"
           "<string xmlns=\"http://tempuri.org/\">" +
           Escape(xml) + "</string>";
}

// version and note are put into the attributes unescaped, so they must hold no double quote.
std::string ReleaseXml(const std::string& updates, const std::string& version, int forced,
                       const std::string& note) {
    return "<root><result>0</result><release version=\"" + version + "\" forced=\"" +
           std::to_string(forced) + "\" note=\"" + note + "\"/>" + updates + "</root>";
}

// extra is added as raw attribute text after one space, and left out when empty.
std::string UpdateXml(const std::string& id, const std::string& name, const std::string& link,
                      const std::string& extra) {
    return "<update id=\"" + id + "\" name=\"" + name + "\" link=\"" + link + "\"" +
           (extra.empty() ? "" : " " + extra) + "/>";
}

// Strings 194 to 199 are what the offer reads: 197's %s receives the shortened version, 199 is
// opened when the home page is accepted, and the caption is the name given to m_config followed by
// 196.
UpdateFixture::UpdateFixture() {
    m_windows.AddWindow(m_window);
    platform::FakeStringTable& strings = m_platform.Strings();
    strings.Set(194, L"打开");
    strings.Set(195, L"关闭");
    strings.Set(196, L" 升级提示");
    strings.Set(197, L"我们检测到最新的%s版本 Pelbo-Tamrix客户端软件，\n\r您是否希望升级？");
    strings.Set(198, L"如果您今后想使用新版本，\n\r可以登录 http://web.test/sports/ 下载并体验。");
    strings.Set(199, L"http://web.test/");
    m_manager = NewManager();
}

// The callback answers 1.0.0.0.Zereru for an empty path, meaning the running program, and
// 1.0.0.5.Zereru for any other path. The updater pause of 0 and the verifier without keys let
// packages be handed over at once and unchecked.
std::unique_ptr<UpdateManager> UpdateFixture::NewManager() {
    UpdateServices services{
        m_config, m_files, m_http, m_shell, m_windows, [this](const std::wstring& path) {
            m_versionAsked.push_back(path);
            return path.empty() ? std::wstring(L"1.0.0.0.Zereru") : std::wstring(L"1.0.0.5.Zereru");
        }};
    auto manager = std::make_unique<UpdateManager>(services, m_service);
    manager->SetUpdaterPause(0);
    manager->SetReports(m_inbox);
    manager->SetVerifier(m_noKey);
    return manager;
}

UpdateFixture::~UpdateFixture() {
    // The manager goes first, so keys it still holds are closed before they are counted.
    m_manager.reset();
    EXPECT_EQ(m_platform.Registry().OpenKeyCount(), 0u) << "every key opened is closed";
}

void UpdateFixture::ScriptReply(const std::string& xml) {
    m_http.Script(platform::FakeHttpReply::Ok(ServiceBody(xml)));
}

void UpdateFixture::ScriptStatus(uint32_t status) {
    // An HTML error page carrying the given status instead of a reply document.
    platform::FakeHttpReply reply = platform::FakeHttpReply::Ok("<html>error</html>");
    reply.status = status;
    reply.statusText = L"Internal Server Error";
    m_http.Script(reply);
}

void UpdateFixture::PutPending(const std::wstring& name, const std::wstring& id,
                               const std::wstring& link, const std::wstring& fileName,
                               uint32_t bytes) {
    platform::FakeRegistry& registry = m_platform.Registry();
    std::wstring key = std::wstring(kPending) + L"\\" + name;
    registry.PutString(kUser, key, L"", id);
    registry.PutString(kUser, key, L"UpdFileLink", link);
    registry.PutString(kUser, key, L"UpdFileName", fileName);
    registry.PutDword(kUser, key, L"UpdFileBytes", bytes);
}

void UpdateFixture::PutInstalled(const std::wstring& name, const std::wstring& id,
                                 const std::wstring& path, bool createFile) {
    platform::FakeRegistry& registry = m_platform.Registry();
    // NUM is set to 1 on every call rather than counted up.
    registry.PutDword(kUser, kInstalled, L"NUM", 1);
    std::wstring key = std::wstring(kInstalled) + L"\\" + name;
    registry.PutString(kUser, key, L"Path", path);
    registry.PutString(kUser, key, L"CabID", id);
    // A small file is written so the recorded package exists unless createFile is false.
    if (createFile) m_files.PutFile(path, "MZ package");
}

std::optional<uint32_t> UpdateFixture::PendingBytes(const std::wstring& name) {
    return m_platform.Registry().GetDword(kUser, std::wstring(kPending) + L"\\" + name,
                                          L"UpdFileBytes");
}

std::vector<std::vector<long long>> UpdateFixture::Posted() {
    std::vector<std::vector<long long>> posted;
    for (const auto& message : m_windows.PostedMessages()) {
        // Every message must go to m_window; each is reduced to a (message, wParam, lParam)
        // triple.
        EXPECT_EQ(message.window, m_window);
        posted.push_back({static_cast<long long>(message.message),
                          static_cast<long long>(message.wParam),
                          static_cast<long long>(message.lParam)});
    }
    return posted;
}

std::vector<std::vector<long long>> UpdateFixture::Reports() {
    std::vector<std::vector<long long>> reports;
    // Drain empties the inbox, so a later call sees only newer reports.
    for (const settings::WorkerReport& report : m_inbox->Drain()) {
        const auto* processed = std::get_if<settings::UpdateProcessedReport>(&report);
        EXPECT_NE(processed, nullptr) << "the update client reports only processed packages";
        if (processed) reports.push_back({processed->forced ? 1 : 0, processed->popup});
    }
    return reports;
}

}  // namespace update::testing
