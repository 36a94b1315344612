// Hand-over of recorded packages to the updater program, and the update offer.

#include "settings/WindowMessages.h"
#include "update/RecordedPackages.h"
#include "update/ReleaseVersion.h"
#include "update/UpdateFolder.h"
#include "update/UpdateManager.h"
#include "update/UpdateRegistry.h"

namespace update {

namespace {

constexpr const wchar_t* kUpgradePopup = L"UpgradePopup";

// The first "%s" of a resource text replaced; the text is never used as a format.
std::wstring FillIn(const std::wstring& text, const std::wstring& value) {
    std::size_t at = text.find(L"%s");
    if (at == std::wstring::npos) return text;
    return text.substr(0, at) + value + text.substr(at + 2);
}

}  // namespace

std::wstring UpdateManager::ShortenOfferedVersion(const std::wstring& version) {
    std::size_t dots = 0;
    for (wchar_t c : version) dots += c == L'.' ? 1 : 0;
    if (dots <= 3) return version;
    return version.substr(0, version.rfind(L'.'));
}

void UpdateManager::PurgeSetupInfo() {
    PurgeRecordedPackages(m_services.config.Services().registry, m_services.files,
                          DownloadFolder());
}

void UpdateManager::ValidateSetupInfo() {
    platform::IRegistry& registry = m_services.config.Services().registry;
    UpdateKey installed(registry);
    if (!installed.Open(InstalledKey(), platform::RegAccess::Read)) return;
    const std::wstring folder = DownloadFolder();
    bool valid = true;
    for (const wchar_t* component : kComponentNames) {
        UpdateKey sub(registry);
        if (!sub.Open(InstalledKey() + L"\\" + component, platform::RegAccess::Read)) continue;
        std::optional<std::wstring> path = sub.String(L"Path", kPathBytes);
        if (!path || path->empty()) continue;
        // Only a file of the client's own download folder is ever started.
        if (!IsInFolder(*path, folder) || !m_services.files.OpenRead(*path)) {
            valid = false;
            break;
        }
        if (std::wstring(component) == L"main.exe") m_newMainProgramPath = *path;
    }
    installed.Close();
    if (valid) return;
    PurgeSetupInfo();
    registry.DeleteKey(platform::RegRoot::CurrentUser, PendingKey());
}

bool UpdateManager::PrepareInstall(platform::WindowHandle window, bool* restartNeeded) {
    m_window = window;
    ValidateSetupInfo();
    platform::IRegistry& registry = m_services.config.Services().registry;
    UpdateKey installed(registry);
    std::optional<uint32_t> count;
    if (installed.Open(InstalledKey(), platform::RegAccess::AllAccess)) {
        count = installed.Dword(L"NUM");
        if (count) m_installableCount = *count;
    }
    if (!count || *count == 0) {
        if (restartNeeded) *restartNeeded = m_restartNeeded;
        return false;
    }

    m_restartNeeded = true;
    m_packages.clear();
    std::wstring command;
    std::wstring program;
    for (const wchar_t* component : kComponentNames) {
        const std::wstring name = component;
        std::optional<RecordedPackage> package = ReadRecordedPackage(registry, name);
        if (package && !package->path.empty()) {
            const std::wstring& path = package->path;
            if (command.empty()) {
                program = path;
                command = path;
                if (name != L"main.exe") command += L" /exe=Quenz";
            } else {
                command += (name == L"dll.exe" ? L" /dep=" : L" /res=") + path;
            }
            m_packages.push_back(std::move(*package));
        }
        // Only a main-program or library package needs the client to end.
        if (name == L"dll.exe" && command.empty()) m_restartNeeded = false;
    }
    if (restartNeeded) *restartNeeded = m_restartNeeded;

    if (command.empty()) {
        m_installableCount = 0;
        installed.SetDword(L"NUM", 0);
        return false;
    }
    UpdateKey pending(registry);
    if (pending.Open(PendingKey(), platform::RegAccess::AllAccess)) {
        // Only a plain version text goes unquoted onto the command line.
        auto version = pending.String(L"", kPathBytes);
        if (version && IsAcceptableVersionText(*version)) command += L" /ver=" + *version;
    }
    // The program is the first package; the parameters are the whole command, program
    // included, once a switch follows it (a lone program keeps the earlier parameters).
    m_updaterProgram = program;
    if (command != program) m_updaterParameters = command;
    return true;
}

bool UpdateManager::RunUpdater(bool* exitNeeded) {
    if (exitNeeded) *exitNeeded = false;
    // Every package the command names is checked right before the start, at the very path
    // the command holds: a file outside the download folder or one that fails its
    // signature starts nothing, and the record goes so that the next check fetches anew.
    const std::wstring folder = DownloadFolder();
    bool trusted = !m_packages.empty();
    for (const RecordedPackage& package : m_packages) {
        trusted = trusted && IsTrustedPackage(m_services.files, *m_verifier, folder, package);
    }
    if (!trusted) {
        m_packages.clear();
        PurgeSetupInfo();
        return false;
    }
    if (!m_services.shell.Open(m_updaterProgram, m_updaterParameters, platform::kShow)) {
        return false;
    }
    if (m_restartNeeded) {
        if (exitNeeded) *exitNeeded = true;
        return true;
    }
    Pause(m_updaterPauseMs);
    return true;
}

void UpdateManager::DispatchUpdateCommand(const std::vector<std::wstring>& commands) {
    if (commands.empty()) return;
    if (commands.front() == L"setup") {
        bool exitNeeded = false;
        if (RunUpdater(&exitNeeded) && exitNeeded) {
            // The main window runs its exit sequence; its thread ends the process.
            if (m_window && m_services.windows.IsWindow(m_window)) {
                m_services.windows.Post(m_window, settings::kWmUpdateExit, 0, 0);
            }
            return;
        }
    } else if (commands.front() == L"silent") {
        bool exitNeeded = false;
        RunUpdater(&exitNeeded);
    }
    StartUpdateCheck(false);
}

void UpdateManager::UpdateOfferThread(platform::WindowHandle window, IUpdatePrompt& prompt) {
    if (prompt.IsClosing() || m_stop) return;
    bool restartNeeded = false;
    if (!PrepareInstall(window, &restartNeeded)) {
        DispatchUpdateCommand({L"notsetup"});
        return;
    }
    if (!restartNeeded) {
        DispatchUpdateCommand({L"silent"});
        return;
    }
    settings::ConfigStore& config = m_services.config;
    const std::wstring settingsKey = settings::ProductPath(settings::kSettingsKeyTemplate);
    std::optional<uint32_t> popup =
        config.ReadDword(platform::RegRoot::CurrentUser, settingsKey, kUpgradePopup);
    if (popup && *popup != 1) {
        StartUpdateCheck(true);
        return;
    }

    platform::IRegistry& registry = config.Services().registry;
    std::wstring offered;
    {
        UpdateKey pending(registry);
        if (pending.Open(PendingKey(), platform::RegAccess::Read)) {
            offered = pending.String(L"", kPathBytes).value_or(L"");
        }
    }
    std::wstring note;
    {
        UpdateKey mainPackage(registry);
        if (mainPackage.Open(settings::ProductPath(settings::kMainSetupKeyTemplate),
                             platform::RegAccess::Read)) {
            note = mainPackage.String(L"Note", kPathBytes).value_or(L"");
        }
    }
    platform::IStringTable& strings = config.Services().strings;
    const std::wstring caption = config.ProductName() + strings.Text(kIdsOfferCaption);
    const std::wstring text =
        FillIn(strings.Text(kIdsOfferText), ShortenOfferedVersion(offered)) + L"\n\r\n\r" + note;
    if (prompt.AskInstall(text, caption) == kIdYes) {
        DispatchUpdateCommand({L"setup"});
        return;
    }
    if (prompt.IsClosing() || m_stop) return;
    config.WriteDword(settingsKey, kUpgradePopup, 0, true);
    // The main window shows its update button and forgets the forced flag, as after a
    // processed package whose popup value is 0.
    ReportProcessed(false, 0);
    if (prompt.ShowDeclined(strings.Text(kIdsDeclinedText), caption) == kIdYes) {
        m_services.shell.Open(strings.Text(kIdsHomePage), L"", platform::kShowNormal);
    }
}

}  // namespace update
