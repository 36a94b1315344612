// The guide page's script (guide.js) run by the system's JScript engine with the client's
// own external object, as the client's browser control runs it: what the page asks of the
// client, and what it makes of what the client tells it.

#include <windows.h>
#include <activscp.h>
#include <oleauto.h>

#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

#include "GuidePageScript.h"
#include "framework/ComObject_win.h"
#include "platform/ComPtr_win.h"
#include "player/GuideExternal_win.h"
#include "player/ScriptText.h"

namespace {

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"

// Converts NUL-terminated UTF-8 text to UTF-16. The first call returns the length including the
// terminator, so the string is sized one short of it. The second call writes the terminator into
// the string's own trailing slot. A failed first call (0) or empty input (1) gives an empty
// string.
std::wstring Widen(const char* utf8) {
    const int size = MultiByteToWideChar(CP_UTF8, 0, utf8, -1, nullptr, 0);
    std::wstring out(size > 0 ? size - 1 : 0, L'\0');
    if (size > 1) MultiByteToWideChar(CP_UTF8, 0, utf8, -1, &out[0], size);
    return out;
}

// What the client does with the page's requests, recorded.
class RecordingClient final : public player::IGuideExternal {
public:
    // Requests in arrival order. Play requests record only the method name. Reservation and cookie
    // calls record their arguments joined with "|", so a test can compare a whole call as one
    // string.
    std::vector<std::wstring> calls;
    // Overwritten by every FireEvent variant, so only the most recent play request is kept.
    player::GuidePlayRequest lastRequest;
    // Returned by GetAllReservation whatever key the page asks for. A test sets it before making
    // the page read its list.
    std::wstring reservations;

    std::int32_t FireEvent(const player::GuidePlayRequest& r) override {
        return Play(L"FireEvent", r);
    }
    std::int32_t FireEvent2(const player::GuidePlayRequest& r) override {
        return Play(L"FireEvent2", r);
    }
    std::int32_t FireEvent3(const player::GuidePlayRequest& r) override {
        return Play(L"FireEvent3", r);
    }
    std::wstring GetPelboVersion() override { return L"1.0.0.7"; }
    std::wstring GetAllReservation(const std::wstring&) override { return reservations; }
    std::int32_t SendReservation(const std::wstring& key, const std::wstring& rid,
                                 const std::wstring& channel, const std::wstring& title,
                                 const std::wstring& start, const std::wstring& media) override {
        calls.push_back(L"SendReservation " + key + L"|" + rid + L"|" + channel + L"|" + title +
                        L"|" + start + L"|" + media);
        return 1;
    }
    std::int32_t DeleteReservation(const std::wstring& key, const std::wstring& rid) override {
        calls.push_back(L"DeleteReservation " + key + L"|" + rid);
        return 1;
    }
    // The page is told no cookie is stored, and reads and deletions of cookies are not recorded;
    // only SetCookie shows up in `calls`.
    std::wstring GetCookie(const std::wstring&) override { return L""; }
    std::int32_t SetCookie(const std::wstring& name, const std::wstring& value) override {
        calls.push_back(L"setCookie " + name + L"=" + value);
        return 1;
    }
    std::int32_t DelCookie(const std::wstring&) override { return 1; }

private:
    // Shared by the three FireEvent variants, so `calls` shows which variant the page chose while
    // `lastRequest` holds its arguments.
    std::int32_t Play(const wchar_t* name, const player::GuidePlayRequest& request) {
        calls.push_back(name);
        lastRequest = request;
        return 0;
    }
};

// An external object with only some methods, whose calls fail when `failing` is set: an
// older client, or a host that is not the client at all.
class PartialExternal final : public framework::ComObject<IDispatch> {
public:
    // The position of a name in `names` decides its DISPID: index i answers to i + 1. DISPID 0 and
    // negative ids therefore never match a method.
    PartialExternal(std::vector<std::wstring> names, bool failing)
        : m_names(std::move(names)), m_failing(failing) {}
    // One entry per method call, as name and argument count; for example, "FireEvent2/8" when the
    // page passes eight arguments.
    std::vector<std::wstring> calls;

    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) noexcept override {
        if (count) *count = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) noexcept override {
        return DISP_E_BADINDEX;
    }
    // Matches names without regard to case, and only when a single name is asked for. Every id is
    // first set to DISPID_UNKNOWN, so an unknown name leaves no stale id behind.
    // DISP_E_UNKNOWNNAME is what the page meets for any method this object lacks.
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID,
                                            DISPID* ids) noexcept override {
        for (UINT i = 0; i < count; ++i) ids[i] = DISPID_UNKNOWN;
        for (size_t i = 0; i < m_names.size(); ++i) {
            if (count == 1 && _wcsicmp(names[0], m_names[i].c_str()) == 0) {
                ids[0] = static_cast<DISPID>(i + 1);
                return S_OK;
            }
        }
        return DISP_E_UNKNOWNNAME;
    }
    // The result is emptied before anything else, so a failing call never hands back garbage.
    // Property reads without DISPATCH_METHOD are refused and not recorded. With `failing` set, the
    // call is recorded first and only then fails with E_FAIL, so tests see every attempt the page
    // made.
    HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params,
                                     VARIANT* result, EXCEPINFO*, UINT*) noexcept override {
        if (result) VariantInit(result);
        if (id < 1 || static_cast<size_t>(id) > m_names.size() || !(flags & DISPATCH_METHOD)) {
            return DISP_E_MEMBERNOTFOUND;
        }
        calls.push_back(m_names[id - 1] + L"/" + std::to_wstring(params ? params->cArgs : 0));
        return m_failing ? E_FAIL : S_OK;
    }

