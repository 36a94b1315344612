/*
 * Tests how a dialog hosts OLE controls that its template names by CLSID, using the in-process
 * test control that Registration makes creatable and that writes each call into TheJournal. The
 * fixture initialises OLE and registers the class for each test. Run probes the dialog from
 * OnInitDialog and then destroys it, so a single run shows both the live state and the teardown.
 * HostDialog records every site request and gives the hidden control a TrackedSite that counts its
 * own destruction. Sink is an event sink on the stack whose reference count shows whether the
 * control let it go.
 */
#include <gtest/gtest.h>
#include <olectl.h>

#include <atomic>
#include <functional>
#include <string>

#include "framework/Automation_win.h"
#include "framework/Dialog_win.h"
#include "framework/OleControlContainer_win.h"
#include "framework/OleControlSite_win.h"
#include "framework/tests/TestControl_win.h"
#include "framework/tests/TestTemplates_win.h"
#include "platform/ComPtr_win.h"

namespace framework {
namespace {

using testing_control::Journal;
using testing_control::TheJournal;
using testing_templates::Control;
using testing_templates::Template;

// The test expects the site request for this class string to carry testing_control::kClsid.
const std::u16string kControlClass = u"{5B0E7F2C-3D41-4A7E-9C61-2F8E4B7D1A90}";
constexpr UINT kPlayerId = 1012;
constexpr UINT kHiddenId = 1001;

// A site that says when it is destroyed (the one of control 1001).
class TrackedSite : public COleControlSite {
public:
    // destroyed points at a counter owned by the dialog, which therefore must outlive the site.
    TrackedSite(COleControlContainer* container, int* destroyed)
        : COleControlSite(container), m_destroyed(destroyed) {}
    ~TrackedSite() override { ++*m_destroyed; }

private:
    int* m_destroyed;
};

// The host dialog: the player-like control 1012 with persisted data, the hidden
// control 1001 without, and a button.
class HostDialog : public CDialog {
public:
    HostDialog() : CDialog(0) {
        // The player carries five bytes of persisted data that should reach the control's Load.
        // The hidden control has no data and no WS_VISIBLE. The button is a plain window control
        // and makes no site request.
        SetTemplate(Template({Control(kPlayerId, kControlClass, WS_VISIBLE, 113, 5, 60, 25,
                                      {'t', 'a', 'm', 'r', 'i'}),
                              Control(kHiddenId, kControlClass, 0, 0, 0, 99, 31),
                              Control(10, u"Button", WS_VISIBLE | WS_TABSTOP, 5, 90, 50, 14)}));
    }

    std::function<void(HostDialog&)> onInit;
    std::vector<std::pair<UINT, GUID>> siteRequests;
    int sitesDestroyed = 0;

protected:
    BOOL OnInitDialog() override {
        BOOL result = CDialog::OnInitDialog();
        if (onInit) onInit(*this);
        return result;
    }
    // Every OLE control in the template passes through here, which is how the test sees exactly
    // two requests. The hidden control gets a TrackedSite created directly, and every other
    // control falls back to the base site.
    BOOL CreateControlSite(COleControlContainer* container, COleControlSite** site, UINT id,
                           REFCLSID clsid) override {
        siteRequests.emplace_back(id, clsid);
        if (id == kHiddenId) {
            *site = new TrackedSite(container, &sitesDestroyed);
            return TRUE;
        }
        return CDialog::CreateControlSite(container, site, id, clsid);
    }
};

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"

// An event sink that records what it receives.
class Sink : public IDispatch {
public:
    // Sink objects live on each test's stack, so Release never deletes. refs starts at 1 for that
    // owner and must be back at 1 once every holder has released it.
    virtual ~Sink() = default;
    std::vector<std::pair<DISPID, long>> events;
    std::atomic<ULONG> refs{1};

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
        if (!object) return E_POINTER;
        *object = nullptr;
        // The sink also answers the event interface, which the control's Advise queries for on the
        // IUnknown it is given.
        if (iid != IID_IUnknown && iid != IID_IDispatch && iid != testing_control::kEventsIid) {
            return E_NOINTERFACE;
        }
        *object = static_cast<IDispatch*>(this);
        AddRef();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++refs; }
    ULONG STDMETHODCALLTYPE Release() override { return --refs; }  // lives on the stack
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
        *count = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*,
                                     EXCEPINFO*, UINT*) override {
        // Stores the event's dispatch id with its first argument when that argument is VT_I4, and
        // -1 otherwise.
        long first = params && params->cArgs > 0 && params->rgvarg[0].vt == VT_I4
                         ? params->rgvarg[0].lVal
                         : -1;
        events.emplace_back(id, first);
        return S_OK;
    }
};

