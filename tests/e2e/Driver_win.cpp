#include "Driver_win.h"

#include <commctrl.h>
#include <shellapi.h>
#include <shlobj.h>
#include <winternl.h>

#include <cstdint>
#include <cstdio>
#include <cwchar>

#include "player/PlayerDispatchIds.h"

namespace e2e {

// Only closes the handles; a child that is still running is left running, so call Kill first when
// it must end with the test.
Process::~Process() {
    if (m_info.hProcess) CloseHandle(m_info.hProcess);
    if (m_info.hThread) CloseHandle(m_info.hThread);
}

// The command line repeats the executable in quotes as its first token, so that the child's
// argv[0] survives spaces in the path.
bool Process::Start(const std::wstring& exe, const std::wstring& arguments) {
    std::wstring commandLine = L"\"" + exe + L"\"";
    if (!arguments.empty()) commandLine += L" " + arguments;
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    // CreateProcessW may write into the command line buffer, which is why a mutable string is
    // passed and not a literal.
    return CreateProcessW(exe.c_str(), &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr,
                          nullptr, &startup, &m_info) != FALSE;
}

bool Process::StartOnDesktop(const std::wstring& exe, const std::wstring& desktop) {
    std::wstring commandLine = L"\"" + exe + L"\"";
    std::wstring desktopName = desktop;
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    // lpDesktop is a non-const pointer, so a local copy of the name is handed over instead of the
    // caller's string.
    startup.lpDesktop = &desktopName[0];
    return CreateProcessW(exe.c_str(), &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr,
                          nullptr, &startup, &m_info) != FALSE;
}

// Returns true when there is no process at all. It returns false on timeout or on a wait failure;
// it never returns false after the process has ended.
bool Process::WaitForExit(DWORD timeoutMs, DWORD* exitCode) {
    if (!m_info.hProcess) return true;
    // Messages keep flowing meanwhile, so that windows of the test itself stay responsive.
    DWORD deadline = GetTickCount() + timeoutMs;
    for (;;) {
        DWORD now = GetTickCount();
        // The signed view of deadline - now copes with GetTickCount wrapping: once the deadline
        // has passed, the difference is negative and the wait is 0 ms.
        DWORD left = static_cast<LONG>(deadline - now) > 0 ? deadline - now : 0;
        DWORD r = MsgWaitForMultipleObjects(1, &m_info.hProcess, FALSE, left, QS_ALLINPUT);
        if (r == WAIT_OBJECT_0) break;
        // WAIT_OBJECT_0 + 1 means input arrived in this thread's queue; any other result is a
        // timeout or an error.
        if (r != WAIT_OBJECT_0 + 1) return false;
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    }
    // The exit code is read only after the process is signalled, so it is never STILL_ACTIVE here.
    if (exitCode) GetExitCodeProcess(m_info.hProcess, exitCode);
    return true;
}

bool Process::Running() const {
    // A zero-timeout wait that times out means the process object is not yet signalled, i.e. still
    // alive.
    return m_info.hProcess && WaitForSingleObject(m_info.hProcess, 0) == WAIT_TIMEOUT;
}

void Process::Kill() {
    if (Running()) {
        TerminateProcess(m_info.hProcess, 99);
        // Waits up to 5 s so that, once Kill returns, the process has normally finished ending and
        // Running() reads false.
        WaitForSingleObject(m_info.hProcess, 5000);
    }
}

std::wstring WindowText(HWND hwnd) {
    // Longer titles are cut to 2047 characters, so exact-title searches cannot match windows whose
    // titles are longer.
    wchar_t text[2048] = {};
    GetWindowTextW(hwnd, text, 2048);
    return text;
}

namespace {

// Sleeps in 20 ms steps, so it can run up to about one step past `ms`. With ms = 0 it returns
// without pumping at all.
void PumpFor(DWORD ms) {
    DWORD end = GetTickCount() + ms;
    while (static_cast<LONG>(end - GetTickCount()) > 0) {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
        Sleep(20);
    }
}

// Carries the search from the enumerating function to FindByTitle through the LPARAM; `found`
// stays null when nothing matches.
struct FindState {
    const std::wstring* title;
    DWORD processId;
    HWND found;
};

BOOL CALLBACK FindByTitle(HWND hwnd, LPARAM lParam) {
    auto* state = reinterpret_cast<FindState*>(lParam);
    DWORD pid = 0;
    GetWindowThreadProcessId(hwnd, &pid);
    // A processId of 0 accepts windows of any process.
    if (state->processId && pid != state->processId) return TRUE;
    if (WindowText(hwnd) != *state->title) return TRUE;
    state->found = hwnd;
    // Returning FALSE stops the enumeration at the first match, so with duplicate titles the first
    // window enumerated wins.
    return FALSE;
}

struct BoxState {
    DWORD processId;
    std::vector<MessageBoxInfo>* boxes;
};

BOOL CALLBACK FindBoxes(HWND hwnd, LPARAM lParam) {
    auto* state = reinterpret_cast<BoxState*>(lParam);
    DWORD pid = 0;
    GetWindowThreadProcessId(hwnd, &pid);
    // Hidden windows are skipped here, unlike in FindByTitle, so a message box counts only once it
    // is shown.
    if (pid != state->processId || !IsWindowVisible(hwnd)) return TRUE;
    wchar_t className[64] = {};
    GetClassNameW(hwnd, className, 64);
    // "#32770" is the system dialog class; ordinary dialogs share it, and the 0xFFFF text control
    // is what sets message boxes apart.
    if (std::wstring(className) != L"#32770") return TRUE;
    // A message box keeps its text in a static control with id 0xFFFF.
    HWND text = GetDlgItem(hwnd, 0xFFFF);
    if (!text) return TRUE;
    // The caption comes from the dialog itself and the message from its static text control.
    state->boxes->push_back({hwnd, WindowText(hwnd), WindowText(text)});
    return TRUE;
}

}  // namespace

HWND WaitForWindow(const std::wstring& title, DWORD timeoutMs, DWORD processId) {
    DWORD start = GetTickCount();
    for (;;) {
        FindState state{&title, processId, nullptr};
        EnumWindows(FindByTitle, reinterpret_cast<LPARAM>(&state));
        if (state.found) return state.found;
        // The unsigned difference survives tick wraparound. The window is searched at least once
        // even with a zero timeout.
        if (GetTickCount() - start > timeoutMs) return nullptr;
        PumpFor(50);
    }
}

std::vector<MessageBoxInfo> FindMessageBoxes(DWORD processId) {
    std::vector<MessageBoxInfo> boxes;
    BoxState state{processId, &boxes};
    EnumWindows(FindBoxes, reinterpret_cast<LPARAM>(&state));
    return boxes;
}

std::vector<MessageBoxInfo> WaitForMessageBoxes(DWORD processId, DWORD timeoutMs) {
    DWORD start = GetTickCount();
    for (;;) {
        std::vector<MessageBoxInfo> boxes = FindMessageBoxes(processId);
        // Returns the first non-empty result, or the empty list once the time is up.
        if (!boxes.empty() || GetTickCount() - start > timeoutMs) return boxes;
        PumpFor(50);
    }
}

// Posts rather than sends, so the call returns before the dialog has reacted; callers must wait
// for the effect themselves.
void ClickButton(HWND dialog, int buttonId) {
    HWND button = GetDlgItem(dialog, buttonId);
    if (button) {
        PostMessageW(button, BM_CLICK, 0, 0);
    } else {
        // With no child of that id (e.g. IDCANCEL on a dialog without a Cancel button), the dialog
        // gets the same notification a click would send.
        PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(buttonId, BN_CLICKED), 0);
    }
}