private:
    // Private so tests cannot delete the object or create it on the stack; they hold it through a
    // ComPtr.
    ~PartialExternal() override = default;
    bool Implements(REFIID iid) const override { return IsEqualIID(iid, IID_IDispatch); }

    std::vector<std::wstring> m_names;
    bool m_failing;
};

// The engine's site: the named item "external", and the errors the script raised.
class ScriptSite final : public IActiveScriptSite {
public:
    // Not owned by the site. GetItemInfo adds a reference each time it hands the object to the
    // engine, and Unload clears the pointer.
    IDispatch* external = nullptr;
    // One entry per OnScriptError. Only Unload empties it, and Run fails while it is not empty, so
    // one script error fails every later Run in the same load.
    std::vector<std::wstring> errors;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) noexcept override {
        if (!object) return E_POINTER;
        *object = nullptr;
        if (!IsEqualIID(iid, IID_IUnknown) && !IsEqualIID(iid, __uuidof(IActiveScriptSite))) {
            return E_NOINTERFACE;
        }
        *object = static_cast<IActiveScriptSite*>(this);
        AddRef();
        return S_OK;
    }
    // Lives on the fixture's stack frame, longer than the engine.
    ULONG STDMETHODCALLTYPE AddRef() noexcept override { return 2; }
    // Never deletes, matching AddRef. The counts returned are fixed values and say nothing about
    // how many references exist.
    ULONG STDMETHODCALLTYPE Release() noexcept override { return 1; }

    HRESULT STDMETHODCALLTYPE GetLCID(LCID*) noexcept override { return E_NOTIMPL; }
    // Answers only for the name "external", and only once Load has given an object. Type
    // information is refused, so the engine reaches the object only through IDispatch name
    // lookups. The AddRef is the engine's own reference, passed out through `item`.
    HRESULT STDMETHODCALLTYPE GetItemInfo(LPCOLESTR name, DWORD mask, IUnknown** item,
                                          ITypeInfo** info) noexcept override {
        if (item) *item = nullptr;
        if (info) *info = nullptr;
        if (!external || !name || wcscmp(name, L"external") != 0) return TYPE_E_ELEMENTNOTFOUND;
        if (mask & SCRIPTINFO_ITYPEINFO) return TYPE_E_ELEMENTNOTFOUND;
        if (!(mask & SCRIPTINFO_IUNKNOWN) || !item) return E_INVALIDARG;
        external->AddRef();
        *item = external;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetDocVersionString(BSTR*) noexcept override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE OnScriptTerminate(const VARIANT*,
                                                const EXCEPINFO*) noexcept override {
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE OnStateChange(SCRIPTSTATE) noexcept override { return S_OK; }
    // Keeps the engine's description when there is one, for example "script error: ...". It frees
    // all three strings GetExceptionInfo may fill; SysFreeString accepts null for those left
    // empty.
    HRESULT STDMETHODCALLTYPE OnScriptError(IActiveScriptError* error) noexcept override {
        EXCEPINFO info = {};
        std::wstring text = L"script error";
        if (error && SUCCEEDED(error->GetExceptionInfo(&info))) {
            if (info.bstrDescription) text += std::wstring(L": ") + info.bstrDescription;
            SysFreeString(info.bstrSource);
            SysFreeString(info.bstrDescription);
            SysFreeString(info.bstrHelpFile);
        }
        errors.push_back(text);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE OnEnterScript() noexcept override { return S_OK; }
    HRESULT STDMETHODCALLTYPE OnLeaveScript() noexcept override { return S_OK; }
};

#pragma GCC diagnostic pop

// The page's view, stood in for by a recorder, and an element with attributes only.
constexpr wchar_t kPrelude[] =
    LR"(
var window = { external: typeof external === "undefined" ? undefined : external };
var seen = [];
PelboGuide.attach({
    onRequest: function (r) { seen.push("request " + r.how + " " + r.item.number); },
    onStatus: function (s) { seen.push("status " + s.word + " " + s.number + " [" + s.tvwall + "]"); },
    onGray: function (on) { seen.push("gray " + on); },
    onReservations: function (list) { seen.push("reservations " + list.length); },
    onTab: function (tab) { seen.push("tab " + tab); },
    onNavigate: function (to) { seen.push("navigate " + to); }
});
function element(attrs) {
    return { className: attrs.className || "",
             getAttribute: function (n) { return attrs.hasOwnProperty(n) ? attrs[n] : null; } };
}
)";

class GuidePageScriptTest : public ::testing::Test {
protected:
    // COM is started single-threaded-apartment for the engine. `m_comStarted` is set only after
    // that succeeds, so TearDown calls CoUninitialize only when COM was started. The client object
    // gets a pointer to `m_recorder`, not a copy.
    void SetUp() override {
        ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
        m_comStarted = true;
        *m_client.Put() = new player::CGuideExternal(&m_recorder);
    }

    // Order matters: the engine is closed before the client is detached and released, and
    // CoUninitialize comes last, after every COM pointer the fixture holds is gone.
    void TearDown() override {
        Unload();
        if (m_client) m_client->Detach();
        m_client.Reset();
        if (m_comStarted) CoUninitialize();
    }

    // Starts the engine with `external` as the page's external object (none: no such
    // object at all) and runs the page's script and the prelude.
    void Load(IDispatch* external) {
        // The site must be set before InitNew, and the named item is added only when an external
        // object exists. Without one, `external` is an undeclared name in script, which is why the
        // prelude tests it with typeof.
        CLSID jscript = {};
        ASSERT_EQ(CLSIDFromProgID(L"JScript", &jscript), S_OK);
        ASSERT_EQ(CoCreateInstance(jscript, nullptr, CLSCTX_INPROC_SERVER, __uuidof(IActiveScript),
                                   reinterpret_cast<void**>(m_engine.Put())),
                  S_OK);
        ASSERT_EQ(m_engine->QueryInterface(__uuidof(IActiveScriptParse),
                                           reinterpret_cast<void**>(m_parse.Put())),
                  S_OK);
        m_site.external = external;
        ASSERT_EQ(m_engine->SetScriptSite(&m_site), S_OK);
        ASSERT_EQ(m_parse->InitNew(), S_OK);
        if (external) {
            ASSERT_EQ(m_engine->AddNamedItem(L"external", SCRIPTITEM_ISVISIBLE), S_OK);
        }
        ASSERT_EQ(m_engine->SetScriptState(SCRIPTSTATE_CONNECTED), S_OK);
        // The page script is stored as UTF-8 and widened here. It runs before the prelude, which
        // calls PelboGuide.attach.
        ASSERT_TRUE(Run(Widen(kGuidePageScript)));
        ASSERT_TRUE(Run(kPrelude));
    }

    // Can run when nothing is loaded, as in TearDown after a test's own Unload. Clearing `errors`
    // lets the next Load start with Run succeeding.
    void Unload() {
        if (m_engine) m_engine->Close();
        m_parse.Reset();
        m_engine.Reset();
        m_site.external = nullptr;
        m_site.errors.clear();
    }

    void LoadWithClient() { Load(m_client.Get()); }

    // Runs statements as a visible script and returns false on a failing HRESULT or any recorded
    // error, including errors left by earlier runs in the same load.
    bool Run(const std::wstring& code) {
        EXCEPINFO info = {};
        const HRESULT hr = m_parse->ParseScriptText(code.c_str(), nullptr, nullptr, nullptr, 0, 0,
                                                    SCRIPTTEXT_ISVISIBLE, nullptr, &info);
        SysFreeString(info.bstrSource);
        SysFreeString(info.bstrDescription);
        SysFreeString(info.bstrHelpFile);
        return SUCCEEDED(hr) && m_site.errors.empty();
    }

    // The value of a script expression as text.
    std::wstring Eval(const std::wstring& expression) {
        // Parses `expression` as an expression and converts its value to text in place. "<failed>"
        // covers both a failed parse and a value that cannot become a string; a length of 0, for
        // example, comes back as "0".
        VARIANT value;
        VariantInit(&value);
        EXCEPINFO info = {};
        const HRESULT hr = m_parse->ParseScriptText(expression.c_str(), nullptr, nullptr, nullptr,
                                                    0, 0, SCRIPTTEXT_ISEXPRESSION, &value, &info);
        SysFreeString(info.bstrSource);
        SysFreeString(info.bstrDescription);
        SysFreeString(info.bstrHelpFile);
        std::wstring text = L"<failed>";
        if (SUCCEEDED(hr) && SUCCEEDED(VariantChangeType(&value, &value, 0, VT_BSTR))) {
            text.assign(V_BSTR(&value), SysStringLen(V_BSTR(&value)));
        }
        VariantClear(&value);
        return text;
    }

    // Declared first so it is destroyed last, after the client that points at it. `m_site`
    // likewise outlives the engine declared after it.
    RecordingClient m_recorder;
    platform::ComPtr<player::CGuideExternal> m_client;
    ScriptSite m_site;
    platform::ComPtr<IActiveScript> m_engine;
    platform::ComPtr<IActiveScriptParse> m_parse;
    bool m_comStarted = false;
};

// Each play element must reach the client as exactly one FireEvent2, with click reporting
// "client". The cases show the mapping: mediaHD text "5" becomes number 5; mediaType "x" becomes
// "vod"; parameters are pid, start, end and line in that order, with missing attributes as empty
// text.
TEST_F(GuidePageScriptTest, PlayButtonsAskTheClientWithFireEvent2) {
    ASSERT_NO_FATAL_FAILURE(LoadWithClient());
    struct Case {
        const char* name;
        const wchar_t* element;
        const wchar_t* address;
        const wchar_t* kind;
        std::int32_t number;
        const wchar_t* title;
        const wchar_t* parameters[4];
    } cases[] = {
        {"live channel on the high line",
         LR"({act: "play", media: "pelbo://live/5", mediaType: "p2p", mediaHD: "5",
              mediaTitle: "赛车频道", start: "19:35", end: "21:45", line: "hd"})",
         L"pelbo://live/5",
         L"p2p",
         5,
         L"赛车频道",
         {L"", L"19:35", L"21:45", L"hd"}},
        {"look-back programme",
         LR"({act: "play", media: "lback://2/202612111935", mediaType: "vod", mediaHD: "201",
              mediaTitle: "中超", pid: "lb2", start: "202612111935", end: "115"})",
         L"lback://2/202612111935",
         L"vod",
         201,
         L"中超",
         {L"lb2", L"202612111935", L"115", L""}},
        {"unknown kind plays on demand",
         LR"({act: "play", media: "http://127.0.0.1:18080/vod/a.mp4", mediaType: "x",
              mediaHD: "301", mediaTitle: "集锦"})",
         L"http://127.0.0.1:18080/vod/a.mp4",
         L"vod",
         301,
         L"集锦",
         {L"", L"", L"", L""}},
    };
    // Cleared per case, so each case checks that its click made exactly one call.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_recorder.calls.clear();
        EXPECT_EQ(Eval(std::wstring(L"PelboGuide.click(element(") + c.element + L"))"), L"client");
        ASSERT_EQ(m_recorder.calls, std::vector<std::wstring>{L"FireEvent2"});
        const player::GuidePlayRequest& r = m_recorder.lastRequest;
        EXPECT_EQ(r.address, c.address);
        EXPECT_EQ(r.kind, c.kind);
        EXPECT_EQ(r.number, c.number);
        EXPECT_EQ(r.name, c.title);
        for (int i = 0; i < 4; ++i) EXPECT_EQ(r.parameters[i], c.parameters[i]) << i;
    }
    EXPECT_TRUE(m_site.errors.empty());
}

