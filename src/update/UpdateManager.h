#pragma once
// The update client: asks the update service what is new, merges the answer with
// downloads an earlier run left unfinished, downloads the packages with resume, records
// the finished ones, and hands them to the updater program at the next start.
//
// Everything runs on worker threads (the main window's update-check thread and the
// download thread started from it). They never touch a window: they put their reports in
// the window's inbox, and post the exit request to it.
// The owner stops them with Stop() and waits for them with Join() before it goes.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "settings/ConfigStore.h"
#include "settings/WindowInbox.h"
#include "platform/DownloadFiles.h"
#include "platform/HttpTransport.h"
#include "platform/Shell.h"
#include "update/PackageSignature.h"
#include "update/RecordedPackages.h"
#include "update/UpdateEntry.h"
#include "update/UpdatePrompt.h"
#include "update/UpdateService.h"

namespace update {

// String resources of the update offer.
constexpr unsigned kIdsOpenButton = 194;
constexpr unsigned kIdsCloseButton = 195;
constexpr unsigned kIdsOfferCaption = 196;
constexpr unsigned kIdsOfferText = 197;
constexpr unsigned kIdsDeclinedText = 198;
constexpr unsigned kIdsHomePage = 199;

constexpr const wchar_t* kComponentNames[] = {L"main.exe", L"dll.exe", L"resource.exe"};

struct UpdateServices {
    settings::ConfigStore& config;  // registry, strings, the configuration-write warning
    platform::IDownloadFiles& files;
    platform::IHttpTransport& transport;
    platform::IShell& shell;
    platform::IWindowPoster& windows;
    // The client version string (file version + ".Zereru") of a program file; an empty
    // path asks for the running program's own.
    std::function<std::wstring(const std::wstring& path)> clientVersionOf;
};

class UpdateManager {
public:
    static constexpr uint32_t kChunk = 4096;
    // Reads that bring nothing before the download is complete end it (the rest is
    // fetched by the next check).
    static constexpr int kMaxEmptyReads = 3;

    UpdateManager(const UpdateServices& services, UpdateService& service);
    // Stops the threads and waits for them.
    ~UpdateManager();
    UpdateManager(const UpdateManager&) = delete;
    UpdateManager& operator=(const UpdateManager&) = delete;

    // The process's manager, created by the first call with those services; later calls
    // return it. It is never destroyed.
    static UpdateManager& Process(const UpdateServices& services, UpdateService& service);

    // --- The exchange with the update service ---
    // The whole check; true when unfinished downloads exist or the exchange worked.
    // `pending`: the download list is not empty and has been written to the registry.
    bool CheckForUpdates(bool* pending);
    void ReadClientVersion();
    // Fills offered version, forced flag, release note and the entries; the result code
    // of the reply (1 when it names none).
    uint32_t ParseUpdateReply(const std::wstring& reply);
    std::vector<UpdateEntry> LoadPendingDownloads();
    std::vector<UpdateEntry> LoadInstalledPackages();
    void SaveDownloadList();
    // Deletes the files of the folder except those in `keep` (full paths, any case).
    void ClearUpgradeFolder(const std::wstring& folder, const std::set<std::wstring>& keep);

    // --- Downloads ---
    void StartUpdateCheck(bool recheck);
    void DownloadThread();
    // 0 with the size, or the HTTP status or platform error.
    uint32_t QueryRemoteSize(const std::wstring& link, uint32_t* size);
    // True when the package arrived whole (and matched its digest and size when given).
    bool DownloadFile(UpdateEntry& entry);
    void RecordDownload(const UpdateEntry& entry, bool complete);

    // --- Hand-over to the updater ---
    bool PrepareInstall(platform::WindowHandle window, bool* restartNeeded);
    void ValidateSetupInfo();
    void PurgeSetupInfo();
    bool RunUpdater(bool* exitNeeded);
    void DispatchUpdateCommand(const std::vector<std::wstring>& commands);
    // The body of the main window's update-check thread.
    void UpdateOfferThread(platform::WindowHandle window, IUpdatePrompt& prompt);
    // 1.0.0.2.Zereru -> 1.0.0.2: a version with more than three dots is cut at its last.
    static std::wstring ShortenOfferedVersion(const std::wstring& version);