bool SaveScreenArea(const RECT& wanted, const std::wstring& path) {
    const RECT screenRect = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    RECT area = {};
    // An area lying wholly off the primary screen gives an empty intersection, and nothing is
    // written.
    if (!IntersectRect(&area, &wanted, &screenRect)) return false;
    const int width = area.right - area.left;
    const int height = area.bottom - area.top;
    HDC screen = GetDC(nullptr);
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    // A positive height makes the DIB bottom-up, which is the row order a BMP file stores, so the
    // bits are written out unchanged.
    info.bmiHeader.biHeight = height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HDC memory = CreateCompatibleDC(screen);
    HGDIOBJ old = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, width, height, screen, area.left, area.top, SRCCOPY);
    SelectObject(memory, old);
    // Each row is padded to a multiple of 4 bytes: a width of 5 gives 15 bytes, rounded up to 16.
    const DWORD stride = ((width * 3 + 3) / 4) * 4;
    const DWORD imageSize = stride * height;
    BITMAPFILEHEADER file = {};
    file.bfType = 0x4D42;
    file.bfOffBits = sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER);
    file.bfSize = file.bfOffBits + imageSize;
    bool ok = false;
    // When the DIB section could not be made, `bits` is null, no file is opened and the result is
    // false.
    if (FILE* f = bits ? _wfopen(path.c_str(), L"wb") : nullptr) {
        ok = fwrite(&file, sizeof(file), 1, f) == 1 &&
             fwrite(&info.bmiHeader, sizeof(BITMAPINFOHEADER), 1, f) == 1 &&
             fwrite(bits, imageSize, 1, f) == 1;
        fclose(f);
    }
    // The bitmap was deselected from the memory DC above, so both can be deleted now.
    DeleteDC(memory);
    DeleteObject(bitmap);
    ReleaseDC(nullptr, screen);
    return ok;
}

