/*
 * Reads, checks and purges the package records kept below the SetupInfo registry key.
 * ReadRecordedPackage loads one component's record. IsTrustedPackage requires the package's path
 * to lie in the download folder and, when the verifier has a key, hashes the file and checks the
 * recorded signature over its digest, size, id, name and version. TrustedMainPackage applies this
 * to main.exe and, on failure, calls PurgeRecordedPackages.
 */
#include "update/RecordedPackages.h"

#include <vector>

#include "settings/ConfigStore.h"
#include "update/Sha256.h"
#include "update/UpdateFolder.h"
#include "update/UpdateRegistry.h"

namespace update {

namespace {

constexpr const wchar_t* kComponents[] = {L"main.exe", L"dll.exe", L"resource.exe"};

std::wstring InstalledKey() { return settings::ProductPath(settings::kSetupInfoKeyTemplate); }

}  // namespace

std::optional<RecordedPackage> ReadRecordedPackage(platform::IRegistry& registry,
                                                   const std::wstring& component) {
    UpdateKey sub(registry);
    if (!sub.Open(InstalledKey() + L"\\" + component, platform::RegAccess::Read)) {
        return std::nullopt;
    }
    // Path is the only value that must be readable; a missing CabID, Signature or Version reads as
    // empty.
    std::optional<std::wstring> path = sub.String(L"Path", kPathBytes);
    if (!path) return std::nullopt;
    RecordedPackage package;
    package.name = component;
    package.path = *path;
    package.id = sub.String(L"CabID", kPathBytes).value_or(L"");
    package.signature = sub.String(L"Signature", kPathBytes).value_or(L"");
    package.version = sub.String(L"Version", kPathBytes).value_or(L"");
    return package;
}

bool HashFile(platform::IDownloadFiles& files, const std::wstring& path, std::wstring* sha256,
              uint64_t* size) {
    std::unique_ptr<platform::IFile> file = files.OpenRead(path);
    if (!file) return false;
    Sha256 hash;
    // The file is read in 64 KiB chunks, and total counts exactly the bytes hashed, so the size
    // and digest describe the same data.
    std::vector<uint8_t> chunk(64 * 1024);
    uint64_t total = 0;
    for (;;) {
        uint32_t read = 0;
        // A read error partway through fails the whole call; no partial digest is returned.
        if (!file->Read(chunk.data(), static_cast<uint32_t>(chunk.size()), &read)) return false;
        if (read == 0) break;
        hash.Update(chunk.data(), read);
        total += read;
    }
    *sha256 = hash.FinishHex();
    *size = total;
    return true;
}

bool IsTrustedPackage(platform::IDownloadFiles& files, const IPackageVerifier& verifier,
                      const std::wstring& folder, const RecordedPackage& package) {
    if (!IsInFolder(package.path, folder) || !files.IsFile(package.path)) return false;
    // Without a key, only the folder and existence checks apply.
    if (!verifier.HasKey()) return true;
    PackageFacts facts;
    if (!HashFile(files, package.path, &facts.sha256, &facts.size)) return false;
    facts.id = package.id;
    facts.name = package.name;
    facts.version = package.version;
    return verifier.Verify(facts, package.signature);
}

void PurgeRecordedPackages(platform::IRegistry& registry, platform::IDownloadFiles& files,
                           const std::wstring& folder) {
    UpdateKey installed(registry);
    if (!installed.Open(InstalledKey(), platform::RegAccess::AllAccess)) return;
    for (const wchar_t* component : kComponents) {
        std::wstring subKey = InstalledKey() + L"\\" + component;
        UpdateKey sub(registry);
        if (!sub.Open(subKey, platform::RegAccess::Read)) continue;
        std::optional<std::wstring> path = sub.String(L"Path", kPathBytes);
        // The subkey is closed once its Path is read, before the same key is deleted below.
        sub.Close();
        if (!path) continue;
        // A file outside the folder stays on disk; only its record is removed.
        if (IsInFolder(*path, folder)) files.DeleteFile(*path);
        registry.DeleteKey(platform::RegRoot::CurrentUser, subKey);
    }
    installed.Close();
    // SetupInfo is deleted last, after its component keys and after its own handle is closed.
    registry.DeleteKey(platform::RegRoot::CurrentUser, InstalledKey());
}

std::optional<std::wstring> TrustedMainPackage(platform::IRegistry& registry,
                                               platform::IDownloadFiles& files,
                                               const IPackageVerifier& verifier,
                                               const std::wstring& folder) {
    std::optional<RecordedPackage> package = ReadRecordedPackage(registry, L"main.exe");
    // An empty recorded Path is handled like a missing record and purges nothing.
    if (!package || package->path.empty()) return std::nullopt;
    if (IsTrustedPackage(files, verifier, folder, *package)) return package->path;
    PurgeRecordedPackages(registry, files, folder);
    return std::nullopt;
}

}  // namespace update
