// Downloads of the update client: the download thread, resumed transfers, the record of
// finished packages, and the threads' lifetime.

#include <chrono>
#include <vector>

#include "platform/Text.h"
#include "update/DownloadResume.h"
#include "update/ReleaseVersion.h"
#include "update/Sha256.h"
#include "update/UpdateFolder.h"
#include "update/UpdateManager.h"
#include "update/UpdateRegistry.h"

namespace update {

namespace {

constexpr uint32_t kStatusOk = 200;
constexpr uint32_t kStatusPartial = 206;
constexpr uint32_t kStatusRangeNotSatisfiable = 416;
// The platform's "file too large" error: a package beyond what the counts can hold.
constexpr uint32_t kErrorFileTooLarge = 223;

std::wstring ParentFolder(const std::wstring& path) {
    std::size_t slash = path.rfind(L'\\');
    return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash);
}

// Feeds the first `size` bytes of the file to the hash (a resume continues a digest of
// what is on disk); false when the file cannot give them.
bool HashFilePrefix(platform::IFile& file, uint32_t size, Sha256* hash) {
    if (!file.Seek(0)) return false;
    std::vector<uint8_t> buffer(64 * 1024);
    uint32_t left = size;
    while (left > 0) {
        uint32_t read = 0;
        const uint32_t want = left < buffer.size() ? left : static_cast<uint32_t>(buffer.size());
        if (!file.Read(buffer.data(), want, &read) || read == 0) return false;
        hash->Update(buffer.data(), read);
        left -= read;
    }
    return true;
}

// "UpdFileBytes" after every chunk: the name and the value's bytes are made once, so
// that a write costs the registry call alone.
class ProgressRecord {
public:
    explicit ProgressRecord(UpdateKey& key) : m_key(key) {}
    void Write(uint32_t bytes) {
        m_data[0] = static_cast<uint8_t>(bytes);
        m_data[1] = static_cast<uint8_t>(bytes >> 8);
        m_data[2] = static_cast<uint8_t>(bytes >> 16);
        m_data[3] = static_cast<uint8_t>(bytes >> 24);
        m_key.SetRaw(m_name, platform::kRegDword, m_data);
    }

private:
    UpdateKey& m_key;
    const std::wstring m_name = L"UpdFileBytes";
    std::vector<uint8_t> m_data = std::vector<uint8_t>(4);
};

}  // namespace

void UpdateManager::RunThread(std::thread* slot, std::function<void()> body) {
    // Called with m_threadLock held and `slot` empty or finished.
    if (slot->joinable()) slot->join();
    ++m_running;
    *slot = std::thread([this, body = std::move(body)]() noexcept {
        try {
            body();
        } catch (...) {
            // Nothing may escape a thread; the next check starts over.
        }
        std::lock_guard<std::mutex> hold(m_threadLock);
        --m_running;
        m_threadChanged.notify_all();
    });
}

bool UpdateManager::StartOfferThread(platform::WindowHandle window, IUpdatePrompt& prompt) {
    std::lock_guard<std::mutex> hold(m_threadLock);
    if (m_stop || m_running > 0) return false;
    RunThread(&m_offerThread, [this, window, &prompt] { UpdateOfferThread(window, prompt); });
    return true;
}

void UpdateManager::SetReports(std::shared_ptr<settings::WindowInbox> inbox) {
    std::lock_guard<std::mutex> hold(m_threadLock);
    m_reports = std::move(inbox);
}

void UpdateManager::ReportProcessed(bool forced, uint32_t popup) {
    std::shared_ptr<settings::WindowInbox> inbox;
    {
        std::lock_guard<std::mutex> hold(m_threadLock);
        inbox = m_reports;
    }
    if (inbox) inbox->Push(settings::UpdateProcessedReport{forced, popup});
}

void UpdateManager::Stop() {
    std::lock_guard<std::mutex> hold(m_threadLock);
    m_stop = true;
    m_threadChanged.notify_all();
}

