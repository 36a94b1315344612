#include "player/GuideOrigin.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace player {
namespace {

struct OriginCase {
    const char* name;
    std::wstring address;
    bool guide;
};

void PrintTo(const OriginCase& value, std::ostream* out) { *out << value.name; }

class GuideOriginTableTest : public ::testing::TestWithParam<OriginCase> {};

TEST_P(GuideOriginTableTest, MatchesOnlyTheGuideOrigin) {
    const GuideOrigin origin(L"http://127.0.0.1:18080");
    ASSERT_TRUE(origin.IsValid());
    EXPECT_EQ(IsGuideOrigin(origin, GetParam().address), GetParam().guide);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GuideOriginTableTest,
    ::testing::Values(OriginCase{"Equal", L"http://127.0.0.1:18080", true},
                      OriginCase{"EqualWithSlash", L"http://127.0.0.1:18080/", true},
                      OriginCase{"Path", L"http://127.0.0.1:18080/guide/index.html", true},
                      OriginCase{"Query", L"http://127.0.0.1:18080?tab=live", true},
                      OriginCase{"Fragment", L"http://127.0.0.1:18080#top", true},
                      OriginCase{"AtSignInPath", L"http://127.0.0.1:18080/a@evil.com", true},
                      OriginCase{"UpperCaseScheme", L"HTTP://127.0.0.1:18080/", true},
                      OriginCase{"TrailingDot", L"http://127.0.0.1.:18080/", true},
                      OriginCase{"OtherPort", L"http://127.0.0.1:18081/", false},
                      OriginCase{"DefaultPort", L"http://127.0.0.1/", false},
                      OriginCase{"OtherScheme", L"https://127.0.0.1:18080/", false},
                      OriginCase{"UserInfo", L"http://a@127.0.0.1:18080/", false},
                      OriginCase{"UserAndPassword", L"http://a:b@127.0.0.1:18080/", false},
                      OriginCase{"HostAsUserName", L"http://127.0.0.1:18080@evil.com/", false},
                      OriginCase{"LookAlikeSuffix", L"http://127.0.0.1.evil:18080/", false},
                      OriginCase{"LookAlikePrefix", L"http://evil127.0.0.1:18080/", false},
                      OriginCase{"HostAsPrefix", L"http://127.0.0.10:18080/", false},
                      OriginCase{"PortAsPrefix", L"http://127.0.0.1:180800/", false},
                      OriginCase{"Backslash", L"http://evil.com\\@127.0.0.1:18080/", false},
                      OriginCase{"BackslashSlashes", L"http:\\\\127.0.0.1:18080/", false},
                      OriginCase{"ControlInHost", L"http://127.0.0.1\t:18080/", false},
                      OriginCase{"NulInHost", std::wstring(L"http://127.0.0.1\0.evil:18080/", 29),
                                 false},
                      OriginCase{"PercentInHost", L"http://127.0.0.%31:18080/", false},
                      OriginCase{"File", L"file:///C:/Pelbo/Resource/Info/err404.html", false},
                      OriginCase{"Script", L"javascript:alert(1)//http://127.0.0.1:18080/", false},
                      OriginCase{"AboutBlank", L"about:blank", false},
                      OriginCase{"Resource", L"res://ieframe.dll/navcancl.htm", false},
                      OriginCase{"Empty", L"", false},
                      OriginCase{"NoScheme", L"127.0.0.1:18080", false},
                      OriginCase{"SchemeRelative", L"//127.0.0.1:18080/", false},
                      OriginCase{"SingleSlash", L"http:/127.0.0.1:18080/", false},
                      OriginCase{"EmptyHost", L"http://:18080/", false},
                      OriginCase{"EmptyPort", L"http://127.0.0.1:/", false},
                      OriginCase{"PortNotNumber", L"http://127.0.0.1:18o80/", false},
                      OriginCase{"PortTooLarge", L"http://127.0.0.1:4294985376/", false},
                      OriginCase{"LeadingSpace", L" http://127.0.0.1:18080/", false},
                      OriginCase{"TwoTrailingDots", L"http://127.0.0.1..:18080/", false}),
    [](const ::testing::TestParamInfo<OriginCase>& param) { return param.param.name; });

struct NormalCase {
    const char* name;
    std::wstring guide;
    std::wstring address;
    bool same;
};

void PrintTo(const NormalCase& value, std::ostream* out) { *out << value.name; }

class GuideOriginNormalTest : public ::testing::TestWithParam<NormalCase> {};

TEST_P(GuideOriginNormalTest, ComparesNormalisedOrigins) {
    const GuideOrigin origin(GetParam().guide);
    ASSERT_TRUE(origin.IsValid());
    EXPECT_EQ(IsGuideOrigin(origin, GetParam().address), GetParam().same);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GuideOriginNormalTest,
    ::testing::Values(
        NormalCase{"HostCase", L"http://Guide.Example.com", L"http://guide.EXAMPLE.com/x", true},
        NormalCase{"HttpDefaultPort", L"http://guide.example.com", L"http://guide.example.com:80/",
                   true},
        NormalCase{"HttpsDefaultPort", L"https://guide.example.com:443",
                   L"https://guide.example.com/", true},
        NormalCase{"DefaultPortIsPerScheme", L"https://guide.example.com",
                   L"https://guide.example.com:80/", false},
        NormalCase{"HttpIsNotHttps", L"https://guide.example.com", L"http://guide.example.com/",
                   false},
        NormalCase{"TrailingDotOnGuide", L"http://guide.example.com.", L"http://guide.example.com/",
                   true},
        NormalCase{"SubDomain", L"http://example.com", L"http://guide.example.com/", false},
        NormalCase{"ParentDomain", L"http://guide.example.com", L"http://example.com/", false}),
    [](const ::testing::TestParamInfo<NormalCase>& param) { return param.param.name; });

TEST(GuideOriginTest, UnusableWebHostMatchesNothing) {
    const std::wstring hosts[] = {L"", L"127.0.0.1:18080", L"file:///C:/guide", L"about:blank",
                                  L"http://user@127.0.0.1:18080"};
    for (const std::wstring& host : hosts) {
        const GuideOrigin origin(host);
        EXPECT_FALSE(origin.IsValid());
        EXPECT_FALSE(IsGuideOrigin(origin, host));
        EXPECT_FALSE(IsGuideOrigin(origin, L"http://127.0.0.1:18080/"));
    }
}

TEST(GuideOriginTest, BuildHostIsTheGuideOrigin) {
    const GuideOrigin origin = GuideOrigin::FromBuild();
    ASSERT_TRUE(origin.IsValid());
    EXPECT_TRUE(IsGuideOrigin(origin, std::wstring(PELBO_WEB_HOST) + L"/index.html"));
}

struct LinkCase {
    const char* name;
    std::wstring address;
    bool allowed;
};

void PrintTo(const LinkCase& value, std::ostream* out) { *out << value.name; }

class LinkTargetTest : public ::testing::TestWithParam<LinkCase> {};

TEST_P(LinkTargetTest, OpensOnlyGuidePages) {
    const GuideOrigin origin(L"http://127.0.0.1:18080");
    EXPECT_EQ(IsAllowedLinkTarget(origin, GetParam().address), GetParam().allowed);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LinkTargetTest,
    ::testing::Values(LinkCase{"GuidePage", L"http://127.0.0.1:18080/sub_faq.shtml", true},
                      LinkCase{"OtherHost", L"http://example.com/", false},
                      LinkCase{"Script", L"javascript:window.external.setCookie('a','b')", false},
                      LinkCase{"File", L"file:///C:/Windows/win.ini", false},
                      LinkCase{"Relative", L"/sub_faq.shtml", false}),
    [](const ::testing::TestParamInfo<LinkCase>& param) { return param.param.name; });

}  // namespace
}  // namespace player
