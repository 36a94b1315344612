#pragma once
// A small windowed ActiveX control for the container tests. It records in one journal
// what its site did to it and what automation calls it got, raises an event when asked,
// and is registered for this process only while a test runs.

#include <windows.h>
#include <ocidl.h>
#include <oleidl.h>

#include <string>
#include <vector>

namespace framework {
namespace testing_control {

// {5B0E7F2C-3D41-4A7E-9C61-2F8E4B7D1A90}
extern const CLSID kClsid;
// {5B0E7F2D-3D41-4A7E-9C61-2F8E4B7D1A90}: the control's event interface.
extern const IID kEventsIid;

// Dispatch ids the control answers specially.
constexpr DISPID kFireEvent = 900;      // method: raises event 5101 with VT_I4 3
constexpr DISPID kPlayState = 15;       // get: VT_I4 3
constexpr DISPID kUnknownMember = 999;  // DISP_E_MEMBERNOTFOUND
constexpr WPARAM kConsumedKey = VK_F7;  // consumed by TranslateAccelerator

struct RecordedInvoke {
    DISPID id = 0;
    LCID locale = 0;
    WORD flags = 0;
    std::vector<DISPID> named;
    std::vector<VARIANT> args;  // as DISPPARAMS held them (last argument first)
};

struct Journal {
    std::vector<std::string> calls;  // "SetClientSite", "SetClientSite(null)", "Close", ...
    std::string loaded;              // bytes given to IPersistStreamInit::Load
    bool userMode = false;           // ambient user mode seen at SetClientSite
    std::vector<RecordedInvoke> invokes;
    std::vector<WPARAM> offeredKeys;  // keys seen by TranslateAccelerator
    long liveObjects = 0;             // controls not yet destroyed
    long sinkRefsHeld = 0;            // sinks the control holds

    void Clear();
    ~Journal() { Clear(); }
};

Journal& TheJournal();

// Registers the control's class object for this process; the destructor revokes it.
class Registration {
public:
    Registration();
    ~Registration();
    Registration(const Registration&) = delete;
    Registration& operator=(const Registration&) = delete;
    bool Ok() const { return m_cookie != 0; }

private:
    DWORD m_cookie = 0;
};

}  // namespace testing_control
}  // namespace framework
