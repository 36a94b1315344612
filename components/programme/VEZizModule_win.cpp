// VEZiz.dll stand-in: the programme-data module with the entry points the client polls for
// the TV-wall guide. What it answers is scripted by "VEZiz.cfg" beside it (UTF-8, one
// "key=value" a line, read when the download starts):
//   init=N       what InitialDownload returns (default 0: the download runs)
//   text=T       a text GetEpgInfo hands back; several lines are handed back in turn, the
//                last one repeating; without any, GetEpgInfo hands back an empty text
//   demo=1       with no text lines: a loopback guide address that follows the page and
//                channel selections
//   interval=N   the refresh interval GetEpgInfo writes back (default: left as it was)
//   result=N     what GetEpgInfo returns (default 0)
//   hang=MS      GetEpgInfo waits this long before it answers
//   replace=1    GetEpgInfo hands back a text of its own through the pointer instead of
//                filling the caller's buffer
// PELBO_VEZIZ_SCRIPT, when set, names a script file to read instead (the demo and the
// scenarios use it, so the program folder stays as it ships). Without a script the
// download runs and every text is empty. Each call is journalled with the calling thread
// to the file named by PELBO_VEZIZ_JOURNAL, when it is set.

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <mutex>
#include <string>
#include <vector>

#include "services/ProgrammeModuleApi.h"

namespace {

HINSTANCE g_instance = nullptr;

struct Script {
    int init = 0;
    std::vector<std::wstring> texts;
    bool demo = false;
    bool setInterval = false;
    int interval = 0;
    int result = 0;
    DWORD hangMs = 0;
    bool replace = false;
};

// The module's state: the client calls it from one thread, but nothing here relies on it.
std::mutex g_lock;
Script g_script;
size_t g_nextText = 0;
long g_page = 0;
std::wstring g_range;
std::wstring g_channel;
std::wstring g_ownText;  // what a replaced pointer points at, until the next call

std::wstring Widen(const std::string& bytes) {
    if (bytes.empty()) return {};
    const int units =
        MultiByteToWideChar(CP_UTF8, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
    if (units <= 0) return {};
    std::wstring text(static_cast<size_t>(units), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, bytes.data(), static_cast<int>(bytes.size()), &text[0], units);
    return text;
}

std::string Narrow(const std::wstring& text) {
    if (text.empty()) return {};
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                          nullptr, 0, nullptr, nullptr);
    if (bytes <= 0) return {};
    std::string result(static_cast<size_t>(bytes), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), &result[0], bytes,
                        nullptr, nullptr);
    return result;
}

std::wstring ModuleFolder() {
    wchar_t path[MAX_PATH] = {};
    const DWORD length = GetModuleFileNameW(g_instance, path, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return {};
    std::wstring folder(path, length);
    return folder.substr(0, folder.find_last_of(L'\\') + 1);
}

std::string ReadFileBytes(const std::wstring& path) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return {};
    std::string bytes;
    char chunk[4096];
    DWORD read = 0;
    while (ReadFile(file, chunk, sizeof(chunk), &read, nullptr) && read > 0) {
        bytes.append(chunk, read);
        if (bytes.size() > (1u << 20)) break;
    }
    CloseHandle(file);
    return bytes;
}

std::wstring Variable(const wchar_t* name) {
    wchar_t value[1024] = {};
    const DWORD length = GetEnvironmentVariableW(name, value, 1024);
    if (length == 0 || length >= 1024) return {};
    return std::wstring(value, length);
}

Script ReadScript() {
    Script script;
    std::wstring path = Variable(L"PELBO_VEZIZ_SCRIPT");
    if (path.empty()) path = ModuleFolder() + L"VEZiz.cfg";
    const std::string bytes = ReadFileBytes(path);
    size_t start = 0;
    while (start < bytes.size()) {
        size_t end = bytes.find('\n', start);
        if (end == std::string::npos) end = bytes.size();
        std::string line = bytes.substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const size_t equals = line.find('=');
        if (equals == std::string::npos) continue;
        const std::string key = line.substr(0, equals);
        const std::string value = line.substr(equals + 1);
        const long number = std::strtol(value.c_str(), nullptr, 10);
        if (key == "init") script.init = static_cast<int>(number);
        if (key == "text") script.texts.push_back(Widen(value));
        if (key == "demo") script.demo = number != 0;
        if (key == "interval") {
            script.setInterval = true;
            script.interval = static_cast<int>(number);
        }
        if (key == "result") script.result = static_cast<int>(number);
        if (key == "hang") script.hangMs = static_cast<DWORD>(number);
        if (key == "replace") script.replace = number != 0;
    }
    return script;
}