// The line button replays what the client last reported. The registered item alone is not enough:
// before any status report, the click returns "none" and reaches no client method.
TEST_F(GuidePageScriptTest, TheLineButtonReplaysWhatTheClientReportsPlaying) {
    ASSERT_NO_FATAL_FAILURE(LoadWithClient());
    ASSERT_TRUE(
        Run(LR"(PelboGuide.register({media: "pelbo://live/2", kind: "p2p", number: 2,
                                          title: "足球频道", pid: "", start: "", end: ""});)"));
    // Nothing reported yet: there is nothing to switch.
    EXPECT_EQ(Eval(LR"(PelboGuide.click(element({act: "line", line: "sd"})))"), L"none");
    // The status script names channel 2 as playing, which matches the registered item. The next
    // line click replays its address and number with the chosen line in parameters[3].
    ASSERT_TRUE(Run(player::BuildStatusScript(L"", 2, L"play")));
    EXPECT_EQ(Eval(LR"(PelboGuide.click(element({act: "line", line: "sd"})))"), L"client");
    ASSERT_EQ(m_recorder.calls, std::vector<std::wstring>{L"FireEvent2"});
    EXPECT_EQ(m_recorder.lastRequest.address, L"pelbo://live/2");
    EXPECT_EQ(m_recorder.lastRequest.number, 2);
    EXPECT_EQ(m_recorder.lastRequest.parameters[3], L"sd");
}

