// Bench driver for the downloader: one package through UpdateManager::DownloadFile with the
// Win32 services (WinINet, the registry, the file system), timed from the first request
// to the renamed file, or the per-chunk registry write alone.
//
//   download_bench.exe download <url> <file> [sha256 [signature]]
//                                                prints "seconds S" (of which the size
//                                                query took "sizing S") and "complete BYTES";
//                                                with a digest, the package is checked
//                                                against it as the client checks it, and a
//                                                client built with a release key checks the
//                                                signature too (id "bench", name
//                                                "resource.exe", version kBenchVersion)
//   download_bench.exe registry <writes>         prints "seconds S" for that many writes
//   download_bench.exe read <url> <chunk>        the transfer alone: WinINet reads of that
//                                                size into memory, "seconds S" and "bytes N"
//   download_bench.exe parts <file> <chunks>     the downloader's other per-chunk costs
//                                                alone: "write S", "hash S", "yield S"

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "settings/ConfigStore.h"
#include "platform/UpdatePlatform_win.h"
#include "platform/Win32Platform_win.h"
#include "update/Sha256.h"
#include "update/UpdateManager.h"
#include "update/UpdateRegistry.h"

namespace {

constexpr const wchar_t* kProduct = L"download_bench";
constexpr const wchar_t* kBenchVersion = L"1.0.0.2.Zereru";

double Now() {
    LARGE_INTEGER frequency;
    LARGE_INTEGER counter;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&counter);
    return static_cast<double>(counter.QuadPart) / static_cast<double>(frequency.QuadPart);
}

int Download(const std::wstring& url, const std::wstring& file, const std::wstring& digest,
             const std::wstring& signature) {
    platform::Win32Platform win32;
    settings::ConfigStore config(win32.Services(), kProduct);
    std::unique_ptr<platform::IDownloadFiles> files = platform::MakeWin32DownloadFiles();
    std::unique_ptr<platform::IHttpTransport> http = platform::MakeWin32HttpTransport();
    std::unique_ptr<platform::IShell> shell = platform::MakeWin32Shell();
    std::unique_ptr<platform::IWindowPoster> windows = platform::MakeWin32WindowPoster();
    update::UpdateService service(*http);
    update::UpdateServices services{config,   *files,
                                    *http,    *shell,
                                    *windows, [](const std::wstring&) { return std::wstring(); }};
    update::UpdateManager manager(services, service);

    update::UpdateEntry entry;
    entry.id = L"bench";
    entry.name = L"resource.exe";
    entry.link = url;
    entry.fileName = file;
    entry.sha256 = digest;
    entry.signature = signature;
    entry.version = kBenchVersion;
    DeleteFileW(file.c_str());
    DeleteFileW((file + L".tmp").c_str());

    const double start = Now();
    if (manager.QueryRemoteSize(url, &entry.totalSize) != 0) return 2;
    const double sized = Now();
    const bool complete = manager.DownloadFile(entry);
    const double seconds = Now() - start;
    std::printf("seconds %.6f\nsizing %.6f\ncomplete %u\n", seconds, sized - start,
                complete ? entry.downloaded : 0u);
    win32.Services().registry.DeleteTree(platform::RegRoot::CurrentUser,
                                         manager.PendingKey() + L"\\" + entry.name);
    return complete ? 0 : 1;
}

// The write the downloader makes after every chunk: "UpdFileBytes" on the entry's
// subkey, which stays open for the whole download; the registry call alone, its name and
// bytes prepared once.
int RegistryWrites(unsigned writes) {
    platform::Win32Platform win32;
    const std::wstring key = L"Software\\Orvex\\DownloadBench\\Upd\\resource.exe";
    update::UpdateKey sub(win32.Services().registry);
    if (!sub.Create(key)) return 2;
    const std::wstring name = L"UpdFileBytes";
    std::vector<uint8_t> data(4);
    const double start = Now();
    for (unsigned i = 1; i <= writes; ++i) {
        const uint32_t bytes = i * 4096u;
        data[0] = static_cast<uint8_t>(bytes);
        data[1] = static_cast<uint8_t>(bytes >> 8);
        data[2] = static_cast<uint8_t>(bytes >> 16);
        data[3] = static_cast<uint8_t>(bytes >> 24);
        win32.Services().registry.SetValue(sub.Get(), name, platform::kRegDword, data);
    }
    const double seconds = Now() - start;
    std::printf("seconds %.6f\n", seconds);
    win32.Services().registry.DeleteTree(platform::RegRoot::CurrentUser,
                                         L"Software\\Orvex\\DownloadBench");
    return 0;
}

int ReadOnly(const std::wstring& url, uint32_t chunk) {
    std::unique_ptr<platform::IHttpTransport> http = platform::MakeWin32HttpTransport();
    const double start = Now();
    uint32_t error = 0;
    std::unique_ptr<platform::IHttpReply> reply = http->OpenUrl(L"QuenzClient", url, L"", &error);
    if (!reply) return 2;
    std::string buffer(chunk, '\0');
    uint64_t total = 0;
    uint32_t read = 0;
    while (reply->Read(buffer.data(), chunk, &read, &error) && read > 0) total += read;
    const double seconds = Now() - start;
    std::printf("seconds %.6f\nbytes %llu\n", seconds, static_cast<unsigned long long>(total));
    return 0;
}

// What the downloader does per chunk besides the read and the record, each timed alone
// for `chunks` 4 KiB chunks: the file write, the digest, and the yield to other threads.
int Parts(const std::wstring& path, unsigned chunks) {
    std::unique_ptr<platform::IDownloadFiles> files = platform::MakeWin32DownloadFiles();
    bool existed = false;
    std::unique_ptr<platform::IFile> file = files->OpenReadWrite(path, &existed);
    if (!file || !file->Seek(0) || !file->Truncate()) return 2;
    std::vector<uint8_t> chunk(4096);
    for (std::size_t i = 0; i < chunk.size(); ++i) chunk[i] = static_cast<uint8_t>(i * 7);
    double start = Now();
    for (unsigned i = 0; i < chunks; ++i) file->Write(chunk.data(), 4096);
    std::printf("write %.6f\n", Now() - start);
    file.reset();
    files->DeleteFile(path);
    update::Sha256 hash;
    start = Now();
    for (unsigned i = 0; i < chunks; ++i) hash.Update(chunk.data(), 4096);
    const std::wstring digest = hash.FinishHex();
    std::printf("hash %.6f\n", Now() - start);
    start = Now();
    for (unsigned i = 0; i < chunks; ++i) SwitchToThread();
    std::printf("yield %.6f\n", Now() - start);
    return digest.empty() ? 1 : 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    const std::wstring mode = argc > 1 ? argv[1] : L"";
    if (mode == L"download" && argc >= 4 && argc <= 6) {
        return Download(argv[2], argv[3], argc >= 5 ? argv[4] : L"", argc == 6 ? argv[5] : L"");
    }
    if (mode == L"registry" && argc == 3)
        return RegistryWrites(static_cast<unsigned>(_wtoi(argv[2])));
    if (mode == L"parts" && argc == 4) {
        return Parts(argv[2], static_cast<unsigned>(_wtoi(argv[3])));
    }
    if (mode == L"read" && argc == 4)
        return ReadOnly(argv[2], static_cast<uint32_t>(_wtoi(argv[3])));
    std::fprintf(stderr,
                 "usage: download_bench download URL FILE | registry WRITES | read URL CHUNK\n");
    return 100;
}