void Journal(const std::wstring& call) {
    const std::wstring path = Variable(L"PELBO_VEZIZ_JOURNAL");
    if (path.empty()) return;
    char thread[32];
    std::snprintf(thread, sizeof(thread), "thread %lu ", GetCurrentThreadId());
    const std::string line = thread + Narrow(call) + "\n";
    HANDLE file = CreateFileW(path.c_str(), FILE_APPEND_DATA,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return;
    DWORD written = 0;
    WriteFile(file, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
    CloseHandle(file);
}

std::wstring Quoted(const wchar_t* text) { return L"\"" + std::wstring(text ? text : L"") + L"\""; }

std::wstring NextText() {
    if (!g_script.texts.empty()) {
        const std::wstring& text = g_script.texts[g_nextText];
        if (g_nextText + 1 < g_script.texts.size()) ++g_nextText;
        return text;
    }
    if (!g_script.demo) return {};
    return std::wstring(PELBO_WEB_HOST) + L"/tvwall.html?page=" + std::to_wstring(g_page) +
           L"&range=" + g_range + L"&channel=" + g_channel;
}

}  // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) {
        g_instance = instance;
        DisableThreadLibraryCalls(instance);
    }
    return TRUE;
}

extern "C" const wchar_t* WINAPI PelboStandIn() noexcept { return L"VEZiz"; }

extern "C" int WINAPI InitialDownload(const wchar_t* group) noexcept {
    std::lock_guard<std::mutex> guard(g_lock);
    g_script = ReadScript();
    g_nextText = 0;
    Journal(L"InitialDownload(" + Quoted(group) + L") -> " + std::to_wstring(g_script.init));
    return g_script.init;
}

extern "C" void WINAPI UInitialDownload() noexcept {
    std::lock_guard<std::mutex> guard(g_lock);
    Journal(L"UInitialDownload()");
}

extern "C" int WINAPI GetEpgInfo(wchar_t** text, int* interval) noexcept {
    DWORD hang = 0;
    {
        std::lock_guard<std::mutex> guard(g_lock);
        hang = g_script.hangMs;
        Journal(L"GetEpgInfo(" + std::to_wstring(interval ? *interval : -1) + L") begins");
    }
    if (hang) Sleep(hang);
    std::lock_guard<std::mutex> guard(g_lock);
    const std::wstring answer = NextText();
    if (text && *text) {
        if (g_script.replace) {
            g_ownText = answer;
            *text = &g_ownText[0];
        } else {
            const size_t units = services::programme::kEpgBufferUnits - 1;
            wcsncpy(*text, answer.c_str(), units);
        }
    }
    if (interval && g_script.setInterval) *interval = g_script.interval;
    Journal(L"GetEpgInfo -> " + std::to_wstring(g_script.result) + L" " + Quoted(answer.c_str()) +
            L" interval " + std::to_wstring(interval ? *interval : -1));
    return g_script.result;
}

extern "C" void WINAPI SetDownloadByPageRange(long page, const wchar_t* range) noexcept {
    std::lock_guard<std::mutex> guard(g_lock);
    g_page = page;
    g_range = range ? range : L"";
    Journal(L"SetDownloadByPageRange(" + std::to_wstring(page) + L", " + Quoted(range) + L")");
}

extern "C" void WINAPI SetDownloadByChannelID(const wchar_t* channel) noexcept {
    std::lock_guard<std::mutex> guard(g_lock);
    g_channel = channel ? channel : L"";
    Journal(L"SetDownloadByChannelID(" + Quoted(channel) + L")");
}