bool SaveScreenshot(const std::wstring& path) {
    return SaveScreenArea({0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)},
                          path);
}

std::wstring ExecutableFolder() {
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring folder(path);
    // Keeps the trailing backslash; with no backslash at all, npos + 1 wraps to 0 and the result
    // is empty.
    return folder.substr(0, folder.find_last_of(L'\\') + 1);
}

std::wstring ProgramFolder() {
    wchar_t full[MAX_PATH] = {};
    // GetFullPathNameW folds the "..\\.." segments, so the result is an absolute path two levels
    // above the test executable's folder.
    GetFullPathNameW((ExecutableFolder() + L"..\\..\\Pelbo-Tamrix").c_str(), MAX_PATH, full,
                     nullptr);
    return std::wstring(full) + L"\\";
}

std::wstring ProgramExe() { return ProgramFolder() + L"Pelbo-Tamrix.exe"; }

std::wstring ReleaseProgramExe() {
    wchar_t full[MAX_PATH] = {};
    GetFullPathNameW(
        (ExecutableFolder() + L"..\\..\\release-check\\Pelbo-Tamrix\\Pelbo-Tamrix.exe").c_str(),
        MAX_PATH, full, nullptr);
    return full;
}

std::wstring ScreenshotFolder() {
    const std::wstring folder = ExecutableFolder() + L"..\\..\\screenshots";
    // Fails harmlessly when the folder already exists; only the last path segment is created, so
    // its parent must exist.
    CreateDirectoryW(folder.c_str(), nullptr);
    return folder + L"\\";
}

bool CopyFolder(const std::wstring& fromFolder, const std::wstring& to,
                const std::vector<std::wstring>& leaveOut) {
    std::wstring from = fromFolder;
    // A trailing backslash is dropped so that the joined paths below never contain a doubled
    // separator.
    if (!from.empty() && from.back() == L'\\') from.pop_back();
    CreateDirectoryW(to.c_str(), nullptr);
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW((from + L"\\*").c_str(), &data);
    if (find == INVALID_HANDLE_VALUE) return false;
    bool ok = true;
    do {
        std::wstring name = data.cFileName;
        if (name == L"." || name == L"..") continue;
        bool skip = false;
        for (const std::wstring& left : leaveOut)
            skip = skip || _wcsicmp(left.c_str(), name.c_str()) == 0;
        if (skip) continue;
        std::wstring source = from + L"\\" + name, target = to + L"\\" + name;
        if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            // Copying goes on after a failure so that as much as possible is copied; the result is
            // false if any single entry failed.
            ok = CopyFolder(source, target) && ok;
        } else {
            // FALSE means existing target files are overwritten.
            ok = CopyFileW(source.c_str(), target.c_str(), FALSE) && ok;
        }
    } while (FindNextFileW(find, &data));
    FindClose(find);
    return ok;
}

void DeleteFolder(const std::wstring& path) {
    std::wstring from = path;
    from.push_back(L'\0');  // the shell wants a double-terminated list
    SHFILEOPSTRUCTW op = {};
    op.wFunc = FO_DELETE;
    op.pFrom = from.c_str();
    op.fFlags = FOF_NOCONFIRMATION | FOF_NOERRORUI | FOF_SILENT;
    // Deletes recursively without dialogs; the result is ignored, so a missing path is not
    // reported.
    SHFileOperationW(&op);
}

std::wstring SpecialFolder(int csidl) {
    wchar_t path[MAX_PATH] = {};
    // TRUE asks the shell to create the folder when missing; on failure the buffer stays zeroed
    // and the result is empty.
    SHGetSpecialFolderPathW(nullptr, path, csidl, TRUE);
    return path;
}

std::wstring TempFolder(const std::wstring& name) {
    wchar_t temp[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, temp);
    // GetTempPathW ends with a backslash, so `name` is appended directly; the returned path has no
    // trailing backslash.
    std::wstring path = std::wstring(temp) + name;
    // Removes what an earlier run left, so the folder is empty when returned.
    DeleteFolder(path);
    CreateDirectoryW(path.c_str(), nullptr);
    return path;
}

