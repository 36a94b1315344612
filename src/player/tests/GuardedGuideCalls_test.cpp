#include "player/GuardedGuideCalls.h"

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

namespace player {
namespace {

class CountingCalls final : public IGuideExternal {
public:
    int calls = 0;
    std::int32_t FireEvent(const GuidePlayRequest&) override { return ++calls, 1; }
    std::int32_t FireEvent2(const GuidePlayRequest&) override { return ++calls, 1; }
    std::int32_t FireEvent3(const GuidePlayRequest&) override { return ++calls, 1; }
    std::wstring GetPelboVersion() override { return ++calls, L"1.0"; }
    std::wstring GetAllReservation(const std::wstring&) override { return ++calls, L"[]"; }
    std::int32_t SendReservation(const std::wstring&, const std::wstring&, const std::wstring&,
                                 const std::wstring&, const std::wstring&,
                                 const std::wstring&) override {
        return ++calls, 1;
    }
    std::int32_t DeleteReservation(const std::wstring&, const std::wstring&) override {
        return ++calls, 1;
    }
    std::wstring GetCookie(const std::wstring&) override { return ++calls, L"v"; }
    std::int32_t SetCookie(const std::wstring&, const std::wstring&) override { return ++calls, 1; }
    std::int32_t DelCookie(const std::wstring&) override { return ++calls, 1; }
};

// Every call once; the sum of what the numeric calls answered and whether any text came.
struct Answers {
    int numbers = 0;
    bool anyText = false;
};

Answers CallEverything(IGuideExternal& calls) {
    Answers answers;
    GuidePlayRequest request;
    answers.numbers +=
        calls.FireEvent(request) + calls.FireEvent2(request) + calls.FireEvent3(request) +
        calls.SendReservation(L"k", L"r", L"c", L"t", L"s", L"m") +
        calls.DeleteReservation(L"k", L"r") + calls.SetCookie(L"n", L"v") + calls.DelCookie(L"n");
    const std::wstring texts =
        calls.GetPelboVersion() + calls.GetAllReservation(L"k") + calls.GetCookie(L"n");
    answers.anyText = !texts.empty();
    return answers;
}

const GuideOrigin kGuide(L"http://127.0.0.1:18080");

// The browser as a test presents it: documents changed between calls, reads counted.
class PresentedDocuments final : public IShownDocuments {
public:
    ShownDocuments shown;
    int reads = 0;
    ShownDocuments Shown() override { return ++reads, shown; }
};

struct LocationCase {
    const char* name;
    const wchar_t* location;
    bool open;
    bool passes;
    std::vector<std::wstring> frames = {};
};

void PrintTo(const LocationCase& c, std::ostream* os) { *os << c.name; }

class GuardedGuideCallsTest : public ::testing::TestWithParam<LocationCase> {};

TEST_P(GuardedGuideCallsTest, EveryCallIsCheckedAgainstTheDocumentShown) {
    const LocationCase& c = GetParam();
    CountingCalls target;
    PresentedDocuments shown;
    shown.shown = {c.location, c.frames, true};
    GuardedGuideCalls guarded(
        kGuide, [&] { return c.open; }, shown, target);
    const Answers answers = CallEverything(guarded);
    EXPECT_EQ(target.calls, c.passes ? 10 : 0);
    EXPECT_EQ(answers.numbers, c.passes ? 7 : 0);
    EXPECT_EQ(answers.anyText, c.passes);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GuardedGuideCallsTest,
    ::testing::Values(
        LocationCase{"TheGuide", L"http://127.0.0.1:18080/sports.html", true, true},
        LocationCase{"AnotherPageOfTheGuide", L"http://127.0.0.1:18080/vod/list.html?x=1", true,
                     true},
        LocationCase{"TheGuideWhileTheWindowCloses", L"http://127.0.0.1:18080/sports.html", false,
                     false},
        LocationCase{"AnotherHost", L"http://evil.example/sports.html", true, false},
        LocationCase{"AnotherPort", L"http://127.0.0.1:18081/sports.html", true, false},
        LocationCase{"LookAlikeHost", L"http://127.0.0.1.evil.example:18080/", true, false},
        LocationCase{"UserInformation", L"http://127.0.0.1:18080@evil.example/", true, false},
        LocationCase{"TheLocalErrorPage", L"file:///C:/Pelbo/Resource/Info/err404.html", true,
                     false},
        LocationCase{"TheBlankPage", L"about:blank", true, false},
        LocationCase{"TheGuideWithItsOwnFrame",
                     L"http://127.0.0.1:18080/sports.html",
                     true,
                     true,
                     {L"about:blank", L"http://127.0.0.1:18080/ad.html"}},
        LocationCase{"TheGuideWithAFrameOfAnotherSite",
                     L"http://127.0.0.1:18080/sports.html",
                     true,
                     false,
                     {L"http://127.0.0.1:18080/ad.html", L"http://evil.example/"}},
        LocationCase{"NoDocumentYet", L"", true, false}),
    [](const ::testing::TestParamInfo<LocationCase>& param) {
        return std::string(param.param.name);
    });

TEST(GuardedGuideCalls, TheDocumentsAreReadAtEachCall) {
    CountingCalls target;
    PresentedDocuments shown;
    shown.shown.top = L"http://127.0.0.1:18080/sports.html";
    GuardedGuideCalls guarded(
        kGuide, [] { return true; }, shown, target);
    EXPECT_EQ(guarded.SetCookie(L"tab", L"live"), 1);
    shown.shown.frames = {L"http://evil.example/"};
    EXPECT_EQ(guarded.SetCookie(L"tab", L"live"), 0);
    shown.shown.frames.clear();
    shown.shown.top = L"http://evil.example/";
    EXPECT_EQ(guarded.SetCookie(L"tab", L"live"), 0);
    EXPECT_EQ(target.calls, 1);
    EXPECT_EQ(shown.reads, 3);
}

TEST(GuardedGuideCalls, TheBrowserIsNotAskedWhileTheWindowIsNotReady) {
    CountingCalls target;
    PresentedDocuments shown;
    shown.shown.top = L"http://127.0.0.1:18080/sports.html";
    bool ready = false;
    GuardedGuideCalls guarded(
        kGuide, [&] { return ready; }, shown, target);
    EXPECT_EQ(guarded.FireEvent(GuidePlayRequest()), 0);
    EXPECT_EQ(shown.reads, 0);
    ready = true;
    EXPECT_EQ(guarded.FireEvent(GuidePlayRequest()), 1);
}

}  // namespace
}  // namespace player
