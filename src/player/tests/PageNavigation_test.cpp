/*
 * Checks the page-navigation decisions and click translations against fixed addresses and
 * attributes. Table-driven suites pair each address and top-frame flag with the expected answer,
 * and the navigation suite judges every row against one guide origin. The click handlers read
 * attributes through a map-backed element, so each case sets only the attributes it needs.
 */
#include "player/PageNavigation.h"

#include <gtest/gtest.h>

#include <map>

namespace player {
namespace {

struct ErrorCase {
    const char* name;
    const wchar_t* address;
    bool topFrame;
    bool shows;
};

class ErrorPageTest : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(ErrorPageTest, Decides) {
    const ErrorCase& c = GetParam();
    EXPECT_EQ(ShouldShowErrorPage(c.address, c.topFrame), c.shows);
}

// Only top-frame http, https or file addresses show the error page, and the scheme is matched
// without regard to case. Frames, about:blank, javascript: and both error pages themselves are
// refused, so a failed error page is not shown again.
INSTANTIATE_TEST_SUITE_P(
    Cases, ErrorPageTest,
    ::testing::Values(
        ErrorCase{"GuideOfTheTopFrame", L"http://127.0.0.1:18080/sports.html", true, true},
        ErrorCase{"SecureAddressInCapitals", L"HTTPS://guide.example/sports.html", true, true},
        ErrorCase{"LocalFile", L"file:///C:/Pelbo/page.html", true, true},
        ErrorCase{"FrameInsideThePage", L"http://ads.example/frame.html", false, false},
        ErrorCase{"BlankPage", L"about:blank", true, false},
        ErrorCase{"ScriptAddress", L"javascript:void(0)", true, false},
        ErrorCase{"TheErrorPageItselfIsMissing",
                  L"file:///C:/Program%20Files/Pelbo/Resource/Info/ERR404.html", true, false},
        ErrorCase{"TheOtherErrorPage", L"http://127.0.0.1:18080/tamri404.html", true, false}),
    [](const ::testing::TestParamInfo<ErrorCase>& param) { return std::string(param.param.name); });

struct NavigationCase {
    const char* name;
    const wchar_t* address;
    bool topFrame;
    bool cancelled;
};

class NavigationTest : public ::testing::TestWithParam<NavigationCase> {};

TEST_P(NavigationTest, Decides) {
    const NavigationCase& c = GetParam();
    const GuideOrigin guide(L"http://127.0.0.1:18080");
    EXPECT_EQ(ShouldCancelNavigation(guide, c.address, c.topFrame), c.cancelled);
}

// A frame may load only the guide's exact origin or about:blank; a different port alone is enough
// to cancel it. Top-frame navigation goes through, even to the local error page.
INSTANTIATE_TEST_SUITE_P(
    Cases, NavigationTest,
    ::testing::Values(
        NavigationCase{"FrameOfTheGuide", L"http://127.0.0.1:18080/frame.html", false, false},
        NavigationCase{"BlankFrame", L"about:blank", false, false},
        NavigationCase{"FrameOfAnotherSite", L"http://ads.example/frame.html", false, true},
        NavigationCase{"FrameOfAnotherPort", L"http://127.0.0.1:9999/frame.html", false, true},
        NavigationCase{"ScriptFrame", L"javascript:alert(1)", false, true},
        NavigationCase{"LocalFileFrame", L"file:///C:/secret.txt", false, true},
        NavigationCase{"TopFrameToTheErrorPage", L"file:///C:/Pelbo/Resource/Info/err404.html",
                       true, false},
        NavigationCase{"TopFrameToTheGuide", L"http://127.0.0.1:18080/sports.html", true, false}),
    [](const ::testing::TestParamInfo<NavigationCase>& param) {
        return std::string(param.param.name);
    });

// A completed top document hides the loading picture for both the guide and the error page, but
// only the guide clears the error state.
TEST(DocumentComplete, TopDocumentHidesTheLoadingPictureAndClearsTheErrorState) {
    const DocumentCompleteEffect guide =
        OnDocumentCompleteEffect(L"http://127.0.0.1:18080/sports.html", true, true);
    EXPECT_TRUE(guide.hideLoadingPicture);
    EXPECT_TRUE(guide.clearErrorPage);

    const DocumentCompleteEffect error =
        OnDocumentCompleteEffect(L"file:///C:/Pelbo/Resource/Info/err404.html", true, true);
    EXPECT_TRUE(error.hideLoadingPicture);
    EXPECT_FALSE(error.clearErrorPage);
}

TEST(DocumentComplete, FramesBlankPagesAndMissingDocumentsChangeNothing) {
    // Each call breaks one condition of the guide case: a non-top frame, a blank page, or false as
    // the third argument. Breaking any one of them leaves both flags false.
    for (const DocumentCompleteEffect effect :
         {OnDocumentCompleteEffect(L"http://ads.example/frame.html", false, true),
          OnDocumentCompleteEffect(L"about:blank", true, true),
          OnDocumentCompleteEffect(L"http://127.0.0.1:18080/sports.html", true, false)}) {
        EXPECT_FALSE(effect.hideLoadingPicture);
        EXPECT_FALSE(effect.clearErrorPage);
    }
}

// Read copies the stored attribute, or returns nullopt for a name that was never set, which is how
// the absent-attribute cases arise.
class FakeElement final : public framework::IElementAttributes {
public:
    std::map<std::wstring, framework::ElementAttribute> values;
    std::optional<framework::ElementAttribute> Read(const std::wstring& name) override {
        auto found = values.find(name);
        if (found == values.end()) return std::nullopt;
        return found->second;
    }
};

framework::ElementAttribute TextValue(const std::wstring& text, std::int32_t number = 0) {
    framework::ElementAttribute value;
    value.isText = true;
    value.text = text;
    value.number = number;
    return value;
}

// The request's number is taken from mediaHD's number, 5. The title is set, yet the expected name
// is empty: here the title only has to be present.
TEST(MediaClick, AnItemBecomesAPlayRequestWithItsNumberCoerced) {
    FakeElement item;
    item.values[L"media"] = TextValue(L"pelbo://live/5");
    item.values[L"mediaType"] = TextValue(L"p2p");
    item.values[L"mediaHD"] = TextValue(L"5", 5);
    item.values[L"mediaTitle"] = TextValue(L"体育频道");
    const std::optional<GuidePlayRequest> request = MediaClickRequest(item);
    ASSERT_TRUE(request);
    EXPECT_EQ(request->address, L"pelbo://live/5");
    EXPECT_EQ(request->kind, L"p2p");
    EXPECT_EQ(request->number, 5);
    EXPECT_EQ(request->name, L"");
}

// The request is refused when the title is missing, when the address is empty, or when media is
// absent.
TEST(MediaClick, NoTitleOrNoAddressPlaysNothing) {
    FakeElement untitled;
    untitled.values[L"media"] = TextValue(L"pelbo://live/5");
    EXPECT_FALSE(MediaClickRequest(untitled));

    FakeElement empty;
    empty.values[L"media"] = TextValue(L"");
    empty.values[L"mediaTitle"] = TextValue(L"x");
    EXPECT_FALSE(MediaClickRequest(empty));

    FakeElement missing;
    missing.values[L"mediaTitle"] = TextValue(L"x");
    EXPECT_FALSE(MediaClickRequest(missing));
}

// With no attributes there is no target; once media is set, its text is the target unchanged.
TEST(LinkClick, LeadsToTheItemsAddress) {
    FakeElement link;
    EXPECT_FALSE(LinkClickTarget(link));
    link.values[L"media"] = TextValue(L"http://127.0.0.1:18080/vod.html");
    EXPECT_EQ(LinkClickTarget(link).value_or(L""), L"http://127.0.0.1:18080/vod.html");
}

}  // namespace
}  // namespace player
