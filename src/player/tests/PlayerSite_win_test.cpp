// The player's control site and the window's hold on the player, against the stand-in
// player hosted from a dialog template: the configuration handed through the property
// bag, the initialisation's calls in their order, events reaching the window typed and
// checked, the failure box, and a teardown that leaves nothing connected.

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "framework/Automation_win.h"
#include "framework/Dialog_win.h"
#include "framework/tests/TestTemplates_win.h"
#include "platform/ComPtr_win.h"
#include "player/PlayerDispatchIds.h"
#include "player/PlayerEventSink.h"
#include "player/PlayerHost_win.h"
#include "player/PropertySite_win.h"
#include "player/tests/PlayerJournal_win.h"
#include "res/resource.h"

namespace player {
namespace {

using framework::testing_templates::Control;
using framework::testing_templates::Template;

// Copies the class id field by field into a Windows GUID; Data4 is filled byte by byte from the
// eight-byte tail.
GUID ToGuid(const ClassId& id) {
    GUID guid = {id.data1, id.data2, id.data3, {}};
    for (int i = 0; i < 8; ++i) guid.Data4[i] = id.data4[i];
    return guid;
}

// Braced text of the class id, the form the dialog template uses to name a control's class.
std::u16string ClassText(const ClassId& id) {
    wchar_t text[64] = {};
    StringFromGUID2(ToGuid(id), text, 64);
    return std::u16string(text, text + wcslen(text));
}

// Sixteen bytes: magic, version, default width and default height, each a 32-bit value written low
// byte first, so the player window is created with its default extent.
std::vector<uint8_t> PlayerState() {
    std::vector<uint8_t> bytes;
    for (uint32_t value :
         {kPersistMagic, kPersistVersion, static_cast<uint32_t>(kDefaultExtentWidth),
          static_cast<uint32_t>(kDefaultExtentHeight)}) {
        for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
    }
    return bytes;
}

// The first call measures with the terminator counted because the length is -1: L"ab" gives 3. A
// result of 0 (failure) or 1 (empty text) returns an empty string; otherwise the terminator
// written by the second call is popped.
std::string Utf8(const std::wstring& text) {
    std::string result;
    const int bytes =
        WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
    if (bytes <= 1) return result;
    result.resize(static_cast<size_t>(bytes));
    WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, &result[0], bytes, nullptr, nullptr);
    result.pop_back();
    return result;
}

// The journal's quoting of a text value.
std::string Quoted(const std::wstring& text) {
    // Wraps the UTF-8 text in quotes and puts a backslash before each quote or backslash, so C:\P
    // becomes "C:\\P" in quotes, the form the journal's path lines are compared against.
    std::string result = "\"";
    for (char c : Utf8(text)) {
        if (c == '"' || c == '\\') result.push_back('\\');
        result.push_back(c);
    }
    return result + "\"";
}

// Records each event as its dispatch id followed by its arguments, space-separated:
// OnCommand(L"close", 3, 4) becomes L"208 close 3 4", the form every expected list uses.
class RecordingSink : public IPlayerEventSink {
public:
    void OnCommand(const std::wstring& word, int32_t x, int32_t y) override {
        events.push_back(L"208 " + word + L" " + std::to_wstring(x) + L" " + std::to_wstring(y));
    }
    void OnOpenStateChange(int32_t state) override {
        events.push_back(L"5001 " + std::to_wstring(state));
    }
    void OnPlayStateChange(int32_t state) override {
        events.push_back(L"5101 " + std::to_wstring(state));
    }
    void OnMousePress(int32_t button, int32_t shift, int32_t x, int32_t y) override {
        events.push_back(L"6510 " + std::to_wstring(button) + L" " + std::to_wstring(shift) + L" " +
                         std::to_wstring(x) + L" " + std::to_wstring(y));
    }
    std::vector<std::wstring> events;
};

// The main window's part in hosting the player, reduced to what the host needs.
class PlayerDialog : public framework::CDialog {
public:
    // The template holds the two controls: the player window visible with its default persisted
    // state, the event source hidden and without data.
    explicit PlayerDialog(CPlayerHost& host) : CDialog(0), m_host(host) {
        SetTemplate(
            Template({Control(IDC_PLAYER, ClassText(kPlayerWindowClassId), WS_VISIBLE, 113, 5, 60,
                              25, PlayerState()),
                      Control(IDC_EVENT_SOURCE, ClassText(kEventSourceClassId), 0, 0, 0, 99, 31)}));
    }
    std::function<void(PlayerDialog&)> probe;

protected:
    BOOL CreateControlSite(framework::COleControlContainer* container,
                           framework::COleControlSite** site, UINT id, REFCLSID clsid) override {
        // Only the event source gets the host's own site, the one whose property bag and event
        // interface the tests below check; the player window keeps the dialog's default site.
        if (id != IDC_EVENT_SOURCE) return CDialog::CreateControlSite(container, site, id, clsid);
        *site = m_host.CreateSite(container);
        return TRUE;
    }
    BOOL OnInitDialog() override {
        // The probe runs with every control created; the host then drops the player while the
        // controls still exist, before the window is destroyed.
        BOOL result = CDialog::OnInitDialog();
        if (probe) probe(*this);
        m_host.ReleasePlayer();
        DestroyWindow(m_hWnd);
        return result;
    }

private:
    // The host outlives the dialog: each test constructs it first and inspects it after DoModal
    // returns.
    CPlayerHost& m_host;
};

class PlayerSiteTest : public ::testing::Test {
protected:
    using GetClassObject = HRESULT(WINAPI*)(REFCLSID, REFIID, void**);

