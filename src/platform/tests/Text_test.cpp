#include "platform/Text.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

TEST(Text, Utf16RoundTripKeepsCjkAndAstralCharacters) {
    const std::wstring text = L"Pelbo-Tamrix客户端 \U0001F3C0";
    std::u16string units = ToUtf16(text);
    EXPECT_EQ(units.size(), 18u);  // 16 BMP characters and one surrogate pair
    EXPECT_EQ(Utf16Length(text), 18u);
    EXPECT_EQ(FromUtf16(units), text);
}

TEST(Text, Utf8RoundTripAndInvalidBytes) {
    const std::wstring text = L"直播 ok";
    EXPECT_EQ(FromUtf8(ToUtf8(text)), text);
    EXPECT_EQ(ToUtf8(L"\u00e9"), "\xc3\xa9");
    // A truncated sequence and an overlong form become replacement characters.
    EXPECT_EQ(FromUtf8("a\xe7\x9b"), L"a\uFFFD\uFFFD");
    EXPECT_EQ(FromUtf8("\xc0\xaf"), L"\uFFFD\uFFFD");
}

TEST(Text, RegStringIsTerminatedUtf16LeAndReadsToTheFirstTerminator) {
    std::vector<uint8_t> data = ToRegString(L"A客");
    ASSERT_EQ(data.size(), 6u);
    EXPECT_EQ(data, (std::vector<uint8_t>{0x41, 0x00, 0xA2, 0x5B, 0x00, 0x00}));
    EXPECT_EQ(FromRegString(data), L"A客");
    EXPECT_EQ(FromRegString({0x41, 0, 0, 0, 0x42, 0}), L"A");
    EXPECT_EQ(FromRegString({0x41, 0, 0x42}), L"A");  // odd trailing byte, no terminator
}

}  // namespace
}  // namespace platform