// The same four clicks are run with and without the client. With it, only the media item leaves a
// trace, and no client method is called.
TEST_F(GuidePageScriptTest, MediaAndLinkItemsAreLeftToTheClientsOwnClickRouting) {
    constexpr wchar_t kClicks[] =
        LR"js(seen = [];
        PelboGuide.click(element({className: "media", media: "pelbo://live/4", mediaType: "p2p",
                                  mediaHD: "4", mediaTitle: ""}));
        PelboGuide.click(element({className: "Link", media: "http://127.0.0.1:18080/sub_faq.shtml"}));
        PelboGuide.click(element({className: "Link", media: "javascript:external.FireEvent()"}));
        PelboGuide.click(element({className: "Link", media: "//elsewhere.example/"}));)js";
    // The client plays and navigates itself: the page only marks the item it asked for.
    ASSERT_NO_FATAL_FAILURE(LoadWithClient());
    ASSERT_TRUE(Run(kClicks));
    EXPECT_EQ(Eval(L"seen.join('|')"), L"request client 4");
    EXPECT_TRUE(m_recorder.calls.empty());
    // A fresh engine, with no external object and an empty error list, for the plain-browser half.
    Unload();

    // In a plain browser the page follows its own links, and only to its own kind of address.
    ASSERT_NO_FATAL_FAILURE(Load(nullptr));
    ASSERT_TRUE(Run(kClicks));
    // Without a client, the media item is requested as a preview. Of the three links, only the
    // http address on the page's own host is followed; the javascript: link and the
    // protocol-relative one are not.
    EXPECT_EQ(Eval(L"seen.join('|')"),
              L"request preview 4|navigate http://127.0.0.1:18080/sub_faq.shtml");
}

