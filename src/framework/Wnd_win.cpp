/*
 * Attaches a CWnd object to a window by swapping in RoutingProc and storing the object and the
 * replaced procedure as window properties. RoutingProc finds the object through the property and
 * runs its WindowProc under GuardMessage. On WM_NCDESTROY it detaches before passing the message
 * on. WindowProc first reflects child notifications to the children's own objects through
 * OnChildNotify, then falls back to Default, which calls the replaced procedure.
 */
#include "framework/Wnd_win.h"

#include "framework/WinApp_win.h"

namespace framework {

namespace {

// The object of a subclassed window, and the procedure it replaced. The procedure stays
// with the window after the object let go while another procedure was chained after ours,
// so that the chain still ends in the window's own procedure.
const wchar_t* const kObjectProperty = L"Pelbo.CWnd";
const wchar_t* const kSuperProperty = L"Pelbo.CWnd.Super";

// The sender is the control handle in lParam for WM_COMMAND and the WM_CTLCOLOR messages, the
// NMHDR sender for WM_NOTIFY, and the item window for WM_DRAWITEM unless it comes from a menu. A
// menu or accelerator WM_COMMAND has lParam 0 and yields null.
HWND NotifyingChild(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_COMMAND:
            return reinterpret_cast<HWND>(lParam);
        case WM_NOTIFY: {
            const auto* header = reinterpret_cast<const NMHDR*>(lParam);
            return header ? header->hwndFrom : nullptr;
        }
        case WM_DRAWITEM: {
            const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
            return wParam != 0 && item && item->CtlType != ODT_MENU ? item->hwndItem : nullptr;
        }
        case WM_CTLCOLORBTN:
        case WM_CTLCOLOREDIT:
        case WM_CTLCOLORLISTBOX:
        case WM_CTLCOLORSCROLLBAR:
        case WM_CTLCOLORSTATIC:
            return reinterpret_cast<HWND>(lParam);
        default:
            return nullptr;
    }
}

}  // namespace

CWnd::~CWnd() {
    // Detaches only while still subclassed; after WM_NCDESTROY m_superProc is already null.
    if (m_superProc && m_hWnd && IsWindow(m_hWnd)) UnsubclassWindow();
}

CWnd* CWnd::FromHandlePermanent(HWND hwnd) {
    return hwnd ? static_cast<CWnd*>(GetPropW(hwnd, kObjectProperty)) : nullptr;
}

bool CWnd::SubclassWindow(HWND hwnd) {
    if (m_hWnd || !hwnd || !IsWindow(hwnd) || FromHandlePermanent(hwnd)) return false;
    // The object property is set before the procedure is swapped, so the object is found on the
    // first routed message.
    if (!SetPropW(hwnd, kObjectProperty, this)) return false;
    m_hWnd = hwnd;
    // SetWindowLongPtrW returns zero both on failure and for a zero old value, so the error code
    // is cleared first and then checked.
    SetLastError(0);
    const auto previous = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CWnd::RoutingProc)));
    if (!previous && GetLastError() != 0) {
        RemovePropW(hwnd, kObjectProperty);
        m_hWnd = nullptr;
        return false;
    }
    m_superProc = previous;
    // The procedure is also stored on the window, so the chain still works after the object
    // detaches.
    SetPropW(hwnd, kSuperProperty, reinterpret_cast<HANDLE>(previous));
    return true;
}

bool CWnd::SubclassDlgItem(UINT id, CWnd* parent) {
    if (!parent || !parent->m_hWnd) return false;
    return SubclassWindow(::GetDlgItem(parent->m_hWnd, static_cast<int>(id)));
}

HWND CWnd::UnsubclassWindow() {
    HWND hwnd = m_hWnd;
    if (!hwnd || !m_superProc) return nullptr;
    const auto current = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(hwnd, GWLP_WNDPROC));
    // The procedure is restored only while ours is still on top. Otherwise a later subclass would
    // be cut out, so the Super property stays and RoutingProc keeps forwarding to it.
    if (current == &CWnd::RoutingProc) {
        SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_superProc));
        RemovePropW(hwnd, kSuperProperty);
    }
    RemovePropW(hwnd, kObjectProperty);
    m_superProc = nullptr;
    m_hWnd = nullptr;
    return hwnd;
}

bool CWnd::CreateEx(DWORD exStyle, const wchar_t* className, const wchar_t* text, DWORD style,
                    const RECT& rect, HWND parent, UINT id) {
    if (m_hWnd) return false;
    HWND hwnd = CreateWindowExW(exStyle, className, text, style, rect.left, rect.top,
                                rect.right - rect.left, rect.bottom - rect.top, parent,
                                reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)),
                                GetModuleHandleW(nullptr), nullptr);
    if (!hwnd) return false;
    if (!SubclassWindow(hwnd)) {
        // A window that cannot be subclassed is destroyed, so none is left without its object.
        DestroyWindow(hwnd);
        return false;
    }
    return true;
}

std::wstring CWnd::GetText() const {
    int length = GetWindowTextLengthW(m_hWnd);
    if (length <= 0) return {};
    // Room for the terminating zero. The string is then cut to what was actually copied, since the
    // text may shrink between the two calls.
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    int copied = ::GetWindowTextW(m_hWnd, &text[0], length + 1);
    text.resize(copied > 0 ? static_cast<size_t>(copied) : 0);
    return text;
}

bool CWnd::OnChildNotify(UINT, WPARAM, LPARAM, LRESULT*) { return false; }

bool CWnd::ReflectChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    CWnd* child = FromHandlePermanent(NotifyingChild(message, wParam, lParam));
    if (!child) return false;
    LRESULT ignored = 0;
    // A local result stands in when the caller passes null.
    return child->OnChildNotify(message, wParam, lParam, result ? result : &ignored);
}

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    LRESULT result = 0;
    if (ReflectChildNotify(message, wParam, lParam, &result)) return result;
    return Default(message, wParam, lParam);
}

LRESULT CWnd::Default(UINT message, WPARAM wParam, LPARAM lParam) {
    if (!m_superProc) return DefWindowProcW(m_hWnd, message, wParam, lParam);
    return CallWindowProcW(m_superProc, m_hWnd, message, wParam, lParam);
}

LRESULT CALLBACK CWnd::RoutingProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) noexcept {
    CWnd* self = FromHandlePermanent(hwnd);
    // With no object, the window was detached while another subclass still chains through us. The
    // stored procedure is forwarded to, and its property goes on the window's last message.
    if (!self) {
        auto super = reinterpret_cast<WNDPROC>(GetPropW(hwnd, kSuperProperty));
        if (message == WM_NCDESTROY) RemovePropW(hwnd, kSuperProperty);
        return super ? CallWindowProcW(super, hwnd, message, wParam, lParam)
                     : DefWindowProcW(hwnd, message, wParam, lParam);
    }
    MSG msg = {hwnd, message, wParam, lParam, 0, {0, 0}};
    // An exception from the handler goes to the application object, and the message returns 0.
    const LRESULT result = GuardMessage(msg, 0, [&]() -> LRESULT {
        if (message != WM_NCDESTROY) return self->WindowProc(message, wParam, lParam);
        // The object lets go before the window's own procedure sees its last message, so
        // nothing reaches the object once the window is gone.
        WNDPROC super = self->m_superProc;
        self->UnsubclassWindow();
        self->PostNcDestroy();
        return super ? CallWindowProcW(super, hwnd, message, wParam, lParam)
                     : DefWindowProcW(hwnd, message, wParam, lParam);
    });
    return result;
}

}  // namespace framework