#pragma GCC diagnostic pop

class OleControlSiteTest : public ::testing::Test {
protected:
    // Sets up OLE first, then clears the journal, then registers the class; TearDown undoes these
    // steps in reverse, so the registration is revoked before OLE is uninitialised.
    void SetUp() override {
        ASSERT_TRUE(SUCCEEDED(OleInitialize(nullptr)));
        TheJournal().Clear();
        m_registration = std::make_unique<testing_control::Registration>();
        ASSERT_TRUE(m_registration->Ok());
    }
    void TearDown() override {
        m_registration.reset();
        TheJournal().Clear();
        OleUninitialize();
    }

    // Runs the dialog; `probe` looks at it once it is initialised, then it is destroyed.
    INT_PTR Run(HostDialog& dialog, std::function<void(HostDialog&)> probe) {
        // The probe runs inside OnInitDialog, after the base class created the controls.
        // Destroying the window straight afterwards ends DoModal and tears the controls down, so
        // TheJournal then also holds the teardown calls.
        dialog.onInit = [probe](HostDialog& d) {
            probe(d);
            DestroyWindow(d.m_hWnd);
        };
        return dialog.DoModal();
    }

    std::unique_ptr<testing_control::Registration> m_registration;
};

// Returns an empty pointer for a null control or for one without IDispatch.
platform::ComPtr<IDispatch> DispatchOf(IUnknown* control) {
    platform::ComPtr<IDispatch> dispatch;
    if (control) control->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(dispatch.Put()));
    return dispatch;
}

// Gives text for comparisons: a variant that is not a string shows as a fixed marker instead of
// failing.
std::wstring Text(const VARIANT& value) {
    return value.vt == VT_BSTR && value.bstrVal ? std::wstring(value.bstrVal) : L"(not text)";
}

TEST_F(OleControlSiteTest, TemplateControlsAreCreatedWithTheirDataIdPlaceAndVisibility) {
    HostDialog dialog;
    HWND player = nullptr, hidden = nullptr;
    // expected holds the template's dialog units, 113,5 with a size of 60x25, and MapDialogRect
    // turns them into pixels. The player's screen rectangle is mapped into the dialog's client
    // coordinates so the two can be compared.
    RECT playerRect = {}, expected = {113, 5, 173, 30};
    bool playerVisible = false, hiddenVisible = true;
    std::vector<std::string> callsAtInit;
    std::string loadedAtInit;
    Run(dialog, [&](HostDialog& d) {
        player = d.GetDlgItem(kPlayerId);
        hidden = d.GetDlgItem(kHiddenId);
        playerVisible = (GetWindowLongW(player, GWL_STYLE) & WS_VISIBLE) != 0;
        hiddenVisible = (GetWindowLongW(hidden, GWL_STYLE) & WS_VISIBLE) != 0;
        GetWindowRect(player, &playerRect);
        MapWindowPoints(nullptr, d.m_hWnd, reinterpret_cast<POINT*>(&playerRect), 2);
        MapDialogRect(d.m_hWnd, &expected);
        // Copied during init, because teardown appends further calls to the journal.
        callsAtInit = TheJournal().calls;
        loadedAtInit = TheJournal().loaded;
    });
    ASSERT_NE(player, nullptr);
    ASSERT_NE(hidden, nullptr);
    EXPECT_NE(player, hidden);
    EXPECT_TRUE(playerVisible);
    EXPECT_FALSE(hiddenVisible);
    EXPECT_EQ(playerRect.left, expected.left);
    EXPECT_EQ(playerRect.top, expected.top);
    EXPECT_EQ(playerRect.right, expected.right);
    EXPECT_EQ(playerRect.bottom, expected.bottom);
    EXPECT_EQ(loadedAtInit, "tamri");
    // The control asks for its site first: site, state, activation; the second one has
    // no data and starts new.
    const std::vector<std::string> created = {"SetClientSite", "Load",    "InPlaceActivate",
                                              "SetClientSite", "InitNew", "InPlaceActivate"};
    EXPECT_EQ(callsAtInit, created);
    // Only two requests are expected, because the button is not an OLE control.
    ASSERT_EQ(dialog.siteRequests.size(), 2u);
    EXPECT_EQ(dialog.siteRequests[0].first, kPlayerId);
    EXPECT_TRUE(IsEqualCLSID(dialog.siteRequests[0].second, testing_control::kClsid));
    EXPECT_EQ(dialog.siteRequests[1].first, kHiddenId);
}