// `done` is called repeatedly on this thread between message pumps, so it must be cheap and
// tolerate repeated calls.
bool WaitUntil(const std::function<bool()>& done, DWORD timeoutMs) {
    DWORD start = GetTickCount();
    while (!done()) {
        // One last check at the deadline, so that a condition met during the final pump still
        // counts as success.
        if (GetTickCount() - start > timeoutMs) return done();
        PumpFor(20);
    }
    return true;
}

bool PostToWindowThread(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    DWORD thread = GetWindowThreadProcessId(window, nullptr);
    // A vanished window gives thread 0, and then nothing is posted.
    return thread && PostThreadMessageW(thread, message, wParam, lParam);
}

GarbageThrown ThrowGarbageMessages(
    HWND window, UINT first, UINT last, ULONG_PTR inside,
    const std::function<bool(UINT message, WPARAM wParam, LPARAM lParam)>& skip) {
    // Null, small numbers, the null page, unmapped user addresses, the shared user page,
    // kernel-range addresses and one near the top of the address space.
    std::vector<ULONG_PTR> values = {
        0, 1, 2, 7, 0x10, 0x1000, 0x12345678, 0x7ffe0000, 0x80000000, 0xC0000000, 0xFFFFFFF0};
    if (inside) values.push_back(inside);
    // The value 0 yields the single pair (0, 0); every other value yields three pairs: in wParam,
    // in lParam and in both. The 11 base values give 31 pairs, or 34 with `inside`.
    std::vector<std::pair<WPARAM, LPARAM>> pairs;
    for (ULONG_PTR value : values) {
        pairs.emplace_back(value, 0);
        if (value) pairs.emplace_back(0, static_cast<LPARAM>(value));
        if (value) pairs.emplace_back(value, static_cast<LPARAM>(value));
    }
    GarbageThrown thrown;
    const DWORD thread = GetWindowThreadProcessId(window, nullptr);
    for (UINT message = first; message <= last; ++message) {
        for (const auto& pair : pairs) {
            // `skip` is asked before anything is sent, so a skipped pair is neither posted nor
            // sent.
            if (skip && skip(message, pair.first, pair.second)) continue;
            // `posted` counts both the window post and the thread post, so a fully accepted pair
            // adds 2.
            thrown.posted += PostMessageW(window, message, pair.first, pair.second) ? 1 : 0;
            if (thread) {
                thrown.posted +=
                    PostThreadMessageW(thread, message, pair.first, pair.second) ? 1 : 0;
            }
            DWORD_PTR answer = 0;
            // SMTO_ABORTIFHUNG gives up at once on a target the system already sees as hung;
            // otherwise each send may block for up to 5 s.
            if (SendMessageTimeoutW(window, message, pair.first, pair.second, SMTO_ABORTIFHUNG,
                                    5000, &answer)) {
                ++thrown.sent;
            } else {
                ++thrown.sendFailed;
            }
        }
    }
    return thrown;
}

bool BringToFront(HWND window, DWORD timeoutMs) {
    // The system may refuse the foreground change, so success is judged only by the wait below.
    SetForegroundWindow(window);
    return WaitUntil([&] { return GetForegroundWindow() == window; }, timeoutMs);
}

bool PressChord(const std::vector<WORD>& keys) {
    std::vector<INPUT> inputs;
    for (size_t i = 0; i < 2 * keys.size(); ++i) {
        const bool release = i >= keys.size();
        INPUT input = {};
        input.type = INPUT_KEYBOARD;
        // Releases run through the keys backwards: for {Ctrl, V}, i = 2 gives index 1 (V up) and i
        // = 3 gives index 0 (Ctrl up).
        input.ki.wVk = release ? keys[2 * keys.size() - 1 - i] : keys[i];
        input.ki.dwFlags = release ? KEYEVENTF_KEYUP : 0;
        inputs.push_back(input);
    }
    // SendInput returns how many events it inserted, so a partial insertion counts as failure.
    return SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT)) ==
           inputs.size();
}

namespace {

struct DescendantSearch {
    int id;
    HWND found;
};

BOOL CALLBACK FindById(HWND hwnd, LPARAM lParam) {
    auto* search = reinterpret_cast<DescendantSearch*>(lParam);
    // EnumChildWindows visits every descendant, so the first window with the id at any depth is
    // returned.
    if (GetDlgCtrlID(hwnd) != search->id) return TRUE;
    search->found = hwnd;
    return FALSE;
}

}  // namespace