    // The control module is loaded from a subfolder next to the test executable; a missing module
    // or a missing DllGetClassObject export fails the test here.
    void SetUp() override {
        ASSERT_TRUE(SUCCEEDED(OleInitialize(nullptr)));
        wchar_t path[MAX_PATH] = {};
        GetModuleFileNameW(nullptr, path, MAX_PATH);
        std::wstring folder(path);
        // If the path held no backslash, find_last_of gives npos, npos + 1 wraps to 0, and only
        // the subfolder name remains.
        m_programFolder = folder.substr(0, folder.find_last_of(L'\\') + 1) + L"Pelbo-Tamrix\\";
        m_module = LoadLibraryW((m_programFolder + L"TamriPlayer.ocx").c_str());
        ASSERT_NE(m_module, nullptr);
        auto getClassObject = reinterpret_cast<GetClassObject>(
            reinterpret_cast<void*>(GetProcAddress(m_module, "DllGetClassObject")));
        ASSERT_NE(getClassObject, nullptr);
        // The classes are offered to this process only: nothing is written to the registry.
        for (const ClassId* id : {&kPlayerWindowClassId, &kEventSourceClassId}) {
            // Registered with REGCLS_MULTIPLEUSE, one factory serves every control of its class;
            // COM keeps its own reference to it, so the local pointer may go at the end of each
            // pass, and the cookie is kept for revoking.
            platform::ComPtr<IUnknown> factory;
            ASSERT_EQ(getClassObject(ToGuid(*id), IID_IClassFactory,
                                     reinterpret_cast<void**>(factory.Put())),
                      S_OK);
            DWORD cookie = 0;
            ASSERT_EQ(CoRegisterClassObject(ToGuid(*id), factory.Get(), CLSCTX_INPROC_SERVER,
                                            REGCLS_MULTIPLEUSE, &cookie),
                      S_OK);
            m_cookies.push_back(cookie);
        }
        wchar_t temp[MAX_PATH] = {};
        GetTempPathW(MAX_PATH, temp);
        // The process id in the name keeps parallel test processes apart; the file is deleted
        // first so lines from an earlier run are not read, and its path is placed in the process
        // environment under kJournalVariable.
        m_journal = std::wstring(temp) + L"player-site-journal-" +
                    std::to_wstring(GetCurrentProcessId()) + L".txt";
        DeleteFileW(m_journal.c_str());
        SetEnvironmentVariableW(kJournalVariable, m_journal.c_str());
    }

    void TearDown() override {
        // Classes are revoked and the journal removed before OLE is uninitialised; FreeLibrary
        // comes last, once nothing registered from the module is left.
        for (DWORD cookie : m_cookies) CoRevokeClassObject(cookie);
        SetEnvironmentVariableW(kJournalVariable, nullptr);
        DeleteFileW(m_journal.c_str());
        OleUninitialize();
        if (m_module) FreeLibrary(m_module);
    }

