// The main window's guard of the guide page, at the real window: its external object as
// the browser gets it from the browser site, called by name; browser events raised on the
// window's own browser; the documents and frames the browser shows presented by the test
// (this system's browser shows none). The stand-in player plays in the process and keeps
// a journal; cookies and reservations go to in-memory INI files.
#include <windows.h>
#include <exdispid.h>
#include <mshtmhst.h>

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "framework/Automation_win.h"
#include "framework/BrowserHost_win.h"
#include "framework/tests/BrowserTesting_win.h"
#include "mainwnd/TamriPlayerDlg_win.h"
#include "platform/ComPtr_win.h"
#include "platform/Win32Platform_win.h"
#include "platform/fakes/FakeClock.h"
#include "platform/fakes/FakeMessageBox.h"
#include "platform/fakes/FakeProfileFiles.h"
#include "platform/fakes/FakeRegistry.h"
#include "player/tests/StandInPlayer_win.h"
#include "settings/ConfigStore.h"

namespace mainwnd {
namespace {

using framework::Variant;

const std::wstring kGuidePage = L"http://127.0.0.1:18080/sports.html";
const std::wstring kElsewhere = L"http://evil.example/sports.html";
const std::wstring kVodAddress = L"http://127.0.0.1:18080/vod/1.mp4";

// What the browser shows, as the test presents it, and the scripts run in it.
class PresentedPage final : public IBrowserPage {
public:
    player::ShownDocuments shown;
    std::vector<std::wstring> scripts;
    player::ShownDocuments Shown() override { return shown; }
    bool RunScript(const std::wstring& script) override {
        scripts.push_back(script);
        return true;
    }
};

class Attributes final : public framework::IElementAttributes {
public:
    std::optional<framework::ElementAttribute> Read(const std::wstring& name) override {
        framework::ElementAttribute value;
        value.isText = true;
        if (name == L"media") value.text = kVodAddress;
        if (name == L"mediaType") value.text = L"vod";
        if (name == L"mediaHD") value.number = 7;
        if (name == L"mediaTitle") value.text = L"Film";
        return value;
    }
};

using player_test::TestProgramFolder;

// The real main window, which lets the test act once it has started and then closes.
class ProbedWindow final : public CTamriPlayerDlg {
public:
    using CTamriPlayerDlg::CTamriPlayerDlg;
    std::function<void(ProbedWindow&)> probe;
    bool probed = false;

    // The external object as the browser asks its site for it.
    platform::ComPtr<IDispatch> External() {
        platform::ComPtr<IDispatch> external;
        auto* site = static_cast<framework::CBrowserSite*>(GetControlSite(kBrowserId));
        if (!site) return external;
        platform::ComPtr<IDocHostUIHandler> handler;
        if (FAILED(site->InternalQueryInterface(IID_IDocHostUIHandler,
                                                reinterpret_cast<void**>(handler.Put())))) {
            return external;
        }
        handler->GetExternal(external.Put());
        return external;
    }
    framework::IBrowserOwner* Owner() {
        auto* site = static_cast<framework::CBrowserSite*>(GetControlSite(kBrowserId));
        return site ? site->Owner() : nullptr;
    }

protected:
    BOOL OnInitDialog() override {
        const BOOL result = CTamriPlayerDlg::OnInitDialog();
        if (probe && Player().PlayerDispatch()) {
            probed = true;
            probe(*this);
        }
        PostMessageW(m_hWnd, WM_CLOSE, 0, 0);
        return result;
    }
};

using framework::testing_browser::BoolRef;
using framework::testing_browser::DispatchValue;
using framework::testing_browser::Plain;
using framework::testing_browser::Raise;
using framework::testing_browser::Ref;

// The browser's events as it raises them for the top browser or a frame's.
class BrowserEvents {
public:
    explicit BrowserEvents(CTamriPlayerDlg& window) : m_sink(window.Browser().Events()) {
        window.Browser().Browser()->QueryInterface(IID_IDispatch,
                                                   reinterpret_cast<void**>(m_top.Put()));
    }
    IDispatch* Top() const { return m_top.Get(); }