// The site's ambient IDispatch must answer the standard ambient properties with the listed types
// and report an unknown id as DISP_E_MEMBERNOTFOUND. The control itself records user mode from the
// site during SetClientSite.
TEST_F(OleControlSiteTest, ControlSeesUserModeAndTheSiteAnswersAmbientProperties) {
    HostDialog dialog;
    struct Ambient {
        DISPID id;
        HRESULT hr;
        VARTYPE type;
    };
    std::vector<Ambient> answers;
    LCID locale = 0;
    Run(dialog, [&](HostDialog& d) {
        COleControlSite* site = d.GetControlSite(kPlayerId);
        ASSERT_NE(site, nullptr);
        platform::ComPtr<IDispatch> ambient;
        ASSERT_EQ(
            site->InternalQueryInterface(IID_IDispatch, reinterpret_cast<void**>(ambient.Put())),
            S_OK);
        for (DISPID id :
             std::vector<DISPID>{DISPID_AMBIENT_USERMODE, DISPID_AMBIENT_LOCALEID,
                                 DISPID_AMBIENT_BACKCOLOR, DISPID_AMBIENT_FORECOLOR,
                                 DISPID_AMBIENT_FONT, DISPID_AMBIENT_UIDEAD, DISPID(12345)}) {
            InvokeResult got = GetProperty(ambient.Get(), id);
            answers.push_back({id, got.hr, got.value.Type()});
            if (id == DISPID_AMBIENT_LOCALEID) locale = static_cast<LCID>(got.value.Get().lVal);
        }
    });
    EXPECT_TRUE(TheJournal().userMode);
    ASSERT_EQ(answers.size(), 7u);
    EXPECT_EQ(answers[0].type, VT_BOOL);
    EXPECT_EQ(answers[1].type, VT_I4);
    EXPECT_EQ(locale, GetUserDefaultLCID());
    EXPECT_EQ(answers[2].type, VT_I4);
    EXPECT_EQ(answers[3].type, VT_I4);
    EXPECT_EQ(answers[4].type, VT_DISPATCH);
    EXPECT_EQ(answers[5].type, VT_BOOL);
    // Every known property must succeed; only the last one, id 12345, is unknown.
    for (size_t i = 0; i + 1 < answers.size(); ++i) EXPECT_EQ(answers[i].hr, S_OK) << i;
    EXPECT_EQ(answers[6].hr, DISP_E_MEMBERNOTFOUND);
}

// Checks what PutProperty, CallMethod and GetProperty send to the control. A put carries
// DISPID_PROPERTYPUT as its one named argument, arguments arrive in reverse order, and only the
// get passes a non-zero locale.
TEST_F(OleControlSiteTest, InvokeHelpersPassLocaleKindAndArgumentsAsAgreed) {
    HostDialog dialog;
    InvokeResult put, method, get, missing;
    Run(dialog, [&](HostDialog& d) {
        platform::ComPtr<IDispatch> player = DispatchOf(d.GetControlUnknown(kPlayerId));
        ASSERT_TRUE(player);
        // Property 13 and method 130 are ids that the control merely records.
        put = PutProperty(player.Get(), 13, Variant(std::wstring(L"C:\\p\\tamriconfig.xml")));
        method = CallMethod(player.Get(), 130, {Variant(80L), Variant(std::wstring(L"topmost"))});
        get = GetProperty(player.Get(), testing_control::kPlayState);
        missing = CallMethod(player.Get(), testing_control::kUnknownMember);
    });
    const std::vector<testing_control::RecordedInvoke>& calls = TheJournal().invokes;
    ASSERT_EQ(calls.size(), 4u);

    EXPECT_EQ(put.hr, S_OK);
    EXPECT_EQ(calls[0].id, 13);
    EXPECT_EQ(calls[0].locale, 0u);
    EXPECT_EQ(calls[0].flags, DISPATCH_PROPERTYPUT);
    EXPECT_EQ(calls[0].named, std::vector<DISPID>{DISPID_PROPERTYPUT});
    ASSERT_EQ(calls[0].args.size(), 1u);
    EXPECT_EQ(Text(calls[0].args[0]), L"C:\\p\\tamriconfig.xml");

    EXPECT_EQ(method.hr, S_OK);
    EXPECT_EQ(calls[1].locale, 0u);
    EXPECT_EQ(calls[1].flags, DISPATCH_METHOD);
    EXPECT_TRUE(calls[1].named.empty());
    ASSERT_EQ(calls[1].args.size(), 2u);
    EXPECT_EQ(Text(calls[1].args[0]), L"topmost");  // the last argument comes first
    EXPECT_EQ(calls[1].args[1].vt, VT_I4);
    EXPECT_EQ(calls[1].args[1].lVal, 80);

    EXPECT_EQ(get.hr, S_OK);
    EXPECT_EQ(calls[2].locale, 0x400u);
    EXPECT_EQ(calls[2].flags, DISPATCH_PROPERTYGET);
    EXPECT_TRUE(calls[2].args.empty());
    EXPECT_EQ(get.value.Type(), VT_I4);
    // The control answers kPlayState with VT_I4 3.
    EXPECT_EQ(get.value.Get().lVal, 3);

    EXPECT_EQ(missing.hr, DISP_E_MEMBERNOTFOUND);
    EXPECT_EQ(CallMethod(nullptr, 1).hr, E_POINTER);
}