// Each id contains quotes, markup or script tags. Run through the client's own status script, each
// must arrive byte for byte as `tvwall`, leave the word and number as given, call no client method
// and raise no error.
TEST_F(GuidePageScriptTest, StatusScriptsWithCraftedTvwallIdsRunNoCode) {
    ASSERT_NO_FATAL_FAILURE(LoadWithClient());
    const wchar_t* ids[] = {
        LR"("); external.FireEvent("evil", "p2p", 1, "x"); (")",
        LR"(\"); external.FireEvent(\"evil\", \"p2p\", 1, \"x\"); //)",
        L"<img src=x onerror=\"external.FireEvent('evil','p2p',1,'x')\">",
        L"'+external.FireEvent('evil','p2p',1,'x')+'",
        L"</script><script>external.FireEvent('evil','p2p',1,'x')</script>",
    };
    for (size_t i = 0; i < std::size(ids); ++i) {
        const wchar_t* id = ids[i];
        SCOPED_TRACE(i);
        // The script text exactly as the client builds it.
        ASSERT_TRUE(Run(player::BuildStatusScript(id, 7, L"tvwall")));
        EXPECT_EQ(Eval(L"PelboGuide.state().tvwall"), id);
        EXPECT_EQ(Eval(L"PelboGuide.state().word + PelboGuide.state().number"), L"tvwall7");
    }
    EXPECT_TRUE(m_recorder.calls.empty());
    EXPECT_TRUE(m_site.errors.empty());

    // The words move the status as the client means them; an unknown word changes nothing.
    ASSERT_TRUE(
        Run(LR"(seen = []; setStatus("", 3, "play"); setStatus("", 3, "stop");
                        setStatus("", 3, "rewind"); setStatus("", 0, "clear");)"));
    // Four calls leave three entries: "rewind" changes nothing, and "clear" empties the word and
    // sets the number to -1.
    EXPECT_EQ(Eval(L"seen.join('|')"), L"status play 3 []|status stop 3 []|status  -1 []");
}

// For each kind of external object, a play click, the saved tab and the reservation list must all
// still give an answer. `playedAs` shows whether the client or the page's preview took the play
// request.
TEST_F(GuidePageScriptTest, MissingOrFailingExternalMethodsLeaveThePageWorking) {
    struct Case {
        const char* name;
        std::vector<std::wstring> methods;
        bool failing;
        bool noExternal;
        const wchar_t* playedAs;
        std::vector<std::wstring> calls;
    } cases[] = {
        {"no external object", {}, false, true, L"preview", {}},
        {"an external object without our methods (a plain browser)",
         {},
         false,
         false,
         L"preview",
         {}},
        {"an older client with FireEvent only",
         {L"FireEvent"},
         false,
         false,
         L"client",
         {L"FireEvent/4"}},
        {"every call fails",
         {L"FireEvent2", L"FireEvent", L"getCookie", L"GetAllReservation"},
         true,
         false,
         L"preview",
         {L"FireEvent2/8", L"FireEvent/4", L"getCookie/1", L"GetAllReservation/2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new object per case, held here so `calls` can still be read after the engine is
        // closed.
        platform::ComPtr<PartialExternal> external;
        *external.Put() = new PartialExternal(c.methods, c.failing);
        ASSERT_NO_FATAL_FAILURE(Load(c.noExternal ? nullptr : external.Get()));
        EXPECT_EQ(Eval(LR"(PelboGuide.click(element({act: "play", media: "pelbo://live/1",
                                                      mediaType: "p2p", mediaHD: "1"})))"),
                  c.playedAs);
        EXPECT_EQ(Eval(L"PelboGuide.savedTab()"), L"live");
        EXPECT_EQ(Eval(L"PelboGuide.reservations().length"), L"0");
        EXPECT_EQ(external->calls, c.calls);
        EXPECT_TRUE(m_site.errors.empty());
        Unload();
    }
}

