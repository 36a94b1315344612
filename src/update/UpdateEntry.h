#pragma once
// One component of the client to download, as the update service names it.

#include <cstdint>
#include <string>

namespace update {

struct UpdateEntry {
    uint32_t totalSize = 0;   // size of the remote file, learned just before the download
    uint32_t downloaded = 0;  // bytes already stored locally
    std::wstring id;          // package identifier
    std::wstring name;        // component name, also the name of its registry subkeys
    std::wstring link;        // address of the file
    std::wstring fileName;    // full local path; empty until the download list names it
    // The ETag or Last-Modified date of the transfer that began the partial file; a
    // resume asks for the rest only of that same file.
    std::wstring validator;
    // What the finished file must be, when the service says so: its SHA-256 (64 lower-case
    // hexadecimal digits) and its size in bytes.
    std::wstring sha256;
    bool hasExpectedSize = false;
    uint32_t expectedSize = 0;
    // The release's signature of the package (base64) and the version it was offered as.
    std::wstring signature;
    std::wstring version;
};

}  // namespace update
