/*
 * Keeps the sites of one window's hosted controls in creation order, each holding one reference.
 * Keyboard messages go to the site whose control window holds the target. Teardown releases the
 * sites last-first, and it also runs from the destructor.
 */
#include "framework/OleControlContainer_win.h"

namespace framework {

COleControlContainer::~COleControlContainer() { Teardown(); }

HRESULT COleControlContainer::AddControl(COleControlSite* site, REFCLSID clsid,
                                         const std::vector<uint8_t>& persisted, const RECT& rect,
                                         UINT id, DWORD style) {
    // A null site means it could not be allocated, so no control is attempted.
    if (!site) return E_OUTOFMEMORY;
    HRESULT hr = site->CreateControl(clsid, persisted, rect, id, style);
    if (FAILED(hr)) {
        site->InternalRelease();
        return hr;
    }
    m_sites.push_back(site);
    return S_OK;
}

COleControlSite* COleControlContainer::FindSite(UINT id) const {
    for (COleControlSite* site : m_sites) {
        if (site->GetId() == id) return site;
    }
    return nullptr;
}

COleControlSite* COleControlContainer::SiteOfWindow(HWND window) const {
    if (!window) return nullptr;
    for (COleControlSite* site : m_sites) {
        HWND control = site->GetControlWindow();
        // IsChild lets a message for an inner window of a control, such as an edit box inside it,
        // find the control's site.
        if (control && (control == window || IsChild(control, window))) return site;
    }
    return nullptr;
}

bool COleControlContainer::PreTranslateMessage(MSG* message) {
    if (!message || message->message < WM_KEYFIRST || message->message > WM_KEYLAST) {
        return false;
    }
    COleControlSite* site = SiteOfWindow(message->hwnd);
    return site && site->TranslateAccelerator(message);
}

void COleControlContainer::Teardown() {
    // The list is emptied before any control is destroyed. FindSite and SiteOfWindow, reached from
    // a control's callbacks during teardown, then find nothing half-destroyed.
    std::vector<COleControlSite*> sites = std::move(m_sites);
    m_sites.clear();
    for (auto it = sites.rbegin(); it != sites.rend(); ++it) {
        (*it)->DestroyControl();
        (*it)->InternalRelease();
    }
}

}  // namespace framework
