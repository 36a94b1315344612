/*
 * Tests that ShowsOnlyGuide accepts the shown documents only when the top document and every frame
 * belong to the guide's origin. Scheme case is ignored, about:blank frames are allowed, and the
 * port must match. An empty or script frame, a foreign top document, or frames that could not be
 * read each make it refuse.
 */
#include "player/ShownDocuments.h"

#include <gtest/gtest.h>

#include <ostream>

namespace player {
namespace {

// The origin the cases compare against: scheme, host and port, with no path.
const GuideOrigin kGuide(L"http://127.0.0.1:18080");
const wchar_t kGuidePage[] = L"http://127.0.0.1:18080/sports.html";

struct ShownCase {
    const char* name;
    // Built as {top document address, frame addresses, whether the frames could be read}.
    ShownDocuments shown;
    bool guide;
};

void PrintTo(const ShownCase& c, std::ostream* os) { *os << c.name; }

class ShowsOnlyGuideTest : public ::testing::TestWithParam<ShownCase> {};

TEST_P(ShowsOnlyGuideTest, Decides) {
    EXPECT_EQ(ShowsOnlyGuide(kGuide, GetParam().shown), GetParam().guide);
}

// A single frame of another site or port, or an empty frame address, is enough to refuse. So is a
// false third field, even with no frames listed.
INSTANTIATE_TEST_SUITE_P(
    Cases, ShowsOnlyGuideTest,
    ::testing::Values(
        ShownCase{"TheGuideAlone", {kGuidePage, {}, true}, true},
        ShownCase{
            "TheGuideWithItsOwnFrames",
            {kGuidePage, {L"http://127.0.0.1:18080/a.html", L"HTTP://127.0.0.1:18080/b"}, true},
            true},
        ShownCase{"TheGuideWithABlankFrame", {kGuidePage, {L"about:blank"}, true}, true},
        ShownCase{"NoDocument", {L"", {}, true}, false},
        ShownCase{"TheBlankPage", {L"about:blank", {}, true}, false},
        ShownCase{
            "TheLocalErrorPage", {L"file:///C:/Pelbo/Resource/Info/err404.html", {}, true}, false},
        ShownCase{"AnotherSite", {L"http://evil.example/sports.html", {}, true}, false},
        ShownCase{
            "AnotherSiteFramingTheGuide", {L"http://evil.example/", {kGuidePage}, true}, false},
        ShownCase{"TheGuideWithAFrameOfAnotherSite",
                  {kGuidePage, {L"http://127.0.0.1:18080/a.html", L"http://evil.example/x"}, true},
                  false},
        ShownCase{"TheGuideWithAFrameOfAnotherPort",
                  {kGuidePage, {L"http://127.0.0.1:18081/x"}, true},
                  false},
        ShownCase{"TheGuideWithAnUnnamedFrame", {kGuidePage, {L""}, true}, false},
        ShownCase{"TheGuideWithAScriptFrame", {kGuidePage, {L"javascript:1"}, true}, false},
        ShownCase{"TheGuideWithAFrameThatCouldNotBeRead", {kGuidePage, {}, false}, false}),
    [](const ::testing::TestParamInfo<ShownCase>& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace player