    // NavigateComplete2 and DocumentComplete.
    void Arrive(IDispatch* browser, const std::wstring& address) {
        Variant text(address);
        VARIANT url = text.Get();
        Raise(m_sink, DISPID_NAVIGATECOMPLETE2, {DispatchValue(browser), Ref(&url)});
        Raise(m_sink, DISPID_DOCUMENTCOMPLETE, {DispatchValue(browser), Ref(&url)});
    }
    // BeforeNavigate2: true when the window cancelled it.
    bool Before(IDispatch* browser, const std::wstring& address) {
        Variant text(address);
        VARIANT url = text.Get();
        VARIANT empty[4] = {Plain(), Plain(), Plain(), Plain()};
        VARIANT_BOOL cancel = VARIANT_FALSE;
        Raise(m_sink, DISPID_BEFORENAVIGATE2,
              {DispatchValue(browser), Ref(&url), Ref(&empty[0]), Ref(&empty[1]), Ref(&empty[2]),
               Ref(&empty[3]), BoolRef(&cancel)});
        return cancel == VARIANT_TRUE;
    }
    void Error(IDispatch* browser, const std::wstring& address) {
        Variant text(address);
        VARIANT url = text.Get();
        VARIANT frame = Plain();
        VARIANT status;
        VariantInit(&status);
        V_VT(&status) = VT_I4;
        V_I4(&status) = 502;
        VARIANT_BOOL cancel = VARIANT_FALSE;
        Raise(m_sink, DISPID_NAVIGATEERROR,
              {DispatchValue(browser), Ref(&url), Ref(&frame), Ref(&status), BoolRef(&cancel)});
    }

private:
    IDispatch* m_sink;
    platform::ComPtr<IDispatch> m_top;
};

// One call by name with its arguments in declared order, as a script makes it.
struct Answer {
    HRESULT hr = E_FAIL;
    Variant value;
};

Answer CallByName(IDispatch* object, const wchar_t* name, std::vector<Variant> args) {
    Answer answer;
    DISPID id = DISPID_UNKNOWN;
    LPOLESTR names[] = {const_cast<LPOLESTR>(name)};
    answer.hr = object->GetIDsOfNames(IID_NULL, names, 1, 0, &id);
    if (FAILED(answer.hr)) return answer;
    std::vector<VARIANT> stored;
    for (auto it = args.rbegin(); it != args.rend(); ++it) stored.push_back(it->Get());
    DISPPARAMS params = {stored.empty() ? nullptr : stored.data(), nullptr,
                         static_cast<UINT>(stored.size()), 0};
    answer.hr = object->Invoke(id, IID_NULL, 0, DISPATCH_METHOD, &params, answer.value.Put(),
                               nullptr, nullptr);
    return answer;
}

Variant T(const wchar_t* text) { return Variant(std::wstring(text)); }

// All ten methods once; the answers as text ("0", "1", "" or the text given back).
std::vector<std::wstring> CallAllTen(IDispatch* external) {
    const std::vector<std::pair<const wchar_t*, std::vector<Variant>>> calls = {
        {L"FireEvent", {T(L"http://127.0.0.1:18080/vod/1.mp4"), T(L"vod"), Variant(1L), T(L"a")}},
        {L"FireEvent2",
         {T(L"http://127.0.0.1:18080/vod/2.mp4"), T(L"vod"), Variant(2L), T(L"b"), T(L"1"), T(L"2"),
          T(L"3"), T(L"4")}},
        {L"FireEvent3",
         {T(L"pelbo://live/3"), T(L"p2p"), Variant(3L), T(L"c"), T(L"1"), T(L"2"), T(L"3"), T(L"4"),
          T(L"e1"), T(L"e2")}},
        {L"GetPelboVersion", {}},
        {L"SendReservation", {T(L"r"), T(L"9"), T(L"ch"), T(L"t"), T(L"20:00"), T(L"m")}},
        {L"GetAllReservation", {T(L"r"), T(L"")}},
        {L"DeleteReservation", {T(L"r"), T(L"9")}},
        {L"setCookie", {T(L"tab"), T(L"live")}},
        {L"getCookie", {T(L"tab")}},
        {L"delCookie", {T(L"tab")}},
    };
    std::vector<std::wstring> answers;
    for (const auto& call : calls) {
        Answer answer = CallByName(external, call.first, call.second);
        std::wstring text = L"failed";
        if (SUCCEEDED(answer.hr)) {
            Variant asText;
            if (SUCCEEDED(VariantChangeType(asText.Put(), const_cast<VARIANT*>(&answer.value.Get()),
                                            0, VT_BSTR))) {
                text = std::wstring(V_BSTR(&asText.Get()), SysStringLen(V_BSTR(&asText.Get())));
            }
        }
        answers.push_back(text);
    }
    return answers;
}

class PageGuardTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(SUCCEEDED(OleInitialize(nullptr)));
        ASSERT_TRUE(m_player.Start(L"page-guard-journal"));
    }

