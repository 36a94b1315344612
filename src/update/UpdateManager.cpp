/*
 * Handles the update client's exchange with the update service and its registry bookkeeping.
 * CheckForUpdates loads unfinished downloads from the pending key, reads the client version,
 * queries the service and parses the XML reply into m_entries. It then merges the unfinished
 * downloads into that list, drops packages already recorded as installed on a recheck, and writes
 * the list back with SaveDownloadList. SaveDownloadList gives each entry without a file a fresh
 * download file, and clears leftovers from the download folder at most once per call. Paths,
 * links, ids and key names are compared ignoring ASCII case through Fold.
 */
#include "update/UpdateManager.h"

#include "update/UpdateFolder.h"

#include <algorithm>

#include "formats/XmlReader.h"
#include "platform/Text.h"
#include "update/DownloadResume.h"
#include "update/ReleaseVersion.h"
#include "update/UpdateRegistry.h"

namespace update {

namespace {

// Lowercases only ASCII A–Z by adding 32, so 'Q' (0x51) becomes 'q' (0x71); every other character,
// including non-ASCII capitals, is returned unchanged.
wchar_t FoldChar(wchar_t c) { return c >= L'A' && c <= L'Z' ? static_cast<wchar_t>(c + 32) : c; }

std::wstring Fold(std::wstring text) {
    std::transform(text.begin(), text.end(), text.begin(), FoldChar);
    return text;
}

// Equality that ignores ASCII case only: "Update" equals "UPDATE", but accented capitals still
// differ from their lowercase forms.
bool SameText(const std::wstring& a, const std::wstring& b) { return Fold(a) == Fold(b); }

// Leading blanks, an optional sign, then decimal digits; no digits give 0. Saturates.
long DecimalValue(const std::wstring& text) {
    // Blanks are the space and the control characters tab through carriage return (\t \n \v \f
    // \r).
    std::size_t i = 0;
    while (i < text.size() && (text[i] == L' ' || (text[i] >= L'\t' && text[i] <= L'\r'))) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == L'+' || text[i] == L'-')) negative = text[i++] == L'-';
    long long value = 0;
    for (; i < text.size() && text[i] >= L'0' && text[i] <= L'9'; ++i) {
        value = value * 10 + (text[i] - L'0');
        // The magnitude is pinned at 0x80000000 once it passes 0x7fffffff, so the long long can
        // never overflow and "-2147483648" still reaches the minimum; "-3000000000" gives
        // -0x80000000.
        if (value > 0x7fffffffLL) value = 0x80000000LL;
    }
    if (negative) value = -value;
    // Only positive values are clamped here: "3000000000" is pinned at 0x80000000 in the loop and
    // ends as 0x7fffffff.
    if (value > 0x7fffffffLL) value = 0x7fffffffLL;
    return static_cast<long>(value);
}

// Counts UTF-16 code units, so a character outside the Basic Multilingual Plane uses two of the
// limit.
bool FitsUnits(const std::wstring& text, std::size_t units) {
    return platform::ToUtf16(text).size() <= units;
}

// Exactly 64 hex digits in either case; callers fold the text to lowercase before storing it.
bool IsSha256Text(const std::wstring& text) {
    return text.size() == 64 && std::all_of(text.begin(), text.end(), [](wchar_t c) {
               return (c >= L'0' && c <= L'9') || (FoldChar(c) >= L'a' && FoldChar(c) <= L'f');
           });
}

// A size in bytes: decimal digits only, within 32 bits.
bool ParseSize(const std::wstring& text, uint32_t* size) {
    // Anything over 10 characters cannot fit in 32 bits, and the cap also keeps the uint64_t sum
    // from overflowing. Empty text, signs and blanks are rejected. Leading zeros count too, so an
    // 11-character "00000000001" fails.
    if (text.empty() || text.size() > 10) return false;
    uint64_t value = 0;
    for (wchar_t c : text) {
        if (c < L'0' || c > L'9') return false;
        value = value * 10 + static_cast<uint64_t>(c - L'0');
    }
    // "4294967295" passes, while "4294967296" fails here.
    if (value > 0xffffffffULL) return false;
    *size = static_cast<uint32_t>(value);
    return true;
}

}  // namespace

// The UpdateServices struct is copied, but the objects it refers to, and `service`, are held by
// reference and must outlive the manager.
UpdateManager::UpdateManager(const UpdateServices& services, UpdateService& service)
    : m_services(services), m_service(service) {}

