// A stand-in update package: appends the command line it was started with to a journal
// and ends. The journal is the file named by PELBO_UPDATEPKG_JOURNAL, or
// "updatepkg-journal.txt" next to the program.

#include <windows.h>

#include <string>

namespace {

std::wstring JournalPath() {
    wchar_t path[MAX_PATH] = {};
    DWORD length = GetEnvironmentVariableW(L"PELBO_UPDATEPKG_JOURNAL", path, MAX_PATH);
    if (length > 0 && length < MAX_PATH) return path;
    length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return L"updatepkg-journal.txt";
    std::wstring folder(path, length);
    folder.erase(folder.find_last_of(L'\\') + 1);
    return folder + L"updatepkg-journal.txt";
}

std::string ToUtf8(const wchar_t* text) {
    int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (size <= 1) return {};
    std::string bytes(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, -1, bytes.data(), size, nullptr, nullptr);
    bytes.resize(static_cast<std::size_t>(size) - 1);
    return bytes;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    const std::string line = ToUtf8(GetCommandLineW()) + "\r\n";
    // Several packages may start at once: retry while another one holds the journal.
    for (int attempt = 0; attempt < 50; ++attempt) {
        HANDLE file = CreateFileW(JournalPath().c_str(), FILE_APPEND_DATA, FILE_SHARE_READ, nullptr,
                                  OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file != INVALID_HANDLE_VALUE) {
            DWORD written = 0;
            BOOL ok =
                WriteFile(file, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
            CloseHandle(file);
            return ok && written == line.size() ? 0 : 2;
        }
        if (GetLastError() != ERROR_SHARING_VIOLATION) return 1;
        Sleep(20);
    }
    return 1;
}
