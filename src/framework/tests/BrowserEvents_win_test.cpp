// The hosted browser's events as the browser raises them: the argument layouts of
// DWebBrowserEvents2, the frame they concern, and the cancel flags written back.
#include <windows.h>
#include <exdispid.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/Automation_win.h"
#include "framework/BrowserHost_win.h"
#include "framework/Dialog_win.h"
#include "framework/tests/BrowserTesting_win.h"
#include "framework/tests/TestTemplates_win.h"

namespace framework {
namespace {

using testing_templates::Template;

// Logs each owner callback as one line (kind, address, then " top" or " frame"), so a test checks
// the whole order in one vector compare. Its flags are the answers the host gets back.
class RecordingOwner final : public IBrowserOwner {
public:
    std::vector<std::wstring> calls;
    // Returned by OnBeforeNavigate; the host writes it into the event's cancel argument as
    // VARIANT_TRUE.
    bool cancelNavigation = false;
    // True by default, so every new window is refused unless a test says otherwise.
    bool cancelWindow = true;
    // Returned by OnNavigateComplete; when true, a frame that is not the top browser is sent to
    // about:blank.
    bool blankFrames = false;

    IDispatch* ExternalObject() override { return nullptr; }
    std::wstring OptionKeyPath() override { return L"key"; }
    bool OnBeforeNavigate(const std::wstring& address, bool topFrame) override {
        calls.push_back(L"before " + address + Frame(topFrame));
        return cancelNavigation;
    }
    bool OnNavigateComplete(const std::wstring& address, bool topFrame) override {
        calls.push_back(L"navigated " + address + Frame(topFrame));
        return blankFrames;
    }
    void OnDocumentComplete(const std::wstring& address, bool topFrame) override {
        calls.push_back(L"complete " + address + Frame(topFrame));
    }
    void OnNavigateError(const std::wstring& address, bool topFrame, std::int32_t status) override {
        calls.push_back(L"error " + address + Frame(topFrame) + L" " + std::to_wstring(status));
    }
    bool OnNewWindow(const std::wstring& address) override {
        calls.push_back(L"window " + address);
        return cancelWindow;
    }
    void OnElementClick(const std::wstring&, IElementAttributes&) override {}

private:
    static std::wstring Frame(bool top) { return top ? L" top" : L" frame"; }
};

// A dialog that hosts the browser and lets the test raise its events while it exists.
class BrowserDialog : public CDialog {
public:
    // Built from an empty in-memory template rather than a resource, so the test needs no dialog
    // resource.
    explicit BrowserDialog(RecordingOwner& owner) : CDialog(0), m_owner(owner) {
        SetTemplate(Template({}));
    }
    std::function<void(CBrowserHost&)> probe;
    bool created = false;

protected:
    // Only control 102, the browser, gets a CBrowserSite tied to the owner. Any other id gets the
    // default site.
    BOOL CreateControlSite(COleControlContainer* container, COleControlSite** site, UINT id,
                           REFCLSID clsid) override {
        if (id != 102) return CDialog::CreateControlSite(container, site, id, clsid);
        *site = new CBrowserSite(container, &m_owner);
        return TRUE;
    }
    // The probe runs only when the host was created. The dialog then destroys itself, so DoModal
    // returns as soon as initialisation ends, and the probe runs entirely inside DoModal while the
    // browser exists.
    BOOL OnInitDialog() override {
        BOOL result = CDialog::OnInitDialog();
        RECT rect = {0, 0, 200, 100};
        created = m_host.Create(*this, 102, rect, &m_owner);
        if (created && probe) probe(m_host);
        m_host.Release();
        DestroyWindow(m_hWnd);
        return result;
    }

private:
    RecordingOwner& m_owner;
    CBrowserHost m_host;
};

using testing_browser::BoolRef;
using testing_browser::DispatchValue;
using testing_browser::Plain;
using testing_browser::Raise;
using testing_browser::Ref;

class BrowserEventsTest : public ::testing::Test {
protected:
    // Hosting an OLE control needs OLE initialised on this thread; TearDown undoes it.
    void SetUp() override { ASSERT_TRUE(SUCCEEDED(OleInitialize(nullptr))); }
    void TearDown() override { OleUninitialize(); }