    std::vector<std::string> JournalOf(const std::string& prefix) const {
        return player_test::ReadPlayerJournal(m_journal, prefix);
    }

    HMODULE m_module = nullptr;
    std::vector<DWORD> m_cookies;
    std::wstring m_journal;
    std::wstring m_programFolder;
};

size_t IndexOf(const std::vector<std::string>& lines, const std::string& line) {
    for (size_t i = 0; i < lines.size(); ++i) {
        if (lines[i] == line) return i;
    }
    return lines.size();
}

// Counts lines that begin with start; a line shorter than start never matches.
size_t CountStarting(const std::vector<std::string>& lines, const std::string& start) {
    size_t count = 0;
    for (const std::string& line : lines) count += line.compare(0, start.size(), start) == 0;
    return count;
}

// Index of the first line beginning with start, or lines.size() when none does, so a missing line
// loses every ordering check it takes part in.
size_t FirstStarting(const std::vector<std::string>& lines, const std::string& start) {
    for (size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].compare(0, start.size(), start) == 0) return i;
    }
    return lines.size();
}

// Used only in failure messages, one journal line per text line.
std::string Dump(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    return text;
}

// Runs the window's messages until `done` or a bounded number of rounds.
void PumpUntil(const std::function<bool()>& done) {
    // At most 100 rounds of up to 20 ms wait each, about two seconds; each round waits for any
    // input, then dispatches every queued message, so events the player posts reach the sink
    // inside this loop.
    for (int round = 0; round < 100 && !done(); ++round) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }
}

bool Inject(HWND player, const std::vector<std::wstring>& fields) {
    std::wstring text;
    // Each field ends with a NUL that is counted in the size: {L"event", L"5001", L"22"} gives 6 +
    // 5 + 3 = 14 characters, 28 bytes.
    for (const std::wstring& field : fields) text += field + L'\0';
    COPYDATASTRUCT data = {};
    // SendMessageW delivers synchronously, so text stays valid for the whole call; a zero result
    // counts as a refused injection.
    data.dwData = kInjectionTag;
    data.cbData = static_cast<DWORD>(text.size() * sizeof(wchar_t));
    data.lpData = &text[0];
    return SendMessageW(player, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data)) != 0;
}

struct SkinCase {
    const char* name;
    const wchar_t* skinFolder;
    bool grayPeriod;
    const char* scheme;
};

TEST_F(PlayerSiteTest, InitialisationHandsTheSkinsConfigurationAndSchemeInOrder) {
    // Each case pairs a skin folder and the gray-period flag with the scheme text the test expects
    // in the core's put 22 line.
    const SkinCase cases[] = {
        {"black skin, colourful", L"Resource\\Skin\\black\\", false, "\"colorfull\""},
        {"red skin, gray period", L"Resource\\Skin\\red\\", true, "\"gray\""},
    };
    for (const SkinCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The journal is cleared for each case so counts and indices cover this case only.
        DeleteFileW(m_journal.c_str());
        RecordingSink sink;
        CPlayerHost host(m_programFolder, c.skinFolder, L"Pelbo", &sink);
        bool initialised = false;
        PlayerDialog dialog(host);
        dialog.probe = [&](PlayerDialog& d) {
            initialised = host.InitPlayer(d.m_hWnd, d.GetControlUnknown(IDC_PLAYER), c.grayPeriod);
            // Once known, the player dispatch is kept: no second request for it.
            host.InitPlayer(d.m_hWnd, d.GetControlUnknown(IDC_PLAYER), c.grayPeriod);
        };
        dialog.DoModal();
        EXPECT_TRUE(initialised);

        // The expected path: program folder, skin folder, then player\tamriconfig.xml, quoted the
        // way the journal quotes text.
        const std::string path =
            Quoted(m_programFolder + c.skinFolder + L"player\\tamriconfig.xml");
        const std::vector<std::string> source = JournalOf("source#");
        EXPECT_LT(IndexOf(source, "bag read configuration " + path), source.size()) << Dump(source);

        const std::vector<std::string> window = JournalOf("window#");
        // Method 29 is the call that yields the player object; despite two InitPlayer calls it
        // must appear once.
        EXPECT_EQ(CountStarting(window, "method 29"), 1u) << Dump(window);

        const std::vector<std::string> core = JournalOf("core#");
        // Configuration (put 13) must come before the event connection, and the connection before
        // the colour scheme (put 22); one advise and one unadvise show the second InitPlayer
        // connected nothing more and the teardown disconnected once.
        const size_t configured = IndexOf(core, "put 13 (" + path + ")");
        const size_t advised = FirstStarting(core, "advise ");
        const size_t scheme = IndexOf(core, std::string("put 22 (") + c.scheme + ")");
        ASSERT_LT(scheme, core.size()) << Dump(core);
        EXPECT_LT(configured, advised) << Dump(core);
        EXPECT_LT(advised, scheme) << Dump(core);
        EXPECT_EQ(CountStarting(core, "advise "), 1u) << Dump(core);
        EXPECT_EQ(CountStarting(core, "unadvise "), 1u) << Dump(core);
        EXPECT_LT(IndexOf(core, "release"), core.size()) << Dump(core);
    }
}

