#include <windows.h>

#include "formats/FileVersionReader.h"

namespace formats {

FileVersionReader::FileVersionReader() : FileVersionReader(GetUserDefaultLangID()) {}

bool FileVersionReader::LoadSelf() {
    wchar_t path[MAX_PATH] = {};
    const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    // A name that fills the buffer was cut short: it names no file of ours.
    if (length == 0 || length >= MAX_PATH) {
        Reset();
        return false;
    }
    return Load(std::wstring(path, length));
}

}  // namespace formats