// Stop comes first so the bodies return. The wait on m_threadChanged until m_running is 0 ensures
// every body has finished. Both std::thread objects are then joined, so none is destroyed while
// still joinable.
UpdateManager::~UpdateManager() {
    Stop();
    std::unique_lock<std::mutex> hold(m_threadLock);
    m_threadChanged.wait(hold, [this] { return m_running == 0; });
    hold.unlock();
    if (m_offerThread.joinable()) m_offerThread.join();
    if (m_downloadThread.joinable()) m_downloadThread.join();
}

// A function-local static is initialized exactly once, even with concurrent first calls; the
// arguments of every later call are ignored.
UpdateManager& UpdateManager::Process(const UpdateServices& services, UpdateService& service) {
    // Deliberately leaked: a thread that Join() gave up on may still use it at exit.
    static UpdateManager* manager = new UpdateManager(services, service);
    return *manager;
}

std::wstring UpdateManager::PendingKey() {
    return settings::ProductPath(settings::kUpdKeyTemplate);
}

std::wstring UpdateManager::InstalledKey() {
    return settings::ProductPath(settings::kSetupInfoKeyTemplate);
}

std::wstring UpdateManager::DownloadFolder() {
    return UpgradeFolder(m_services.files.TempFolder(), m_services.files.ProgramFileName());
}

void UpdateManager::ReadClientVersion() {
    platform::IRegistry& registry = m_services.config.Services().registry;
    UpdateKey product(registry);
    if (product.Open(settings::ProductPath(settings::kProductRootTemplate),
                     platform::RegAccess::Read)) {
        // A value that is missing, is not a string or cannot be read within kVersionInfoBytes
        // falls through to the program-file version below.
        if (auto version = product.String(L"VersionInfo", kVersionInfoBytes)) {
            m_clientVersion = *version;
            return;
        }
    }
    // A normal check uses the running program's own file; a recheck uses the new main program's
    // file, or just the suffix when no path is known.
    if (!m_recheck) {
        m_clientVersion = m_services.clientVersionOf(L"");
    } else if (m_newMainProgramPath.empty()) {
        m_clientVersion = L".Zereru";  // no file: no version resource
    } else {
        m_clientVersion = m_services.clientVersionOf(m_newMainProgramPath);
    }
}

