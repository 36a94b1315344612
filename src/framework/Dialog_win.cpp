/*
 * Runs dialogs from dialog resources with hosted COM controls. CreateFromTemplate loads the
 * template, takes out the class-id items and creates the window from the rewritten bytes;
 * WM_INITDIALOG then creates those controls through a container. DialogProc binds the object to
 * the window and routes messages to virtual handlers, while SubclassProc sees every message and
 * tears down on destruction. DoModal runs its own loop until EndDialog or the window's end stops
 * it; Create makes a modeless dialog that EndDialog destroys.
 */
#include "framework/Dialog_win.h"

#include <objbase.h>

#include <algorithm>
#include <new>

#include "framework/MessagePump_win.h"
#include "framework/OleControlContainer_win.h"
#include "framework/OleControlSite_win.h"
#include "framework/WinApp_win.h"

namespace framework {

namespace {

// Marks our dialog windows and finds their objects.
const wchar_t* const kDialogProperty = L"Pelbo.CDialog";

// The application's instance when there is one, otherwise the executable's, so templates resolve
// even without an application object.
HINSTANCE ResourceInstance() {
    HINSTANCE instance = AfxGetApp() ? AfxGetApp()->Instance() : nullptr;
    return instance ? instance : GetModuleHandleW(nullptr);
}

}  // namespace

// Saving copies the control's text into value, and loading writes value into the control; a
// missing control leaves both as they are.
void DDX_Text(CDataExchange& dx, int id, std::wstring& value) {
    HWND control = dx.Dialog().GetDlgItem(id);
    if (!control) return;
    CWnd wnd(control);
    if (dx.Saving()) {
        value = wnd.GetText();
    } else {
        wnd.SetText(value);
    }
}

// Binds the member only once: a member that already has a window is left alone, and when
// subclassing fails the handle is only attached.
void DDX_Control(CDataExchange& dx, int id, CWnd& control) {
    if (control.m_hWnd) return;
    HWND window = dx.Dialog().GetDlgItem(id);
    if (!control.SubclassWindow(window)) control.Attach(window);
}

CDialog::CDialog(UINT templateId, CWnd* parent) : m_templateId(templateId), m_parent(parent) {}

// Destroying a live window here runs WM_NCDESTROY, whose Unbind clears the window's links to this
// object.
CDialog::~CDialog() {
    if (m_hWnd && IsWindow(m_hWnd)) DestroyWindow(m_hWnd);
}

// Uses the property that Bind sets and Unbind removes, so it finds nothing before WM_INITDIALOG or
// after WM_NCDESTROY.
CDialog* CDialog::FromHandle(HWND window) {
    return window ? static_cast<CDialog*>(GetPropW(window, kDialogProperty)) : nullptr;
}

// One of our dialogs ends through its own EndDialog, so that a modal loop sees the result; any
// other window goes to the platform's EndDialog.
void EndDialogWindow(HWND window, INT_PTR result) {
    if (CDialog* dialog = CDialog::FromHandle(window)) {
        dialog->EndDialog(result);
    } else if (window) {
        ::EndDialog(window, result);
    }
}

// Bytes already in m_templateBytes take the place of the resource. Otherwise the RT_DIALOG
// resource with the template id is copied, and a missing or empty resource fails.
bool CDialog::LoadTemplate(std::vector<uint8_t>& bytes) const {
    if (!m_templateBytes.empty()) {
        bytes = m_templateBytes;
        return true;
    }
    HINSTANCE instance = ResourceInstance();
    HRSRC found = FindResourceW(instance, MAKEINTRESOURCEW(m_templateId), RT_DIALOG);
    HGLOBAL loaded = found ? LoadResource(instance, found) : nullptr;
    const void* data = loaded ? LockResource(loaded) : nullptr;
    const DWORD size = found ? SizeofResource(instance, found) : 0;
    if (!data || size == 0) return false;
    const uint8_t* begin = static_cast<const uint8_t*>(data);
    bytes.assign(begin, begin + size);
    return true;
}

bool CDialog::CreateFromTemplate(HWND owner) {
    std::vector<uint8_t> bytes;
    if (!LoadTemplate(bytes)) return false;
    // The platform cannot create the hosted controls: they leave the copy it gets and are
    // created when the dialog initialises.
    DialogTemplate parsed;
    // A template that does not parse goes to the platform unchanged, and one without hosted items
    // keeps its original bytes.
    if (ParseDialogTemplate(bytes.data(), bytes.size(), parsed)) {
        m_hostedItems = TakeClassIdItems(parsed);
        if (!m_hostedItems.empty()) bytes = WriteDialogTemplate(parsed);
    }
    // Route sets this during WM_INITDIALOG, inside the call below, when a hosted control could not
    // be made.
    m_createFailed = false;
    HWND window = CreateDialogIndirectParamW(
        ResourceInstance(), reinterpret_cast<const DLGTEMPLATE*>(bytes.data()), owner,
        &CDialog::DialogProc, reinterpret_cast<LPARAM>(this));
    // The items are needed only during WM_INITDIALOG, which runs inside
    // CreateDialogIndirectParamW.
    m_hostedItems.clear();
    if (!window) return false;
    // The window exists but its hosted controls do not, so it is destroyed and creation reports
    // failure.
    if (m_createFailed) {
        DestroyWindow(window);
        return false;
    }
    return true;
}

// Each item's class text is parsed into a CLSID, its rectangle is mapped from dialog units to
// pixels, a site comes from the overridable CreateControlSite, and the control is added. The first
// failure stops the rest.
bool CDialog::CreateHostedControls() {
    if (m_hostedItems.empty()) return true;
    m_container = std::make_unique<COleControlContainer>(m_hWnd);
    for (const DialogTemplateItem& item : m_hostedItems) {
        const std::wstring name(item.windowClass.text.begin(), item.windowClass.text.end());
        CLSID clsid = {};
        if (FAILED(CLSIDFromString(name.c_str(), &clsid))) return false;
        // An item with x 10, y 5, cx 50 and cy 14 gives 10,5,60,19 in dialog units before
        // MapDialogRect scales it.
        RECT rect = {item.x, item.y, item.x + item.cx, item.y + item.cy};
        MapDialogRect(m_hWnd, &rect);
        COleControlSite* site = nullptr;
        if (!CreateControlSite(m_container.get(), &site, item.id, clsid) || !site) return false;
        if (FAILED(m_container->AddControl(site, clsid, item.creationData, rect, item.id,
                                           item.style))) {
            return false;
        }
    }
    return true;
}

// Adds a control once the window exists, making the container on first use; the control gets no
// creation data. A site that cannot be made gives E_OUTOFMEMORY.
HRESULT CDialog::CreateHostedControl(REFCLSID clsid, UINT id, const RECT& rect, DWORD style) {
    if (!m_hWnd) return E_UNEXPECTED;
    if (!m_container) m_container = std::make_unique<COleControlContainer>(m_hWnd);
    COleControlSite* site = nullptr;
    if (!CreateControlSite(m_container.get(), &site, id, clsid) || !site) return E_OUTOFMEMORY;
    return m_container->AddControl(site, clsid, {}, rect, id, style);
}

// The default site for every control; an override can return a derived site for chosen ids or
// classes. A null from the nothrow new fails the callers' null check.
BOOL CDialog::CreateControlSite(COleControlContainer* container, COleControlSite** site, UINT,
                                REFCLSID) {
    if (site) *site = new (std::nothrow) COleControlSite(container);
    return TRUE;
}

IUnknown* CDialog::GetControlUnknown(int id) const {
    COleControlSite* site = GetControlSite(id);
    return site ? site->GetControlUnknown() : nullptr;
}

COleControlSite* CDialog::GetControlSite(int id) const {
    return m_container ? m_container->FindSite(static_cast<UINT>(id)) : nullptr;
}

// Returns -1 when a window already exists or creation fails before WM_INITDIALOG, otherwise the
// EndDialog result. The owner is disabled only if it was enabled, so an owner disabled elsewhere
// stays disabled.
INT_PTR CDialog::DoModal() {
    if (m_hWnd) return -1;
    HWND owner = m_parent ? m_parent->m_hWnd : nullptr;
    const bool enableOwner = owner && IsWindowEnabled(owner);
    if (enableOwner) EnableWindow(owner, FALSE);
    m_modal = true;
    m_modalEnded = false;
    m_modalResult = -1;
    if (CreateFromTemplate(owner)) RunModalLoop();
    // The window may already be gone, since a destroy during the loop runs Unbind, which clears
    // m_hWnd.
    HWND window = m_hWnd;
    if (window) {
        // Hidden before the owner is enabled and activated again, so the dialog does not stay in
        // front while it goes.
        SetWindowPos(window, nullptr, 0, 0, 0, 0,
                     SWP_HIDEWINDOW | SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE | SWP_NOZORDER);
    }
    // The owner comes back before the dialog goes, so that it is the one activated.
    if (enableOwner) EnableWindow(owner, TRUE);
    if (owner && window && GetActiveWindow() == window) SetActiveWindow(owner);
    if (window) DestroyWindow(window);
    m_modal = false;
    return m_modalResult;
}

void CDialog::RunModalLoop() {
    // A dialog that is not visible when its loop starts shows once its start-up messages
    // are done, unless it ended before. One that showed itself is left as it is then: a
    // hide that came meanwhile stays.
    bool showOnIdle = !IsWindowVisible(m_hWnd);
    // Unbind clears m_hWnd and sets the ended flag, so destroying the window also ends the loop.
    while (!m_modalEnded && m_hWnd) {
        MSG message;
        // PM_NOREMOVE only peeks: an empty queue means the start-up messages are done.
        if (showOnIdle && !PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE)) {
            showOnIdle = false;
            ShowWindow(m_hWnd, SW_SHOWNORMAL);
            continue;
        }
        const BOOL got = GetMessageW(&message, nullptr, 0, 0);
        if (got == -1) break;
        // WM_QUIT is posted again so that the loop outside this one also sees it and ends.
        if (got == 0) {
            PostQuitMessage(static_cast<int>(message.wParam));
            break;
        }
        PumpMessage(message, m_hWnd);
    }
}