TEST_F(PlayerSiteTest, SkinChangeHandsTheNewConfigurationThenTheScheme) {
    RecordingSink sink;
    CPlayerHost host(m_programFolder, L"Resource\\Skin\\black\\", L"Pelbo", &sink);
    PlayerDialog dialog(host);
    // The new path goes through put 21, not the put 13 of initialisation, and must fall between
    // the first scheme and the new gray one.
    dialog.probe = [&](PlayerDialog& d) {
        ASSERT_TRUE(host.InitPlayer(d.m_hWnd, d.GetControlUnknown(IDC_PLAYER), false));
        host.ReconfigurePlayer(m_programFolder + L"Resource\\Skin\\red\\", true);
    };
    dialog.DoModal();
    const std::vector<std::string> core = JournalOf("core#");
    const size_t reconfigured = IndexOf(
        core, "put 21 (" +
                  Quoted(m_programFolder + L"Resource\\Skin\\red\\player\\tamriconfig.xml") + ")");
    const size_t first = IndexOf(core, "put 22 (\"colorfull\")");
    const size_t gray = IndexOf(core, "put 22 (\"gray\")");
    ASSERT_LT(gray, core.size()) << Dump(core);
    EXPECT_LT(first, reconfigured) << Dump(core);
    EXPECT_LT(reconfigured, gray) << Dump(core);

    // Without the player nothing is called.
    host.ReconfigurePlayer(m_programFolder + L"Resource\\Skin\\black\\", false);
    // The dialog already released the player in OnInitDialog, so the core's journal must not grow.
    EXPECT_EQ(JournalOf("core#").size(), core.size());
}

// The control may read its configuration again later: the bag answers with the skin in
// use, not the one the program started with.
TEST_F(PlayerSiteTest, AfterASkinChangeTheBagAnswersWithTheNewSkinsConfiguration) {
    RecordingSink sink;
    CPlayerHost host(m_programFolder, L"Resource\\Skin\\black\\", L"Pelbo", &sink);
    // Asks the site's property bag for "configuration"; with no site, no bag or a non-text answer
    // it returns an empty string.
    const auto bagAnswer = [&host]() {
        std::wstring answer;
        platform::ComPtr<IPropertyBag> bag;
        if (host.Site()) {
            host.Site()->InternalQueryInterface(IID_IPropertyBag,
                                                reinterpret_cast<void**>(bag.Put()));
        }
        if (!bag) return answer;
        // VariantInit before Read and VariantClear after, so any BSTR the bag returns is freed in
        // every case.
        VARIANT value;
        VariantInit(&value);
        if (bag->Read(L"configuration", &value, nullptr) == S_OK && value.vt == VT_BSTR) {
            answer = value.bstrVal;
        }
        VariantClear(&value);
        return answer;
    };
    std::wstring before, after;
    PlayerDialog dialog(host);
    dialog.probe = [&](PlayerDialog& d) {
        ASSERT_TRUE(host.InitPlayer(d.m_hWnd, d.GetControlUnknown(IDC_PLAYER), false));
        before = bagAnswer();
        host.ReconfigurePlayer(m_programFolder + L"Resource\\Skin\\sport\\", false);
        after = bagAnswer();
    };
    dialog.DoModal();
    EXPECT_EQ(before, m_programFolder + L"Resource\\Skin\\black\\player\\tamriconfig.xml");
    EXPECT_EQ(after, m_programFolder + L"Resource\\Skin\\sport\\player\\tamriconfig.xml");
    // A change made while no player is there counts as well.
    host.ReconfigurePlayer(m_programFolder + L"Resource\\Skin\\red\\", false);
    EXPECT_EQ(bagAnswer(), m_programFolder + L"Resource\\Skin\\red\\player\\tamriconfig.xml");
}

