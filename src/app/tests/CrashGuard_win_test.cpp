/*
 * Checks the crash guard in two ways. In this process, it checks that a live CrashGuard replaces
 * the unhandled-exception filter, the run-time invalid-parameter and pure-call hooks, the
 * terminate handler and the error mode, and that destroying it puts the earlier ones back. In
 * child processes, it checks that each way to fail ends the child quietly with the expected exit
 * code and leaves exactly one text record with a minidump beside it. RunChild starts
 * crash_child.exe from the test's own folder with a mode and a records folder. It then polls until
 * the child exits, scanning the child's process family for visible windows, and hands back an
 * outcome that each test inspects.
 */
#include "app/CrashGuard_win.h"

#include <tlhelp32.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <ostream>
#include <string>
#include <vector>

#include "app/CrashRecord.h"
#include "app/tests/CrashChild_win.h"
#include "app/tests/CrashTestFolder_win.h"
#include "platform/Handle_win.h"

namespace app {
namespace {

using crashtest::TestFolder;
using crashtest::ToGbk;
using platform::KernelHandleTraits;
using platform::UniqueHandle;
namespace child = crashchild;

LONG WINAPI EarlierFilter(EXCEPTION_POINTERS*) { return EXCEPTION_CONTINUE_SEARCH; }
void EarlierInvalidParameter(const wchar_t*, const wchar_t*, const wchar_t*, unsigned, uintptr_t) {}
void EarlierPureCall() {}
void EarlierTerminate() { std::abort(); }

TEST(CrashGuard, InstallsItsHandlersWhileItLivesAndPutsTheEarlierOnesBack) {
    // A run-time hook can only be read by setting another one and taking the one it replaces. That
    // is why every read below is a set followed by a set back.
    const CrtHandlerSetters crt = ResolveCrtHandlerSetters();
    const UINT testMode = GetErrorMode();
    // The test runner's own handlers are kept here and reinstalled at the end, so later tests in
    // this process run with what they started with.
    const auto testFilter = SetUnhandledExceptionFilter(EarlierFilter);
    const auto testInvalidParameter = crt.setInvalidParameter(EarlierInvalidParameter);
    const auto testPureCall = crt.setPureCall(EarlierPureCall);
    const auto testTerminate = std::set_terminate(EarlierTerminate);
    {
        CrashGuard guard;
        // The mode must be exactly SEM_NOGPFAULTERRORBOX with no other flags; that flag keeps the
        // system's fault dialog from appearing.
        EXPECT_EQ(GetErrorMode(), static_cast<UINT>(SEM_NOGPFAULTERRORBOX));
        // Each setter hands back what is installed, which goes straight back in.
        const auto filter = SetUnhandledExceptionFilter(EarlierFilter);
        SetUnhandledExceptionFilter(filter);
        EXPECT_TRUE(filter != nullptr && filter != &EarlierFilter);
        const auto invalidParameter = crt.setInvalidParameter(EarlierInvalidParameter);
        crt.setInvalidParameter(invalidParameter);
        EXPECT_TRUE(invalidParameter != nullptr && invalidParameter != &EarlierInvalidParameter);
        const auto pureCall = crt.setPureCall(EarlierPureCall);
        crt.setPureCall(pureCall);
        EXPECT_TRUE(pureCall != nullptr && pureCall != &EarlierPureCall);
        // The terminate handler can be read directly, so it needs no swap.
        EXPECT_TRUE(std::get_terminate() != &EarlierTerminate);
    }
    EXPECT_EQ(GetErrorMode(), 0u);
    EXPECT_TRUE(SetUnhandledExceptionFilter(testFilter) == &EarlierFilter);
    EXPECT_TRUE(crt.setInvalidParameter(testInvalidParameter) == &EarlierInvalidParameter);
    EXPECT_TRUE(crt.setPureCall(testPureCall) == &EarlierPureCall);
    EXPECT_TRUE(std::set_terminate(testTerminate) == &EarlierTerminate);
    SetErrorMode(testMode);
}

TEST(CrashGuard, RecordFolderPathMustLeaveRoomForRecordNames) {
    // A folder path of MAX_PATH characters leaves no room for a record name, so it is refused. A
    // null folder is accepted.
    EXPECT_FALSE(CrashGuard::SetRecordFolder(std::wstring(MAX_PATH, L'a').c_str()));
    EXPECT_TRUE(CrashGuard::SetRecordFolder(nullptr));
}

// --- The guard in a process of its own ---------------------------------------------------

struct ChildOutcome {
    // Stays false when the child could not be started or was killed at the run limit; exitCode
    // then stays 0.
    bool ended = false;
    DWORD exitCode = 0;
    std::wstring windowSeen;  // class and title of a visible window the run showed
};

std::wstring ChildProgram() {
    wchar_t path[MAX_PATH];
    const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring program(path, length);
    // The child is expected beside the running test executable. If the path held no backslash,
    // find_last_of gives npos, npos + 1 wraps to 0, and only the bare file name is returned.
    return program.substr(0, program.find_last_of(L'\\') + 1) + L"crash_child.exe";
}

// The child and the processes it started (a debugger, a reporter), as far as they live.
std::set<DWORD> ProcessFamily(DWORD processId) {
    std::set<DWORD> family{processId};
    UniqueHandle<KernelHandleTraits> snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    // If no snapshot can be taken, the family is just the child itself.
    if (!snapshot || snapshot.Get() == INVALID_HANDLE_VALUE) {
        snapshot.Release();
        return family;
    }
    std::vector<PROCESSENTRY32W> entries;
    PROCESSENTRY32W entry = {};
    entry.dwSize = sizeof(entry);
    for (BOOL more = Process32FirstW(snapshot.Get(), &entry); more;
         more = Process32NextW(snapshot.Get(), &entry)) {
        entries.push_back(entry);
    }
    // Passes over the one snapshot repeat until a pass adds no id, so descendants are found
    // whatever order they are listed in. Example: with a grandchild listed before its parent, pass
    // one adds the parent, pass two the grandchild, and pass three adds nothing and ends the loop.
    for (bool grew = true; grew;) {
        grew = false;
        for (const PROCESSENTRY32W& e : entries) {
            if (family.count(e.th32ParentProcessID) && family.insert(e.th32ProcessID).second) {
                grew = true;
            }
        }
    }
    return family;
}

struct WindowSearch {
    std::set<DWORD> family;
    std::wstring seen;
};

// EnumWindows callback that skips windows of other processes and hidden ones. For the first
// visible window of the family, it stores class and title (cut to 63 and 127 characters) and
// returns FALSE to stop the enumeration.
BOOL CALLBACK FindVisibleWindow(HWND window, LPARAM param) {
    auto* search = reinterpret_cast<WindowSearch*>(param);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    if (!search->family.count(owner) || !IsWindowVisible(window)) return TRUE;
    wchar_t className[64] = {};
    wchar_t title[128] = {};
    GetClassNameW(window, className, 64);
    GetWindowTextW(window, title, 128);
    search->seen = std::wstring(className) + L" \"" + title + L"\"";
    return FALSE;
}

ChildOutcome RunChild(const wchar_t* mode, const std::wstring& recordFolder) {
    // Ends the run well after the recorder's longest wait; only a hang gets there.
    constexpr ULONGLONG kRunLimitMs = 60000;
    ChildOutcome outcome;
    const std::wstring program = ChildProgram();
    // The program path and the folder are quoted so that spaces in them survive; the mode is a
    // single token. CreateProcessW may modify its command line, hence the writable buffer of a
    // non-const string.
    std::wstring commandLine = L"\"" + program + L"\" " + mode + L" \"" + recordFolder + L"\"";
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process = {};
    if (!CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        nullptr, &startup, &process)) {
        ADD_FAILURE() << "cannot start the child, error " << GetLastError();
        return outcome;
    }
    UniqueHandle<KernelHandleTraits> processHandle(process.hProcess);
    UniqueHandle<KernelHandleTraits> threadHandle(process.hThread);
    const ULONGLONG deadline = GetTickCount64() + kRunLimitMs;
    // Polls every 20 ms instead of waiting once, so a dialog or debugger window can be caught
    // while it is up. The family is rebuilt on each poll because a reporter may start later, and
    // only the first window seen is kept.
    while (WaitForSingleObject(processHandle.Get(), 20) == WAIT_TIMEOUT) {
        if (outcome.windowSeen.empty()) {
            WindowSearch search{ProcessFamily(process.dwProcessId), {}};
            EnumWindows(FindVisibleWindow, reinterpret_cast<LPARAM>(&search));
            outcome.windowSeen = search.seen;
        }
        // On a hang the child is terminated and outcome.ended stays false, which the tests report
        // as a kill.
        if (GetTickCount64() > deadline) {
            TerminateProcess(processHandle.Get(), 1);
            WaitForSingleObject(processHandle.Get(), 5000);
            return outcome;
        }
    }
    outcome.ended = true;
    GetExitCodeProcess(processHandle.Get(), &outcome.exitCode);
    return outcome;
}

// Prints 0x and eight upper-case hex digits, so 3221225620 becomes "0xC0000094". Comparing these
// strings makes a mismatched code readable in the failure message.
std::string Hex(DWORD value) {
    char text[16];
    std::snprintf(text, sizeof(text), "0x%08lX", static_cast<unsigned long>(value));
    return text;
}

struct CrashCase {
    const char* name;
    const wchar_t* mode;
    DWORD exitCode;
    const wchar_t* description;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const CrashCase& c, std::ostream* out) { *out << c.name; }

// Each case gives the mode handed to the child, the exit code the child must end with, and the
// record's first line as wide text, which is converted with ToGbk before comparing.
const CrashCase kCrashCases[] = {
    {"AccessViolationOnWorkerThread", child::kAccessViolationOnWorker, 0xC0000005,
     L"(0xc0000005)非法内存操作"},
    {"IntegerDivideByZero", child::kDivideByZero, 0xC0000094, L"(0xc0000094)除数为0"},
    // GCC's run-time hook for pure calls is only weakly referenced and not linked in, so
    // a pure function's vtable slot is null and the call faults at address 0.
    {"PureVirtualCall", child::kPureCall, 0xC0000005, L"(0xc0000005)非法内存操作"},
    {"StackOverflow", child::kStackOverflow, 0xC00000FD, L"(0xc00000fd)堆栈溢出"},
    {"EscapedExceptionOnWorkerThread", child::kEscapedExceptionOnWorker, kFatalAppExit,
     L"(0x40000015)其它异常"},
};

class CrashGuardInChild : public testing::TestWithParam<CrashCase> {};

TEST_P(CrashGuardInChild, EndsTheProcessQuietlyWithTheCodeAndLeavesARecord) {
    const CrashCase& c = GetParam();
    TestFolder folder;

    // The records folder does not exist yet, so the child's guard must create it.
    const ChildOutcome outcome = RunChild(c.mode, folder.Records());

    // A window here means a dialog or debugger came up instead of a quiet end.
    EXPECT_EQ(outcome.windowSeen, L"") << "a window appeared during the crash";
    // Stops the case here, since every later check needs a child that ended on its own.
    ASSERT_TRUE(outcome.ended) << "the child hung and was killed";
    EXPECT_EQ(Hex(outcome.exitCode), Hex(c.exitCode));
    const std::vector<std::wstring> records = folder.Names(L"crash-*.txt");
    ASSERT_EQ(records.size(), 1u);
    const std::string text = folder.Read(records[0]);
    // Only the text before the first CRLF is compared, against the description in code page 936.
    EXPECT_EQ(text.substr(0, text.find("\r\n")), ToGbk(c.description));
    EXPECT_NE(text.find("\r\nCode: " + Hex(c.exitCode) + "\r\n"), std::string::npos) << text;
    // The dump shares the record's name, with ".txt" (4 characters) replaced by ".dmp"; "MDMP" is
    // the minidump file signature.
    const std::wstring dump = records[0].substr(0, records[0].size() - 4) + L".dmp";
    EXPECT_EQ(folder.Read(dump).substr(0, 4), "MDMP") << "no minidump beside the record";
}

// The generator names each instance after its case, so the listing shows
// Crashes/CrashGuardInChild.IntegerDivideByZero and so on.
INSTANTIATE_TEST_SUITE_P(Crashes, CrashGuardInChild, testing::ValuesIn(kCrashCases),
                         [](const testing::TestParamInfo<CrashCase>& param) {
                             return std::string(param.param.name);
                         });

TEST(CrashGuardInChildProcess, InvalidArgumentToTheRunTimeIsRefusedQuietly) {
    TestFolder folder;

    const ChildOutcome outcome = RunChild(child::kInvalidParameter, folder.Records());

    EXPECT_EQ(outcome.windowSeen, L"") << "a window appeared";
    ASSERT_TRUE(outcome.ended) << "the child hung and was killed";
    // This code means the child got to report that the run-time call returned EINVAL, so the call
    // came back instead of ending the process.
    EXPECT_EQ(outcome.exitCode, child::kExitInvalidParameterRefused);
    // With its default pattern Names() sees every file, so no record, dump or other file may
    // appear. It is also empty when the folder was never created.
    EXPECT_TRUE(folder.Names().empty()) << "no crash, so no record";
}

TEST(CrashGuardInChildProcess, KeepsTheTenNewestRecords) {
    TestFolder folder;
    // Eleven earlier records, a minute apart, each with its dump; and two other files.
    auto seeded = [](int minute) {
        wchar_t name[40];
        swprintf(name, 40, L"crash-20000101-00%02d00-100", minute);
        return std::wstring(name);
    };
    // Eleven seeded records plus the one the crash writes make twelve. Their write times run from
    // minute 0 to minute 10, so their order by time is known.
    for (WORD minute = 0; minute < 11; ++minute) {
        SYSTEMTIME written = {};
        written.wYear = 2000;
        written.wMonth = 1;
        written.wDay = 1;
        written.wMinute = minute;
        folder.Put(seeded(minute) + L".txt", "old", written);
        folder.Put(seeded(minute) + L".dmp", "old", written);
        if (minute == 0) {
            folder.Put(L"notes.txt", "mine", written);
            folder.Put(L"crash-notes.ini", "mine", written);
        }
    }

    const ChildOutcome outcome = RunChild(child::kDivideByZero, folder.Records());

    EXPECT_EQ(outcome.windowSeen, L"") << "a window appeared during the crash";
    ASSERT_TRUE(outcome.ended) << "the child hung and was killed";
    EXPECT_EQ(Hex(outcome.exitCode), Hex(0xC0000094));
    const std::vector<std::wstring> records = folder.Names(L"crash-*.txt");
    EXPECT_EQ(records.size(), kCrashRecordsKept);
    for (int minute = 0; minute < 11; ++minute) {
        // Twelve records with ten kept means two are removed, and those are minutes 0 and 1, the
        // oldest by write time, together with their dumps. Minutes 2 to 10 and the new record make
        // the ten that remain.
        const bool kept = minute >= 2;
        EXPECT_EQ(folder.Has(seeded(minute) + L".txt"), kept) << "minute " << minute;
        EXPECT_EQ(folder.Has(seeded(minute) + L".dmp"), kept) << "minute " << minute;
    }
    // Neither file matches crash-*.txt, so pruning must leave both, even though they are as old as
    // minute 0.
    EXPECT_TRUE(folder.Has(L"notes.txt"));
    EXPECT_TRUE(folder.Has(L"crash-notes.ini"));
}

}  // namespace
}  // namespace app