// Makes a modeless dialog: a parent given here replaces the one from the constructor, and a dialog
// that already has a window returns false.
bool CDialog::Create(CWnd* parent) {
    if (m_hWnd) return false;
    if (parent) m_parent = parent;
    m_modal = false;
    return CreateFromTemplate(m_parent ? m_parent->m_hWnd : nullptr);
}

// A modeless dialog is destroyed at once. A modal one records the result; RunModalLoop then stops,
// and DoModal destroys the window.
void CDialog::EndDialog(INT_PTR result) {
    if (!m_hWnd) return;
    if (!m_modal) {
        DestroyWindow(m_hWnd);
        return;
    }
    m_modalResult = result;
    m_modalEnded = true;
    // Wakes the loop when the call came from outside a message it dispatched.
    PostMessageW(m_hWnd, WM_NULL, 0, 0);
}

// The container gets the message first; only when it declines does IsDialogMessageW handle the
// dialog's keys.
BOOL CDialog::PreTranslateMessage(MSG* message) {
    if (!message || !m_hWnd) return FALSE;
    if (m_container && m_container->PreTranslateMessage(message)) return TRUE;
    return IsDialogMessageW(m_hWnd, message);
}

// The saved procedure is the dialog window's own, which calls DialogProc in turn.
LRESULT CDialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    return CallWindowProcW(m_defaultProc, m_hWnd, message, wParam, lParam);
}