bool UpdateManager::Join(uint32_t timeoutMs) {
    std::unique_lock<std::mutex> hold(m_threadLock);
    if (!m_threadChanged.wait_for(hold, std::chrono::milliseconds(timeoutMs),
                                  [this] { return m_running == 0; })) {
        return false;
    }
    // The bodies have returned; the joins are immediate.
    std::thread offer = std::move(m_offerThread);
    std::thread download = std::move(m_downloadThread);
    hold.unlock();
    if (offer.joinable() && offer.get_id() != std::this_thread::get_id()) offer.join();
    if (download.joinable()) download.join();
    return true;
}

bool UpdateManager::Pause(uint32_t milliseconds) {
    std::unique_lock<std::mutex> hold(m_threadLock);
    return !m_threadChanged.wait_for(hold, std::chrono::milliseconds(milliseconds),
                                     [this] { return m_stop.load(); });
}

void UpdateManager::StartUpdateCheck(bool recheck) {
    {
        // One download thread per process, and the entry list is its own while it runs:
        // an earlier one finishes first.
        std::unique_lock<std::mutex> hold(m_threadLock);
        std::thread earlier = std::move(m_downloadThread);
        hold.unlock();
        if (earlier.joinable()) earlier.join();
    }
    if (m_stop) return;
    m_recheck = recheck;
    bool pending = false;
    if (!CheckForUpdates(&pending) || !pending) return;
    // A failed exchange leaves the offered version of the last good one, which the offer
    // and the updater's " /ver=" still need, and the release's mandatory mark and note,
    // which the record of a download finished in such a run keeps.
    if (!m_offeredVersion.empty()) {
        UpdateKey pendingKey(m_services.config.Services().registry);
        if (pendingKey.Create(PendingKey())) {
            pendingKey.SetString(L"", m_offeredVersion);
            pendingKey.SetDword(L"Force", m_forced ? 1 : 0);
            pendingKey.SetString(L"Note", NoteForRecord(m_releaseNote));
        }
    }
    std::lock_guard<std::mutex> hold(m_threadLock);
    if (m_stop) return;
    RunThread(&m_downloadThread, [this] { DownloadThread(); });
}

void UpdateManager::DownloadThread() {
    for (UpdateEntry& entry : m_entries) {
        if (m_stop) break;
        if (entry.link.empty()) continue;
        if (!MayDownload(entry)) {
            ForgetDownload(entry);
            continue;
        }
        if (QueryRemoteSize(entry.link, &entry.totalSize) != 0) continue;
        bool complete = DownloadFile(entry);
        RecordDownload(entry, complete);
    }
}

uint32_t UpdateManager::QueryRemoteSize(const std::wstring& link, uint32_t* size) {
    if (link.empty()) return platform::kNetNameNotResolved;
    *size = 0;
    uint32_t error = 0;
    std::unique_ptr<platform::IHttpReply> reply =
        m_services.transport.OpenUrl(HttpClient::kPostAgent, link, kSizeQueryHeaders, &error);
    if (!reply) return error ? error : platform::kNetCannotConnect;
    if (reply->IsHttp()) {
        uint32_t status = 0;
        if (!reply->Status(&status, &error)) return error;
        if (status == kStatusPartial) {
            // The first byte came with the whole file's length.
            uint64_t total = 0;
            if (!ContentRangeTotal(reply->Header(L"Content-Range"), &total)) {
                return platform::kNetHeaderNotFound;
            }
            if (total > kMaxPackageBytes) return kErrorFileTooLarge;
            *size = static_cast<uint32_t>(total);
        } else if (status != kStatusOk) {
            return status;
        } else if (!reply->ContentLength(size, &error)) {
            return error ? error : platform::kNetHeaderNotFound;
        }
    } else if (!reply->BytesAvailable(size, &error)) {
        return error;
    }
    if (*size > kMaxPackageBytes) {
        *size = 0;
        return kErrorFileTooLarge;
    }
    return 0;
}

