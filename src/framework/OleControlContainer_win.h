#pragma once
// The hosted ActiveX controls of one window: their sites by control id, the accelerator
// path into the control that has the focus, and the teardown of all of them.

#include <windows.h>

#include <cstdint>
#include <vector>

#include "framework/OleControlSite_win.h"

namespace framework {

class COleControlContainer {
public:
    explicit COleControlContainer(HWND window) : m_window(window) {}
    ~COleControlContainer();
    COleControlContainer(const COleControlContainer&) = delete;
    COleControlContainer& operator=(const COleControlContainer&) = delete;

    HWND Window() const { return m_window; }

    // Takes over the site's first reference and creates its control; on failure the site
    // is released and the result returned.
    HRESULT AddControl(COleControlSite* site, REFCLSID clsid, const std::vector<uint8_t>& persisted,
                       const RECT& rect, UINT id, DWORD style);

    COleControlSite* FindSite(UINT id) const;
    // The site whose control window is `window` or holds it.
    COleControlSite* SiteOfWindow(HWND window) const;
    // Keyboard messages for a hosted control go to that control first; true when it
    // consumed the message.
    bool PreTranslateMessage(MSG* message);

    // Destroys every control and releases the sites, last created first.
    void Teardown();

private:
    HWND m_window;
    std::vector<COleControlSite*> m_sites;  // one reference each
};

}  // namespace framework
