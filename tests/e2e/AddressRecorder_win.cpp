// Stands in for the user's web browser: registered as the handler of http addresses, it
// appends the address it was asked to open (its command line) to the file that
// PELBO_ADDRESS_RECORD names, one line each, and ends.
#include <windows.h>

#include <cstdio>
#include <string>

int wmain(int argc, wchar_t** argv) {
    wchar_t record[MAX_PATH] = {};
    if (GetEnvironmentVariableW(L"PELBO_ADDRESS_RECORD", record, MAX_PATH) == 0) return 1;
    std::wstring line;
    for (int i = 1; i < argc; ++i) line += (i > 1 ? L" " : L"") + std::wstring(argv[i]);
    int bytes = WideCharToMultiByte(CP_UTF8, 0, line.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::string utf8(bytes > 0 ? static_cast<size_t>(bytes) : 1u, '\0');
    WideCharToMultiByte(CP_UTF8, 0, line.c_str(), -1, &utf8[0], bytes, nullptr, nullptr);
    FILE* f = _wfopen(record, L"ab");
    if (!f) return 1;
    fputs(utf8.c_str(), f);
    fputs("\n", f);
    fclose(f);
    return 0;
}
