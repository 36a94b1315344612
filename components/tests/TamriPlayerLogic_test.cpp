// The player's own logic: reading injections, reading colours from its configuration file,
// and the check a receiver makes of a play-request record.

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "Injection.h"
#include "PlayerConfig.h"
#include "settings/PlayRequestMessage.h"

namespace {

using tamriplayer::Injection;

// Each row holds the fields given to ParseInjection and what it should produce. The kind, eventId,
// text and numbers are compared only when accepted is true, so rejected rows carry filler values
// that are never checked.
struct InjectionCase {
    const char* name;
    std::vector<std::wstring> fields;
    bool accepted;
    Injection::Kind kind;
    int eventId;
    std::wstring text;
    std::vector<std::int32_t> numbers;
};

// googletest prints a failing parameter through this overload, so a failure shows the case name
// instead of a dump of the struct's bytes.
void PrintTo(const InjectionCase& c, std::ostream* os) { *os << c.name; }

// The rows mark limits: 2147483647 is the largest value an int32 holds and is read, while one more
// is refused. Event 208 takes a word and two numbers, so "close" with one number is short. Event
// 5101 takes exactly one number. "play" followed by seven fields is refused, while the
// join-and-split test below shows eight fields after the verb are accepted.
const InjectionCase kInjectionCases[] = {
    {"CommandEvent",
     {L"event", L"208", L"mini", L"-5", L"7"},
     true,
     Injection::Kind::Event,
     208,
     L"mini",
     {-5, 7}},
    {"CommandWithEmptyWord",
     {L"event", L"208", L"", L"0", L"0"},
     true,
     Injection::Kind::Event,
     208,
     L"",
     {0, 0}},
    {"PlayState", {L"event", L"5101", L"8"}, true, Injection::Kind::Event, 5101, L"", {8}},
    {"MousePress",
     {L"event", L"6510", L"1", L"0", L"3", L"4"},
     true,
     Injection::Kind::Event,
     6510,
     L"",
     {1, 0, 3, 4}},
    {"SetState", {L"state", L"3"}, true, Injection::Kind::SetPlayState, 0, L"", {3}},
    {"FullScreen", {L"fullscreen", L"1"}, true, Injection::Kind::SetFullScreen, 0, L"", {1}},
    {"FullScreenWithoutItsNumber", {L"fullscreen"}, false, Injection::Kind::Event, 0, L"", {}},
    {"LargestNumber",
     {L"state", L"2147483647"},
     true,
     Injection::Kind::SetPlayState,
     0,
     L"",
     {2147483647}},
    {"NumberTooLarge", {L"state", L"2147483648"}, false, Injection::Kind::Event, 0, L"", {}},
    {"NotANumber", {L"event", L"5001", L"2x"}, false, Injection::Kind::Event, 0, L"", {}},
    {"LoneMinus", {L"state", L"-"}, false, Injection::Kind::Event, 0, L"", {}},
    {"UnknownEvent", {L"event", L"777", L"1"}, false, Injection::Kind::Event, 0, L"", {}},
    {"MissingArgument",
     {L"event", L"208", L"close", L"1"},
     false,
     Injection::Kind::Event,
     0,
     L"",
     {}},
    {"ExtraArgument", {L"event", L"5101", L"3", L"4"}, false, Injection::Kind::Event, 0, L"", {}},
    {"UnknownVerb", {L"raise", L"5101", L"3"}, false, Injection::Kind::Event, 0, L"", {}},
    {"NoVerb", {}, false, Injection::Kind::Event, 0, L"", {}},
    {"PlayWithSevenFields",
     {L"play", L"p2p", L"a", L"1", L"n", L"1", L"2", L"3"},
     false,
     Injection::Kind::Event,
     0,
     L"",
     {}},
};

class InjectionTest : public testing::TestWithParam<InjectionCase> {};

TEST_P(InjectionTest, ReadsTheFields) {
    const InjectionCase& c = GetParam();
    Injection injection;
    std::string error;
    // ASSERT stops the case when acceptance differs, so fields are never compared on a half-filled
    // injection. The streamed error shows the parser's reason.
    ASSERT_EQ(c.accepted, tamriplayer::ParseInjection(c.fields, injection, error)) << error;
    if (!c.accepted) {
        // A refusal must always say why, so an empty error counts as a failure.
        EXPECT_FALSE(error.empty());
        return;
    }
    EXPECT_EQ(c.kind, injection.kind);
    EXPECT_EQ(c.eventId, injection.eventId);
    EXPECT_EQ(c.text, injection.text);
    EXPECT_EQ(c.numbers, injection.numbers);
}

// The generator names each instance after its case, so names must stay unique and consist only of
// letters, digits and underscores, as googletest requires.
INSTANTIATE_TEST_SUITE_P(Player, InjectionTest, testing::ValuesIn(kInjectionCases),
                         [](const testing::TestParamInfo<InjectionCase>& param) {
                             return std::string(param.param.name);
                         });

// The empty fields, including the two trailing ones, must survive JoinFields and SplitFields
// unchanged. The non-ASCII word checks that wide characters pass through.
TEST(InjectionFields, PlayRequestKeepsEmptyFieldsThroughJoinAndSplit) {
    const std::vector<std::wstring> fields = {L"play", L"vod", L"http://v/1", L"12", L"体育",
                                              L"",     L"b",   L"",           L""};
    const std::vector<std::wstring> split =
        tamriplayer::SplitFields(tamriplayer::JoinFields(fields));
    EXPECT_EQ(fields, split);
    Injection injection;
    std::string error;
    ASSERT_TRUE(tamriplayer::ParseInjection(split, injection, error)) << error;
    EXPECT_EQ(Injection::Kind::PlayRequest, injection.kind);
    // The request keeps every field after the verb, empty ones included, in their original order.
    EXPECT_EQ(std::vector<std::wstring>(fields.begin() + 1, fields.end()), injection.request);
    // Text from a sender that does not end the last field still reads.
    EXPECT_EQ((std::vector<std::wstring>{L"state", L"3"}),
              tamriplayer::SplitFields(std::wstring(L"state\0"
                                                    L"3",
                                                    7)));
}

// A default-built Palette supplies the expected value for any colour a case leaves unset. The
// accent member initialiser lets rows that list only background and text expect the default
// accent.
const tamriplayer::Palette kDefaults;

struct PaletteCase {
    const char* name;
    std::string xml;
    bool wellFormed;
    std::uint32_t background;
    std::uint32_t text;
    std::uint32_t accent = kDefaults.accent;
};

void PrintTo(const PaletteCase& c, std::ostream* os) { *os << c.name; }

// These rows show that a leading '#' is optional and surrounding spaces are ignored, and that
// element names match whatever their case. The first match in document order is used. A five-digit
// value or a word is not read as a colour. Unknown names are skipped. Malformed or empty input is
// reported through the return value.
const PaletteCase kPaletteCases[] = {
    {"Attributes", "<player><colors background=\"#102030\" text=\"A0B0C0\"/></player>", true,
     0x102030, 0xA0B0C0},
    {"Elements", "<config><Background>#010203</Background><TEXT> #0a0b0c </TEXT></config>", true,
     0x010203, 0x0A0B0C},
    {"FirstInDocumentOrderWins", "<p><a background=\"#111111\"/><b background=\"#222222\"/></p>",
     true, 0x111111, kDefaults.text},
    {"InvalidColourKeepsDefault", "<p background=\"blue\" text=\"#12345\"/>", true,
     kDefaults.background, kDefaults.text},
    {"UnknownNamesIgnored", "<p colour=\"#ffffff\"><x>#000000</x></p>", true, kDefaults.background,
     kDefaults.text},
    {"NotXml", "<p background=\"#102030\">", false, kDefaults.background, kDefaults.text},
    {"Empty", "", false, kDefaults.background, kDefaults.text},
    {"SkinConfiguration",
     "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<configuration skin=\"red\">\n"
     "  <background>#6E0A1A</background>\n  <panel>#8E1124</panel>\n"
     "  <text>#FFFFFF</text>\n  <accent>#FFC93D</accent>\n  <muted>#F2B8B0</muted>\n"
     "</configuration>\n",
     true, 0x6E0A1A, 0xFFFFFF, 0xFFC93D},
};

class PaletteTest : public testing::TestWithParam<PaletteCase> {};

TEST_P(PaletteTest, ReadsColoursFromTheConfiguration) {
    const PaletteCase& c = GetParam();
    tamriplayer::Palette palette;
    // EXPECT rather than ASSERT lets the colour checks run after a failed read, which proves the
    // defaults survive a document that cannot be parsed.
    EXPECT_EQ(c.wellFormed, tamriplayer::ReadPalette(c.xml, palette));
    EXPECT_EQ(c.background, palette.background);
    EXPECT_EQ(c.text, palette.text);
    EXPECT_EQ(c.accent, palette.accent);
}

INSTANTIATE_TEST_SUITE_P(Player, PaletteTest, testing::ValuesIn(kPaletteCases),
                         [](const testing::TestParamInfo<PaletteCase>& param) {
                             return std::string(param.param.name);
                         });

TEST(PlayerPalette, GraySchemeTurnsEveryColourIntoItsGrey) {
    tamriplayer::Palette palette;
    palette.background = 0xFF0000;
    palette.accent = 0x2F9BFF;
    const tamriplayer::Palette gray = tamriplayer::GrayPalette(palette);
    // Pure red gives 255 × 0.299 = 76.245, which is kept as 76, or 0x4C, in every channel.
    EXPECT_EQ(0x4C4C4Cu, gray.background);  // 255 * 0.299
    // Every colour in the result must have equal red, green and blue bytes, including the colours
    // the test never set.
    for (std::uint32_t colour : {gray.background, gray.panel, gray.text, gray.accent, gray.muted}) {
        EXPECT_EQ(colour & 0xFF, (colour >> 8) & 0xFF);
        EXPECT_EQ(colour & 0xFF, (colour >> 16) & 0xFF);
    }
    // The first value of the initializer is the background. White must map back to 0xFFFFFF, so
    // the channel weights together must give the full 255 rather than 254.
    EXPECT_EQ(0xFFFFFFu, tamriplayer::GrayPalette({0xFFFFFF, 0, 0, 0, 0}).background);
}

// A valid record carries the magic value, a size equal to the struct's size, and a field pointer
// whose length of 3 matches "p2p".
TEST(PlayRequestRecord, ReceiverAcceptsOnlyAWellFormedRecord) {
    const wchar_t kind[] = L"p2p";
    settings::PlayRequestMessage good = {};
    good.magic = settings::kPlayRequestMagic;
    good.size = sizeof(good);
    good.fields[settings::kFieldKind] = kind;
    good.lengths[settings::kFieldKind] = 3;
    EXPECT_TRUE(settings::IsValidPlayRequest(&good));

    EXPECT_FALSE(settings::IsValidPlayRequest(nullptr));
    settings::PlayRequestMessage bad = good;
    bad.magic = 0;
    EXPECT_FALSE(settings::IsValidPlayRequest(&bad));
    bad = good;
    // A size only 4 bytes short is already refused, so the size must match exactly.
    bad.size = sizeof(good) - 4;
    EXPECT_FALSE(settings::IsValidPlayRequest(&bad));
    bad = good;
    bad.lengths[settings::kFieldAddress] = 2;  // length without text
    EXPECT_FALSE(settings::IsValidPlayRequest(&bad));
    bad = good;
    bad.lengths[settings::kFieldKind] = 2;  // the text is not ended where its length says
    EXPECT_FALSE(settings::IsValidPlayRequest(&bad));
    bad = good;
    // A length just past kPlayRequestFieldMax is refused.
    bad.lengths[settings::kFieldKind] = settings::kPlayRequestFieldMax + 1;
    EXPECT_FALSE(settings::IsValidPlayRequest(&bad));
}

}  // namespace