TEST_F(PlayerSiteTest, InjectedEventsReachTheWindowTyped) {
    RecordingSink sink;
    CPlayerHost host(m_programFolder, L"Resource\\Skin\\black\\", L"Pelbo", &sink);
    PlayerDialog dialog(host);
    // injected starts true and each Inject is on the left of &&, so every message is still sent
    // after one fails, and a single failure leaves the result false.
    bool injected = true;
    dialog.probe = [&](PlayerDialog& d) {
        ASSERT_TRUE(host.InitPlayer(d.m_hWnd, d.GetControlUnknown(IDC_PLAYER), false));
        ASSERT_TRUE(host.EventsConnected());
        HWND player = d.GetDlgItem(IDC_PLAYER);
        // Every field arrives as text; the expected list shows the numbers arriving converted, in
        // the order sent.
        for (const std::vector<std::wstring>& fields : std::vector<std::vector<std::wstring>>{
                 {L"event", L"208", L"close", L"3", L"4"},
                 {L"event", L"5001", L"22"},
                 {L"event", L"5101", L"3"},
                 {L"event", L"6510", L"1", L"0", L"10", L"20"}}) {
            injected = Inject(player, fields) && injected;
        }
        // Four events are awaited because four were injected; the pump bounds the wait if some
        // never arrive.
        PumpUntil([&] { return sink.events.size() >= 4; });
    };
    dialog.DoModal();
    EXPECT_TRUE(injected);
    const std::vector<std::wstring> expected = {L"208 close 3 4", L"5001 22", L"5101 3",
                                                L"6510 1 0 10 20"};
    EXPECT_EQ(sink.events, expected);
}

TEST_F(PlayerSiteTest, PlayerWithoutAutomationObjectShowsTheBoxAndConnectsNothing) {
    RecordingSink sink;
    CPlayerHost host(m_programFolder, L"Resource\\Skin\\black\\", L"Pelbo", &sink);
    struct Box {
        HWND owner;
        std::wstring text, caption;
        UINT type;
    };
    std::vector<Box> boxes;
    // Replacing the message box with a recorder that answers IDOK keeps a real box from blocking
    // the test and captures owner, text, caption and type.
    host.SetMessageBox(
        [&](HWND owner, const std::wstring& text, const std::wstring& caption, UINT type) {
            boxes.push_back({owner, text, caption, type});
            return IDOK;
        });
    PlayerDialog dialog(host);
    HWND dialogWindow = nullptr;
    // initialised starts true so the EXPECT_FALSE below cannot pass if the probe never ran.
    bool initialised = true;
    dialog.probe = [&](PlayerDialog& d) {
        dialogWindow = d.m_hWnd;
        // The event-source control has no method 29: no automation object comes back.
        initialised = host.InitPlayer(d.m_hWnd, d.GetControlUnknown(IDC_EVENT_SOURCE), false);
    };
    dialog.DoModal();
    EXPECT_FALSE(initialised);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].owner, dialogWindow);
    EXPECT_EQ(boxes[0].text, PlayerFailureText());
    // The text must equal PlayerFailureText, begin with its fixed opening phrase and contain a
    // help page path; the caption is the third argument given to the host, and the box is an error
    // box with OK only.
    EXPECT_EQ(boxes[0].text.find(L"初始化播放控件失败"), 0u);
    EXPECT_NE(boxes[0].text.find(L"/sub_faq.shtml"), std::wstring::npos);
    EXPECT_EQ(boxes[0].caption, L"Pelbo");
    EXPECT_EQ(boxes[0].type, static_cast<UINT>(MB_ICONERROR | MB_OK));
    // A failed initialisation keeps no dispatch and no connection, and the core's journal shows no
    // advise.
    EXPECT_EQ(host.PlayerDispatch(), nullptr);
    EXPECT_FALSE(host.EventsConnected());
    EXPECT_EQ(CountStarting(JournalOf("core#"), "advise"), 0u);
    // The player calls do nothing without the player dispatch.
    EXPECT_EQ(host.PutProperty(dispatch::kColourScheme, framework::Variant(std::wstring(L"gray"))),
              0);
    EXPECT_EQ(host.GetProperty(dispatch::kPlayState).value.Type(), VT_EMPTY);
}

