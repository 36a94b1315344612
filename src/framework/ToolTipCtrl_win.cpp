/*
 * Wraps a common-controls tooltip window made for one owner. Each tool call builds a TOOLINFOW
 * that names the owner plus either a child window (by handle) or an owner rectangle (by id), then
 * sends it as a tooltip message. ToolInfo, Add, Update and Text share that record, so a tool added
 * one way must be deleted, updated or read the same way. Tips appear only for mouse messages
 * passed in through RelayEvent.
 */
#include "framework/ToolTipCtrl_win.h"

#include <commctrl.h>

#include <vector>

namespace framework {

namespace {

// The record every version of the common controls accepts.
const UINT kToolInfoSize = TTTOOLINFOW_V2_SIZE;
// Longer texts are cut when read back.
constexpr size_t kMaxTipText = 1024;

// Covers client and non-client mouse messages and both leave messages; WM_KEYDOWN, for example,
// falls outside every range and gives false.
bool IsMouseMessage(UINT message) {
    return (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST) ||
           (message >= WM_NCMOUSEMOVE && message <= WM_NCXBUTTONDBLCLK) ||
           message == WM_MOUSELEAVE || message == WM_NCMOUSELEAVE;
}

}  // namespace

CToolTipCtrl::~CToolTipCtrl() { DestroyToolTip(); }

bool CToolTipCtrl::Create(HWND owner, DWORD style) {
    // A second Create fails so the existing tooltip is kept. The common-control classes are
    // registered first because the tooltip class must exist before CreateWindowExW.
    if (m_hWnd || !owner) return false;
    INITCOMMONCONTROLSEX classes = {sizeof(classes), ICC_WIN95_CLASSES};
    InitCommonControlsEx(&classes);
    // As an owned window the tooltip stays above its owner and is destroyed along with it.
    m_hWnd = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | style,
                             CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, owner,
                             nullptr, GetModuleHandleW(nullptr), nullptr);
    if (!m_hWnd) return false;
    m_owner = owner;
    return true;
}

void CToolTipCtrl::DestroyToolTip() {
    // IsWindow skips a tooltip already destroyed with its owner. Both handles are cleared either
    // way, so Create can run again.
    if (m_hWnd && IsWindow(m_hWnd)) DestroyWindow(m_hWnd);
    m_hWnd = nullptr;
    m_owner = nullptr;
}

TOOLINFOW CToolTipCtrl::ToolInfo(HWND tool, UINT_PTR id, bool isWindow) const {
    TOOLINFOW info = {};
    info.cbSize = kToolInfoSize;
    // hwnd is always the owner. uId is the tool's handle with TTF_IDISHWND for window tools, or
    // the numeric id for rectangle tools. No TTF_SUBCLASS is set, which is why mouse messages must
    // be relayed.
    info.hwnd = m_owner;
    info.uFlags = isWindow ? TTF_IDISHWND : 0;
    info.uId = isWindow ? reinterpret_cast<UINT_PTR>(tool) : id;
    return info;
}

bool CToolTipCtrl::Add(TOOLINFOW& info, const std::wstring& text) {
    if (!m_hWnd) return false;
    // The tooltip keeps its own copy of the text.
    info.lpszText = const_cast<wchar_t*>(text.c_str());
    return SendMessageW(m_hWnd, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&info)) != FALSE;
}

bool CToolTipCtrl::AddTool(HWND tool, const std::wstring& text) {
    if (!tool) return false;
    TOOLINFOW info = ToolInfo(tool, 0, true);
    return Add(info, text);
}

bool CToolTipCtrl::AddTool(UINT id, const RECT& rect, const std::wstring& text) {
    TOOLINFOW info = ToolInfo(nullptr, id, false);
    // The rectangle is in the owner's client coordinates; SetToolRect moves it later.
    info.rect = rect;
    return Add(info, text);
}

void CToolTipCtrl::DelTool(HWND tool) {
    if (!m_hWnd) return;
    TOOLINFOW info = ToolInfo(tool, 0, true);
    SendMessageW(m_hWnd, TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&info));
}

void CToolTipCtrl::DelTool(UINT id) {
    if (!m_hWnd) return;
    TOOLINFOW info = ToolInfo(nullptr, id, false);
    SendMessageW(m_hWnd, TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&info));
}

void CToolTipCtrl::SetToolRect(UINT id, const RECT& rect) {
    if (!m_hWnd) return;
    TOOLINFOW info = ToolInfo(nullptr, id, false);
    info.rect = rect;
    SendMessageW(m_hWnd, TTM_NEWTOOLRECTW, 0, reinterpret_cast<LPARAM>(&info));
}

void CToolTipCtrl::Update(TOOLINFOW& info, const std::wstring& text) {
    if (!m_hWnd) return;
    // The pointer only has to live through the SendMessageW call, while the caller's string is in
    // scope.
    info.lpszText = const_cast<wchar_t*>(text.c_str());
    SendMessageW(m_hWnd, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&info));
}

void CToolTipCtrl::UpdateTipText(const std::wstring& text, HWND tool) {
    TOOLINFOW info = ToolInfo(tool, 0, true);
    Update(info, text);
}

void CToolTipCtrl::UpdateTipText(const std::wstring& text, UINT id) {
    TOOLINFOW info = ToolInfo(nullptr, id, false);
    Update(info, text);
}

std::wstring CToolTipCtrl::Text(TOOLINFOW& info) const {
    if (!m_hWnd) return {};
    // Reads into a fixed buffer whose size goes in wParam. The last character is forced to zero,
    // so a longer tip comes back as its first 1023 characters. For an unknown tool the buffer
    // stays zeroed and the result is empty.
    std::vector<wchar_t> buffer(kMaxTipText, L'\0');
    info.lpszText = buffer.data();
    SendMessageW(m_hWnd, TTM_GETTEXTW, buffer.size(), reinterpret_cast<LPARAM>(&info));
    buffer.back() = L'\0';
    return buffer.data();
}

std::wstring CToolTipCtrl::GetText(HWND tool) const {
    TOOLINFOW info = ToolInfo(tool, 0, true);
    return Text(info);
}

std::wstring CToolTipCtrl::GetText(UINT id) const {
    TOOLINFOW info = ToolInfo(nullptr, id, false);
    return Text(info);
}

void CToolTipCtrl::RelayEvent(const MSG* message) {
    if (!m_hWnd || !message || !IsMouseMessage(message->message)) return;
    // TTM_RELAYEVENT takes a non-const MSG pointer, so a copy is sent.
    MSG copy = *message;
    SendMessageW(m_hWnd, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&copy));
}

void CToolTipCtrl::Activate(bool active) {
    if (m_hWnd) SendMessageW(m_hWnd, TTM_ACTIVATE, active ? TRUE : FALSE, 0);
}

void CToolTipCtrl::SetDelayTime(DWORD which, int milliseconds) {
    // MAKELPARAM keeps only the low 16 bits of milliseconds.
    if (m_hWnd) SendMessageW(m_hWnd, TTM_SETDELAYTIME, which, MAKELPARAM(milliseconds, 0));
}

}  // namespace framework
