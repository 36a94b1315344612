// Stands in for a downloaded installer: records that it was started, beside itself, and
// ends.
#include <windows.h>

#include <cstdio>
#include <string>

int wmain() {
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring marker(path);
    marker += L".started";
    if (FILE* f = _wfopen(marker.c_str(), L"wb")) {
        fputs("started\n", f);
        fclose(f);
    }
    return 0;
}
