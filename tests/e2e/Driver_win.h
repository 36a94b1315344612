#pragma once
// What an end-to-end scenario does to the program from outside: start it, find its
// windows and message boxes, press their buttons, take screenshots, read the stand-in
// player's journal, send the player injections and count the program's GUI objects.

#include <windows.h>

#include <functional>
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
    // Starts it on a named desktop of the window station (under Wine a desktop window of
    // its own, sized by HKCU\Software\Wine\Explorer\Desktops, value `desktop`).
    bool StartOnDesktop(const std::wstring& exe, const std::wstring& desktop);
    // True when the process ended within the time; its exit code goes to `exitCode`.
    bool WaitForExit(DWORD timeoutMs, DWORD* exitCode = nullptr);
    bool Running() const;
    void Kill();
    DWORD Id() const { return m_info.dwProcessId; }
    HANDLE Handle() const { return m_info.hProcess; }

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
// Saves an area of the screen (clipped to it) as a 24-bit BMP file.
bool SaveScreenArea(const RECT& area, const std::wstring& path);

// Files and folders.
std::wstring ExecutableFolder();  // with a trailing backslash
// The program folder the build assembles beside the test programs (a full path with a
// trailing backslash) and the program in it.
std::wstring ProgramFolder();
std::wstring ProgramExe();
// The release client, built beside the development one in a program folder of its own.
std::wstring ReleaseProgramExe();
// Where scenarios save their screenshots (created when missing), with a trailing backslash.
std::wstring ScreenshotFolder();
bool CopyFolder(const std::wstring& from, const std::wstring& to,
                const std::vector<std::wstring>& leaveOut = {});
void DeleteFolder(const std::wstring& path);
std::wstring SpecialFolder(int csidl);
std::wstring TempFolder(const std::wstring& name);  // a fresh empty folder

// Runs this process's messages until `done` holds or the time is over; returns `done()`.
bool WaitUntil(const std::function<bool()>& done, DWORD timeoutMs);

// Posts a message to the thread that owns `window` rather than to the window itself.
bool PostToWindowThread(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// What another process may throw at the program's private messages: every number in
// [first, last], each with garbage parameters (null, small numbers, unmapped and
// kernel-range addresses, and `inside`, an address in the program's own memory, in either
// parameter and in both), posted and sent to `window` and posted to its thread. `skip`
// leaves out pairs that mean something by contract (a close request, for instance).
struct GarbageThrown {
    int posted = 0;
    int sent = 0;        // answered within the time
    int sendFailed = 0;  // not answered: the program hung or went
};
GarbageThrown ThrowGarbageMessages(
    HWND window, UINT first, UINT last, ULONG_PTR inside,
    const std::function<bool(UINT message, WPARAM wParam, LPARAM lParam)>& skip = {});

// Makes `window` the foreground window, so that keyboard input goes to it; true when it is.
bool BringToFront(HWND window, DWORD timeoutMs);

// Presses the keys of a chord in order, then lets them go in reverse order, as real input
// (it goes to the foreground window). True when the system took every key event.
bool PressChord(const std::vector<WORD>& keys);

// The child window of `parent` (at any depth) with this control id, or null.
HWND FindDescendant(HWND parent, int controlId);

// True when the shell's notification area holds the icon (`owner`, `id`): a modification
// that changes nothing succeeds only for an icon that exists.
bool TrayIconExists(HWND owner, UINT id);

// The stand-in player's journal. Constructing one names a fresh file in the temporary
// folder in this process's environment, so that a program started afterwards (which
// inherits the environment) journals into it; the destructor removes both.
class PlayerJournal {
public:
    struct Line {
        std::string object;  // "window#1", "core#1", "source#1"
        std::string text;    // the rest of the line, UTF-8
    };

    explicit PlayerJournal(const std::wstring& name);
    ~PlayerJournal();
    PlayerJournal(const PlayerJournal&) = delete;
    PlayerJournal& operator=(const PlayerJournal&) = delete;

    std::vector<Line> Lines() const;
    // Index of the first line at or after `from` whose object starts with `object` ("core",
    // "window", "source") and whose text equals `text`; Lines().size() when there is none.
    static size_t Find(const std::vector<Line>& lines, const std::string& object,
                       const std::string& text, size_t from = 0);
    // Waits for such a line; true when it came within the time.
    bool WaitFor(const std::string& object, const std::string& text, size_t from,
                 DWORD timeoutMs) const;
    // The whole journal from `from` on, one line each, for failure messages.
    static std::string Dump(const std::vector<Line>& lines, size_t from = 0);

private:
    std::wstring m_path;
};

// Hands the player window an injection (the verb and its fields) as player_inject does;
// true when the player carried it out.
bool InjectIntoPlayer(HWND player, const std::vector<std::wstring>& fields);

// GDI objects and USER objects of another process. GetGuiResources answers where it is
// implemented; where it is a stub that answers 0 (Wine 8), GDI objects are counted in the
// process's own GDI handle table and USER objects as the windows the process owns
// (top-level, children and message-only windows). -1 when a count could not be taken.
struct GuiObjects {
    long gdi = -1;
    long user = -1;
};
GuiObjects CountGuiObjects(HANDLE process, DWORD processId);

// --- Real mouse input and what the frame shows ----------------------------------------

// Moves the cursor to a screen point as real input; true when the cursor got there.
bool MouseMoveTo(POINT screen);
// True when the cursor is at the point; when it is not, moves it there again. Under Wine
// the X server now and then reports a move of its own a little later, which puts the
// cursor back where the move before the last one had left it: a wait that needs the
// cursor to stay put asks this in its condition.
bool HoldCursorAt(POINT screen);
// Presses or lets go of the left button where the cursor is, as real input.
bool MouseLeftDown();
bool MouseLeftUp();
// Moves there, presses and lets go.
bool MouseClick(POINT screen);
// Two clicks within the double-click time and distance.
bool MouseDoubleClick(POINT screen);

// The tooltip window a window of another process owns (class tooltips_class32), or null.
HWND FindOwnedTooltip(HWND owner);
// The visible dialogs (class #32770) a window of another process shows over itself.
std::vector<HWND> OwnedDialogs(HWND owner);
// The text of the tool (`toolWindow`, `toolId`) of a tooltip of another process, read
// through a buffer in that process; false when it could not be read.
bool ReadTooltipText(HANDLE process, HWND tooltip, HWND toolWindow, UINT_PTR toolId,
                     std::wstring& text);

// The window's region: its bounding box in window coordinates and whether the window's
// own top-left pixel lies in it (false for rounded corners). False when the window has none.
struct WindowRegion {
    RECT box = {};
    bool topLeftInside = false;
    bool bottomRightInside = false;
};
bool ReadWindowRegion(HWND window, WindowRegion& region);

// WaitForWindow for the top-level windows of another desktop.
HWND WaitForWindowOnDesktop(const std::wstring& desktop, const std::wstring& title, DWORD timeoutMs,
                            DWORD processId = 0);

}  // namespace e2e
