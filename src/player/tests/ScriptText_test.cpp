/*
 * Tests that ScriptStringLiteral wraps text in double quotes and escapes every character that
 * could end a script string literal or the script element holding it. It also tests that
 * BuildStatusScript and BuildColourScript assemble their calls from such literals. The
 * parameterised cases pin each exact output. StaysOneLiteral is a separate scanner that checks
 * crafted inputs without depending on the exact escape chosen.
 */
#include "player/ScriptText.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace player {
namespace {

// Each case has a name that serves as the generated test's suffix and as its printed form, so it
// must be letters and digits only.
struct LiteralCase {
    const char* name;
    std::wstring text;
    std::wstring literal;
};

// Lets gtest print a failing case by its name instead of dumping the wide strings.
void PrintTo(const LiteralCase& value, std::ostream* out) { *out << value.name; }

class ScriptLiteralTest : public ::testing::TestWithParam<LiteralCase> {};

TEST_P(ScriptLiteralTest, EscapesWhatCouldEndTheLiteral) {
    EXPECT_EQ(ScriptStringLiteral(GetParam().text), GetParam().literal);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ScriptLiteralTest,
    ::testing::Values(
        LiteralCase{"Empty", L"", L"\"\""}, LiteralCase{"Plain", L"cctv5", L"\"cctv5\""},
        LiteralCase{"Chinese", L"\x4F53\x80B2\x9891\x9053", L"\"\x4F53\x80B2\x9891\x9053\""},
        LiteralCase{"Backslash", L"a\\b", L"\"a\\\\b\""},
        LiteralCase{"DoubleQuote", L"a\"b", L"\"a\\\"b\""},
        LiteralCase{"SingleQuote", L"a'b", L"\"a\\'b\""},
        LiteralCase{"CarriageReturn", L"a\rb", L"\"a\\rb\""},
        LiteralCase{"LineFeed", L"a\nb", L"\"a\\nb\""},
        LiteralCase{"LineSeparator", L"a\x2028z", L"\"a\\u2028z\""},
        LiteralCase{"ParagraphSeparator", L"a\x2029z", L"\"a\\u2029z\""},
        LiteralCase{"Nul", std::wstring(L"a\0b", 3), L"\"a\\x00b\""},
        LiteralCase{"Tab", L"a\tb", L"\"a\\x09b\""},
        LiteralCase{"Escape",
                    L"a\x1B"
                    L"b",
                    L"\"a\\x1Bb\""},
        LiteralCase{"Delete",
                    L"a\x7F"
                    L"b",
                    L"\"a\\x7Fb\""},
        LiteralCase{"C1Control",
                    L"a\x85"
                    L"b",
                    L"\"a\\x85b\""},
        LiteralCase{"EndOfScriptElement", L"</script><script>x()", L"\"<\\/script><script>x()\""},
        LiteralCase{"LoneSlashKept", L"a/b</", L"\"a/b<\\/\""},
        LiteralCase{"BackslashBeforeQuote", L"\\\"", L"\"\\\\\\\"\""}),
    [](const ::testing::TestParamInfo<LiteralCase>& param) { return param.param.name; });

// Walks a literal the way the script engine's scanner does and reports whether the literal
// ends exactly at its last character, with no raw line break or "</" inside.
bool StaysOneLiteral(const std::wstring& literal) {
    // Anything shorter than the two quotes, or not quoted at both ends, is not one literal.
    if (literal.size() < 2 || literal.front() != L'"' || literal.back() != L'"') {
        return false;
    }
    // Stops before the closing quote, so the last character is never scanned as content.
    for (std::size_t i = 1; i + 1 < literal.size(); ++i) {
        const wchar_t ch = literal[i];
        // A backslash swallows the next character. If that character is the closing quote, the
        // literal never ends: for "\" (size 3), i moves to 2 and 2 + 1 >= 3 returns false.
        if (ch == L'\\') {
            ++i;
            if (i + 1 >= literal.size()) {
                return false;
            }
            continue;
        }
        if (ch == L'"' || ch == L'\r' || ch == L'\n' || ch == 0x2028 || ch == 0x2029) {
            return false;
        }
        // Reading literal[i + 1] stays in range because the loop keeps i + 1 below the size.
        if (ch == L'<' && literal[i + 1] == L'/') {
            return false;
        }
    }
    return true;
}

TEST(ScriptTextTest, CraftedValuesStayInsideTheLiteral) {
    // Covers a bare quote, a backslash before a quote, a lone trailing backslash, a backslash
    // before a line break, a line separator, and a closing script tag.
    const std::wstring crafted[] = {
        L"\"); alert(1); (\"",
        L"\\\"); alert(1); (\"",
        L"\\",
        L"x\\\n\"); alert(1); //",
        L"x\x2028\"); alert(1); //",
        L"</script><script>alert(1)</script>",
    };
    for (const std::wstring& text : crafted) {
        EXPECT_TRUE(StaysOneLiteral(ScriptStringLiteral(text)))
            << "literal of a crafted value ends early";
    }
}

TEST(ScriptTextTest, StatusScriptCarriesIdNumberAndWord) {
    // The number is written in plain decimal with its sign. An empty id still yields an empty
    // quoted literal.
    EXPECT_EQ(BuildStatusScript(L"1024", 3, L"play"), L"setStatus(\"1024\",3,\"play\")");
    EXPECT_EQ(BuildStatusScript(L"", 0, L"clear"), L"setStatus(\"\",0,\"clear\")");
    EXPECT_EQ(BuildStatusScript(L"77", -1, L"tvwall"), L"setStatus(\"77\",-1,\"tvwall\")");
    EXPECT_EQ(BuildStatusScript(L"", 2147483647, L"stop"), L"setStatus(\"\",2147483647,\"stop\")");
}

TEST(ScriptTextTest, StatusScriptEscapesACraftedId) {
    // The quote in the id is escaped, so the call keeps its three arguments.
    const std::wstring script = BuildStatusScript(L"\"); alert(1); (\"", 5, L"play");
    EXPECT_EQ(script, L"setStatus(\"\\\"); alert(1); (\\\"\",5,\"play\")");
    const std::wstring prefix = L"setStatus(";
    const std::wstring suffix = L",5,\"play\")";
    // Checking that the prefix and suffix are intact isolates the id literal as exactly the middle
    // part, which is then scanned on its own.
    ASSERT_EQ(script.compare(0, prefix.size(), prefix), 0);
    ASSERT_EQ(script.compare(script.size() - suffix.size(), suffix.size(), suffix), 0);
    EXPECT_TRUE(StaysOneLiteral(
        script.substr(prefix.size(), script.size() - prefix.size() - suffix.size())));
}

// The argument is inverted: true yields a bare gray() and false yields gray(true).
TEST(ScriptTextTest, ColourScriptFollowsTheGrayPeriod) {
    EXPECT_EQ(BuildColourScript(true), L"gray()");
    EXPECT_EQ(BuildColourScript(false), L"gray(true)");
}

}  // namespace
}  // namespace player
