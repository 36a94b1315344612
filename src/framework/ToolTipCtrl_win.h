#pragma once
// A tooltip window of its owner, with tools that are windows or rectangles of the owner's
// client area. It shows only for mouse messages relayed to it: the owner's dialog relays
// them in PreTranslateMessage, which the modal loop calls for every message.

#include <windows.h>
#include <commctrl.h>

#include <string>

#include "framework/Wnd_win.h"

namespace framework {

class CToolTipCtrl : public CWnd {
public:
    CToolTipCtrl() = default;
    // The tooltip window goes with its object.
    ~CToolTipCtrl() override;

    // Creates the tooltip window for `owner`; false when it exists already or cannot be
    // made.
    bool Create(HWND owner, DWORD style = TTS_ALWAYSTIP);
    // A tool that is the window `tool` (the owner itself, or one of its children).
    bool AddTool(HWND tool, const std::wstring& text);
    // A tool that is a rectangle of the owner's client area, known by `id`.
    bool AddTool(UINT id, const RECT& rect, const std::wstring& text);
    void DelTool(HWND tool);
    void DelTool(UINT id);
    void SetToolRect(UINT id, const RECT& rect);
    void UpdateTipText(const std::wstring& text, HWND tool);
    void UpdateTipText(const std::wstring& text, UINT id);
    // The tool's text; empty when there is no such tool.
    std::wstring GetText(HWND tool) const;
    std::wstring GetText(UINT id) const;

    // Hands the tooltip a mouse message of one of its tools' windows; any other message
    // is left alone.
    void RelayEvent(const MSG* message);
    void Activate(bool active);
    // `which` is TTDT_AUTOMATIC, TTDT_INITIAL, TTDT_AUTOPOP or TTDT_RESHOW.
    void SetDelayTime(DWORD which, int milliseconds);
    void DestroyToolTip();

    HWND Owner() const { return m_owner; }

private:
    TOOLINFOW ToolInfo(HWND tool, UINT_PTR id, bool isWindow) const;
    bool Add(TOOLINFOW& info, const std::wstring& text);
    void Update(TOOLINFOW& info, const std::wstring& text);
    std::wstring Text(TOOLINFOW& info) const;

    HWND m_owner = nullptr;
};

}  // namespace framework