// Connects the sink through the site and fires one event while connected and one after
// disconnecting. Only the first event must arrive, carrying id 5101 and argument 3. A second
// DisconnectSink must report no connection, and the sink's count must be back at 1.
TEST_F(OleControlSiteTest, ConnectedSinkReceivesEventsUntilDisconnected) {
    HostDialog dialog;
    Sink sink;
    HRESULT connected = E_FAIL, disconnected = E_FAIL, again = S_OK;
    DWORD cookie = 0;
    size_t eventsWhileConnected = 0;
    Run(dialog, [&](HostDialog& d) {
        COleControlSite* site = d.GetControlSite(kPlayerId);
        connected = site->ConnectSink(testing_control::kEventsIid, &sink, &cookie);
        platform::ComPtr<IDispatch> player = DispatchOf(site->GetControlUnknown());
        CallMethod(player.Get(), testing_control::kFireEvent);
        eventsWhileConnected = sink.events.size();
        disconnected = site->DisconnectSink(testing_control::kEventsIid, cookie);
        again = site->DisconnectSink(testing_control::kEventsIid, cookie);
        CallMethod(player.Get(), testing_control::kFireEvent);
    });
    EXPECT_EQ(connected, S_OK);
    // Any non-zero cookie passes, because the value is chosen by the control.
    EXPECT_NE(cookie, 0u);
    EXPECT_EQ(eventsWhileConnected, 1u);
    ASSERT_EQ(sink.events.size(), 1u);
    EXPECT_EQ(sink.events[0].first, 5101);
    EXPECT_EQ(sink.events[0].second, 3);
    EXPECT_EQ(disconnected, S_OK);
    EXPECT_EQ(again, CONNECT_E_NOCONNECTION);
    EXPECT_EQ(sink.refs.load(), 1u);
}

// Leaves the hidden control's sink connected and lets teardown run. Controls go in reverse order
// of creation, the hidden one first, and each is deactivated before its site is taken back and it
// is closed. The open connection is unadvised on the way. Afterwards no control object, sink
// reference or player control may be left, and the hidden control's TrackedSite must have been
// destroyed exactly once.
TEST_F(OleControlSiteTest, TeardownDeactivatesUnadvisesTakesTheSiteBackClosesAndFreesAll) {
    HostDialog dialog;
    Sink sink;
    size_t callsBeforeTeardown = 0;
    Run(dialog, [&](HostDialog& d) {
        DWORD cookie = 0;
        d.GetControlSite(kHiddenId)->ConnectSink(testing_control::kEventsIid, &sink, &cookie);
        // Both controls are alive once the dialog is initialised.
        EXPECT_EQ(TheJournal().liveObjects, 2);
        callsBeforeTeardown = TheJournal().calls.size();
    });
    const std::vector<std::string>& calls = TheJournal().calls;
    // The last created control goes first; each one in the agreed order.
    const std::vector<std::string> teardown = {
        "InPlaceDeactivate",   "Unadvise", "SetClientSite(null)", "Close", "InPlaceDeactivate",
        "SetClientSite(null)", "Close"};
    // Only calls made after the probe count as teardown.
    ASSERT_GE(calls.size(), callsBeforeTeardown);
    EXPECT_EQ(std::vector<std::string>(calls.begin() + callsBeforeTeardown, calls.end()), teardown);
    EXPECT_EQ(TheJournal().liveObjects, 0);
    EXPECT_EQ(TheJournal().sinkRefsHeld, 0);
    EXPECT_EQ(sink.refs.load(), 1u);
    EXPECT_EQ(dialog.sitesDestroyed, 1);
    EXPECT_EQ(dialog.GetControlUnknown(kPlayerId), nullptr);
}

