#pragma once
// The update client on fakes: registry, files, HTTP, shell and window poster, with a
// manager built over them and helpers to script the service's replies.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "settings/ConfigStore.h"
#include "platform/fakes/FakeDownloadFiles.h"
#include "platform/fakes/FakeHttpTransport.h"
#include "platform/fakes/FakePlatform.h"
#include "platform/fakes/FakeShell.h"
#include "update/UpdateManager.h"

namespace update::testing {

constexpr const wchar_t* kPending = L"Software\\Orvex\\Zereru\\Upd";
constexpr const wchar_t* kInstalled = L"Software\\Orvex\\Zereru\\SetupInfo";
constexpr const wchar_t* kSettings = L"Software\\Orvex\\Zereru\\Config\\Other";
constexpr platform::RegRoot kUser = platform::RegRoot::CurrentUser;

// The folder packages are downloaded to in the fake temporary folder.
std::wstring UpgradeFolder();

// The reply of the service as it travels: the XML document escaped inside "string".
std::string ServiceBody(const std::string& xml);
// A reply document: result 0, a release, and the given "update" elements.
std::string ReleaseXml(const std::string& updates, const std::string& version = "1.0.0.2.Zereru",
                       int forced = 0, const std::string& note = "Better pictures");
std::string UpdateXml(const std::string& id, const std::string& name, const std::string& link,
                      const std::string& extra = "");

class UpdateFixture : public ::testing::Test {
protected:
    UpdateFixture();
    ~UpdateFixture() override;

    // A manager over the same fakes, as the next run of the client makes it.
    std::unique_ptr<UpdateManager> NewManager();
    // The next exchange with the service answers with this document.
    void ScriptReply(const std::string& xml);
    // The next exchange fails with this HTTP status.
    void ScriptStatus(uint32_t status);
    // An unfinished download as an earlier run left it.
    void PutPending(const std::wstring& name, const std::wstring& id, const std::wstring& link,
                    const std::wstring& fileName, uint32_t bytes);
    // A package waiting for the updater.
    void PutInstalled(const std::wstring& name, const std::wstring& id, const std::wstring& path,
                      bool createFile = true);
    std::optional<uint32_t> PendingBytes(const std::wstring& name);
    // Messages posted to the main window, as (message, wParam, lParam).
    std::vector<std::vector<long long>> Posted();
    // What the window's inbox took since the last call, as (forced, popup) of each report
    // of a processed package.
    std::vector<std::vector<long long>> Reports();

    platform::FakePlatform m_platform;
    platform::FakeDownloadFiles m_files;
    platform::FakeHttpTransport m_http;
    platform::FakeShell m_shell;
    platform::FakeWindowPoster m_windows;
    settings::ConfigStore m_config{m_platform.Services(), L"Pelbo-Tamrix客户端"};
    UpdateService m_service{m_http, L"updates.test"};
    std::vector<std::wstring> m_versionAsked;
    // The client of a development build: no key, packages go unchecked.
    Ed25519Verifier m_noKey{std::vector<PublicKey>{}};
    std::unique_ptr<UpdateManager> m_manager;
    int m_mainWindowTag = 0;
    platform::WindowHandle m_window = &m_mainWindowTag;
    // The main window's inbox; its wake-ups are posted to m_window.
    std::shared_ptr<settings::WindowInbox> m_inbox = std::make_shared<settings::WindowInbox>(
        [this](unsigned message) { return m_windows.Post(m_window, message, 0, 0); });
};

}  // namespace update::testing