bool UpdateManager::DownloadFile(UpdateEntry& entry) {
    if (entry.link.empty() || entry.fileName.empty() || entry.name.empty()) return false;
    if (entry.totalSize > kMaxPackageBytes) return false;
    platform::IDownloadFiles& files = m_services.files;
    const std::wstring partial = entry.fileName + L".tmp";
    std::wstring folder = ParentFolder(partial);
    if (!folder.empty() && !files.IsFolder(folder)) files.CreateFolders(folder);

    bool existed = false;
    std::unique_ptr<platform::IFile> file = files.OpenReadWrite(partial, &existed);
    if (!file) return false;
    UpdateKey sub(m_services.config.Services().registry);
    if (!sub.Create(PendingKey() + L"\\" + entry.name)) return false;
    ProgressRecord progress(sub);

    // Resume from what the file really holds: a record ahead of the file would leave a
    // hole of zeros in the package. Without the validator of the transfer that began it
    // nothing tells whether the server still has the same file: begin again.
    uint32_t offset = 0;
    if (existed && entry.downloaded > 0 && !entry.validator.empty()) {
        uint64_t size = file->Size();
        offset = size < entry.downloaded ? static_cast<uint32_t>(size) : entry.downloaded;
    }

    // A hash of what is written, so that the file is not read a second time to check it
    // against the named digest or the release's signature.
    const bool hashing = !entry.sha256.empty() || m_verifier->HasKey();
    Sha256 hash;
    bool complete = false;
    if (offset > 0 && offset == entry.totalSize) {
        // An earlier run ended between the last byte and the record: the file is whole
        // when it has the size and the digest the service names.
        if (!hashing || (HashFilePrefix(*file, offset, &hash) &&
                         (entry.sha256.empty() || Sha256(hash).FinishHex() == entry.sha256))) {
            complete = true;
        } else {
            offset = 0;
            hash = Sha256();
        }
    }

    uint32_t error = 0;
    std::unique_ptr<platform::IHttpReply> reply;
    if (!complete && offset > 0) {
        reply = m_services.transport.OpenUrl(HttpClient::kPostAgent, entry.link,
                                             ResumeHeaders(offset, entry.validator), &error);
        if (!reply) return false;
        uint32_t status = 0;
        bool http = reply->IsHttp();
        if (http && !reply->Status(&status, &error)) return false;
        if (!http || status == kStatusOk) {
            offset = 0;  // the whole (perhaps changed) file comes again
        } else if (status == kStatusRangeNotSatisfiable ||
                   (status == kStatusPartial &&
                    !ContentRangeContinues(reply->Header(L"Content-Range"), offset,
                                           entry.totalSize))) {
            // Nothing after our bytes, or bytes from elsewhere in the file: fetch it anew.
            reply.reset();
            offset = 0;
        } else if (status != kStatusPartial) {
            return false;
        }
    }
    if (!complete && !reply) {
        reply = m_services.transport.OpenUrl(HttpClient::kPostAgent, entry.link, L"", &error);
        if (!reply) return false;
        uint32_t status = kStatusOk;
        if (reply->IsHttp() && (!reply->Status(&status, &error) || status != kStatusOk)) {
            return false;
        }
    }
    if (!complete && offset == 0) {
        // A new transfer: its validator is what a later resume must match.
        entry.validator = reply->IsHttp() ? ChooseValidator(reply->Header(L"ETag"),
                                                            reply->Header(L"Last-Modified"))
                                          : std::wstring();
        progress.Write(0);
        if (entry.validator.empty()) {
            sub.DeleteValue(L"UpdFileValidator");
        } else {
            sub.SetString(L"UpdFileValidator", entry.validator);
        }
        hash = Sha256();
    } else if (!complete && hashing && !HashFilePrefix(*file, offset, &hash)) {
        return false;
    }
    // Bytes after the resume offset belong to no record: cut them off.
    if (!file->Seek(offset) || !file->Truncate()) return false;
    entry.downloaded = offset;
    progress.Write(entry.downloaded);

    int emptyReads = 0;
    uint8_t chunk[kChunk];
    while (!complete && !m_stop) {
        uint32_t read = 0;
        if (!reply->Read(chunk, kChunk, &read, &error)) break;
        if (read > 0) {
            emptyReads = 0;
            if (!file->Write(chunk, read)) break;
            if (hashing) hash.Update(chunk, read);
            entry.downloaded += read;
            progress.Write(entry.downloaded);
            // More than the server announced: not the file that was sized. Stop here; the
            // record of the download throws it away.
            if (entry.downloaded > entry.totalSize) complete = true;
        } else if (entry.downloaded >= entry.totalSize) {
            complete = true;
        } else if (++emptyReads >= kMaxEmptyReads) {
            break;  // the transfer ended early; the next check resumes it
        }
        if (!complete) std::this_thread::yield();
    }
    sub.Close();
    file.reset();
    reply.reset();
    if (!complete) return false;

    if (!VerifyDownload(entry, hashing ? hash.FinishHex() : std::wstring())) {
        // Not the package the service named: drop it and fetch it anew next time.
        files.DeleteFile(partial);
        entry.downloaded = 0;
        UpdateKey again(m_services.config.Services().registry);
        if (again.Open(PendingKey() + L"\\" + entry.name, platform::RegAccess::AllAccess)) {
            again.SetDword(L"UpdFileBytes", 0);
            again.DeleteValue(L"UpdFileValidator");
        }
        return false;
    }
    if (!files.MoveReplace(partial, entry.fileName)) return false;
    return true;
}

