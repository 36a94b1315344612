/*
 * Supplies the Win32 file system, clock, message box and string table services, and bundles them
 * with the registry and profile-file services into the Platform that Win32Platform hands out. The
 * services are thin adapters over Windows calls, and most of them turn a failed call into an empty
 * or false result rather than an error.
 */
#include "platform/Win32Platform_win.h"

#include <windows.h>
#include <shlobj.h>

#include "platform/Handle_win.h"

namespace platform {

// Returns an empty list when FindFirstFileW matches nothing or the folder is missing, so callers
// cannot tell those cases apart.
std::vector<FolderEntry> ListFolderEntries(const std::wstring& pattern) {
    std::vector<FolderEntry> entries;
    WIN32_FIND_DATAW data;
    UniqueFindHandle find(FindFirstFileW(pattern.c_str(), &data));
    if (!find) return entries;
    do {
        std::wstring name = data.cFileName;
        if (name == L"." || name == L"..") continue;
        entries.push_back({name, (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0});
    } while (FindNextFileW(find.Get(), &data));
    return entries;
}

namespace {

class Win32FileSystem final : public IFileSystem {
public:
    std::wstring SpecialFolder(int folderId) override {
        wchar_t path[MAX_PATH] = {};
        // FALSE asks the shell not to create a missing folder; a failed lookup yields an empty
        // path.
        if (!SHGetSpecialFolderPathW(nullptr, path, folderId, FALSE)) return {};
        return path;
    }
    bool FileExists(const std::wstring& path) override {
        // Any attribute counts, so a folder also "exists" here.
        return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
    }
    bool MakeDirectory(const std::wstring& path) override {
        // Creates one level only; it fails when the path exists already or its parent is missing.
        return CreateDirectoryW(path.c_str(), nullptr) != FALSE;
    }
    std::vector<FolderEntry> ListFolder(const std::wstring& pattern) override {
        return ListFolderEntries(pattern);
    }
};

class Win32Clock final : public IClock {
public:
    LocalTime Now() override {
        SYSTEMTIME st;
        GetLocalTime(&st);
        // Local time, not UTC; the SYSTEMTIME milliseconds and weekday are dropped.
        return LocalTime{st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute, st.wSecond};
    }
};

class Win32MessageBox final : public IMessageBox {
public:
    int Show(WindowHandle owner, const std::wstring& text, const std::wstring& caption,
             unsigned flags) override {
        // The flags and the return value are the MessageBoxW ones: the pressed button's ID, or
        // zero when the box could not be shown.
        return MessageBoxW(static_cast<HWND>(owner), text.c_str(), caption.c_str(), flags);
    }
};

class Win32StringTable final : public IStringTable {
public:
    explicit Win32StringTable(HMODULE module) : m_module(module) {}
    std::wstring Text(unsigned id) override {
        const wchar_t* text = nullptr;
        // With a zero length the function hands out a pointer into the resource itself,
        // so strings of any length come back whole.
        int length = LoadStringW(m_module, id, reinterpret_cast<wchar_t*>(&text), 0);
        if (length <= 0 || !text) return {};
        return std::wstring(text, static_cast<size_t>(length));
    }

private:
    HMODULE m_module;
};

}  // namespace

std::unique_ptr<IFileSystem> MakeWin32FileSystem() { return std::make_unique<Win32FileSystem>(); }
std::unique_ptr<IClock> MakeWin32Clock() { return std::make_unique<Win32Clock>(); }
std::unique_ptr<IMessageBox> MakeWin32MessageBox() { return std::make_unique<Win32MessageBox>(); }
std::unique_ptr<IStringTable> MakeWin32StringTable(void* module) {
    return std::make_unique<Win32StringTable>(module ? static_cast<HMODULE>(module)
                                                     : GetModuleHandleW(nullptr));
}

// m_services is declared after the owning pointers, so it is built from services that already
// exist; reordering the members would hand it dangling references.
Win32Platform::Win32Platform()
    : m_registry(MakeWin32Registry()),
      m_profiles(MakeWin32ProfileFiles()),
      m_files(MakeWin32FileSystem()),
      m_clock(MakeWin32Clock()),
      m_messages(MakeWin32MessageBox()),
      m_strings(MakeWin32StringTable()),
      m_services{*m_registry, *m_profiles, *m_files, *m_clock, *m_messages, *m_strings} {}

}  // namespace platform
