/*
 * Writes a crash record from inside the crash filter. It makes the folder, gathers time, code,
 * address and module, composes the text, creates a .txt under a free name, prunes old records, and
 * then writes a minidump of the same base name. Paths are built in PathBuffer, a MAX_PATH array on
 * the stack that turns unusable instead of overflowing. Each step reports failure by its return
 * value. PruneCrashRecords spares the record just written and ends by deleting dumps whose text is
 * gone.
 */
#include "app/CrashRecord_win.h"

#include <dbghelp.h>
#include <shlobj.h>

#include "app/CrashRecord.h"
#include "app/CrashText.h"
#include "platform/Handle_win.h"

namespace app {

namespace {

using platform::FileHandleTraits;
using platform::FindHandleTraits;
using platform::UniqueHandle;

// The GBK code page, in which the record text is written whatever the system's code page.
constexpr UINT kGbkCodePage = 936;
// Attempts at a free record name when records of the same second and process exist.
constexpr unsigned kNameAttempts = 100;

// A path in a fixed buffer; once something does not fit, the path is no longer usable.
class PathBuffer {
public:
    PathBuffer() noexcept { m_text[0] = L'\0'; }

    // Stops at the first character that does not fit, so a failed path stays cut and terminated at
    // the last one that did.
    void Append(const wchar_t* text) noexcept {
        while (m_ok && text && *text != L'\0') Put(*text++);
    }
    // Record names are ASCII, so widening them byte by byte is exact.
    void AppendAscii(const char* text) noexcept {
        while (m_ok && text && *text != '\0') Put(static_cast<wchar_t>(*text++));
    }
    // Adds a backslash only after a nonempty path that lacks one, so "C:\x" and "C:\x\" both
    // become "C:\x\".
    void AppendSeparator() noexcept {
        if (m_length > 0 && m_text[m_length - 1] != L'\\') Put(L'\\');
    }
    // Cuts the path back to `length` characters, making it usable again.
    void Truncate(std::size_t length) noexcept {
        // A length beyond the current one is ignored and leaves any failed state in place.
        if (length > m_length) return;
        m_length = length;
        m_text[m_length] = L'\0';
        m_ok = true;
    }

    const wchar_t* Text() const noexcept { return m_text; }
    std::size_t Length() const noexcept { return m_length; }
    bool Ok() const noexcept { return m_ok; }

private:
    void Put(wchar_t c) noexcept {
        // At most MAX_PATH - 1 characters fit, which leaves room for the terminator. A character
        // that does not fit is dropped and marks the path failed.
        if (m_length + 1 >= MAX_PATH) {
            m_ok = false;
            return;
        }
        m_text[m_length++] = c;
        m_text[m_length] = L'\0';
    }

