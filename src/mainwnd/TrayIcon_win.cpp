#include "mainwnd/TrayIcon_win.h"

#include <shellapi.h>

#include <cwchar>

#include "res/resource.h"

namespace mainwnd {

namespace {

// The size of the structure the shell has understood since version 6 of its controls, on
// 32-bit Windows.
constexpr DWORD kNotifyIconDataSize = 956;
static_assert(kNotifyIconDataSize <= sizeof(NOTIFYICONDATAW), "the structure holds what we claim");

NOTIFYICONDATAW IconData(HWND window) {
    NOTIFYICONDATAW data = {};
    data.cbSize = kNotifyIconDataSize;
    data.hWnd = window;
    data.uID = 0;
    return data;
}

// Copies as much of `text` as `size` units hold with the terminator, never half of a
// surrogate pair.
template <std::size_t size>
void CopyCut(wchar_t (&field)[size], const std::wstring& text) {
    std::size_t count = text.size() < size - 1 ? text.size() : size - 1;
    if (count < text.size() && count > 0 && IS_HIGH_SURROGATE(text[count - 1])) --count;
    text.copy(field, count);
    field[count] = L'\0';
}

}  // namespace

void TrayIcon::Attach(HWND window, UINT callbackMessage, std::wstring tip) {
    m_window = window;
    m_callbackMessage = callbackMessage;
    m_tip = std::move(tip);
}

bool TrayIcon::Add() {
    if (m_present) return true;
    if (!m_window || m_retired) return false;
    NOTIFYICONDATAW data = IconData(m_window);
    data.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    data.uCallbackMessage = m_callbackMessage;
    // A shared resource icon: the system keeps it, nothing to free.
    data.hIcon = LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDI_APP));
    wcsncpy(data.szTip, m_tip.c_str(), 127);
    data.szTip[127] = L'\0';
    data.uTimeout = 100;
    m_present = Shell_NotifyIconW(NIM_ADD, &data) != FALSE;
    return m_present;
}

bool TrayIcon::ShowBalloon(const std::wstring& title, const std::wstring& text) {
    if (!Add()) return false;
    NOTIFYICONDATAW data = IconData(m_window);
    data.uFlags = NIF_INFO;
    CopyCut(data.szInfoTitle, title);
    CopyCut(data.szInfo, text);
    data.dwInfoFlags = NIIF_INFO;
    data.uTimeout = 20000;  // the shell keeps it up at least while the user is away
    return Shell_NotifyIconW(NIM_MODIFY, &data) != FALSE;
}

void TrayIcon::Restore() {
    if (!m_present) return;
    m_present = false;
    Add();
}

void TrayIcon::Retire() {
    Delete();
    m_retired = true;
}

void TrayIcon::Delete() {
    if (!m_present) return;
    NOTIFYICONDATAW data = IconData(m_window);
    Shell_NotifyIconW(NIM_DELETE, &data);
    m_present = false;
}

}  // namespace mainwnd