// The stored text is read strictly as JSON data under "sports_reserve". Other keys, script text
// and cut-short text all give an empty list. Non-text fields read as empty, so the first record
// prints ":" and the string, array and null members are dropped. "__proto__" and "hasOwnProperty"
// stay ordinary fields, leaving rid 9.
TEST_F(GuidePageScriptTest, ReservationListsAreReadAsDataOnly) {
    ASSERT_NO_FATAL_FAILURE(LoadWithClient());
    struct Case {
        const char* name;
        std::wstring stored;
        const wchar_t* expected;  // rid:title of every record, joined with "|"
    } cases[] = {
        {"nothing stored", L"", L""},
        {"the store's own text",
         LR"({ "sports_reserve": [ { "rid": "3462302", "rchannel": "足球频道", "rtitle": "西甲 \"皇马\"",
              "rstarttime": "23:00", "rmediaid": "pelbo://live/2" }, { "rid": "7", "rchannel": "",
              "rtitle": "<b>x</b>\u4e2d", "rstarttime": "", "rmediaid": "" } ] })",
         L"3462302:西甲 \"皇马\"|7:<b>x</b>中"},
        {"another list's key", LR"({"other": [{"rid": "1", "rtitle": "a"}]})", L""},
        {"members that are not text",
         LR"({"sports_reserve": [{"rid": 5, "rtitle": {"a": 1}},
              "x", [1], null]})",
         L":"},
        {"a script instead of JSON", L"{\"sports_reserve\": [external.FireEvent('e','p2p',1,'')]}",
         L""},
        {"cut short", LR"({"sports_reserve": [{"rid": "1", "rtitle": "a"})", L""},
        {"property names of objects",
         LR"({"sports_reserve": [{"rid": "9", "rtitle": "t",
              "__proto__": {"rid": "1"}, "hasOwnProperty": "x"}]})",
         L"9:t"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_recorder.reservations = c.stored;
        EXPECT_EQ(Eval(LR"((function () {
                var list = PelboGuide.reservations(), out = [];
                for (var i = 0; i < list.length; i++) out.push(list[i].rid + ":" + list[i].rtitle);
                return out.join("|");
            })())"),
                  c.expected);
    }
    EXPECT_TRUE(m_recorder.calls.empty());
    EXPECT_TRUE(m_site.errors.empty());

    // Reserve and unreserve reach the client with the key "sports_reserve"; `mediaTitle` becomes
    // the title argument and `media` the last one.
    ASSERT_TRUE(
        Run(LR"(PelboGuide.click(element({act: "reserve", rid: "3462302",
        rchannel: "足球频道", mediaTitle: "西甲", start: "23:00", media: "pelbo://live/2"}));
        PelboGuide.click(element({act: "unreserve", rid: "3462302"}));)"));
    EXPECT_EQ(m_recorder.calls,
              (std::vector<std::wstring>{
                  L"SendReservation sports_reserve|3462302|足球频道|西甲|23:00|pelbo://live/2",
                  L"DeleteReservation sports_reserve|3462302"}));
}

// Five calls in a row leave two entries in the view's record, so repeating a scheme the view
// already shows does not reach it again.
TEST_F(GuidePageScriptTest, TheGrayCallChangesTheViewOnlyWhenTheSchemeChanges) {
    ASSERT_NO_FATAL_FAILURE(LoadWithClient());
    // The client runs its colour script on every paint of its frame.
    ASSERT_TRUE(Run(L"gray(true); gray(); gray(); gray(true); gray(true);"));
    EXPECT_EQ(Eval(L"seen.join('|')"), L"gray true|gray false");
}

}  // namespace