HWND FindDescendant(HWND parent, int controlId) {
    DescendantSearch search{controlId, nullptr};
    EnumChildWindows(parent, FindById, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

bool TrayIconExists(HWND owner, UINT id) {
    NOTIFYICONDATAW data = {};
    data.cbSize = sizeof(data);
    data.hWnd = owner;
    data.uID = id;
    // With no flags, NIM_MODIFY changes nothing; it is used only for its success or failure.
    data.uFlags = 0;
    return Shell_NotifyIconW(NIM_MODIFY, &data) != FALSE;
}

// --- The player's journal --------------------------------------------------------------

PlayerJournal::PlayerJournal(const std::wstring& name) {
    wchar_t temp[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, temp);
    // The process id in the name keeps concurrent test runs from sharing a journal.
    m_path = std::wstring(temp) + name + L"-" + std::to_wstring(GetCurrentProcessId()) + L".txt";
    DeleteFileW(m_path.c_str());
    // Only processes started after this point inherit the variable, so the journal must exist
    // before the program is launched.
    SetEnvironmentVariableW(player::kJournalVariable, m_path.c_str());
}

PlayerJournal::~PlayerJournal() {
    // A null value removes the variable from this process's environment.
    SetEnvironmentVariableW(player::kJournalVariable, nullptr);
    DeleteFileW(m_path.c_str());
}

std::vector<PlayerJournal::Line> PlayerJournal::Lines() const {
    std::vector<Line> lines;
    // The player appends while we read: only whole lines count.
    HANDLE file = CreateFileW(m_path.c_str(), GENERIC_READ,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return lines;
    std::string bytes;
    char buffer[8192];
    DWORD read = 0;
    // Reads to end of file as it is at this moment; ReadFile reports 0 bytes at the end, which
    // ends the loop.
    while (ReadFile(file, buffer, sizeof(buffer), &read, nullptr) && read > 0) {
        bytes.append(buffer, read);
    }
    CloseHandle(file);
    size_t start = 0;
    // Only text followed by '\n' is taken, so a half-written last line is dropped until a later
    // read.
    for (size_t end = bytes.find('\n'); end != std::string::npos;
         start = end + 1, end = bytes.find('\n', start)) {
        std::string line = bytes.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // "core#1 started" splits into object "core#1" and text "started"; a line without a space
        // becomes an object with empty text.
        size_t space = line.find(' ');
        if (space == std::string::npos) {
            lines.push_back({line, std::string()});
        } else {
            lines.push_back({line.substr(0, space), line.substr(space + 1)});
        }
    }
    return lines;
}

size_t PlayerJournal::Find(const std::vector<Line>& lines, const std::string& object,
                           const std::string& text, size_t from) {
    for (size_t i = from; i < lines.size(); ++i) {
        // The object is matched as a prefix, so "core" matches "core#1"; an empty object matches
        // every line.
        if (lines[i].object.compare(0, object.size(), object) == 0 && lines[i].text == text) {
            return i;
        }
    }
    return lines.size();
}

bool PlayerJournal::WaitFor(const std::string& object, const std::string& text, size_t from,
                            DWORD timeoutMs) const {
    return WaitUntil(
        [&] {
            // The whole file is reread on every poll, so lines appended since the last poll are
            // seen.
            std::vector<Line> lines = Lines();
            return Find(lines, object, text, from) < lines.size();
        },
        timeoutMs);
}

std::string PlayerJournal::Dump(const std::vector<Line>& lines, size_t from) {
    std::string text;
    for (size_t i = from; i < lines.size(); ++i) {
        text += lines[i].object + " " + lines[i].text + "\n";
    }
    return text;
}

// Each field is followed by a NUL, so fields {"play", "x"} give 7 characters, 14 bytes in cbData.
bool InjectIntoPlayer(HWND player, const std::vector<std::wstring>& fields) {
    std::wstring text;
    for (const std::wstring& field : fields) {
        text += field;
        text.push_back(L'\0');
    }
    COPYDATASTRUCT data = {};
    data.dwData = player::kInjectionTag;
    data.cbData = static_cast<DWORD>(text.size() * sizeof(wchar_t));
    data.lpData = &text[0];
    DWORD_PTR answer = 0;
    // WM_COPYDATA copies the block into the player's process, so a local buffer is fine. A nonzero
    // answer is the player's report of success; a timeout or hang also gives false.
    return SendMessageTimeoutW(player, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data),
                               SMTO_ABORTIFHUNG, 10000, &answer) &&
           answer != 0;
}

// --- GUI object counts -----------------------------------------------------------------

namespace {

// An entry of Wine's per-process GDI handle table (PEB GdiSharedHandleTable): 64-bit
// object and user pointers whatever the process's bitness; a free entry has type 0.
#pragma pack(push, 1)
struct WineGdiHandleEntry {
    std::uint64_t object;
    std::uint32_t owner;
    std::uint16_t unique;
    std::uint8_t type;
    std::uint8_t flags;
    std::uint64_t userPointer;
};
#pragma pack(pop)
// Packing 1 gives 8 + 4 + 2 + 1 + 1 + 8 = 24 bytes, the size the table stride needs.
static_assert(sizeof(WineGdiHandleEntry) == 24, "Wine's GDI handle entry is 24 bytes");
// The whole table is read in one go: 0x10000 entries of 24 bytes, 1,572,864 bytes.
constexpr size_t kWineGdiHandleCount = 0x10000;
constexpr size_t kPebGdiSharedHandleTable = 0x94;  // offset in a 32-bit PEB

long CountGdiHandleTable(HANDLE process) {
    PROCESS_BASIC_INFORMATION basic = {};
    ULONG length = 0;
    // An NTSTATUS of 0 is success; a failure or a null PEB address gives the -1 that GuiObjects
    // treats as no count.
    if (NtQueryInformationProcess(process, ProcessBasicInformation, &basic, sizeof(basic),
                                  &length) != 0 ||
        !basic.PebBaseAddress) {
        return -1;
    }
    // The table address in the PEB is read as a 32-bit value, matching the 32-bit PEB offset.
    std::uint32_t table = 0;
    SIZE_T read = 0;
    if (!ReadProcessMemory(
            process, reinterpret_cast<const BYTE*>(basic.PebBaseAddress) + kPebGdiSharedHandleTable,
            &table, sizeof(table), &read) ||
        read != sizeof(table) || table == 0) {
        return -1;
    }
    std::vector<WineGdiHandleEntry> entries(kWineGdiHandleCount);
    // A short read also counts as failure, so a partial table never yields a count.
    if (!ReadProcessMemory(process, reinterpret_cast<const void*>(static_cast<uintptr_t>(table)),
                           entries.data(), entries.size() * sizeof(WineGdiHandleEntry), &read) ||
        read != entries.size() * sizeof(WineGdiHandleEntry)) {
        return -1;
    }
    long count = 0;
    // Every entry whose type is nonzero is counted as a live object.
    for (const WineGdiHandleEntry& entry : entries) count += entry.type != 0 ? 1 : 0;
    return count;
}

struct WindowCount {
    DWORD processId;
    long count;
};

BOOL CALLBACK CountChild(HWND hwnd, LPARAM lParam) {
    auto* state = reinterpret_cast<WindowCount*>(lParam);
    DWORD pid = 0;
    GetWindowThreadProcessId(hwnd, &pid);
    // Windows of other processes are passed over but still enumerated.
    if (pid == state->processId) ++state->count;
    return TRUE;
}

BOOL CALLBACK CountTop(HWND hwnd, LPARAM lParam) {
    CountChild(hwnd, lParam);
    // EnumChildWindows walks every descendant, not just the direct children.
    EnumChildWindows(hwnd, CountChild, lParam);
    return TRUE;
}

long CountWindows(DWORD processId) {
    WindowCount state{processId, 0};
    EnumWindows(CountTop, reinterpret_cast<LPARAM>(&state));
    // Message-only windows do not appear in EnumWindows, so they are walked separately as children
    // of HWND_MESSAGE, descendants included.
    for (HWND message = FindWindowExW(HWND_MESSAGE, nullptr, nullptr, nullptr); message;
         message = FindWindowExW(HWND_MESSAGE, message, nullptr, nullptr)) {
        CountTop(message, reinterpret_cast<LPARAM>(&state));
    }
    return state.count;
}

}  // namespace

GuiObjects CountGuiObjects(HANDLE process, DWORD processId) {
    GuiObjects objects;
    DWORD gdi = GetGuiResources(process, GR_GDIOBJECTS);
    DWORD user = GetGuiResources(process, GR_USEROBJECTS);
    // A 0 answer is read as "not implemented", so a process that truly holds no objects is also
    // counted by the fallback.
    objects.gdi = gdi != 0 ? static_cast<long>(gdi) : CountGdiHandleTable(process);
    objects.user = user != 0 ? static_cast<long>(user) : CountWindows(processId);
    return objects;
}

// --- Real mouse input ------------------------------------------------------------------

namespace {

bool SendMouse(DWORD flags, LONG dx = 0, LONG dy = 0) {
    INPUT input = {};
    input.type = INPUT_MOUSE;
    input.mi.dx = dx;
    input.mi.dy = dy;
    input.mi.dwFlags = flags;
    return SendInput(1, &input, sizeof(INPUT)) == 1;
}

// Absolute input counts 65536 steps across the screen and the system takes the pixel
// dx * width / 65536: rounding the step up lands on the pixel itself.
LONG AbsoluteStep(LONG pixel, int extent) {
    // Rounding up: at width 1920, pixel 100 gives step 3414 and 3414 * 1920 / 65536 = 100.02, i.e.
    // pixel 100. Truncating would give 3413, which maps back to 99.99, i.e. pixel 99.
    return static_cast<LONG>((static_cast<long long>(pixel) * 65536 + extent - 1) / extent);
}

// Where the last move sent the cursor. Presses and releases carry it along: under Wine a
// button event sent on its own now and then landed where the move before the last one
// had put the cursor, though the cursor already read as moved.
POINT g_target = {-1, -1};

bool SendAt(DWORD flags, POINT screen) {
    const int width = GetSystemMetrics(SM_CXSCREEN);
    const int height = GetSystemMetrics(SM_CYSCREEN);
    // Guards the division in AbsoluteStep.
    if (width <= 0 || height <= 0) return false;
    // Each event carries both the move and any button flags, so a press cannot land anywhere but
    // `screen`.
    return SendMouse(flags | MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE, AbsoluteStep(screen.x, width),
                     AbsoluteStep(screen.y, height));
}

bool SendButton(DWORD flags) {
    // A negative x means no move has been sent yet, so the current cursor position becomes the
    // target.
    if (g_target.x < 0) {
        GetCursorPos(&g_target);
    }
    return SendAt(flags, g_target);
}

}  // namespace

bool MouseMoveTo(POINT screen) {
    // Set before sending, so button events aimed at this point follow even when the wait below
    // times out.
    g_target = screen;
    if (!SendAt(0, screen)) return false;
    // Waits up to 2 s for the cursor to read as being at the point.
    return WaitUntil(
        [&] {
            POINT now = {};
            return GetCursorPos(&now) && now.x == screen.x && now.y == screen.y;
        },
        2000);
}

bool HoldCursorAt(POINT screen) {
    POINT now = {};
    // Already in place: nothing is sent.
    if (GetCursorPos(&now) && now.x == screen.x && now.y == screen.y) return true;
    g_target = screen;
    SendAt(0, screen);
    // Returns false even after resending, so a WaitUntil condition built on it checks again on its
    // next poll.
    return false;
}

bool MouseLeftDown() { return SendButton(MOUSEEVENTF_LEFTDOWN); }

bool MouseLeftUp() { return SendButton(MOUSEEVENTF_LEFTUP); }

// Stops at the first failing step, so a failed move sends no press.
bool MouseClick(POINT screen) { return MouseMoveTo(screen) && MouseLeftDown() && MouseLeftUp(); }

bool MouseDoubleClick(POINT screen) {
    // No pause is made between the two clicks, which keeps them within the double-click time.
    return MouseMoveTo(screen) && MouseLeftDown() && MouseLeftUp() && MouseLeftDown() &&
           MouseLeftUp();
}

// --- Tooltips and regions --------------------------------------------------------------

namespace {

struct TooltipSearch {
    HWND owner;
    HWND found;
};

BOOL CALLBACK FindTooltip(HWND hwnd, LPARAM lParam) {
    auto* search = reinterpret_cast<TooltipSearch*>(lParam);
    wchar_t name[64] = {};
    GetClassNameW(hwnd, name, 64);
    // Class names are compared case-insensitively.
    if (_wcsicmp(name, L"tooltips_class32") != 0) return TRUE;
    if (GetWindow(hwnd, GW_OWNER) != search->owner) return TRUE;
    search->found = hwnd;
    // The first matching tooltip ends the search; a second tooltip with the same owner is not
    // returned.
    return FALSE;
}

}  // namespace

HWND FindOwnedTooltip(HWND owner) {
    TooltipSearch search{owner, nullptr};
    EnumWindows(FindTooltip, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

namespace {

struct DialogSearch {
    HWND owner;
    std::vector<HWND> found;
};

BOOL CALLBACK CollectOwnedDialog(HWND hwnd, LPARAM lParam) {
    auto* search = reinterpret_cast<DialogSearch*>(lParam);
    wchar_t name[16] = {};
    // The 16-character buffer is enough for "#32770"; longer class names get cut short and never
    // match.
    GetClassNameW(hwnd, name, 16);
    if (GetWindow(hwnd, GW_OWNER) == search->owner && IsWindowVisible(hwnd) &&
        _wcsicmp(name, L"#32770") == 0) {
        search->found.push_back(hwnd);
    }
    // Keeps enumerating so that every matching dialog is collected.
    return TRUE;
}

}  // namespace

std::vector<HWND> OwnedDialogs(HWND owner) {
    DialogSearch search{owner, {}};
    EnumWindows(CollectOwnedDialog, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

bool ReadTooltipText(HANDLE process, HWND tooltip, HWND toolWindow, UINT_PTR toolId,
                     std::wstring& text) {
    // The tooltip writes into the buffer the tool information names, so both live in the
    // tooltip's process; a message between processes carries the pointers as they are.
    constexpr size_t kChars = 1024;
    // The remote block holds a TOOLINFOW followed by 1024 characters, sizeof(TOOLINFOW) + 2048
    // bytes in all.
    constexpr size_t kBytes = sizeof(TOOLINFOW) + kChars * sizeof(wchar_t);
    auto* remote = static_cast<BYTE*>(
        VirtualAllocEx(process, nullptr, kBytes, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
    if (!remote) return false;
    std::vector<BYTE> block(kBytes, 0);
    auto* info = reinterpret_cast<TOOLINFOW*>(block.data());
    info->cbSize = sizeof(TOOLINFOW);
    info->hwnd = toolWindow;
    info->uId = toolId;
    // This pointer refers to the text area of the remote block, an address that is valid only in
    // the tooltip's process.
    info->lpszText = reinterpret_cast<wchar_t*>(remote + sizeof(TOOLINFOW));
    SIZE_T done = 0;
    // The whole zeroed block is written, so the text area starts empty, not filled with leftover
    // memory.
    bool ok = WriteProcessMemory(process, remote, block.data(), kBytes, &done) && done == kBytes;
    DWORD_PTR answer = 0;
    ok = ok && SendMessageTimeoutW(tooltip, TTM_GETTEXTW, kChars, reinterpret_cast<LPARAM>(remote),
                                   SMTO_ABORTIFHUNG, 5000, &answer) != 0;
    ok = ok && ReadProcessMemory(process, remote, block.data(), kBytes, &done) && done == kBytes;
    // Freed before the result is checked, so the remote allocation is released on every path after
    // it succeeded.
    VirtualFreeEx(process, remote, 0, MEM_RELEASE);
    if (!ok) return false;
    const auto* chars = reinterpret_cast<const wchar_t*>(block.data() + sizeof(TOOLINFOW));
    // wcsnlen is bounded by the buffer length, so text without a terminator still stops at 1024
    // characters.
    text.assign(chars, wcsnlen(chars, kChars));
    return true;
}

bool ReadWindowRegion(HWND window, WindowRegion& region) {
    HRGN rgn = CreateRectRgn(0, 0, 0, 0);
    if (!rgn) return false;
    // NULLREGION and ERROR both count as no region.
    const int kind = GetWindowRgn(window, rgn);
    bool ok = kind == SIMPLEREGION || kind == COMPLEXREGION;
    if (ok) {
        // `box` comes in window coordinates, with the window's top-left at (0, 0).
        ok = GetRgnBox(rgn, &region.box) != 0;
        RECT rect = {};
        GetWindowRect(window, &rect);
        // The corner tests are in window coordinates: a window 200 pixels wide has its right edge
        // tested at x = 199.
        region.topLeftInside = PtInRegion(rgn, 0, 0) != FALSE;
        region.bottomRightInside =
            PtInRegion(rgn, rect.right - rect.left - 1, rect.bottom - rect.top - 1) != FALSE;
    }
    DeleteObject(rgn);
    return ok;
}

// --- Other desktops --------------------------------------------------------------------

HWND WaitForWindowOnDesktop(const std::wstring& desktop, const std::wstring& title, DWORD timeoutMs,
                            DWORD processId) {
    const DWORD start = GetTickCount();
    for (;;) {
        // The desktop comes into being with the first process started on it.
        if (HDESK handle =
                OpenDesktopW(desktop.c_str(), 0, FALSE, DESKTOP_READOBJECTS | DESKTOP_ENUMERATE)) {
            FindState state{&title, processId, nullptr};
            EnumDesktopWindows(handle, FindByTitle, reinterpret_cast<LPARAM>(&state));
            // The handle is closed on each try, so each iteration reopens the desktop and none is
            // held between polls.
            CloseDesktop(handle);
            if (state.found) return state.found;
        }
        // As in WaitForWindow, the time is checked only after a search, so at least one search is
        // made.
        if (GetTickCount() - start > timeoutMs) return nullptr;
        PumpFor(50);
    }
}

}  // namespace e2e
