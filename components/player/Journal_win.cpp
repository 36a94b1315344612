#include "Journal_win.h"

#include <windows.h>

#include "player/PlayerDispatchIds.h"

namespace tamriplayer {
namespace {

std::string Utf8(const std::wstring& text) {
    if (text.empty()) return {};
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                          nullptr, 0, nullptr, nullptr);
    if (bytes <= 0) return {};
    std::string result(static_cast<size_t>(bytes), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), &result[0], bytes,
                        nullptr, nullptr);
    return result;
}

std::wstring JournalPath() {
    wchar_t buffer[1024] = {};
    const DWORD length = GetEnvironmentVariableW(player::kJournalVariable, buffer, 1024);
    if (length == 0 || length >= 1024) return {};
    return std::wstring(buffer, length);
}

}  // namespace

void Journal(const std::wstring& source, const std::wstring& text) {
    // The variable is read for every line, so a test can point the journal elsewhere
    // between scenarios of one process.
    const std::wstring path = JournalPath();
    if (path.empty()) return;
    // Line breaks inside a value would split the line: they are written as \n.
    std::wstring line = source + L" " + text;
    for (size_t i = 0; i < line.size(); ++i) {
        if (line[i] == L'\r' || line[i] == L'\n') {
            line.replace(i, 1, line[i] == L'\n' ? L"\\n" : L"\\r");
            ++i;
        }
    }
    const std::string bytes = Utf8(line) + "\n";
    // FILE_APPEND_DATA alone makes each write land at the end, even with several writers.
    HANDLE file = CreateFileW(path.c_str(), FILE_APPEND_DATA,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return;
    DWORD written = 0;
    WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(file);
}

}  // namespace tamriplayer