    wchar_t m_text[MAX_PATH];
    std::size_t m_length = 0;
    bool m_ok = true;
};

bool CreateFolder(const wchar_t* path) noexcept {
    // An existing folder counts as success. After a false return, GetLastError still holds
    // CreateDirectoryW's error, and EnsureFolder reads it.
    return CreateDirectoryW(path, nullptr) || GetLastError() == ERROR_ALREADY_EXISTS;
}

// Creates the folder, and its parent when that is missing too.
bool EnsureFolder(const wchar_t* folder) noexcept {
    if (CreateFolder(folder)) return true;
    // Only a missing parent is worth another try. Any other error ends here.
    if (GetLastError() != ERROR_PATH_NOT_FOUND) return false;
    PathBuffer parent;
    parent.Append(folder);
    // For "C:\a\b\", the trailing backslash is skipped and then "b", so cut stops after "C:\a\"
    // and Truncate(cut - 1) leaves "C:\a".
    std::size_t cut = parent.Length();
    while (cut > 0 && parent.Text()[cut - 1] == L'\\') --cut;
    while (cut > 0 && parent.Text()[cut - 1] != L'\\') --cut;
    // cut <= 1 means no parent is named, as in "b" or "\b". Only one level is created, so a
    // missing grandparent fails.
    if (!parent.Ok() || cut <= 1) return false;
    parent.Truncate(cut - 1);
    return CreateFolder(parent.Text()) && CreateFolder(folder);
}

bool EndsWith(const wchar_t* text, const wchar_t* suffix) noexcept {
    const std::size_t textLength = lstrlenW(text);
    const std::size_t suffixLength = lstrlenW(suffix);
    // The length check keeps the suffix pointer inside text. The comparison ignores case.
    return textLength >= suffixLength && lstrcmpiW(text + textLength - suffixLength, suffix) == 0;
}

bool IsRecordFile(const wchar_t* name, const wchar_t* extension) noexcept {
    // The prefix must match exactly. A shorter name fails on its terminator before it is read
    // past.
    for (const char* prefix = kCrashRecordPrefix; *prefix != '\0'; ++prefix, ++name) {
        if (*name != static_cast<wchar_t>(*prefix)) return false;
    }
    // FindFirstFileW matches "*.txt" against short names too, so the suffix is checked here.
    return EndsWith(name, extension);
}

bool IsRecordName(const wchar_t* name) noexcept { return IsRecordFile(name, L".txt"); }

// Deletes the minidumps in the folder whose record text is gone.
void DeleteOrphanDumps(const wchar_t* folder) noexcept {
    // Finds folder\crash-*.dmp and swaps each dump's ".dmp" for ".txt". A dump is deleted only
    // when that text file does not exist.
    PathBuffer path;
    path.Append(folder);
    path.AppendSeparator();
    const std::size_t folderLength = path.Length();
    path.AppendAscii(kCrashRecordPrefix);
    path.Append(L"*.dmp");
    if (!path.Ok()) return;
    WIN32_FIND_DATAW found;
    UniqueHandle<FindHandleTraits> search(FindFirstFileW(path.Text(), &found));
    if (!search) return;
    do {
        if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) continue;
        if (!IsRecordFile(found.cFileName, L".dmp")) continue;
        path.Truncate(folderLength);
        path.Append(found.cFileName);
        if (!path.Ok()) continue;
        // The name ends in ".dmp", as IsRecordFile just checked, so cutting four characters leaves
        // the base name.
        path.Truncate(path.Length() - 4);
        path.Append(L".txt");
        // Any failure of GetFileAttributesW is taken to mean the text is gone.
        if (!path.Ok() || GetFileAttributesW(path.Text()) != INVALID_FILE_ATTRIBUTES) continue;
        path.Truncate(path.Length() - 4);
        path.Append(L".dmp");
        DeleteFileW(path.Text());
    } while (FindNextFileW(search.Get(), &found));
}

// Base name of the module that holds `address`, in GBK (ASCII with '?' for the rest when
// the system has no GBK tables). Returns the module's base address, or null.
const void* ModuleOfAddress(const void* address, char* name, std::size_t size) noexcept {
    // name is emptied first, so it is empty when no module is found or its path is too long.
    name[0] = '\0';
    HMODULE module = nullptr;
    // UNCHANGED_REFCOUNT takes no reference, so nothing has to be freed afterwards.
    if (!GetModuleHandleExW(
            GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
            static_cast<LPCWSTR>(address), &module)) {
        return nullptr;
    }
    wchar_t path[MAX_PATH];
    const DWORD length = GetModuleFileNameW(module, path, MAX_PATH);
    // A return of MAX_PATH means the path was cut. The base address is still returned, with an
    // empty name.
    if (length == 0 || length >= MAX_PATH) return module;
    const wchar_t* base = path;
    for (const wchar_t* p = path; *p != L'\0'; ++p) {
        if (*p == L'\\' || *p == L'/') base = p + 1;
    }
    // With -1, the terminator is converted too. When the name does not fit in size bytes or there
    // is no GBK table, the call returns 0 and the fallback below runs.
    const int written = WideCharToMultiByte(kGbkCodePage, 0, base, -1, name, static_cast<int>(size),
                                            nullptr, nullptr);
    if (written <= 0) {
        std::size_t i = 0;
        // i + 1 < size keeps room for the terminator, so long names are cut.
        for (; base[i] != L'\0' && i + 1 < size; ++i) {
            name[i] = base[i] < 0x80 ? static_cast<char>(base[i]) : '?';
        }
        name[i] = '\0';
    }
    return module;
}

CrashFacts GatherFacts(const EXCEPTION_POINTERS* exception, DWORD threadId, char* moduleName,
                       std::size_t moduleNameSize) noexcept {
    CrashFacts facts;
    SYSTEMTIME now;
    GetLocalTime(&now);
    facts.time = CrashTime{now.wYear,   now.wMonth,  now.wDay,         now.wHour,
                           now.wMinute, now.wSecond, now.wMilliseconds};
    facts.processId = GetCurrentProcessId();
    facts.threadId = threadId;
    // Time, process and thread are always filled. Code and address are filled only when there is a
    // record, and the module only when the address is in a loaded module.
    const EXCEPTION_RECORD* record = exception ? exception->ExceptionRecord : nullptr;
    if (record) {
        facts.code = record->ExceptionCode;
        facts.address = reinterpret_cast<uintptr_t>(record->ExceptionAddress);
        const void* base = ModuleOfAddress(record->ExceptionAddress, moduleName, moduleNameSize);
        if (base) {
            // facts.module points into the caller's moduleName buffer, which must outlive facts.
            facts.module = moduleName;
            // An address of 0x10001234 in a module based at 0x10000000 gives an offset of 0x1234.
            facts.moduleOffset = facts.address - reinterpret_cast<uintptr_t>(base);
        }
    }
    return facts;
}

bool WriteAll(HANDLE file, const char* bytes, std::size_t count) noexcept {
    DWORD written = 0;
    // A short write counts as a failure, the same as an error.
    return WriteFile(file, bytes, static_cast<DWORD>(count), &written, nullptr) && written == count;
}

void WriteMinidump(const wchar_t* path, const EXCEPTION_POINTERS* exception,
                   DWORD threadId) noexcept {
    bool written = false;
    {
        // CREATE_ALWAYS replaces any earlier file of that name.
        UniqueHandle<FileHandleTraits> file(CreateFileW(
            path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!file) return;
        MINIDUMP_EXCEPTION_INFORMATION info = {};
        info.ThreadId = threadId;
        info.ExceptionPointers = const_cast<EXCEPTION_POINTERS*>(exception);
        info.ClientPointers = FALSE;
        // Without exception pointers, the dump is written with no exception stream.
        written = MiniDumpWriteDump(GetCurrentProcess(), GetCurrentProcessId(), file.Get(),
                                    MiniDumpNormal, exception ? &info : nullptr, nullptr,
                                    nullptr) != FALSE;
    }
    // The inner block has already closed the handle, which was opened with no sharing, before a
    // failed dump is deleted.
    if (!written) DeleteFileW(path);
}

}  // namespace

bool DefaultCrashRecordFolder(wchar_t* buffer, std::size_t size) noexcept {
    if (!buffer || size == 0) return false;
    // buffer is emptied first, so a false return leaves an empty string.
    buffer[0] = L'\0';
    wchar_t appData[MAX_PATH] = {};
    // The folder is not created here. WriteCrashRecord's EnsureFolder does that.
    if (!SHGetSpecialFolderPathW(nullptr, appData, CSIDL_APPDATA, FALSE)) return false;
    PathBuffer path;
    path.Append(appData);
    path.AppendSeparator();
    path.Append(L"Pelbo\\Crashes");
    // The path must fit with its terminator. A 40-character path needs a size of at least 41.
    if (!path.Ok() || path.Length() >= size) return false;
    lstrcpynW(buffer, path.Text(), static_cast<int>(size));
    return true;
}

bool WriteCrashRecord(const wchar_t* folder, const EXCEPTION_POINTERS* exception,
                      DWORD threadId) noexcept {
    if (!folder || folder[0] == L'\0' || !EnsureFolder(folder)) return false;

    // Twice MAX_PATH because GBK can take two bytes per character.
    char moduleName[MAX_PATH * 2];
    const CrashFacts facts = GatherFacts(exception, threadId, moduleName, sizeof(moduleName));
    char text[kCrashTextSize * 2];
    const std::size_t textLength = ComposeCrashRecord(facts, text, sizeof(text));

    PathBuffer path;
    path.Append(folder);
    path.AppendSeparator();
    const std::size_t folderLength = path.Length();
    UniqueHandle<FileHandleTraits> file;
    // CREATE_NEW fails with ERROR_FILE_EXISTS when the name is taken, so serials 1 to 99 are tried
    // in turn. Any other error gives up at once.
    for (unsigned serial = 0; serial < kNameAttempts && !file; ++serial) {
        char name[64];
        ComposeRecordName(facts.time, facts.processId, serial, name, sizeof(name));
        path.Truncate(folderLength);
        path.AppendAscii(name);
        path.Append(L".txt");
        // A serial only makes the name longer, so a path that does not fit now will not fit later.
        if (!path.Ok()) return false;
        file.Reset(CreateFileW(path.Text(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                               FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!file && GetLastError() != ERROR_FILE_EXISTS) return false;
    }
    if (!file) return false;
    const bool written = WriteAll(file.Get(), text, textLength);
    // The handle is closed before a possible deletion, since it was opened with no sharing.
    file.Reset();
    if (!written) {
        DeleteFileW(path.Text());
        return false;
    }

    // Pruning comes after the text exists, so the new record counts toward the limit. Its name,
    // the part after the folder, is passed as spare so that it is never the one deleted.
    PruneCrashRecords(folder, kCrashRecordsKept, path.Text() + folderLength);

    path.Truncate(path.Length() - 4);
    path.Append(L".dmp");
    // The dump is optional: a missing or failed dump still returns true with the text in place.
    if (path.Ok()) WriteMinidump(path.Text(), exception, threadId);
    return true;
}

// While more than keep texts match crash-*.txt, deletes the oldest by last write time, with ties
// going to the smaller name, together with its dump. Returns how many texts were deleted.
unsigned PruneCrashRecords(const wchar_t* folder, unsigned keep, const wchar_t* spare) noexcept {
    PathBuffer pattern;
    pattern.Append(folder);
    pattern.AppendSeparator();
    const std::size_t folderLength = pattern.Length();
    pattern.AppendAscii(kCrashRecordPrefix);
    pattern.Append(L"*.txt");
    if (!pattern.Ok()) return 0;

    // One pass per deleted record: the folder holds at most a few more than `keep`
    // records, and no list of names has to be kept.
    unsigned deleted = 0;
    for (;;) {
        WIN32_FIND_DATAW found;
        UniqueHandle<FindHandleTraits> search(FindFirstFileW(pattern.Text(), &found));
        if (!search) break;
        unsigned count = 0;
        bool haveOldest = false;
        WIN32_FIND_DATAW oldest = {};
        do {
            if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) continue;
            if (!IsRecordName(found.cFileName)) continue;
            ++count;
            // spare is counted toward the total but is never chosen for deletion.
            if (spare && lstrcmpiW(found.cFileName, spare) == 0) continue;
            const LONG order = CompareFileTime(&found.ftLastWriteTime, &oldest.ftLastWriteTime);
            // oldest starts zeroed, so the first candidate is taken through !haveOldest whatever
            // the comparison says.
            if (!haveOldest || order < 0 ||
                (order == 0 && lstrcmpW(found.cFileName, oldest.cFileName) < 0)) {
                oldest = found;
                haveOldest = true;
            }
        } while (FindNextFileW(search.Get(), &found));
        // The search is closed before deleting.
        search.Reset();
        // With keep 10 and 12 records, two passes each delete one and the third stops. When only
        // spare is left, nothing can be deleted.
        if (count <= keep || !haveOldest) break;

        PathBuffer victim;
        victim.Append(pattern.Text());
        victim.Truncate(folderLength);
        victim.Append(oldest.cFileName);
        // A record that cannot be deleted would be found oldest again on the next pass.
        if (!victim.Ok() || !DeleteFileW(victim.Text())) break;
        ++deleted;
        victim.Truncate(victim.Length() - 4);
        victim.Append(L".dmp");
        // The dump is removed with its text. A failure here is left for DeleteOrphanDumps.
        if (victim.Ok()) DeleteFileW(victim.Text());
    }
    // Runs even when nothing was deleted, so dumps left by earlier failures go too.
    DeleteOrphanDumps(folder);
    return deleted;
}

}  // namespace app