    // --- Threads ---
    // Runs UpdateOfferThread on the update-check thread; false when one already runs.
    bool StartOfferThread(platform::WindowHandle window, IUpdatePrompt& prompt);
    // Asks both threads to stop at their next chunk or wait.
    void Stop();
    bool Stopping() const { return m_stop.load(); }
    // Waits up to `timeoutMs` for both threads to end; true when they have (and are
    // joined). A thread still blocked in the network is left running: the process-wide
    // manager outlives it.
    bool Join(uint32_t timeoutMs);

    // State, for the owner and the tests.
    std::vector<UpdateEntry>& Entries() { return m_entries; }
    const std::wstring& ClientVersion() const { return m_clientVersion; }
    const std::wstring& OfferedVersion() const { return m_offeredVersion; }
    const std::wstring& ReleaseNote() const { return m_releaseNote; }
    bool Forced() const { return m_forced; }
    const std::wstring& UpdaterProgram() const { return m_updaterProgram; }
    const std::wstring& UpdaterParameters() const { return m_updaterParameters; }
    uint32_t InstallableCount() const { return m_installableCount; }
    const std::wstring& NewMainProgramPath() const { return m_newMainProgramPath; }
    bool Recheck() const { return m_recheck; }
    void SetRecheck(bool recheck) { m_recheck = recheck; }
    void SetWindow(platform::WindowHandle window) { m_window = window; }
    // The main window's inbox, which takes the reports of processed packages and of a
    // declined offer; without one they are not reported.
    void SetReports(std::shared_ptr<settings::WindowInbox> inbox);
    // The pause after starting the updater when the client keeps running.
    void SetUpdaterPause(uint32_t milliseconds) { m_updaterPauseMs = milliseconds; }
    // The keys packages are checked against; the build's own unless set.
    void SetVerifier(const IPackageVerifier& verifier) { m_verifier = &verifier; }

    static std::wstring PendingKey();    // "Software\Orvex\Zereru\Upd"
    static std::wstring InstalledKey();  // "Software\Orvex\Zereru\SetupInfo"
    // The download folder: temporary folder + program file name + "\Upgrade".
    std::wstring DownloadFolder();

private:
    // Whether a finished download is the package the service named and, with a key, the
    // release signed: `digest` is the SHA-256 computed while its bytes arrived.
    bool VerifyDownload(const UpdateEntry& entry, const std::wstring& digest);
    // Whether an entry may be downloaded: a version newer than the installed one and, with
    // a key, a valid signature of what the service says about the package.
    bool MayDownload(const UpdateEntry& entry);
    // Drops an entry's download: its bookkeeping and its files in the download folder.
    void ForgetDownload(const UpdateEntry& entry);
    std::set<std::wstring> FilesToKeep();
    void RunThread(std::thread* slot, std::function<void()> body);
    // Waits up to `milliseconds` unless stopped; false when stopped.
    bool Pause(uint32_t milliseconds);
    void ReportProcessed(bool forced, uint32_t popup);

    UpdateServices m_services;
    UpdateService& m_service;

    std::atomic<bool> m_stop{false};
    std::wstring m_reply;
    std::wstring m_updaterProgram;
    std::wstring m_updaterParameters;
    uint32_t m_installableCount = 0;
    std::wstring m_clientVersion;
    bool m_restartNeeded = false;
    bool m_forced = false;
    std::wstring m_offeredVersion;
    std::wstring m_releaseNote;
    std::vector<UpdateEntry> m_entries;
    platform::WindowHandle m_window = nullptr;
    bool m_recheck = false;
    std::wstring m_newMainProgramPath;
    uint32_t m_updaterPauseMs = 1000;
    const IPackageVerifier* m_verifier = &BuiltInVerifier();
    // The packages the updater's command names, as PrepareInstall read them.
    std::vector<RecordedPackage> m_packages;

    std::mutex m_threadLock;
    std::condition_variable m_threadChanged;
    std::thread m_offerThread;
    std::thread m_downloadThread;
    int m_running = 0;  // threads whose body has not returned yet
    std::shared_ptr<settings::WindowInbox> m_reports;  // guarded by m_threadLock
};

}  // namespace update
