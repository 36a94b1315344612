#include <windows.h>

#include <string>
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

// An older file is read whole to convert it; one larger than this is not a file of ours.
constexpr DWORD kMaxConvertedBytes = 64u * 1024 * 1024;

// Whether the ANSI code page holds every character of the text: a character it lacks
// comes back from the round trip as a default or best-fit character.
bool FitsAnsiCodePage(const std::wstring& text) {
    if (text.empty()) return true;
    const int units = static_cast<int>(text.size());
    int length = WideCharToMultiByte(CP_ACP, 0, text.data(), units, nullptr, 0, nullptr, nullptr);
    if (length <= 0) return false;
    std::string narrow(static_cast<std::size_t>(length), '\0');
    if (WideCharToMultiByte(CP_ACP, 0, text.data(), units, &narrow[0], length, nullptr, nullptr) !=
        length) {
        return false;
    }
    int back = MultiByteToWideChar(CP_ACP, 0, narrow.data(), length, nullptr, 0);
    if (back != units) return false;
    std::wstring wide(static_cast<std::size_t>(back), L'\0');
    MultiByteToWideChar(CP_ACP, 0, narrow.data(), length, &wide[0], back);
    return wide == text;
}

bool ReadWholeFile(const std::wstring& path, std::string* bytes) {
    UniqueFileHandle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return false;
    LARGE_INTEGER size = {};
    if (!GetFileSizeEx(file.Get(), &size) || size.QuadPart > kMaxConvertedBytes) return false;
    bytes->resize(static_cast<std::size_t>(size.QuadPart));
    DWORD read = 0;
    if (!bytes->empty() &&
        (!ReadFile(file.Get(), &(*bytes)[0], static_cast<DWORD>(bytes->size()), &read, nullptr) ||
         read != bytes->size())) {
        return false;
    }
    return true;
}

// The profile functions read a file that starts with one of these marks as Unicode text.
bool HasByteOrderMark(const std::string& bytes) {
    auto startsWith = [&bytes](const char* mark, std::size_t size) {
        return bytes.size() >= size && bytes.compare(0, size, mark, size) == 0;
    };
    return startsWith("\xFF\xFE", 2) || startsWith("\xFE\xFF", 2) || startsWith("\xEF\xBB\xBF", 3);
}

// Rewrites a file in the ANSI code page as UTF-16 with a byte-order mark, its text decoded
// as the profile functions decode it. The new file replaces the old one only once it is
// whole, so a failure leaves the old file as it was. True when the file is Unicode now.
bool ConvertToUnicode(const std::wstring& path) {
    std::string bytes;
    if (!ReadWholeFile(path, &bytes)) return false;
    if (HasByteOrderMark(bytes)) return true;

    std::wstring text;
    if (!bytes.empty()) {
        const int size = static_cast<int>(bytes.size());
        int units = MultiByteToWideChar(CP_ACP, 0, bytes.data(), size, nullptr, 0);
        if (units <= 0) return false;
        text.resize(static_cast<std::size_t>(units));
        if (MultiByteToWideChar(CP_ACP, 0, bytes.data(), size, &text[0], units) != units) {
            return false;
        }
    }
    text.insert(text.begin(), L'\xFEFF');

    const std::wstring temporary = path + L".new";
    {
        UniqueFileHandle file(CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr,
                                          CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!file) return false;
        const DWORD size = static_cast<DWORD>(text.size() * sizeof(wchar_t));
        DWORD written = 0;
        if (!WriteFile(file.Get(), text.data(), size, &written, nullptr) || written != size ||
            !FlushFileBuffers(file.Get())) {
            file.Reset();
            DeleteFileW(temporary.c_str());
            return false;
        }
    }
    if (!MoveFileExW(temporary.c_str(), path.c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        DeleteFileW(temporary.c_str());
        return false;
    }
    return true;
}

class Win32ProfileFiles final : public IProfileFiles {
public:
    bool WriteString(const std::wstring& path, const std::wstring& section, const std::wstring& key,
                     const std::wstring& value) override {
        if (GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES) {
            CreateUnicodeFile(path);
        } else if (!FitsAnsiCodePage(section) || !FitsAnsiCodePage(key) ||
                   !FitsAnsiCodePage(value)) {
            // A file written by an older version may still be in the ANSI code page, where
            // this text would turn into question marks: make it Unicode first, or write
            // nothing.
            if (!ConvertToUnicode(path)) return false;
        }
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

    std::vector<std::wstring> SectionNames(const std::wstring& path) override {
        std::vector<wchar_t> buffer(4096);
        DWORD length = 0;
        for (;;) {
            const DWORD size = static_cast<DWORD>(buffer.size());
            length = GetPrivateProfileSectionNamesW(buffer.data(), size, path.c_str());
            // Names that do not fit come back cut, with the length size - 2.
            if (length + 2 < size || size >= kMaxValueUnits) break;
            buffer.resize(static_cast<std::size_t>(size) * 4);
        }
        std::vector<std::wstring> names;
        const wchar_t* end = buffer.data() + (length < buffer.size() ? length : 0);
        for (const wchar_t* name = buffer.data(); name < end && *name;) {
            std::wstring text(name);
            name += text.size() + 1;
            names.push_back(std::move(text));
        }
        return names;
    }
};

}  // namespace

std::unique_ptr<IProfileFiles> MakeWin32ProfileFiles() {
    return std::make_unique<Win32ProfileFiles>();
}

}  // namespace platform
