#pragma once
// The process-wide crash guard. The program holds one with static storage duration, so
// that it is in place before the application starts and put back after it has ended.
// While it lives, no fault ends in a system dialog: an unhandled structured exception on
// any thread is recorded and ends the process at once, with the exception code as exit
// code; invalid arguments to run-time functions and pure virtual calls are silenced.

#include <windows.h>

#include <exception>
#include <stdlib.h>

namespace app {

// Exit code of a process that the guard ends because std::terminate was called (an
// escaped C++ exception; with GCC's run-time also a pure virtual call). It is the
// system's "fatal application exit" status.
constexpr DWORD kFatalAppExit = 0x40000015;

// The run-time setters the guard installs its handlers with: msvcrt.dll's own where it
// exports them (its argument checks consult only its own handlers), else the import
// library's.
struct CrtHandlerSetters {
    _invalid_parameter_handler(__cdecl* setInvalidParameter)(_invalid_parameter_handler);
    _purecall_handler(__cdecl* setPureCall)(_purecall_handler);
};
CrtHandlerSetters ResolveCrtHandlerSetters() noexcept;

class CrashGuard {
public:
    CrashGuard() noexcept;
    ~CrashGuard();
    CrashGuard(const CrashGuard&) = delete;
    CrashGuard& operator=(const CrashGuard&) = delete;

    // Folder for crash records in place of "<user's application data>\Pelbo\Crashes";
    // null or empty goes back to that folder. For tests and tools, set before a crash.
    // Returns false, changing nothing, when the path is too long for a record path.
    static bool SetRecordFolder(const wchar_t* folder) noexcept;

private:
    CrtHandlerSetters m_setters;
    LPTOP_LEVEL_EXCEPTION_FILTER m_previousFilter = nullptr;
    _invalid_parameter_handler m_previousInvalidParameter = nullptr;
    _purecall_handler m_previousPureCall = nullptr;
    std::terminate_handler m_previousTerminate = nullptr;
};

}  // namespace app