// The site's references other than the host's own one, counted by the site itself.
ULONG OtherReferences(CPropertySite* site) {
    // InternalAddRef returns the new count; one less is the count before, and one less again
    // leaves out the host's reference: with 3 held, AddRef returns 4 and the result is 2. The
    // release restores the count.
    const ULONG count = site->InternalAddRef() - 1;
    site->InternalRelease();
    return count - 1;
}

TEST_F(PlayerSiteTest, TeardownLeavesTheSiteWithTheHostsReferenceOnly) {
    RecordingSink sink;
    CPlayerHost host(m_programFolder, L"Resource\\Skin\\black\\", L"Pelbo", &sink);
    PlayerDialog dialog(host);
    ULONG connected = 0, released = 0;
    dialog.probe = [&](PlayerDialog& d) {
        ASSERT_TRUE(host.InitPlayer(d.m_hWnd, d.GetControlUnknown(IDC_PLAYER), false));
        // Both counts are taken inside the probe, before and after ReleasePlayer, while the dialog
        // and its controls still exist.
        connected = OtherReferences(host.Site());
        host.ReleasePlayer();
        released = OtherReferences(host.Site());
    };
    dialog.DoModal();
    // The player's connection held the site until the player was released.
    EXPECT_EQ(connected, released + 1);
    ASSERT_NE(host.Site(), nullptr);
    // After the dialog has gone, only the host's own reference is left.
    EXPECT_EQ(OtherReferences(host.Site()), 0u);
    EXPECT_EQ(host.PlayerDispatch(), nullptr);
    EXPECT_FALSE(host.EventsConnected());
    // Each of the three objects must have logged its release.
    for (const char* object : {"core#", "source#", "window#"}) {
        const std::vector<std::string> lines = JournalOf(object);
        EXPECT_LT(IndexOf(lines, "release"), lines.size()) << object << "\n" << Dump(lines);
    }
}

// --- The site's own interfaces, without a control --------------------------------------

class FixedOwner : public IPropertySiteOwner {
public:
    // A fixed path so the bag's answers can be compared exactly.
    std::wstring ConfigurationPath() const override {
        return L"C:\\P\\Resource\\Skin\\red\\player\\tamriconfig.xml";
    }
    IPlayerEventSink* EventSink() const override { return sink; }
    IPlayerEventSink* sink = nullptr;
};

// The site is built without a host and given an owner whose sink records events, so its interfaces
// are tested without any control.
class SiteInterfacesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The site starts with one reference, the one TearDown gives back.
        m_site = new CPropertySite(nullptr);
        m_owner.sink = &m_events;
        m_site->SetOwner(&m_owner);
    }
    // A result of 0 means the test's own reference was the last, so any interface a test kept or
    // leaked fails here.
    void TearDown() override { EXPECT_EQ(m_site->InternalRelease(), 0u); }

    template <typename T>
    platform::ComPtr<T> Query(REFIID iid) {
        platform::ComPtr<T> result;
        m_site->InternalQueryInterface(iid, reinterpret_cast<void**>(result.Put()));
        return result;
    }

    RecordingSink m_events;
    FixedOwner m_owner;
    CPropertySite* m_site = nullptr;
};