// Checks the site's COM rules through InternalQueryInterface. A failed query clears the out
// pointer, and a null out pointer fails with E_POINTER. All of the site's interfaces share one
// reference count and one IUnknown identity.
TEST_F(OleControlSiteTest, SiteCountsReferencesAndClearsOutPointers) {
    HostDialog dialog;
    Run(dialog, [&](HostDialog& d) {
        COleControlSite* site = d.GetControlSite(kPlayerId);
        ASSERT_NE(site, nullptr);
        // A junk value that is not null shows that the failed query really writes nullptr.
        void* out = reinterpret_cast<void*>(0x1234);
        EXPECT_EQ(site->InternalQueryInterface(IID_IPropertyBag, &out), E_NOINTERFACE);
        EXPECT_EQ(out, nullptr);
        EXPECT_EQ(site->InternalQueryInterface(IID_IOleClientSite, nullptr), E_POINTER);

        IOleClientSite* client = nullptr;
        ASSERT_EQ(
            site->InternalQueryInterface(IID_IOleClientSite, reinterpret_cast<void**>(&client)),
            S_OK);
        // held is the count including this extra reference, so releasing that reference must
        // return one less.
        const ULONG held = client->AddRef();
        EXPECT_EQ(client->Release(), held - 1);

        // Every interface of the site is one object: the same identity, one count.
        struct Case {
            const char* name;
            const IID& iid;
        } cases[] = {{"in-place site", IID_IOleInPlaceSite},
                     {"control site", IID_IOleControlSite},
                     {"ambient properties", IID_IDispatch},
                     {"window", IID_IOleWindow}};
        IUnknown* identity = nullptr;
        ASSERT_EQ(client->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&identity)), S_OK);
        for (const Case& c : cases) {
            IUnknown* helper = nullptr;
            ASSERT_EQ(client->QueryInterface(c.iid, reinterpret_cast<void**>(&helper)), S_OK)
                << c.name;
            EXPECT_EQ(helper->AddRef(), held + 2) << c.name;  // client, identity, helper, this
            helper->Release();
            IUnknown* back = nullptr;
            ASSERT_EQ(helper->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&back)), S_OK);
            EXPECT_EQ(back, identity) << c.name;
            back->Release();
            void* none = reinterpret_cast<void*>(0x1234);
            EXPECT_EQ(helper->QueryInterface(IID_IPropertyBag, &none), E_NOINTERFACE) << c.name;
            EXPECT_EQ(none, nullptr) << c.name;
            helper->Release();
        }
        identity->Release();
        // With identity released, dropping the client's own reference leaves held - 2, which is
        // the count before the client was queried.
        EXPECT_EQ(client->Release(), held - 2);
    });
    // The player's site is not a TrackedSite, so only the hidden control's site is counted.
    EXPECT_EQ(dialog.sitesDestroyed, 1);
}

// Keys posted to the player's window must be offered, in order, to the control's
// TranslateAccelerator, both the one it consumes and the one it declines.
TEST_F(OleControlSiteTest, KeysForTheControlGoToItsAcceleratorsFirst) {
    HostDialog dialog;
    std::vector<WPARAM> offered;
    dialog.onInit = [&](HostDialog& d) {
        HWND player = d.GetDlgItem(kPlayerId);
        PostMessageW(player, WM_KEYDOWN, testing_control::kConsumedKey, 0x00410001);
        PostMessageW(player, WM_KEYDOWN, 'A', 0x001E0001);
        PostMessageW(d.m_hWnd, WM_CLOSE, 0, 0);
    };
    // WM_CLOSE ends the dialog as IDCANCEL after the keys went through the loop.
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_EQ(TheJournal().offeredKeys, (std::vector<WPARAM>{testing_control::kConsumedKey, 'A'}));
}

}  // namespace
}  // namespace framework