// The reply must run <string>, then <root>, then an optional <result> whose text is the code, then
// <release>. Any mismatch returns the default 1 with m_entries already cleared. A negative code
// wraps when cast, so "-1" becomes 0xFFFFFFFF.
uint32_t UpdateManager::ParseUpdateReply(const std::wstring& reply) {
    uint32_t result = 1;
    m_entries.clear();
    formats::XmlReader reader;
    if (!reader.LoadXml(reply)) return result;
    bool found = false;
    while (reader.Read()) {
        if (reader.NodeType() == formats::XmlReader::kElement) {
            found = true;
            break;
        }
    }
    if (!found || !SameText(reader.Name(), L"string")) return result;
    reader.Read();
    if (!SameText(reader.Name(), L"root")) return result;
    reader.Read();
    if (SameText(reader.Name(), L"result")) {
        result = static_cast<uint32_t>(DecimalValue(reader.ReadString()));
    }
    if (!SameText(reader.Name(), L"release")) return result;
    std::wstring version;
    bool forced = false;
    std::wstring note;
    for (bool more = reader.MoveToFirstAttribute(); more; more = reader.MoveToNextAttribute()) {
        std::wstring name = reader.Name();
        if (SameText(name, L"version")) {
            version = reader.Value();
        } else if (SameText(name, L"forced")) {
            forced = DecimalValue(reader.Value()) != 0;
        } else if (SameText(name, L"note")) {
            note = reader.Value();
        }
    }
    // The version goes unquoted onto the updater's command line: a release whose version
    // is anything but a plain version text is refused whole.
    if (!IsAcceptableVersionText(version)) return 1;
    // The release fields are stored only once the version is accepted; a refused release leaves
    // the values of any earlier reply in place.
    m_offeredVersion = version;
    m_forced = forced;
    m_releaseNote = note;
    // After the attributes, Read moves to the release's first child. Its depth marks the sibling
    // <update> elements, and the loop ends when the reader leaves that depth.
    if (!reader.Read()) return result;
    const int siblingDepth = reader.Depth();
    while (reader.Depth() == siblingDepth) {
        if (reader.NodeType() == formats::XmlReader::kElement &&
            SameText(reader.Name(), L"update") && reader.HasAttributes()) {
            // The sha256, size and signature attributes are optional, because an absent one never
            // clears `usable`. A present one must be well formed, or the whole entry is refused.
            UpdateEntry entry;
            bool usable = true;
            for (bool more = reader.MoveToFirstAttribute(); more;
                 more = reader.MoveToNextAttribute()) {
                std::wstring name = reader.Name();
                if (SameText(name, L"link")) {
                    entry.link = reader.Value();
                } else if (SameText(name, L"name")) {
                    entry.name = reader.Value();
                } else if (SameText(name, L"id")) {
                    entry.id = reader.Value();
                } else if (SameText(name, L"sha256")) {
                    // A digest that cannot be checked is a package that cannot be trusted.
                    entry.sha256 = Fold(reader.Value());
                    usable = usable && IsSha256Text(entry.sha256);
                } else if (SameText(name, L"size")) {
                    // The flag is set even when the size fails to parse; the entry is then refused
                    // anyway.
                    entry.hasExpectedSize = true;
                    usable = usable && ParseSize(reader.Value(), &entry.expectedSize);
                } else if (SameText(name, L"signature")) {
                    entry.signature = reader.Value();
                    usable = usable && DecodeSignature(entry.signature).has_value();
                }
            }
            // Every entry takes the release's version, which LoadPendingDownloads later reads back
            // per package.
            entry.version = m_offeredVersion;
            // The name becomes a registry subkey below the bookkeeping keys: it must name
            // one key there, never the parent itself or a deeper path.
            if (entry.name.empty() || entry.name.find(L'\\') != std::wstring::npos) {
                usable = false;
            }
            // What the pending-download record could not give back whole would be lost
            // between runs (and its partial file with it): such an entry is refused.
            if (!FitsUnits(entry.id, kMaxIdUnits) || !FitsUnits(entry.name, kMaxNameUnits) ||
                !FitsUnits(entry.link, kMaxPathUnits)) {
                usable = false;
            }
            if (entry.hasExpectedSize && entry.expectedSize > kMaxPackageBytes) usable = false;
            // Entries are not de-duplicated: two <update> elements with the same link both stay in
            // the list.
            if (usable) m_entries.push_back(std::move(entry));
        }
        // SkipTo is relied on to step past the current child, refused or not, so the next sibling
        // is examined.
        reader.SkipTo(siblingDepth);
    }
    // When no <result> element came before <release>, entries may be filled while the code stays
    // 1; CheckForUpdates treats only 0 as an offer.
    return result;
}

std::vector<UpdateEntry> UpdateManager::LoadPendingDownloads() {
    std::vector<UpdateEntry> entries;
    platform::IRegistry& registry = m_services.config.Services().registry;
    UpdateKey pending(registry);
    // Create rather than Open, so a missing pending key is made instead of failing.
    if (!pending.Create(PendingKey())) return entries;
    std::wstring name;
    bool tooLong = false;
    // A subkey whose name is too long yields true with tooLong set and is skipped. The index still
    // advances, and nothing is deleted during the walk, so indices stay stable.
    for (uint32_t index = 0; pending.SubKey(index, &name, &tooLong); ++index) {
        if (tooLong) continue;
        UpdateKey sub(registry);
        if (!sub.Open(PendingKey() + L"\\" + name, platform::RegAccess::AllAccess)) continue;
        UpdateEntry entry;
        entry.name = name;
        entry.id = sub.String(L"", kIdBytes).value_or(L"");
        entry.link = sub.String(L"UpdFileLink", kPathBytes).value_or(L"");
        entry.fileName = sub.String(L"UpdFileName", kPathBytes).value_or(L"");
        entry.downloaded = sub.Dword(L"UpdFileBytes").value_or(0);
        std::wstring validator = sub.String(L"UpdFileValidator", kPathBytes).value_or(L"");
        // A validator that IsUsableValidator refuses is left empty, so the entry resumes without
        // one.
        if (IsUsableValidator(validator)) entry.validator = std::move(validator);
        std::wstring digest = sub.String(L"UpdFileSha256", kIdBytes * 3).value_or(L"");
        if (IsSha256Text(digest)) entry.sha256 = Fold(digest);
        if (auto size = sub.Dword(L"UpdFileSize")) {
            entry.hasExpectedSize = true;
            entry.expectedSize = *size;
        }
        entry.signature = sub.String(L"UpdSignature", kPathBytes).value_or(L"");
        // Bookkeeping from before versions were kept per package: the offered version.
        entry.version = sub.String(L"UpdVersion", kPathBytes)
                            .value_or(pending.String(L"", kPathBytes).value_or(L""));
        // A record without a link or a file name is ignored here, but its subkey stays in the
        // registry.
        if (!entry.link.empty() && !entry.fileName.empty()) entries.push_back(std::move(entry));
    }
    return entries;
}