bool UpdateManager::MayDownload(const UpdateEntry& entry) {
    // Bookkeeping from before versions were kept knows none; a client with a key still
    // refuses it, since no signature covers it.
    if (!entry.version.empty() && (!IsAcceptableVersionText(entry.version) ||
                                   !IsNewerVersion(entry.version, m_clientVersion))) {
        return false;
    }
    if (!m_verifier->HasKey()) return true;
    // What the service says about the package must carry the release's signature before a
    // byte is fetched; the finished file is held to the same facts.
    if (entry.sha256.empty() || !entry.hasExpectedSize) return false;
    PackageFacts facts;
    facts.sha256 = entry.sha256;
    facts.size = entry.expectedSize;
    facts.id = entry.id;
    facts.name = entry.name;
    facts.version = entry.version;
    return m_verifier->Verify(facts, entry.signature);
}

void UpdateManager::ForgetDownload(const UpdateEntry& entry) {
    const std::wstring folder = DownloadFolder();
    for (const std::wstring& path : {entry.fileName + L".tmp", entry.fileName}) {
        if (!entry.fileName.empty() && IsInFolder(path, folder)) m_services.files.DeleteFile(path);
    }
    if (!entry.name.empty()) {
        m_services.config.Services().registry.DeleteTree(platform::RegRoot::CurrentUser,
                                                         PendingKey() + L"\\" + entry.name);
    }
}

bool UpdateManager::VerifyDownload(const UpdateEntry& entry, const std::wstring& digest) {
    if (entry.hasExpectedSize && entry.downloaded != entry.expectedSize) return false;
    if (!entry.sha256.empty() && digest != entry.sha256) return false;
    if (!m_verifier->HasKey()) return true;
    PackageFacts facts;
    facts.sha256 = digest;
    facts.size = entry.downloaded;
    facts.id = entry.id;
    facts.name = entry.name;
    facts.version = entry.version;
    return m_verifier->Verify(facts, entry.signature);
}

void UpdateManager::RecordDownload(const UpdateEntry& entry, bool complete) {
    platform::IRegistry& registry = m_services.config.Services().registry;
    bool recorded = false;
    if (complete && entry.downloaded == entry.totalSize && entry.totalSize != 0) {
        UpdateKey installed(registry);
        if (installed.Create(InstalledKey())) {
            installed.SetDword(L"NUM", 1);
            UpdateKey sub(registry);
            if (sub.Create(InstalledKey() + L"\\" + entry.name)) {
                sub.SetString(L"Path", entry.fileName);
                sub.SetString(L"CabID", entry.id);
                sub.SetDword(L"Force", m_forced ? 1 : 0);
                sub.SetString(L"Note", NoteForRecord(m_releaseNote));
                // What the package is checked against again before the updater starts.
                if (!entry.signature.empty()) sub.SetString(L"Signature", entry.signature);
                if (!entry.version.empty()) sub.SetString(L"Version", entry.version);
                recorded = true;
            }
        }
    }
    if (complete && entry.downloaded >= entry.totalSize) {
        m_services.transport.DeleteCacheEntry(entry.link);
        registry.DeleteTree(platform::RegRoot::CurrentUser, PendingKey() + L"\\" + entry.name);
        if (entry.downloaded > entry.totalSize) m_services.files.DeleteFile(entry.fileName);
    }
    // Only a package that is really waiting for the updater is worth the update button.
    if (recorded) ReportProcessed(m_forced, 1);
}

}  // namespace update
