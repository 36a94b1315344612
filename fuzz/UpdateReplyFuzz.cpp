// The update service's reply on arbitrary bytes: decoded from UTF-8, the character
// entities replaced as the HTTP client does, then read into the download list. Whatever
// comes in, every entry kept must name one registry subkey, carry a usable digest and
// signature, and the offered version must be one that may stand on the command line.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "settings/ConfigStore.h"
#include "platform/Text.h"
#include "platform/fakes/FakeDownloadFiles.h"
#include "platform/fakes/FakeHttpTransport.h"
#include "platform/fakes/FakePlatform.h"
#include "platform/fakes/FakeShell.h"
#include "update/HttpClient.h"
#include "update/PackageSignature.h"
#include "update/ReleaseVersion.h"
#include "update/UpdateManager.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    static platform::FakePlatform platform;
    static platform::FakeDownloadFiles files;
    static platform::FakeHttpTransport http;
    static platform::FakeShell shell;
    static platform::FakeWindowPoster windows;
    static settings::ConfigStore config(platform.Services(), L"Pelbo-Tamrix");
    static update::UpdateService service(http, L"updates.test");
    static update::UpdateManager manager(
        update::UpdateServices{config, files, http, shell, windows,
                               [](const std::wstring&) { return std::wstring(L".Zereru"); }},
        service);

    std::string bytes(reinterpret_cast<const char*>(data), size);
    std::wstring reply = update::HttpClient::UnescapeEntities(platform::FromUtf8(bytes));
    manager.ParseUpdateReply(reply);
    for (const update::UpdateEntry& entry : manager.Entries()) {
        if (entry.name.empty() || entry.name.find(L'\\') != std::wstring::npos) std::abort();
        if (!entry.sha256.empty() &&
            (entry.sha256.size() != 64 ||
             entry.sha256.find_first_not_of(L"0123456789abcdef") != std::wstring::npos)) {
            std::abort();
        }
        if (!entry.fileName.empty() || entry.downloaded != 0) std::abort();
        if (!entry.signature.empty() && !update::DecodeSignature(entry.signature)) std::abort();
        if (entry.version != manager.OfferedVersion()) std::abort();
    }
    if (!manager.OfferedVersion().empty() &&
        !update::IsAcceptableVersionText(manager.OfferedVersion())) {
        std::abort();
    }
    return 0;
}