    // Checks `created` after DoModal. Without that check, a machine that cannot host the control
    // would pass any test that expects no calls.
    void Run(const std::function<void(CBrowserHost&)>& probe) {
        BrowserDialog dialog(m_owner);
        dialog.probe = probe;
        dialog.DoModal();
        ASSERT_TRUE(dialog.created) << "the browser control could not be hosted";
    }

    RecordingOwner m_owner;
};

TEST_F(BrowserEventsTest, AddressesAndFramesReachTheOwner) {
    Run([&](CBrowserHost& host) {
        // The sink is invoked directly with Raise, so each event arrives with exactly the
        // arguments the test builds, not ones from a real page.
        IDispatch* sink = host.Events();
        ASSERT_NE(sink, nullptr);
        Variant address(std::wstring(L"http://127.0.0.1:18080/sports.html"));
        VARIANT url = address.Get();
        // The top browser names itself; a frame's browser is another object.
        platform::ComPtr<IDispatch> top;
        ASSERT_EQ(
            host.Browser()->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(top.Put())),
            S_OK);
        // The sink itself is a dispatch object that is not the browser, so it stands for a frame.
        IDispatch* other = sink;  // any object that is not the browser

        // The address goes by reference as VT_VARIANT|VT_BYREF, the way the browser passes it.
        Raise(sink, DISPID_NAVIGATECOMPLETE2, {DispatchValue(top.Get()), Ref(&url)});
        Raise(sink, DISPID_DOCUMENTCOMPLETE, {DispatchValue(other), Ref(&url)});
        Raise(sink, DISPID_DOCUMENTCOMPLETE, {DispatchValue(top.Get()), Ref(&url)});
        // Status 404 as VT_I4 reaches OnNavigateError as 404 and ends the recorded line.
        VARIANT status;
        VariantInit(&status);
        V_VT(&status) = VT_I4;
        V_I4(&status) = 404;
        VARIANT_BOOL cancel = VARIANT_FALSE;
        VARIANT frameName = Plain();
        Raise(
            sink, DISPID_NAVIGATEERROR,
            {DispatchValue(top.Get()), Ref(&url), Ref(&frameName), Ref(&status), BoolRef(&cancel)});
        // The error's cancel flag is left as the browser set it.
        EXPECT_EQ(cancel, VARIANT_FALSE);
        // A wrong argument count is ignored.
        Raise(sink, DISPID_DOCUMENTCOMPLETE, {Ref(&url)});
    });
    // Four lines for five events: the DocumentComplete with one argument left no trace.
    const std::vector<std::wstring> expected = {
        L"navigated http://127.0.0.1:18080/sports.html top",
        L"complete http://127.0.0.1:18080/sports.html frame",
        L"complete http://127.0.0.1:18080/sports.html top",
        L"error http://127.0.0.1:18080/sports.html top 404"};
    EXPECT_EQ(m_owner.calls, expected);
}

TEST_F(BrowserEventsTest, CancelFlagsAreWrittenBack) {
    // Set before Run so the owner refuses the navigation when BeforeNavigate2 arrives.
    m_owner.cancelNavigation = true;
    Run([&](CBrowserHost& host) {
        IDispatch* sink = host.Events();
        ASSERT_NE(sink, nullptr);
        Variant address(std::wstring(L"http://ads.example/frame.html"));
        VARIANT url = address.Get();
        VARIANT empty[4] = {Plain(), Plain(), Plain(), Plain()};
        VARIANT_BOOL cancel = VARIANT_FALSE;
        // The first argument is not the top browser, so this is logged as a frame.
        Raise(sink, DISPID_BEFORENAVIGATE2,
              {DispatchValue(sink), Ref(&url), Ref(&empty[0]), Ref(&empty[1]), Ref(&empty[2]),
               Ref(&empty[3]), BoolRef(&cancel)});
        EXPECT_EQ(cancel, VARIANT_TRUE);

        // New windows: the third kind names its address; both are cancelled.
        VARIANT_BOOL windowCancel = VARIANT_FALSE;
        // The new-window out parameter, passed as VT_DISPATCH|VT_BYREF to a null pointer.
        IDispatch* newWindow = nullptr;
        VARIANT windowOut;
        VariantInit(&windowOut);
        V_VT(&windowOut) = VT_DISPATCH | VT_BYREF;
        V_DISPATCHREF(&windowOut) = &newWindow;
        VARIANT flags;
        VariantInit(&flags);
        V_VT(&flags) = VT_UI4;
        V_UI4(&flags) = 0;
        Variant context(std::wstring(L"http://127.0.0.1:18080/sports.html"));
        Variant target(std::wstring(L"http://127.0.0.1:18080/help.html"));
        // NewWindow3 declares window, cancel, flags, context address and target address. The owner
        // is given the target address, the last one.
        Raise(sink, DISPID_NEWWINDOW3,
              {windowOut, BoolRef(&windowCancel), flags, context.Get(), target.Get()});
        EXPECT_EQ(windowCancel, VARIANT_TRUE);
        // Cleared so the next check shows that NewWindow2 sets the flag itself.
        windowCancel = VARIANT_FALSE;
        // NewWindow2 carries no address; the expected list holds one window line, so the owner is
        // not asked, yet the cancel flag still comes back true.
        Raise(sink, DISPID_NEWWINDOW2, {windowOut, BoolRef(&windowCancel)});
        EXPECT_EQ(windowCancel, VARIANT_TRUE);
    });
    const std::vector<std::wstring> expected = {L"before http://ads.example/frame.html frame",
                                                L"window http://127.0.0.1:18080/help.html"};
    EXPECT_EQ(m_owner.calls, expected);
}

// A frame the owner will not keep goes to the blank page once it has arrived; the top
// frame is never sent there, and a frame the owner keeps stays.
TEST_F(BrowserEventsTest, AFrameTheOwnerRefusesIsSentToTheBlankPage) {
    Run([&](CBrowserHost& host) {
        IDispatch* sink = host.Events();
        ASSERT_NE(sink, nullptr);
        Variant address(std::wstring(L"http://ads.example/frame.html"));
        VARIANT url = address.Get();
        platform::ComPtr<testing_browser::FakeFrameBrowser> frame;
        *frame.Put() = new testing_browser::FakeFrameBrowser;
        platform::ComPtr<IDispatch> top;
        ASSERT_EQ(
            host.Browser()->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(top.Put())),
            S_OK);

        // With blankFrames still false the owner keeps the frame, so nothing is sent to it.
        Raise(sink, DISPID_NAVIGATECOMPLETE2, {DispatchValue(frame.Get()), Ref(&url)});
        EXPECT_TRUE(frame->navigations.empty());

        m_owner.blankFrames = true;
        Raise(sink, DISPID_NAVIGATECOMPLETE2, {DispatchValue(frame.Get()), Ref(&url)});
        EXPECT_EQ(frame->navigations, std::vector<std::wstring>{L"about:blank"});
        // The top browser is not the fake, so only the frame's count can be seen: it stays at one.
        Raise(sink, DISPID_NAVIGATECOMPLETE2, {DispatchValue(top.Get()), Ref(&url)});
        EXPECT_EQ(frame->navigations.size(), 1u);
    });
}

// Under this system's browser no document ever loads: it shows nothing, which is known.
TEST_F(BrowserEventsTest, ABrowserWithoutADocumentShowsNothing) {
    Run([&](CBrowserHost& host) {
        // Filled with stale values so the test shows ShownAddresses clears its outputs rather than
        // leaving them.
        std::wstring top = L"stale";
        std::vector<std::wstring> frames = {L"stale"};
        // Only the case where no document ever loaded is covered here.
        if (host.HasDocument()) GTEST_SKIP() << "this browser has a document";
        EXPECT_TRUE(host.ShownAddresses(top, frames));
        EXPECT_TRUE(top.empty());
        EXPECT_TRUE(frames.empty());
    });
}

}  // namespace
}  // namespace framework
