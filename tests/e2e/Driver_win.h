#pragma once
// What an end-to-end scenario does to the program from outside: start it, find its
// windows and message boxes, press their buttons, take screenshots.

#include <windows.h>

#include <string>
#include <vector>

namespace e2e {

class Process {
public:
    Process() = default;
    ~Process();
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;

    bool Start(const std::wstring& exe, const std::wstring& arguments = L"");
    // True when the process ended within the time; its exit code goes to `exitCode`.
    bool WaitForExit(DWORD timeoutMs, DWORD* exitCode = nullptr);
    bool Running() const;
    void Kill();
    DWORD Id() const { return m_info.dwProcessId; }

private:
    PROCESS_INFORMATION m_info = {};
};

// Waits for a top-level window with exactly this title (hidden ones count too).
HWND WaitForWindow(const std::wstring& title, DWORD timeoutMs, DWORD processId = 0);

struct MessageBoxInfo {
    HWND hwnd;
    std::wstring caption;
    std::wstring text;
};
// The visible message boxes (dialog class windows with a text control) of a process.
std::vector<MessageBoxInfo> FindMessageBoxes(DWORD processId);
std::vector<MessageBoxInfo> WaitForMessageBoxes(DWORD processId, DWORD timeoutMs);

// Presses a button of a dialog as a click would.
void ClickButton(HWND dialog, int buttonId);

std::wstring WindowText(HWND hwnd);

// Saves the whole screen as a 24-bit BMP file.
bool SaveScreenshot(const std::wstring& path);

// Files and folders.
std::wstring ExecutableFolder();  // with a trailing backslash
bool CopyFolder(const std::wstring& from, const std::wstring& to,
                const std::vector<std::wstring>& leaveOut = {});
void DeleteFolder(const std::wstring& path);
std::wstring SpecialFolder(int csidl);
std::wstring TempFolder(const std::wstring& name);  // a fresh empty folder

}  // namespace e2e
