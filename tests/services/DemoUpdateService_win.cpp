/*
 * Runs the demo update service script as a Unix Python process from a Windows test under Wine, and
 * talks to it over loopback HTTP. Start stops any earlier instance, makes a scratch folder for
 * this process, turns its paths into Unix form through functions looked up in kernel32, writes the
 * optional catalogue and switch files there and launches the interpreter. It then polls the port
 * file the script writes once it listens. Control posts JSON to /_control, and Stop uses it to
 * send shutdown before it deletes the scratch files. SignWithDemoKey signs with the same demo key
 * the service is given.
 */
#include "DemoUpdateService_win.h"

#include <windows.h>

#include <fstream>
#include <iterator>
#include <memory>

#include "platform/Text.h"
#include "platform/UpdatePlatform_win.h"
#include "platform/Win32Platform_win.h"
#include "update/PackageSignature.h"
#include "update/RecordedPackages.h"

namespace testsupport {

namespace {

// Wine's own conversions between its drive paths and the Unix paths the service needs.
using ToUnixFn = char*(__cdecl*)(const wchar_t*);
using ToDosFn = wchar_t*(__cdecl*)(const char*);

// Looks the converter up at run time, so it finds it only under Wine. Outside Wine the empty
// result makes Start fail with "not running under Wine".
std::string UnixPath(const std::wstring& path) {
    auto toUnix = reinterpret_cast<ToUnixFn>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
    if (!toUnix) return {};
    char* unix = toUnix(path.c_str());
    if (!unix) return {};
    std::string result(unix);
    // The converted name is in a buffer from the process heap that the caller must free, so it is
    // copied out first.
    HeapFree(GetProcessHeap(), 0, unix);
    return result;
}

// The reverse of UnixPath: a Unix path such as the interpreter's becomes a drive path that
// CreateProcessW can run, or empty outside Wine.
std::wstring DosPath(const std::string& path) {
    auto toDos = reinterpret_cast<ToDosFn>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_dos_file_name")));
    if (!toDos) return {};
    wchar_t* dos = toDos(path.c_str());
    if (!dos) return {};
    std::wstring result(dos);
    HeapFree(GetProcessHeap(), 0, dos);
    return result;
}

// A file that cannot be opened reads as an empty string, which the port poll treats as not ready
// yet.
std::string ReadFile(const std::wstring& path) {
    std::ifstream in(path.c_str(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool WriteFile(const std::wstring& path, const std::string& bytes) {
    std::ofstream out(path.c_str(), std::ios::binary | std::ios::trunc);
    out << bytes;
    return static_cast<bool>(out);
}

// Turns a UTF-8 Unix path into wide text wrapped in double quotes, so a path with spaces stays one
// argument.
std::wstring Quoted(const std::string& unixPath) {
    return L"\"" + platform::FromUtf8(unixPath) + L"\"";
}

}  // namespace

bool DemoUpdateService::Start(const std::string& catalogueJson, const std::string& switchesJson,
                              uint16_t port) {
    Stop();
    if (port != 0) {
        // A service that an earlier scenario left behind when it was cut off still holds a
        // fixed port: it is asked to end, as its owner would have.
        m_port = port;
        // Control returns true only on a 200 reply, so the half-second pause happens only when a
        // service actually answered on that port.
        const bool leftOver = Control("{\"shutdown\": true}");
        m_port = 0;
        if (leftOver) Sleep(500);
    }
    wchar_t temp[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, temp);
    // Counts up on each Start in this process, so a restarted service never reuses a folder still
    // being torn down.
    static int counter = 0;
    m_folder = std::wstring(temp) + L"pelbo-update-service-" +
               std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(++counter) + L"\\";
    CreateDirectoryW(m_folder.c_str(), nullptr);
    // An old port file is removed before launch, or the poll below could take it for the new
    // service's readiness.
    DeleteFileW((m_folder + L"port").c_str());
    DeleteFileW((m_folder + L"requests.jsonl").c_str());

    const std::string folder = UnixPath(m_folder);
    const std::wstring python = DosPath(PELBO_PYTHON3);
    if (folder.empty() || python.empty()) {
        m_error = L"not running under Wine";
        return false;
    }
    std::wstring command = L"\"" + python + L"\" " + Quoted(PELBO_UPDATE_SERVICE_SCRIPT) +
                           L" --port " + std::to_wstring(port) + L" --lifetime 600 --log " +
                           Quoted(folder + "requests.jsonl") + L" --ready-file " +
                           Quoted(folder + "port") + L" --packages " + Quoted(PELBO_PACKAGES_DIR) +
                           L" --signing-key " + Quoted(PELBO_SIGNING_DIR "/demo.key");
    if (!catalogueJson.empty()) {
        WriteFile(m_folder + L"catalogue.json", catalogueJson);
        command += L" --catalogue " + Quoted(folder + "catalogue.json");
    }
    if (!switchesJson.empty()) {
        WriteFile(m_folder + L"switches.json", switchesJson);
        command += L" --switches-file " + Quoted(folder + "switches.json");
    }

    // Wine starts a Unix program as a process of its own, without a handle to wait on: the
    // port file says when it listens, and the shutdown switch ends it.
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process = {};
    // CreateProcessW may write into the command line, which is why the mutable buffer of command
    // is passed.
    if (!CreateProcessW(python.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        nullptr, &startup, &process)) {
        m_error = L"cannot start " + python + L": error " + std::to_wstring(GetLastError());
        return false;
    }
    // Both handles are closed at once because the process is never waited on; the shutdown switch
    // is what ends it.
    if (process.hThread) CloseHandle(process.hThread);
    if (process.hProcess) CloseHandle(process.hProcess);

    // Polls every 20 ms, 750 times, about 15 seconds in all.
    for (int waited = 0; waited < 15000; waited += 20) {
        std::string ready = ReadFile(m_folder + L"port");
        // Only a file that ends in a newline counts, so a port number still being written is not
        // read half-done. For example, "41523\n" gives port 41523.
        if (!ready.empty() && ready.back() == '\n') {
            m_port = static_cast<uint16_t>(std::stoi(ready));
            return true;
        }
        Sleep(20);
    }
    m_error = L"the service did not report its port: " + command;
    return false;
}

void DemoUpdateService::Stop() {
    // A zero port means no service is running. The destructor and each Start call this, so it must
    // be harmless when nothing is running.
    if (m_port == 0) return;
    Control("{\"shutdown\": true}");
    m_port = 0;
    for (const wchar_t* name : {L"port", L"requests.jsonl", L"catalogue.json", L"switches.json"}) {
        DeleteFileW((m_folder + name).c_str());
    }
    RemoveDirectoryW(m_folder.c_str());
}

std::wstring DemoUpdateService::Url(const std::wstring& path) const {
    return L"http://127.0.0.1:" + std::to_wstring(m_port) + path;
}

bool DemoUpdateService::Control(const std::string& json) {
    // A new transport is made for each call, aimed at whatever m_port holds at the time. Start
    // relies on this when it sets a fixed port on its own.
    std::unique_ptr<platform::IHttpTransport> transport = platform::MakeWin32HttpTransport();
    platform::HttpRequest request;
    request.agent = L"DemoControl";
    request.host = L"127.0.0.1";
    request.port = m_port;
    request.verb = L"POST";
    request.path = L"/_control";
    request.headers = L"Content-Type: application/json\r\n";
    request.body = json;
    uint32_t error = 0;
    std::unique_ptr<platform::IHttpReply> reply = transport->Send(request, &error);
    uint32_t status = 0;
    if (!reply || !reply->Status(&status, &error)) return false;
    char buffer[4096];
    uint32_t read = 0;
    // The reply body is read to its end and thrown away; only the status code decides the result.
    while (reply->Read(buffer, sizeof(buffer), &read, &error) && read > 0) {
    }
    return status == 200;
}

std::string DemoUpdateService::Log() const { return ReadFile(m_folder + L"requests.jsonl"); }

std::wstring SignWithDemoKey(const std::wstring& path, const std::wstring& id,
                             const std::wstring& name, const std::wstring& version) {
    // The key file is written with a trailing newline, so line ends are trimmed before decoding.
    std::string keyText = ReadFile(DosPath(PELBO_SIGNING_DIR "/demo.key"));
    while (!keyText.empty() && (keyText.back() == '\n' || keyText.back() == '\r'))
        keyText.pop_back();
    std::optional<std::vector<uint8_t>> key =
        update::DecodeBase64(platform::FromUtf8(keyText), update::kSecretKeyBytes);
    // Decoding fails when the text is not base64 of the secret key's size, and then the empty
    // result tells the caller nothing was signed.
    if (!key) return {};
    update::PackageFacts facts;
    std::unique_ptr<platform::IDownloadFiles> files = platform::MakeWin32DownloadFiles();
    // The digest and size come from the file itself, the same facts the service signs over
    // together with id, name and version.
    if (!update::HashFile(*files, path, &facts.sha256, &facts.size)) return {};
    facts.id = id;
    facts.name = name;
    facts.version = version;
    return platform::FromUtf8(update::SignPackage(facts, *key));
}

}  // namespace testsupport
