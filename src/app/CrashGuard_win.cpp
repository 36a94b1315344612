#include "app/CrashGuard_win.h"

#include "app/CrashRecord_win.h"

namespace app {

namespace {

// Longest wait for the recorder; a dump that takes longer is given up and the process
// ends all the same.
constexpr DWORD kRecordWaitMs = 15000;
// The recorder runs on a fresh stack: the crashing thread's may have overflowed.
constexpr SIZE_T kRecorderStackSize = 256 * 1024;

// State of the crash filter, set before any crash so that the filter allocates nothing.
wchar_t g_recordFolder[MAX_PATH];   // set by SetRecordFolder; empty: the default folder
wchar_t g_defaultFolder[MAX_PATH];  // resolved when the guard is made
volatile LONG g_crashing = 0;
DWORD g_crashThread = 0;
volatile DWORD g_recorderThread = 0;
EXCEPTION_POINTERS* g_exception = nullptr;

void IgnoreInvalidParameter(const wchar_t*, const wchar_t*, const wchar_t*, unsigned, uintptr_t) {}

void IgnorePureCall() {}

void RecordCrash() noexcept {
    wchar_t folder[MAX_PATH];
    if (g_recordFolder[0] != L'\0') {
        lstrcpynW(folder, g_recordFolder, MAX_PATH);
    } else if (g_defaultFolder[0] != L'\0') {
        lstrcpynW(folder, g_defaultFolder, MAX_PATH);
    } else if (!DefaultCrashRecordFolder(folder, MAX_PATH)) {
        return;
    }
    WriteCrashRecord(folder, g_exception, g_crashThread);
}

DWORD WINAPI RecorderMain(void*) noexcept {
    g_recorderThread = GetCurrentThreadId();
    RecordCrash();
    return 0;
}

LONG WINAPI CrashFilter(EXCEPTION_POINTERS* exception) noexcept {
    const DWORD self = GetCurrentThreadId();
    if (InterlockedCompareExchange(&g_crashing, 1, 0) != 0) {
        // The recorder itself faulted: end just it, so that the crashing thread goes on
        // to end the process with its own code.
        if (self == g_recorderThread) ExitThread(1);
        // Another thread is recording its crash and ends the process when it is done;
        // wait for that rather than end the process under its half-written record.
        if (self != g_crashThread) Sleep(kRecordWaitMs);
        return EXCEPTION_EXECUTE_HANDLER;
    }
    g_crashThread = self;
    g_exception = exception;
    HANDLE recorder = CreateThread(nullptr, kRecorderStackSize, RecorderMain, nullptr,
                                   STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
    if (recorder) {
        WaitForSingleObject(recorder, kRecordWaitMs);
        CloseHandle(recorder);
    } else {
        RecordCrash();
    }
    return EXCEPTION_EXECUTE_HANDLER;
}

// GCC's run-time ends an escaped C++ exception through std::terminate, whose default
// ends in abort(), and the C run-time's abort() tells the user in a message box. Raising
// a structured exception instead takes the crash filter's quiet road.
void TerminateQuietly() {
    RaiseException(kFatalAppExit, EXCEPTION_NONCONTINUABLE, 0, nullptr);
    TerminateProcess(GetCurrentProcess(), kFatalAppExit);
}

template <typename Setter>
Setter CrtExport(HMODULE crt, const char* name, Setter fallback) noexcept {
    FARPROC proc = crt ? GetProcAddress(crt, name) : nullptr;
    // Through void(*)() because that cast between function types is the one GCC accepts
    // without a warning.
    return proc ? reinterpret_cast<Setter>(reinterpret_cast<void (*)()>(proc)) : fallback;
}

}  // namespace

CrtHandlerSetters ResolveCrtHandlerSetters() noexcept {
    HMODULE crt = GetModuleHandleW(L"msvcrt.dll");
    CrtHandlerSetters setters;
    setters.setInvalidParameter =
        CrtExport(crt, "_set_invalid_parameter_handler", &_set_invalid_parameter_handler);
    setters.setPureCall = CrtExport(crt, "_set_purecall_handler", &_set_purecall_handler);
    return setters;
}

CrashGuard::CrashGuard() noexcept : m_setters(ResolveCrtHandlerSetters()) {
    SetErrorMode(SEM_NOGPFAULTERRORBOX);
    m_previousFilter = SetUnhandledExceptionFilter(CrashFilter);
    m_previousInvalidParameter = m_setters.setInvalidParameter(IgnoreInvalidParameter);
    m_previousPureCall = m_setters.setPureCall(IgnorePureCall);
    m_previousTerminate = std::set_terminate(TerminateQuietly);
    // Resolved now, so that a crash does not have to ask the shell.
    if (g_defaultFolder[0] == L'\0') DefaultCrashRecordFolder(g_defaultFolder, MAX_PATH);
}

CrashGuard::~CrashGuard() {
    SetErrorMode(0);
    SetUnhandledExceptionFilter(m_previousFilter);
    m_setters.setInvalidParameter(m_previousInvalidParameter);
    m_setters.setPureCall(m_previousPureCall);
    std::set_terminate(m_previousTerminate);
}

bool CrashGuard::SetRecordFolder(const wchar_t* folder) noexcept {
    if (!folder) folder = L"";
    if (lstrlenW(folder) >= MAX_PATH) return false;
    lstrcpynW(g_recordFolder, folder, MAX_PATH);
    return true;
}

}  // namespace app