std::vector<UpdateEntry> UpdateManager::LoadInstalledPackages() {
    std::vector<UpdateEntry> entries;
    platform::IRegistry& registry = m_services.config.Services().registry;
    UpdateKey installed(registry);
    if (!installed.Create(InstalledKey())) return entries;
    std::wstring name;
    bool tooLong = false;
    for (uint32_t index = 0; installed.SubKey(index, &name, &tooLong); ++index) {
        if (tooLong) continue;
        UpdateKey sub(registry);
        if (!sub.Open(InstalledKey() + L"\\" + name, platform::RegAccess::AllAccess)) continue;
        UpdateEntry entry;
        entry.name = name;
        entry.id = sub.String(L"CabID", kPathBytes).value_or(L"");
        entry.fileName = sub.String(L"Path", kPathBytes).value_or(L"");
        // An installed package needs both CabID and Path; a record lacking either is not listed.
        if (!entry.id.empty() && !entry.fileName.empty()) entries.push_back(std::move(entry));
    }
    return entries;
}

std::set<std::wstring> UpdateManager::FilesToKeep() {
    std::set<std::wstring> keep;
    for (const UpdateEntry& entry : m_entries) {
        if (entry.fileName.empty()) continue;
        keep.insert(Fold(entry.fileName));
        keep.insert(Fold(entry.fileName + L".tmp"));
    }
    for (const UpdateEntry& package : LoadInstalledPackages()) keep.insert(Fold(package.fileName));
    return keep;
}

void UpdateManager::ClearUpgradeFolder(const std::wstring& folder,
                                       const std::set<std::wstring>& keep) {
    for (const platform::FolderEntry& item : m_services.files.ListFolder(folder + L"\\*.*")) {
        // Only files are deleted, and the folder is not cleared recursively: subfolders and the
        // dot entries are passed over.
        if (item.folder || item.name == L"." || item.name == L"..") continue;
        std::wstring path = folder + L"\\" + item.name;
        // The match is on folder + "\" + name folded. A kept path spelled another way, such as
        // with a doubled separator, would not match and would be deleted.
        if (keep.count(Fold(path))) continue;
        m_services.files.DeleteFile(path);
    }
}

void UpdateManager::SaveDownloadList() {
    platform::IRegistry& registry = m_services.config.Services().registry;
    UpdateKey pending(registry);
    // Each entry is written to a subkey of the pending key named by entry.name. An entry whose
    // subkey cannot be created is skipped without a file.
    if (!pending.Create(PendingKey())) return;
    bool folderReady = false;
    for (UpdateEntry& entry : m_entries) {
        UpdateKey sub(registry);
        if (!sub.Create(PendingKey() + L"\\" + entry.name)) continue;
        sub.SetString(L"", entry.id);
        sub.SetString(L"UpdFileLink", entry.link);
        if (entry.fileName.empty()) {
            std::wstring folder = DownloadFolder();
            // With no folder, or at 305 with no file, the subkey keeps only its id and link, and
            // LoadPendingDownloads will ignore it.
            if (folder.empty()) continue;
            // Clearing happens lazily on the first entry that needs a file, and before that file
            // is created, so it cannot delete the new file. FilesToKeep still sees the file names
            // already assigned to earlier entries.
            if (!folderReady) {
                // Files of unfinished downloads and of packages waiting for the updater
                // stay; everything else in the folder is left over.
                if (m_services.files.IsFolder(folder)) {
                    ClearUpgradeFolder(folder, FilesToKeep());
                } else {
                    m_services.files.CreateFolders(folder);
                }
                folderReady = true;
            }
            std::wstring path;
            if (!m_services.files.CreateUniqueFile(folder + L"\\", L"pelboupdate.", L".tmp.exe",
                                                   &path)) {
                continue;
            }
            // `entry` refers into m_entries, so the new path stays with the entry for the download
            // and for later saves.
            entry.fileName = path;
        }
        sub.SetString(L"UpdFileName", entry.fileName);
        sub.SetDword(L"UpdFileBytes", entry.downloaded);
        // An empty validator removes any stored one, so a validator left in a reused subkey is not
        // paired with a new file.
        if (entry.validator.empty()) {
            sub.DeleteValue(L"UpdFileValidator");
        } else {
            sub.SetString(L"UpdFileValidator", entry.validator);
        }
        // These values are written only when present, so an older value already in the subkey is
        // kept when the entry lacks one.
        if (!entry.sha256.empty()) sub.SetString(L"UpdFileSha256", entry.sha256);
        if (entry.hasExpectedSize) sub.SetDword(L"UpdFileSize", entry.expectedSize);
        if (!entry.signature.empty()) sub.SetString(L"UpdSignature", entry.signature);
        if (!entry.version.empty()) sub.SetString(L"UpdVersion", entry.version);
    }
}