    void TearDown() override {
        m_player.Stop();
        OleUninitialize();
        m_player.Unload();
    }

    // Runs the real window with the page the test presents; `probe` acts while it runs.
    void RunWindow(const std::function<void(ProbedWindow&)>& probe) {
        platform::Platform services{m_registry, m_profiles, *m_files,
                                    m_clock,    m_messages, *m_strings};
        settings::ConfigStore config(services, L"Pelbo-Tamrix");
        MainWindowServices windowServices(config, TestProgramFolder());
        windowServices.browserPage = &m_page;
        ProbedWindow window(std::move(windowServices));
        ASSERT_TRUE(window.SkinLoaded());
        window.probe = probe;
        window.DoModal();
        ASSERT_TRUE(window.probed) << "the window did not start with its player";
    }

    // The player calls since the journal was last marked: what the window played.
    size_t PlayerCalls() const {
        return m_player.Journal("core").size() + m_player.Journal("window").size();
    }
    bool Played(const std::string& call) const {
        for (const std::string& line : m_player.Journal("core")) {
            if (line.compare(0, call.size(), call) == 0) return true;
        }
        return false;
    }

    PresentedPage m_page;
    platform::FakeRegistry m_registry;
    platform::FakeProfileFiles m_profiles;
    std::unique_ptr<platform::IFileSystem> m_files = platform::MakeWin32FileSystem();
    platform::FakeClock m_clock;
    platform::FakeMessageBox m_messages;
    std::unique_ptr<platform::IStringTable> m_strings = platform::MakeWin32StringTable();
    player_test::StandInPlayer m_player;
};

const std::vector<std::wstring> kRefused = {L"0", L"0", L"0", L"", L"0",
                                            L"",  L"0", L"0", L"", L"0"};

// The page's calls against what the browser shows. `show` presents it (and raises the
// browser's events that lead there); every call is refused with the harmless answer,
// nothing is written and nothing played, unless the guide alone is shown.
struct GuardCase {
    const char* name;
    std::function<void(PresentedPage&, BrowserEvents&)> show;
    bool allowed;
};

void PrintTo(const GuardCase& c, std::ostream* os) { *os << c.name; }

class PageGuardCases : public PageGuardTest, public ::testing::WithParamInterface<GuardCase> {};

