#pragma once
// Dialogs built from resource templates: a static procedure finds the object, routes
// each message to a small handler and keeps exceptions inside the application's guard.

#include <windows.h>

#include <string>

#include "framework/Wnd_win.h"

namespace framework {

class CDialog;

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
// Binds a member window object to the dialog's control.
void DDX_Control(CDataExchange& dx, int id, CWnd& control);

class CDialog : public CWnd {
public:
    explicit CDialog(UINT templateId, CWnd* parent = nullptr);
    ~CDialog() override;

    // Runs the dialog modally; returns the code given to EndDialog, or -1 when the dialog
    // could not be created.
    INT_PTR DoModal();
    void EndDialog(INT_PTR result);
    // Moves data to the controls (false) or from them into the members (true).
    bool UpdateData(bool saveAndValidate = true);

    UINT TemplateId() const { return m_templateId; }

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

private:
    static INT_PTR CALLBACK DialogProc(HWND hwnd, UINT message, WPARAM wParam,
                                       LPARAM lParam) noexcept;
    INT_PTR Route(UINT message, WPARAM wParam, LPARAM lParam);
    void CenterIfUnplaced();

    UINT m_templateId;
    CWnd* m_parent;
};

}  // namespace framework
