#pragma once
// Packages waiting for the updater under "SetupInfo": what may be started and how a record
// that may not is forgotten. Everything that starts a recorded package (the hand-over to
// the updater, the update button, the forced-update prompt) asks here first, and starts
// exactly the path it asked about.

#include <cstdint>
#include <optional>
#include <string>

#include "platform/DownloadFiles.h"
#include "platform/Registry.h"
#include "update/PackageSignature.h"

namespace update {

struct RecordedPackage {
    std::wstring name;  // "main.exe", "dll.exe" or "resource.exe"
    std::wstring path;
    std::wstring id;
    std::wstring signature;  // base64; empty when the package came unsigned
    std::wstring version;    // the version the package was offered as
};

// The record of `component` under "SetupInfo"; nullopt when it has no readable "Path".
std::optional<RecordedPackage> ReadRecordedPackage(platform::IRegistry& registry,
                                                   const std::wstring& component);

// The SHA-256 (lower-case hexadecimal) and size of a file; false when it cannot be read.
bool HashFile(platform::IDownloadFiles& files, const std::wstring& path, std::wstring* sha256,
              uint64_t* size);

// Whether the package may be started: its file lies inside the download folder and, when
// the verifier holds a key, the file's digest and size with the recorded id, name and
// version carry a valid recorded signature.
bool IsTrustedPackage(platform::IDownloadFiles& files, const IPackageVerifier& verifier,
                      const std::wstring& folder, const RecordedPackage& package);

// Forgets every recorded package: deletes the package files that lie inside the download
// folder (a path elsewhere is never touched), the components' records, and "SetupInfo"
// itself when nothing else is left below it.
void PurgeRecordedPackages(platform::IRegistry& registry, platform::IDownloadFiles& files,
                           const std::wstring& folder);

// The main program's recorded package when it may be started (the forced-update prompt and
// the update button start it); otherwise every record is purged and nullopt returned. A
// missing record purges nothing.
std::optional<std::wstring> TrustedMainPackage(platform::IRegistry& registry,
                                               platform::IDownloadFiles& files,
                                               const IPackageVerifier& verifier,
                                               const std::wstring& folder);

}  // namespace update