TEST_P(PageGuardCases, TheTenMethodsAnswerOnlyTheGuide) {
    const GuardCase& c = GetParam();
    std::vector<std::wstring> answers;
    size_t writes = 0;
    size_t played = 0;
    RunWindow([&](ProbedWindow& window) {
        platform::ComPtr<IDispatch> external = window.External();
        ASSERT_TRUE(external);
        BrowserEvents events(window);
        c.show(m_page, events);
        const size_t writesBefore = m_profiles.WriteCount();
        const size_t playedBefore = PlayerCalls();
        answers = CallAllTen(external.Get());
        writes = m_profiles.WriteCount() - writesBefore;
        played = PlayerCalls() - playedBefore;
    });
    if (c.allowed) {
        EXPECT_EQ(answers[7], L"1");     // setCookie
        EXPECT_EQ(answers[8], L"live");  // getCookie
        EXPECT_NE(answers[3], L"");      // GetPelboVersion
        EXPECT_GT(writes, 0u);
        EXPECT_GT(played, 0u);
        EXPECT_TRUE(Played("method 127 (\"http://127.0.0.1:18080/vod/1.mp4\")"));
    } else {
        EXPECT_EQ(answers, kRefused);
        EXPECT_EQ(writes, 0u);
        EXPECT_EQ(played, 0u);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PageGuardCases,
    ::testing::Values(
        GuardCase{"TheGuide",
                  [](PresentedPage& page, BrowserEvents& events) {
                      page.shown = {kGuidePage, {}, true};
                      events.Arrive(events.Top(), kGuidePage);
                  },
                  true},
        GuardCase{"BeforeAnyDocument",
                  [](PresentedPage& page, BrowserEvents&) {
                      page.shown = {L"", {}, true};
                  },
                  false},
        GuardCase{"AnotherSiteInTheTopDocument",
                  [](PresentedPage& page, BrowserEvents& events) {
                      events.Arrive(events.Top(), kGuidePage);
                      page.shown = {kElsewhere, {}, true};
                      events.Arrive(events.Top(), kElsewhere);
                  },
                  false},
        // The frame's browser raises no event here: a server redirect would not either.
        GuardCase{"AFrameOfAnotherSite",
                  [](PresentedPage& page, BrowserEvents& events) {
                      events.Arrive(events.Top(), kGuidePage);
                      page.shown = {kGuidePage, {L"about:blank", kElsewhere}, true};
                  },
                  false},
        // The guide's document still shows while the error page is on its way.
        GuardCase{"TheErrorPage",
                  [](PresentedPage& page, BrowserEvents& events) {
                      page.shown = {kGuidePage, {}, true};
                      events.Arrive(events.Top(), kGuidePage);
                      events.Error(events.Top(), kGuidePage);
                  },
                  false}),
    [](const ::testing::TestParamInfo<GuardCase>& param) { return std::string(param.param.name); });

// Status scripts run in the page only while it is the guide's.
TEST_F(PageGuardTest, StatusScriptsRunOnlyInTheGuide) {
    std::vector<std::wstring> elsewhere;
    std::vector<std::wstring> guide;
    RunWindow([&](ProbedWindow& window) {
        m_page.shown = {kGuidePage, {kElsewhere}, true};
        m_page.scripts.clear();
        window.Bridge().SetPageStatus(5, L"play");
        elsewhere = m_page.scripts;
        m_page.shown = {kGuidePage, {}, true};
        m_page.scripts.clear();
        window.Bridge().SetPageStatus(5, L"play");
        guide = m_page.scripts;
    });
    EXPECT_TRUE(elsewhere.empty());
    EXPECT_EQ(guide, std::vector<std::wstring>{L"setStatus(\"\",5,\"play\")"});
}

// A frame may not load another site; one that arrived there anyway goes to the blank page.
TEST_F(PageGuardTest, FramesOfAnotherSiteAreStoppedAndSentToTheBlankPage) {
    bool cancelledElsewhere = false;
    bool cancelledGuide = true;
    bool cancelledTop = true;
    std::vector<std::wstring> navigations;
    RunWindow([&](ProbedWindow& window) {
        BrowserEvents events(window);
        platform::ComPtr<framework::testing_browser::FakeFrameBrowser> frame;
        *frame.Put() = new framework::testing_browser::FakeFrameBrowser;
        cancelledElsewhere = events.Before(frame.Get(), kElsewhere);
        cancelledGuide = events.Before(frame.Get(), L"http://127.0.0.1:18080/frame.html");
        cancelledTop = events.Before(events.Top(), kGuidePage);
        events.Arrive(frame.Get(), L"http://127.0.0.1:18080/frame.html");
        events.Arrive(frame.Get(), kElsewhere);
        navigations = frame->navigations;
    });
    EXPECT_TRUE(cancelledElsewhere);
    EXPECT_FALSE(cancelledGuide);
    EXPECT_FALSE(cancelledTop);
    EXPECT_EQ(navigations, std::vector<std::wstring>{L"about:blank"});
}

// A click on a "media" item plays only when the guide alone is shown.
TEST_F(PageGuardTest, ItemClicksPlayOnlyInTheGuide) {
    size_t playedElsewhere = 1;
    bool playedInGuide = false;
    RunWindow([&](ProbedWindow& window) {
        framework::IBrowserOwner* owner = window.Owner();
        ASSERT_NE(owner, nullptr);
        Attributes item;
        m_page.shown = {kGuidePage, {kElsewhere}, true};
        const size_t before = PlayerCalls();
        owner->OnElementClick(L"media", item);
        playedElsewhere = PlayerCalls() - before;
        m_page.shown = {kGuidePage, {}, true};
        owner->OnElementClick(L"media", item);
        playedInGuide = Played("method 127 (\"http://127.0.0.1:18080/vod/1.mp4\")");
    });
    EXPECT_EQ(playedElsewhere, 0u);
    EXPECT_TRUE(playedInGuide);
}

}  // namespace
}  // namespace mainwnd