TEST_F(SiteInterfacesTest, BagAnswersConfigurationWhateverTheCase) {
    platform::ComPtr<IPropertyBag> bag = Query<IPropertyBag>(IID_IPropertyBag);
    ASSERT_TRUE(bag);
    // The name matches whatever the letter case.
    for (const wchar_t* name : {L"configuration", L"CONFIGURATION", L"Configuration"}) {
        SCOPED_TRACE(Utf8(name));
        VARIANT value;
        VariantInit(&value);
        ASSERT_EQ(bag->Read(name, &value, nullptr), S_OK);
        ASSERT_EQ(value.vt, VT_BSTR);
        EXPECT_STREQ(value.bstrVal, m_owner.ConfigurationPath().c_str());
        VariantClear(&value);
    }
    // Near-miss names, the empty name and one with a character outside ASCII are unknown: Read
    // still answers S_OK and leaves the caller's VARIANT as it was, here VT_I4 holding 77.
    for (const wchar_t* name : {L"config", L"configurations", L"", L"conf\x130guration"}) {
        SCOPED_TRACE(Utf8(name));
        VARIANT value;
        VariantInit(&value);
        value.vt = VT_I4;
        value.lVal = 77;
        EXPECT_EQ(bag->Read(name, &value, nullptr), S_OK);
        EXPECT_EQ(value.vt, VT_I4);
        EXPECT_EQ(value.lVal, 77);
    }
    VARIANT value;
    VariantInit(&value);
    // Writes answer S_OK for any name, known or not.
    EXPECT_EQ(bag->Write(L"configuration", &value), S_OK);
    EXPECT_EQ(bag->Write(L"other", &value), S_OK);
    // A write changes nothing that is read.
    ASSERT_EQ(bag->Read(L"configuration", &value, nullptr), S_OK);
    ASSERT_EQ(value.vt, VT_BSTR);
    EXPECT_STREQ(value.bstrVal, m_owner.ConfigurationPath().c_str());
    VariantClear(&value);
}

TEST_F(SiteInterfacesTest, EventInterfaceIsTheSinkButDispatchStaysAmbient) {
    // The event interface and IDispatch come back as different objects, yet asking the event
    // interface for IDispatch yields the ambient one, so both share one IDispatch identity.
    platform::ComPtr<IDispatch> sink = Query<IDispatch>(PlayerEventsIid());
    platform::ComPtr<IDispatch> ambient = Query<IDispatch>(IID_IDispatch);
    ASSERT_TRUE(sink);
    ASSERT_TRUE(ambient);
    EXPECT_NE(sink.Get(), ambient.Get());
    platform::ComPtr<IDispatch> fromSink;
    ASSERT_EQ(sink->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(fromSink.Put())), S_OK);
    EXPECT_EQ(fromSink.Get(), ambient.Get());

    // Sentinel values show the type-information methods answer E_NOTIMPL without writing to their
    // outputs.
    UINT count = 77;
    EXPECT_EQ(sink->GetTypeInfoCount(&count), E_NOTIMPL);
    EXPECT_EQ(count, 77u);
    ITypeInfo* info = reinterpret_cast<ITypeInfo*>(0x1234);
    EXPECT_EQ(sink->GetTypeInfo(0, 0, &info), E_NOTIMPL);
    EXPECT_EQ(info, reinterpret_cast<ITypeInfo*>(0x1234));
    OLECHAR name[] = L"OnCommand";
    LPOLESTR names[] = {name};
    DISPID id = 77;
    EXPECT_EQ(sink->GetIDsOfNames(IID_NULL, names, 1, 0, &id), E_NOTIMPL);
    EXPECT_EQ(id, 77);
}

// Arguments in declaration order; each case owns its VARIANTs.
struct EventCase {
    const char* name;
    DISPID id;
    std::vector<VARIANT> args;
    std::vector<std::wstring> expected;
};

VARIANT Number(LONG value) {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_I4;
    v.lVal = value;
    return v;
}

VARIANT Text(const wchar_t* text) {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_BSTR;
    v.bstrVal = SysAllocString(text);
    return v;
}

// The VARIANT points at target without owning it, which is why the cleanup loop skips by-reference
// entries.
VARIANT ByRef(VARTYPE type, void* target) {
    VARIANT v;
    VariantInit(&v);
    v.vt = static_cast<VARTYPE>(type | VT_BYREF);
    v.byref = target;
    return v;
}

