#pragma once
// Dialogs built from resource templates: a static procedure finds the object, routes
// each message to a small handler and keeps exceptions inside the application's guard.
// Modal dialogs run our own message loop, so that every message passes
// PreTranslateMessage first; template items whose class is a class id become hosted
// ActiveX controls.

#include <windows.h>
#include <unknwn.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "framework/DialogTemplate.h"
#include "framework/Wnd_win.h"

namespace framework {

class CDialog;
class COleControlContainer;
class COleControlSite;

// Moves data between a dialog's controls and its members.
class CDataExchange {
public:
    CDataExchange(CDialog& dialog, bool saveAndValidate)
        : m_dialog(dialog), m_bSaveAndValidate(saveAndValidate) {}
    CDialog& Dialog() const { return m_dialog; }
    bool Saving() const { return m_bSaveAndValidate; }

private:
    CDialog& m_dialog;
    bool m_bSaveAndValidate;
};

void DDX_Text(CDataExchange& dx, int id, std::wstring& value);
// Binds a member window object to the dialog's control: the object subclasses it.
void DDX_Control(CDataExchange& dx, int id, CWnd& control);

class CDialog : public CWnd {
public:
    explicit CDialog(UINT templateId, CWnd* parent = nullptr);
    ~CDialog() override;

    // Runs the dialog modally: creates it, disables the owner and runs the message loop
    // until EndDialog, DestroyWindow or WM_QUIT. Returns the code given to EndDialog, or
    // -1 when the dialog could not be created or ended without one. A WM_QUIT is posted
    // again for the loop outside.
    INT_PTR DoModal();
    // Creates the dialog modelessly; it shows when its template says so or when shown.
    bool Create(CWnd* parent = nullptr);
    // A modal dialog leaves its loop with `result`; a modeless one is destroyed.
    void EndDialog(INT_PTR result);
    // Moves data to the controls (false) or from them into the members (true).
    bool UpdateData(bool saveAndValidate = true);
    // Uses these template bytes instead of the resource.
    void SetTemplate(std::vector<uint8_t> bytes) { m_templateBytes = std::move(bytes); }

    UINT TemplateId() const { return m_templateId; }
    bool IsModal() const { return m_modal; }

    // Called for every message meant for this dialog or its controls before it is
    // dispatched; TRUE when it was handled. The default offers keyboard messages to the
    // hosted control they are for, then lets IsDialogMessage handle the dialog keys.
    virtual BOOL PreTranslateMessage(MSG* message);

    // Creates a hosted control after the template's, through CreateControlSite as they
    // are; `rect` in client pixels.
    HRESULT CreateHostedControl(REFCLSID clsid, UINT id, const RECT& rect, DWORD style);

    // The hosted control with this id (no reference taken), or null.
    IUnknown* GetControlUnknown(int id) const;
    COleControlSite* GetControlSite(int id) const;

    // The dialog object of one of our dialog windows, or null.
    static CDialog* FromHandle(HWND window);

protected:
    virtual BOOL OnInitDialog();
    virtual void DoDataExchange(CDataExchange& dx);
    virtual void OnOK();
    virtual void OnCancel();
    // WM_COMMAND for controls, menus and accelerators; true when handled.
    virtual bool OnCommand(UINT id, UINT code, HWND control);
    // Colours of a control; null keeps the default ones.
    virtual HBRUSH OnCtlColor(HDC dc, HWND control, UINT message);
    // Any other message; set `result` and return true when handled.
    virtual bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);
    // The window procedure: the default runs the dialog's own handling and the default
    // processing. Overrides that act after the default processing call it first.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    // Makes the site for the hosted control `id` of class `clsid`. The default site
    // serves every control; *site stays null when it cannot be made. Returns TRUE.
    virtual BOOL CreateControlSite(COleControlContainer* container, COleControlSite** site, UINT id,
                                   REFCLSID clsid);

private:
    static INT_PTR CALLBACK DialogProc(HWND hwnd, UINT message, WPARAM wParam,
                                       LPARAM lParam) noexcept;
    static LRESULT CALLBACK SubclassProc(HWND hwnd, UINT message, WPARAM wParam,
                                         LPARAM lParam) noexcept;
    INT_PTR Route(UINT message, WPARAM wParam, LPARAM lParam);
    void Bind(HWND hwnd);
    void Unbind(HWND hwnd);
    bool LoadTemplate(std::vector<uint8_t>& bytes) const;
    bool CreateFromTemplate(HWND owner);
    bool CreateHostedControls();
    void RunModalLoop();
    void CenterIfUnplaced();

    UINT m_templateId;
    CWnd* m_parent;
    std::vector<uint8_t> m_templateBytes;
    WNDPROC m_defaultProc = nullptr;
    bool m_modal = false;
    bool m_modalEnded = false;
    INT_PTR m_modalResult = -1;
    bool m_createFailed = false;
    std::vector<DialogTemplateItem> m_hostedItems;  // while the window is being created
    std::unique_ptr<COleControlContainer> m_container;
};

// Ends the dialog of `window`: one of ours ends as EndDialog says, any other through the
// platform.
void EndDialogWindow(HWND window, INT_PTR result);

}  // namespace framework
