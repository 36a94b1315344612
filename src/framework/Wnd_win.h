#pragma once
// A window handle with the few helpers the dialogs use. A window that an object of ours
// subclasses sends its messages to the object's WindowProc first; what the object leaves
// goes to the window's own procedure. A parent hands the notifications of its controls
// (commands, notifications, owner drawing and colours) to the control's object first.

#include <windows.h>

#include <string>

namespace framework {

class CWnd {
public:
    CWnd() = default;
    explicit CWnd(HWND hwnd) : m_hWnd(hwnd) {}
    // A subclassed window that outlives its object gets its own procedure back.
    virtual ~CWnd();
    CWnd(const CWnd&) = delete;
    CWnd& operator=(const CWnd&) = delete;

    HWND GetSafeHwnd() const { return m_hWnd; }
    void Attach(HWND hwnd) { m_hWnd = hwnd; }
    HWND Detach() {
        HWND hwnd = m_hWnd;
        m_hWnd = nullptr;
        return hwnd;
    }

    // Routes the messages of `hwnd` through this object until the window is destroyed or
    // UnsubclassWindow. False when this object already has a window, `hwnd` is not a
    // window or another object of ours has it.
    bool SubclassWindow(HWND hwnd);
    // Subclasses the control `id` of `parent`.
    bool SubclassDlgItem(UINT id, CWnd* parent);
    // Gives the window its own procedure back and lets go of it; returns the window.
    HWND UnsubclassWindow();
    // Creates a child window and subclasses it; false when either fails (no window is
    // left behind then).
    bool CreateEx(DWORD exStyle, const wchar_t* className, const wchar_t* text, DWORD style,
                  const RECT& rect, HWND parent, UINT id);
    // The object subclassing `hwnd`, or null.
    static CWnd* FromHandlePermanent(HWND hwnd);

    // Offers the control a notification its parent received from it (WM_COMMAND,
    // WM_NOTIFY, WM_DRAWITEM, WM_CTLCOLOR*); true when the control handled it, with the
    // parent's answer in `result`. The default leaves it to the parent.
    virtual bool OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
    // Called by a parent for a notification it received: offers it to the control it came
    // from when that control is one of ours. True when the control handled it.
    static bool ReflectChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);

    std::wstring GetText() const;
    void SetText(const std::wstring& text) const { ::SetWindowTextW(m_hWnd, text.c_str()); }
    void SetFont(HFONT font, bool redraw = true) const {
        SendMessageW(m_hWnd, WM_SETFONT, reinterpret_cast<WPARAM>(font), redraw ? TRUE : FALSE);
    }
    void SetIcon(HICON icon, bool big) const {
        SendMessageW(m_hWnd, WM_SETICON, big ? ICON_BIG : ICON_SMALL,
                     reinterpret_cast<LPARAM>(icon));
    }
    HWND GetDlgItem(int id) const { return ::GetDlgItem(m_hWnd, id); }

    HWND m_hWnd = nullptr;

protected:
    // Every message of a subclassed window. The default offers a child's notification to
    // the child, then calls Default.
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    // The window's own procedure.
    LRESULT Default(UINT message, WPARAM wParam, LPARAM lParam);
    // Called once the window is gone (after WM_NCDESTROY) and the object let go of it.
    virtual void PostNcDestroy() {}

private:
    static LRESULT CALLBACK RoutingProc(HWND hwnd, UINT message, WPARAM wParam,
                                        LPARAM lParam) noexcept;

    WNDPROC m_superProc = nullptr;
};

}  // namespace framework
