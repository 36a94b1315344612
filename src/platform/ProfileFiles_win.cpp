#include <windows.h>

#include <vector>

#include "platform/Handle_win.h"
#include "platform/Win32Platform_win.h"

namespace platform {

namespace {

// A value larger than this is bad input; it is returned cut rather than read without end.
constexpr DWORD kMaxValueUnits = 16u * 1024 * 1024;

// The profile functions write a file in the ANSI code page unless it already starts with
// a UTF-16 byte-order mark, so a new file gets the mark first and every text survives.
void CreateUnicodeFile(const std::wstring& path) {
    UniqueFileHandle file(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                      FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return;  // it exists already, or its folder is missing
    static const BYTE kMark[] = {0xFF, 0xFE};
    DWORD written = 0;
    WriteFile(file.Get(), kMark, sizeof kMark, &written, nullptr);
}

class Win32ProfileFiles final : public IProfileFiles {
public:
    bool WriteString(const std::wstring& path, const std::wstring& section, const std::wstring& key,
                     const std::wstring& value) override {
        if (GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES) CreateUnicodeFile(path);
        return WritePrivateProfileStringW(section.c_str(), key.c_str(), value.c_str(),
                                          path.c_str()) != FALSE;
    }

    std::wstring ReadString(const std::wstring& path, const std::wstring& section,
                            const std::wstring& key) override {
        std::vector<wchar_t> buffer(1024);
        for (;;) {
            DWORD size = static_cast<DWORD>(buffer.size());
            DWORD length = GetPrivateProfileStringW(section.c_str(), key.c_str(), L"",
                                                    buffer.data(), size, path.c_str());
            // A value that fills the buffer comes back cut (length size - 1): read again
            // with more room. A value stored in quotes loses them on reading, and one whose
            // text just fills the buffer (its closing quote cut off) also loses its last
            // character and comes back as size - 2: that length is read again as well.
            if (length + 2 < size || size >= kMaxValueUnits) {
                return std::wstring(buffer.data(), length < size ? length : size - 1);
            }
            buffer.resize(static_cast<std::size_t>(size) * 4);
        }
    }
};

}  // namespace

std::unique_ptr<IProfileFiles> MakeWin32ProfileFiles() {
    return std::make_unique<Win32ProfileFiles>();
}

}  // namespace platform
