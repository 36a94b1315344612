/*
 * Win32 versions of the download-file, shell and window-posting interfaces, each handed out by a
 * factory as a unique_ptr. Opening a file returns a Win32File that owns its handle through
 * UniqueFileHandle, so the handle closes with the object; each file method is one API call that
 * reports failure as false or a zero size. Folder and name lookups ask the file system every time
 * and keep no state.
 */
#include <windows.h>
#include <shellapi.h>
#include <shlobj.h>

#include "platform/Handle_win.h"
#include "platform/UpdatePlatform_win.h"
#include "platform/Win32Platform_win.h"

namespace platform {

namespace {

class Win32File final : public IFile {
public:
    explicit Win32File(UniqueFileHandle file) : m_file(std::move(file)) {}
    // A size that cannot be read comes back as 0, the same as an empty file.
    uint64_t Size() override {
        LARGE_INTEGER size{};
        return GetFileSizeEx(m_file.Get(), &size) ? static_cast<uint64_t>(size.QuadPart) : 0;
    }
    bool Seek(uint64_t position) override {
        LARGE_INTEGER to{};
        to.QuadPart = static_cast<LONGLONG>(position);
        return SetFilePointerEx(m_file.Get(), to, nullptr, FILE_BEGIN) != FALSE;
    }
    // A short write counts as a failure even when the call itself succeeded.
    bool Write(const void* data, uint32_t size) override {
        DWORD written = 0;
        return WriteFile(m_file.Get(), data, size, &written, nullptr) && written == size;
    }
    // The count is zeroed on failure so the caller never sees a stale number.
    bool Read(void* buffer, uint32_t capacity, uint32_t* read) override {
        DWORD got = 0;
        BOOL ok = ReadFile(m_file.Get(), buffer, capacity, &got, nullptr);
        *read = ok ? got : 0;
        return ok != FALSE;
    }
    bool Truncate() override { return SetEndOfFile(m_file.Get()) != FALSE; }

private:
    UniqueFileHandle m_file;
};

class Win32DownloadFiles final : public IDownloadFiles {
public:
    // GetTempPathW returns the length it would need when the path does not fit, so any length
    // above MAX_PATH means nothing usable was written.
    std::wstring TempFolder() override {
        wchar_t path[MAX_PATH + 1] = {};
        DWORD length = GetTempPathW(MAX_PATH + 1, path);
        if (length == 0 || length > MAX_PATH) return {};
        return std::wstring(path, length);
    }
    std::wstring ProgramFileName() override {
        wchar_t path[MAX_PATH] = {};
        DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
        // A length of MAX_PATH means the name was cut short, and the result is then empty.
        std::wstring full(path, length < MAX_PATH ? length : 0);
        std::size_t slash = full.find_last_of(L"\\/");
        return slash == std::wstring::npos ? full : full.substr(slash + 1);
    }
    bool IsFolder(const std::wstring& path) override {
        DWORD attributes = GetFileAttributesW(path.c_str());
        return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
    }
    bool IsFile(const std::wstring& path) override {
        DWORD attributes = GetFileAttributesW(path.c_str());
        return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
    }
    bool CreateFolders(const std::wstring& path) override {
        int result = SHCreateDirectoryExW(nullptr, path.c_str(), nullptr);
        // An existing folder counts as success whichever code reports it.
        return result == ERROR_SUCCESS || result == ERROR_ALREADY_EXISTS || IsFolder(path);
    }
    // Names are tried upward from a start made of the tick count and process id cut to 16 bits,
    // wrapping at ffff and skipping 0000, so at most 65535 names are tried: a start of 0xFFFE
    // tries fffe, ffff, 0001. Any error other than a taken name ends the search at once.
    bool CreateUniqueFile(const std::wstring& folder, const std::wstring& prefix,
                          const std::wstring& suffix, std::wstring* path) override {
        std::wstring base = folder;
        if (!base.empty() && base.back() != L'\\') base.push_back(L'\\');
        unsigned start = (GetTickCount() ^ GetCurrentProcessId()) & 0xFFFF;
        for (unsigned i = 0; i < 0x10000; ++i) {
            unsigned n = (start + i) & 0xFFFF;
            if (n == 0) continue;
            wchar_t hex[8] = {};
            wsprintfW(hex, L"%04x", n);
            std::wstring candidate = base + prefix + hex + suffix;
            // CREATE_NEW takes the name only when nobody has it: another run or process
            // cannot be handed the same file.
            UniqueFileHandle file(CreateFileW(candidate.c_str(), GENERIC_WRITE, 0, nullptr,
                                              CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
            // The handle closes at the end of this block and the empty file stays on disk for the
            // caller.
            if (file) {
                *path = candidate;
                return true;
            }
            DWORD error = GetLastError();
            if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) return false;
        }
        return false;
    }
    std::vector<FolderEntry> ListFolder(const std::wstring& pattern) override {
        return ListFolderEntries(pattern);
    }
    // The :: reaches the API function rather than this member.
    bool DeleteFile(const std::wstring& path) override {
        return ::DeleteFileW(path.c_str()) != FALSE;
    }
    // Without MOVEFILE_COPY_ALLOWED the move fails when the two paths are on different volumes.
    bool MoveReplace(const std::wstring& from, const std::wstring& to) override {
        return MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING) != FALSE;
    }
    std::unique_ptr<IFile> OpenReadWrite(const std::wstring& path, bool* existed) override {
        UniqueFileHandle file(CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE,
                                          FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                                          FILE_ATTRIBUTE_NORMAL, nullptr));
        // OPEN_ALWAYS reports an existing file through the last error.
        DWORD error = GetLastError();
        // The error is taken before this check so nothing in between can replace it; existed may
        // be null.
        if (!file) return nullptr;
        if (existed) *existed = error == ERROR_ALREADY_EXISTS;
        return std::make_unique<Win32File>(std::move(file));
    }
    std::unique_ptr<IFile> OpenRead(const std::wstring& path) override {
        UniqueFileHandle file(CreateFileW(path.c_str(), GENERIC_READ,
                                          FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                          OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!file) return nullptr;
        return std::make_unique<Win32File>(std::move(file));
    }
};

class Win32Shell final : public IShell {
public:
    // ShellExecuteW reports success as a value above 32; an empty parameter string goes in as
    // null.
    bool Open(const std::wstring& file, const std::wstring& parameters, int show) override {
        HINSTANCE result =
            ShellExecuteW(nullptr, L"open", file.c_str(),
                          parameters.empty() ? nullptr : parameters.c_str(), nullptr, show);
        return reinterpret_cast<INT_PTR>(result) > 32;
    }
};

class Win32WindowPoster final : public IWindowPoster {
public:
    bool IsWindow(WindowHandle window) override {
        // A null handle is rejected without calling the API.
        return window && ::IsWindow(static_cast<HWND>(window));
    }
    bool Post(WindowHandle window, unsigned message, uintptr_t wParam, intptr_t lParam) override {
        // Posting only queues the message; true means it was queued, not handled.
        return PostMessageW(static_cast<HWND>(window), message, static_cast<WPARAM>(wParam),
                            static_cast<LPARAM>(lParam)) != FALSE;
    }
};

}  // namespace

std::unique_ptr<IDownloadFiles> MakeWin32DownloadFiles() {
    return std::make_unique<Win32DownloadFiles>();
}
std::unique_ptr<IShell> MakeWin32Shell() { return std::make_unique<Win32Shell>(); }
std::unique_ptr<IWindowPoster> MakeWin32WindowPoster() {
    return std::make_unique<Win32WindowPoster>();
}

}  // namespace platform