bool UpdateManager::CheckForUpdates(bool* pendingOut) {
    bool pending = false;
    bool usable = false;
    // Unfinished downloads alone make the check usable and pending, even when the service cannot
    // be reached.
    std::vector<UpdateEntry> unfinished = LoadPendingDownloads();
    if (!unfinished.empty()) {
        usable = true;
        pending = true;
    }
    ReadClientVersion();
    std::wstring reply;
    uint32_t result = m_service.QueryUpdates(m_clientVersion, &reply);
    if (result == 0) {
        m_reply = reply;
        uint32_t code = ParseUpdateReply(m_reply);
        // A release not newer than the client is discarded; for example, an offer of
        // "1.0.0.2.Zereru" to a client already at that version gives code 1 and an empty list.
        if (code == 0 && !IsNewerVersion(m_offeredVersion, m_clientVersion)) {
            // Not newer than what is installed: neither offered nor downloaded.
            m_entries.clear();
            code = 1;
        }
        if (code == 0) pending = true;
        // The check is usable whenever the exchange itself succeeded, even when it offered
        // nothing.
        usable = true;
    } else {
        std::wstring ignored;
        m_service.LookupErrorText(result, &ignored);
        if (!unfinished.empty()) {
            // What is left to finish belongs to the last good release: its mandatory mark
            // and note go into the record of a download this run finishes.
            UpdateKey release(m_services.config.Services().registry);
            if (release.Open(PendingKey(), platform::RegAccess::Read)) {
                // On a failed exchange, the forced mark and note come from the pending key's Force
                // and Note values instead of the reply.
                m_forced = release.Dword(L"Force").value_or(0) != 0;
                m_releaseNote = release.String(L"Note", kPathBytes).value_or(L"");
            }
        }
    }
    // Neither unfinished downloads nor an offer: nothing in the registry is touched.
    if (!pending) {
        if (pendingOut) *pendingOut = false;
        return usable;
    }

    platform::IRegistry& registry = m_services.config.Services().registry;
    // Matching is by link, ignoring ASCII case. An unmatched old entry is kept as recorded. A
    // match with the same id inherits the file, byte count and validator so its download resumes.
    // A match with another id loses its files, and its subkey too unless the new entry reuses that
    // name, which SaveDownloadList then overwrites. The new entry keeps an empty file name and
    // gets a fresh file.
    for (UpdateEntry& old : unfinished) {
        auto same = std::find_if(m_entries.begin(), m_entries.end(),
                                 [&](const UpdateEntry& e) { return SameText(e.link, old.link); });
        if (same == m_entries.end()) {
            m_entries.push_back(old);
        } else if (SameText(same->id, old.id)) {
            same->fileName = old.fileName;
            same->downloaded = old.downloaded;
            same->validator = old.validator;
        } else {
            // A stale download of another package at the same address.
            m_services.files.DeleteFile(old.fileName);
            m_services.files.DeleteFile(old.fileName + L".tmp");
            if (!SameText(old.name, same->name)) {
                registry.DeleteTree(platform::RegRoot::CurrentUser,
                                    PendingKey() + L"\\" + old.name);
            }
        }
    }
    // On a recheck, a package already waiting for the updater (same name and id) is not downloaded
    // again; only the first match is erased for each installed record.
    if (m_recheck) {
        for (const UpdateEntry& waiting : LoadInstalledPackages()) {
            auto same = std::find_if(m_entries.begin(), m_entries.end(), [&](const UpdateEntry& e) {
                return SameText(e.name, waiting.name) && SameText(e.id, waiting.id);
            });
            if (same != m_entries.end()) m_entries.erase(same);
        }
    }
    // The list is saved only when it is non-empty, and `pending` is set from the final list rather
    // than from the earlier steps.
    if (!m_entries.empty()) {
        SaveDownloadList();
        pending = true;
    } else {
        pending = false;
    }
    if (pendingOut) *pendingOut = pending;
    return usable;
}

}  // namespace update