TEST_F(SiteInterfacesTest, InvokeChecksCountAndTypesAndAlwaysAnswersOk) {
    platform::ComPtr<IDispatch> sink = Query<IDispatch>(PlayerEventsIid());
    ASSERT_TRUE(sink);
    LONG referencedState = 24;
    BSTR referencedWord = SysAllocString(L"mute");
    VARIANT wordInVariant = Text(L"fullscreen");
    VARIANT numberInVariant = Number(9);
    // Each case lists the single line the sink must record, or none when the call is to be
    // dropped: wrong counts, a number where the word belongs, text that is no number, an unknown
    // id.
    const EventCase cases[] = {
        {"command", 208, {Text(L"close"), Number(1), Number(2)}, {L"208 close 1 2"}},
        {"command with too few arguments", 208, {Text(L"close"), Number(1)}, {}},
        {"command with too many arguments",
         208,
         {Text(L"close"), Number(1), Number(2), Number(3)},
         {}},
        {"number where the word belongs", 208, {Number(5), Number(1), Number(2)}, {}},
        {"word by reference",
         208,
         {ByRef(VT_BSTR, &referencedWord), Number(0), Number(0)},
         {L"208 mute 0 0"}},
        {"word in a referenced variant",
         208,
         {ByRef(VT_VARIANT, &wordInVariant), Number(0), ByRef(VT_VARIANT, &numberInVariant)},
         {L"208 fullscreen 0 9"}},
        {"coordinates sent as text",
         208,
         {Text(L"iconic"), Text(L"12"), Text(L"-3")},
         {L"208 iconic 12 -3"}},
        {"coordinate that is no number", 208, {Text(L"iconic"), Text(L"twelve"), Number(0)}, {}},
        {"open state", 5001, {Number(22)}, {L"5001 22"}},
        {"open state by reference", 5001, {ByRef(VT_I4, &referencedState)}, {L"5001 24"}},
        {"open state without argument", 5001, {}, {}},
        {"play state sent as text", 5101, {Text(L"42")}, {L"5101 42"}},
        {"play state of two arguments", 5101, {Number(3), Number(3)}, {}},
        {"mouse press", 6510, {Number(2), Number(1), Number(30), Number(40)}, {L"6510 2 1 30 40"}},
        {"mouse press short of one", 6510, {Number(2), Number(1), Number(30)}, {}},
        {"unknown event", 999, {Number(1)}, {}},
    };
    for (const EventCase& c : cases) {
        SCOPED_TRACE(c.name);
        m_events.events.clear();
        // DISPPARAMS holds the last argument first, so {close, 1, 2} is passed as {2, 1, close};
        // the copies are shallow and share the case's strings.
        std::vector<VARIANT> reversed(c.args.rbegin(), c.args.rend());
        DISPPARAMS params = {reversed.empty() ? nullptr : reversed.data(), nullptr,
                             static_cast<UINT>(reversed.size()), 0};
        // Invoke answers S_OK even for a dropped event; only the recorded lines tell the cases
        // apart.
        EXPECT_EQ(
            sink->Invoke(c.id, IID_NULL, 0, DISPATCH_METHOD, &params, nullptr, nullptr, nullptr),
            S_OK);
        EXPECT_EQ(m_events.events, c.expected);
    }
    // A null DISPPARAMS is also answered S_OK, with nothing recorded.
    EXPECT_EQ(sink->Invoke(5001, IID_NULL, 0, DISPATCH_METHOD, nullptr, nullptr, nullptr, nullptr),
              S_OK);
    EXPECT_TRUE(m_events.events.empty());
    // Each owned VARIANT is cleared once here; by-reference ones point at locals that are freed
    // below instead.
    for (const EventCase& c : cases) {
        for (VARIANT v : c.args) {
            if (!(v.vt & VT_BYREF)) VariantClear(&v);
        }
    }
    SysFreeString(referencedWord);
    // wordInVariant owns a BSTR; numberInVariant holds only a number and needs no clearing.
    VariantClear(&wordInVariant);
}

TEST_F(SiteInterfacesTest, EventsAfterTheOwnerLeftAreDropped) {
    platform::ComPtr<IDispatch> sink = Query<IDispatch>(PlayerEventsIid());
    ASSERT_TRUE(sink);
    // With the owner cleared the site has no sink to pass the event to, yet Invoke still answers
    // S_OK.
    m_site->SetOwner(nullptr);
    VARIANT state = Number(3);
    DISPPARAMS params = {&state, nullptr, 1, 0};
    EXPECT_EQ(sink->Invoke(5101, IID_NULL, 0, DISPATCH_METHOD, &params, nullptr, nullptr, nullptr),
              S_OK);
    EXPECT_TRUE(m_events.events.empty());
}

}  // namespace
}  // namespace player
