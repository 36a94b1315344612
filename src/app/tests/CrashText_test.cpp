/*
 * Tests ComposeCrashText, which writes "(0x", the code as eight lower-case hex digits and ")",
 * followed by a GBK description chosen by code. It also tests CrashTextWriter beneath it, which
 * appends text, padded decimals, hex and a formatted hex into a fixed buffer. Each number and each
 * double-byte character is written whole or not at all. Once something does not fit, the writer
 * keeps the terminator, drops everything after it and reports truncation. Expected texts are
 * converted by iconv for comparison.
 */
#include "app/CrashText.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <cstring>
#include <ostream>
#include <string>
#include <vector>

namespace app {
namespace {

// Names parameterised tests after the `name` of their case.
struct CaseName {
    template <typename Case>
    std::string operator()(const testing::TestParamInfo<Case>& info) const {
        return info.param.name;
    }
};

// The expected texts are written in UTF-8 here and converted by the system's iconv, so
// that the GBK bytes of the program are checked against an independent encoder.
std::string ToGbk(const std::string& utf8) {
    // iconv_open returns (iconv_t)-1 when the conversion pair is not available.
    iconv_t converter = iconv_open("GBK", "UTF-8");
    if (converter == reinterpret_cast<iconv_t>(-1)) {
        ADD_FAILURE() << "iconv has no GBK converter";
        return {};
    }
    std::vector<char> input(utf8.begin(), utf8.end());
    // Each UTF-8 character takes at least one byte and becomes at most two GBK bytes, so twice the
    // input plus one always suffices.
    std::vector<char> output(utf8.size() * 2 + 1);
    char* in = input.data();
    char* out = output.data();
    size_t inLeft = input.size();
    size_t outLeft = output.size();
    const size_t result = iconv(converter, &in, &inLeft, &out, &outLeft);
    iconv_close(converter);
    if (result == static_cast<size_t>(-1)) ADD_FAILURE() << "not convertible: " << utf8;
    // Only the bytes up to where iconv stopped are kept; after a failure, that is the part
    // converted so far.
    return std::string(output.data(), out);
}

struct TextCase {
    const char* name;
    uint32_t code;
    const char* expected;  // UTF-8
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const TextCase& c, std::ostream* out) { *out << c.name; }

// Codes outside the table all fall back to one shared text, including zero and all bits set, and
// the code is printed in lower case with eight digits in every case.
const TextCase kTextCases[] = {
    {"GuardPage", 0x80000001, "(0x80000001)由Virtual Alloc建立起来的属性页冲突"},
    {"Breakpoint", 0x80000003, "(0x80000003)调试时中断(INT 3)"},
    {"SingleStep", 0x80000004, "(0x80000004)单步调试状态(INT 1)"},
    {"AccessViolation", 0xC0000005, "(0xc0000005)非法内存操作"},
    {"NoncontinuableException", 0xC0000025, "(0xc0000025)不可持续异常"},
    {"InvalidDisposition", 0xC0000026, "(0xc0000026)在异常处理过程中系统使用的代码"},
    {"IntegerDivideByZero", 0xC0000094, "(0xc0000094)除数为0"},
    {"StackOverflow", 0xC00000FD, "(0xc00000fd)堆栈溢出"},
    {"CppException", 0xE06D7363, "(0xe06d7363)其它异常"},
    {"FloatDivideByZero", 0xC000008E, "(0xc000008e)其它异常"},
    {"ZeroCode", 0x00000000, "(0x00000000)其它异常"},
    {"AllBitsSet", 0xFFFFFFFF, "(0xffffffff)其它异常"},
};

class CrashTextByCode : public testing::TestWithParam<TextCase> {};

TEST_P(CrashTextByCode, ComposesTheGbkTextWithTheCodeInFront) {
    const TextCase& c = GetParam();
    char buffer[kCrashTextSize];
    // Filling with 'X' makes a missing terminator show up as trailing X's in the comparison.
    std::memset(buffer, 'X', sizeof(buffer));
    const size_t length = ComposeCrashText(c.code, buffer, sizeof(buffer));
    const std::string expected = ToGbk(c.expected);
    EXPECT_EQ(std::string(buffer), expected);
    EXPECT_EQ(length, expected.size());
}

INSTANTIATE_TEST_SUITE_P(Codes, CrashTextByCode, testing::ValuesIn(kTextCases), CaseName());

struct CutCase {
    const char* name;
    size_t size;
    const char* expected;  // UTF-8
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const CutCase& c, std::ostream* out) { *out << c.name; }

// "(0xc0000005)非法内存操作" is 12 ASCII bytes and six double-byte characters.
const CutCase kCutCases[] = {
    {"OneByteHoldsOnlyTheTerminator", 1, ""},
    {"NumberIsWrittenWholeOrNotAtAll", 5, "(0x"},
    {"NumberThatJustFits", 12, "(0xc0000005"},
    {"PairIsNotSplitAtTheLeadByte", 14, "(0xc0000005)"},
    {"PairThatJustFits", 15, "(0xc0000005)非"},
    {"OddRoomInsideTheText", 20, "(0xc0000005)非法内"},
    {"WholeTextJustFits", 25, "(0xc0000005)非法内存操作"},
};

class CrashTextCut : public testing::TestWithParam<CutCase> {};

TEST_P(CrashTextCut, StopsBeforeTheFirstCharacterThatDoesNotFitAndNeverOverruns) {
    const CutCase& c = GetParam();
    char buffer[64];
    std::memset(buffer, 'X', sizeof(buffer));
    // Example: size 20 leaves room for 19 bytes. Twelve ASCII bytes and three double-byte
    // characters make 18, and a fourth character would need 20, so the text stops there. With size
    // 5, the eight-digit number does not fit in the one byte left after "(0x" and is dropped
    // whole.
    const size_t length = ComposeCrashText(0xC0000005, buffer, c.size);
    const std::string expected = ToGbk(c.expected);
    EXPECT_EQ(std::string(buffer), expected);
    EXPECT_EQ(length, expected.size());
    // Every byte from the given size onward must still be 'X'.
    for (size_t i = c.size; i < sizeof(buffer); ++i) {
        ASSERT_EQ(buffer[i], 'X') << "byte " << i << " written past the buffer";
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, CrashTextCut, testing::ValuesIn(kCutCases), CaseName());

TEST(CrashText, EmptyOrMissingBufferIsLeftAlone) {
    char buffer[4] = {'X', 'X', 'X', 'X'};
    // A zero size writes nothing, not even a terminator, and 0 is returned.
    EXPECT_EQ(ComposeCrashText(0xC0000005, buffer, 0), 0u);
    EXPECT_EQ(buffer[0], 'X');
    // A null buffer returns 0 whatever size is given.
    EXPECT_EQ(ComposeCrashText(0xC0000005, nullptr, 1024), 0u);
}

TEST(CrashTextWriter, PadsNumbersAndDropsEverythingAfterTheFirstMisfit) {
    char buffer[17];
    CrashTextWriter writer(buffer, sizeof(buffer));
    // 7 is padded to width 3 and 0xABC to width 4 in upper case. A width of 1 is only a minimum,
    // so all seven digits of 1234567 appear.
    writer.AppendDecimal(7, 3);
    writer.Append("-");
    writer.AppendHex(0xABC, 4, true);
    writer.Append("-");
    writer.AppendDecimal(1234567, 1);
    EXPECT_EQ(std::string(buffer), "007-0ABC-1234567");
    EXPECT_FALSE(writer.Truncated()) << "17 bytes hold 16 characters and the terminator";

    char small[8];
    CrashTextWriter cut(small, sizeof(small));
    cut.Append("Code: ");
    // The 8 bytes hold 7 characters. After the 6 of "Code: ", the eight digits do not fit, so none
    // of them are written and the writer is marked truncated.
    cut.AppendHex(0xC0000005, 8, true);
    cut.Append("!");  // would fit on its own, but follows a dropped number
    EXPECT_EQ(std::string(small), "Code: ");
    EXPECT_TRUE(cut.Truncated());
}

TEST(CrashTextWriter, LoneLeadByteAtTheEndIsCopiedAsOneByte) {
    char buffer[8];
    CrashTextWriter writer(buffer, sizeof(buffer));
    // The last byte of this piece is a lead byte with nothing after it. It is copied as one byte
    // instead of being dropped or joined with the next piece's "b".
    writer.Append("a\xb7");
    writer.Append("b");
    EXPECT_EQ(std::string(buffer),
              "a\xb7"
              "b");
}

TEST(CrashTextWriter, FormatReplacesOnlyTheHexDirective) {
    char buffer[32];
    CrashTextWriter writer(buffer, sizeof(buffer));
    // Only "%08x" is replaced, by the argument as eight lower-case hex digits; "%d" and the
    // trailing lone "%" are copied as they stand.
    writer.AppendFormat("%d %08x %", 0x1F);
    EXPECT_EQ(std::string(buffer), "%d 0000001f %");
}

}  // namespace
}  // namespace app