// DWLP_USER serves DialogProc, the property serves FromHandle, and the replaced window procedure
// makes every message pass SubclassProc. The old procedure is kept for WindowProc and Unbind.
void CDialog::Bind(HWND hwnd) {
    m_hWnd = hwnd;
    SetWindowLongPtrW(hwnd, DWLP_USER, reinterpret_cast<LONG_PTR>(this));
    SetPropW(hwnd, kDialogProperty, this);
    m_defaultProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CDialog::SubclassProc)));
}

// Reverses Bind and sets the ended flag, so that a modal loop stops when the window goes.
void CDialog::Unbind(HWND hwnd) {
    if (m_defaultProc) {
        SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_defaultProc));
    }
    m_defaultProc = nullptr;
    RemovePropW(hwnd, kDialogProperty);
    SetWindowLongPtrW(hwnd, DWLP_USER, 0);
    m_hWnd = nullptr;
    m_modalEnded = true;
}

// A template without a position of its own puts the dialog in the top-left corner; such
// a dialog is shown in the middle of its owner, or of the work area when it has none.
void CDialog::CenterIfUnplaced() {
    RECT rect;
    if (!GetWindowRect(m_hWnd, &rect)) return;
    HWND owner = GetWindow(m_hWnd, GW_OWNER);
    HMONITOR monitor = MonitorFromWindow(owner ? owner : m_hWnd, MONITOR_DEFAULTTOPRIMARY);
    MONITORINFO info = {};
    info.cbSize = sizeof(info);
    if (!GetMonitorInfoW(monitor, &info)) return;
    // Only a window at the top-left corner of the work area counts as unplaced: with the work area
    // at 0,0, a window at 0,0 is centred, and one at 10,0 is left where it is.
    if (rect.left != info.rcWork.left || rect.top != info.rcWork.top) return;
    RECT area = info.rcWork;
    if (owner && IsWindowVisible(owner) && !IsIconic(owner)) GetWindowRect(owner, &area);
    const LONG width = rect.right - rect.left;
    const LONG height = rect.bottom - rect.top;
    // An owner spanning 100 to 900 and a dialog 300 wide give x = 100 + (800 - 300) / 2 = 350.
    LONG x = area.left + ((area.right - area.left) - width) / 2;
    LONG y = area.top + ((area.bottom - area.top) - height) / 2;
    // Keep the caption on the work area, where it can be grabbed.
    x = std::max(info.rcWork.left, std::min(x, info.rcWork.right - width));
    y = std::max(info.rcWork.top, std::min(y, info.rcWork.bottom - height));
    SetWindowPos(m_hWnd, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// The result is true whatever DoDataExchange does.
bool CDialog::UpdateData(bool saveAndValidate) {
    CDataExchange dx(*this, saveAndValidate);
    DoDataExchange(dx);
    return true;
}

// Loads the members into the controls; returning TRUE lets the platform give focus to the first
// control.
BOOL CDialog::OnInitDialog() {
    UpdateData(false);
    return TRUE;
}

void CDialog::DoDataExchange(CDataExchange&) {}

// Saves the controls into the members before ending with IDOK.
void CDialog::OnOK() {
    UpdateData(true);
    EndDialog(IDOK);
}

void CDialog::OnCancel() { EndDialog(IDCANCEL); }

bool CDialog::OnCommand(UINT, UINT, HWND) { return false; }

HBRUSH CDialog::OnCtlColor(HDC, HWND, UINT) { return nullptr; }

bool CDialog::OnMessage(UINT, WPARAM, LPARAM, LRESULT&) { return false; }

// WM_INITDIALOG carries the object in the last argument of CreateDialogIndirectParamW; earlier
// messages find nothing in DWLP_USER and return FALSE for default handling.
INT_PTR CALLBACK CDialog::DialogProc(HWND hwnd, UINT message, WPARAM wParam,
                                     LPARAM lParam) noexcept {
    CDialog* self = nullptr;
    if (message == WM_INITDIALOG) {
        self = reinterpret_cast<CDialog*>(lParam);
        self->Bind(hwnd);
    } else {
        self = reinterpret_cast<CDialog*>(GetWindowLongPtrW(hwnd, DWLP_USER));
    }
    if (!self) return FALSE;
    MSG msg = {hwnd, message, wParam, lParam, 0, {0, 0}};
    return static_cast<INT_PTR>(
        GuardMessage(msg, 0, [&]() -> LRESULT { return self->Route(message, wParam, lParam); }));
}

// Every message of the window passes here once the dialog is bound: the dialog's
// WindowProc first, then what must follow the default processing.
LRESULT CALLBACK CDialog::SubclassProc(HWND hwnd, UINT message, WPARAM wParam,
                                       LPARAM lParam) noexcept {
    // Messages before Bind or after Unbind have no object and get the platform's default dialog
    // procedure.
    CDialog* self = FromHandle(hwnd);
    if (!self) return DefDlgProcW(hwnd, message, wParam, lParam);
    MSG msg = {hwnd, message, wParam, lParam, 0, {0, 0}};
    const LRESULT result = GuardMessage(
        msg, 0, [&]() -> LRESULT { return self->WindowProc(message, wParam, lParam); });
    // The container is moved out first, so m_container is already null while Teardown runs and
    // nothing hands it messages.
    if (message == WM_DESTROY && self->m_container) {
        // The controls go while their windows still exist.
        std::unique_ptr<COleControlContainer> container = std::move(self->m_container);
        container->Teardown();
    }
    // Unbind comes after the default processing of WM_NCDESTROY, the last message the window gets.
    if (message == WM_NCDESTROY) self->Unbind(hwnd);
    return result;
}

// Notifications reflected to a child are handled there first. A WM_CTLCOLOR* result is a brush and
// is returned as it is; any other handled message answers through DWLP_MSGRESULT and TRUE.
INT_PTR CDialog::Route(UINT message, WPARAM wParam, LPARAM lParam) {
    LRESULT reflected = 0;
    if (ReflectChildNotify(message, wParam, lParam, &reflected)) {
        if (message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC) return reflected;
        SetWindowLongPtrW(m_hWnd, DWLP_MSGRESULT, reflected);
        return TRUE;
    }
    switch (message) {
        case WM_INITDIALOG: {
            // FALSE together with m_createFailed makes CreateFromTemplate destroy the new window.
            if (!CreateHostedControls()) {
                m_createFailed = true;
                return FALSE;
            }
            // Centring comes after OnInitDialog, so a window that the override moved away from the
            // corner keeps its place.
            BOOL result = OnInitDialog();
            CenterIfUnplaced();
            return result;
        }
        case WM_COMMAND: {
            UINT id = LOWORD(wParam);
            UINT code = HIWORD(wParam);
            // An OnCommand override that handles the id takes it before IDOK and IDCANCEL reach
            // OnOK and OnCancel.
            if (OnCommand(id, code, reinterpret_cast<HWND>(lParam))) return TRUE;
            if (id == IDOK) {
                OnOK();
                return TRUE;
            }
            if (id == IDCANCEL) {
                OnCancel();
                return TRUE;
            }
            return FALSE;
        }
        case WM_CTLCOLORSTATIC:
        case WM_CTLCOLORDLG:
        case WM_CTLCOLORBTN:
        case WM_CTLCOLOREDIT:
        case WM_CTLCOLORLISTBOX:
            // A null brush, which the default OnCtlColor returns, leaves the colours to the
            // platform's default handling.
            return reinterpret_cast<INT_PTR>(
                OnCtlColor(reinterpret_cast<HDC>(wParam), reinterpret_cast<HWND>(lParam), message));
        default: {
            LRESULT result = 0;
            if (!OnMessage(message, wParam, lParam, result)) return FALSE;
            // A dialog procedure hands message results back through DWLP_MSGRESULT.
            SetWindowLongPtrW(m_hWnd, DWLP_MSGRESULT, result);
            return TRUE;
        }
    }
}

}  // namespace framework
