/*
 * Builds the table of cases an IProfileFiles implementation is checked against. Each case runs
 * with a ProfileScratch that names files in a scratch folder and reads, writes and ANSI-encodes
 * raw bytes outside the profile API. The cases cover missing files, section and key names that
 * ignore case, the UTF-16 byte-order mark on new files, and ANSI files that stay narrow until a
 * text their code page cannot hold turns them into UTF-16. They also cover blank and quote
 * trimming on read, long values, and section lists. ProfileCases builds the vector once, in a
 * function-local static.
 */
#include "platform/tests/ProfileFilesContract.h"

#include <gtest/gtest.h>

#include "platform/Text.h"

namespace platform::contract {

namespace {

const std::wstring kChinese = L"更新配置失败，请使用管理员身份运行！";

std::vector<uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

// The text of a file that starts with a UTF-16LE byte-order mark.
std::wstring Utf16Text(const std::vector<uint8_t>& bytes) {
    std::u16string units;
    // Skips the two mark bytes and joins each following byte pair low byte first. An odd trailing
    // byte is dropped.
    for (std::size_t i = 2; i + 1 < bytes.size(); i += 2) {
        units.push_back(static_cast<char16_t>(bytes[i] | bytes[i + 1] << 8));
    }
    return FromUtf16(units);
}

void MissingFileSectionOrKeyReadsEmpty(IProfileFiles& profiles, ProfileScratch& scratch) {
    const std::wstring path = scratch.PathOf(L"Pelbo.ini");
    EXPECT_EQ(profiles.ReadString(path, L"Setting", L"LastRunDay"), L"");
    EXPECT_FALSE(scratch.ReadBytes(path)) << "reading creates no file";

    // Once the file exists, a missing section and a missing key in an existing section both still
    // read as empty.
    ASSERT_TRUE(profiles.WriteString(path, L"Setting", L"LastRunDay", L"2013-07-05"));
    EXPECT_EQ(profiles.ReadString(path, L"Other", L"LastRunDay"), L"");
    EXPECT_EQ(profiles.ReadString(path, L"Setting", L"FirstDay"), L"");
}

void SectionsAndKeysIgnoreCase(IProfileFiles& profiles, ProfileScratch& scratch) {
    const std::wstring path = scratch.PathOf(L"Pelbo.ini");
    ASSERT_TRUE(profiles.WriteString(path, L"Setting", L"LastRunDay", L"2013-07-05"));
    EXPECT_EQ(profiles.ReadString(path, L"SETTING", L"lastrunday"), L"2013-07-05");

    // A write with differently cased names replaces the existing key instead of adding a second
    // one, which the read with the original casing shows.
    ASSERT_TRUE(profiles.WriteString(path, L"setting", L"LASTRUNDAY", L"2013-07-06"));
    EXPECT_EQ(profiles.ReadString(path, L"Setting", L"LastRunDay"), L"2013-07-06");
}

void NewFileIsUtf16AndKeepsChinese(IProfileFiles& profiles, ProfileScratch& scratch) {
    const std::wstring path = scratch.PathOf(L"EPGCookies.ini");
    ASSERT_TRUE(profiles.WriteString(path, L"节目单", L"Cookies", kChinese));

    std::optional<std::vector<uint8_t>> bytes = scratch.ReadBytes(path);
    ASSERT_TRUE(bytes);
    ASSERT_GE(bytes->size(), 2u);
    // The file must start with the UTF-16 little-endian byte-order mark, and the key line must
    // appear unchanged in the decoded text.
    EXPECT_EQ((*bytes)[0], 0xFF);
    EXPECT_EQ((*bytes)[1], 0xFE);
    EXPECT_NE(Utf16Text(*bytes).find(L"Cookies=" + kChinese), std::wstring::npos);
    EXPECT_EQ(profiles.ReadString(path, L"节目单", L"Cookies"), kChinese);
}

void ExistingAnsiFileIsReadAndKeepsItsEncoding(IProfileFiles& profiles, ProfileScratch& scratch) {
    const std::wstring path = scratch.PathOf(L"System.ini");
    // Written as plain ASCII with no byte-order mark, so the implementation has to treat the file
    // as narrow text.
    scratch.WriteBytes(path, Bytes("[Cookie]\r\nCookies=abc\r\n"));
    EXPECT_EQ(profiles.ReadString(path, L"Cookie", L"Cookies"), L"abc");

    ASSERT_TRUE(profiles.WriteString(path, L"Cookie", L"Other", L"xyz"));
    std::optional<std::vector<uint8_t>> bytes = scratch.ReadBytes(path);
    ASSERT_TRUE(bytes);
    std::string text(bytes->begin(), bytes->end());
    // UTF-16 code units of ASCII text would contain zero bytes, so finding none shows the write
    // kept the file narrow.
    EXPECT_EQ(text.find('\0'), std::string::npos) << "still narrow text";
    EXPECT_NE(text.find("Other=xyz"), std::string::npos);
    EXPECT_EQ(profiles.ReadString(path, L"Cookie", L"Cookies"), L"abc");
}

// An older file in the ANSI code page takes every text: one its code page cannot hold,
// in a section name, key or value, turns it into UTF-16 with all it held before.
void AnsiFileBecomesUtf16ForATextItsCodePageCannotHold(IProfileFiles& profiles,
                                                       ProfileScratch& scratch) {
    // Non-ASCII text the code page holds: Chinese on the users' machines (code page 936),
    // Latin letters where the code page is a Western one.
    std::wstring held;
    // Picks the first candidate the code page can encode, so the case runs under either kind of
    // code page. The foreign text must fail to encode, or the case would prove nothing.
    for (const wchar_t* candidate : {L"节目单", L"Grüße"}) {
        if (scratch.AnsiBytes(candidate)) {
            held = candidate;
            break;
        }
    }
    ASSERT_FALSE(held.empty()) << "no non-ASCII text fits the code page";
    const std::wstring foreign = L"ไทย 😀";
    ASSERT_FALSE(scratch.AnsiBytes(foreign));

    // The old file holds a comment, the held text as a section name, as a value and as a quoted
    // padded value, and an ASCII section. This lets the case check that the conversion carries
    // each of them over.
    const std::wstring old =
        L"; from an older version\r\n"
        L"[" +
        held +
        L"]\r\n"
        L"Cookies=" +
        held +
        L"\r\n"
        L"Padded=\" " +
        held +
        L" \"\r\n"
        L"[plain]\r\n"
        L"Cookies=abc\r\n";
    std::optional<std::vector<uint8_t>> oldBytes = scratch.AnsiBytes(old);
    ASSERT_TRUE(oldBytes);

    struct Write {
        const char* name;
        std::wstring section, key, value;
    };
    const Write writes[] = {
        {"value", L"new", L"Cookies", foreign},
        {"section", foreign, L"Cookies", L"v"},
        {"key", L"new", foreign, L"v"},
    };
    // Each write puts the foreign text in a different place (section, key or value), each on its
    // own copy of the old file.
    for (const Write& write : writes) {
        SCOPED_TRACE(write.name);
        const std::wstring path =
            scratch.PathOf(std::wstring(L"Old-") + FromUtf8(write.name) + L".ini");
        // A fresh copy for each write, so one conversion cannot hide the next.
        scratch.WriteBytes(path, *oldBytes);

        // A text the code page holds leaves the file as it is.
        ASSERT_TRUE(profiles.WriteString(path, held, L"Other", held));
        std::optional<std::vector<uint8_t>> narrow = scratch.ReadBytes(path);
        ASSERT_TRUE(narrow && narrow->size() >= 2);
        EXPECT_FALSE((*narrow)[0] == 0xFF && (*narrow)[1] == 0xFE) << "still narrow";

        // This write's foreign text cannot be encoded narrow, so the whole file must be rewritten
        // as UTF-16.
        ASSERT_TRUE(profiles.WriteString(path, write.section, write.key, write.value));
        std::optional<std::vector<uint8_t>> wide = scratch.ReadBytes(path);
        ASSERT_TRUE(wide && wide->size() >= 2);
        ASSERT_EQ((*wide)[0], 0xFF);
        ASSERT_EQ((*wide)[1], 0xFE);
        EXPECT_NE(Utf16Text(*wide).find(L"Cookies=" + held), std::wstring::npos)
            << "the old text decoded from its code page";

        EXPECT_EQ(profiles.ReadString(path, write.section, write.key), write.value);
        EXPECT_EQ(profiles.ReadString(path, held, L"Cookies"), held);
        // The padded value was stored in quotes, so one quote pair is dropped but the blanks
        // inside it are kept.
        EXPECT_EQ(profiles.ReadString(path, held, L"Padded"), L" " + held + L" ");
        EXPECT_EQ(profiles.ReadString(path, held, L"Other"), held);
        EXPECT_EQ(profiles.ReadString(path, L"plain", L"Cookies"), L"abc");

        // and stays UTF-16 for the next write
        ASSERT_TRUE(profiles.WriteString(path, L"plain", L"Cookies", foreign + L"2"));
        EXPECT_EQ(profiles.ReadString(path, L"plain", L"Cookies"), foreign + L"2");
        EXPECT_EQ(profiles.ReadString(path, write.section, write.key), write.value);
    }
}

void BlanksAroundValuesAndOneQuotePairAreDropped(IProfileFiles& profiles, ProfileScratch& scratch) {
    const std::wstring path = scratch.PathOf(L"Values.ini");
    // Each line tests one trimming rule. Blanks around keys and values go, and a single matching
    // pair of double or single quotes around the whole value is removed. An unmatched quote, mixed
    // quotes or a lone quote stays.
    scratch.WriteBytes(path, Bytes("[Values]\r\n"
                                   "padded=   both sides   \r\n"
                                   "  spaced key  =  v  \r\n"
                                   "double=\"quoted\"\r\n"
                                   "single='quoted'\r\n"
                                   "nested=\"\"twice\"\"\r\n"
                                   "unbalanced=\"open\r\n"
                                   "mixed=\"a'\r\n"
                                   "lone=\"\r\n"
                                   "inner=a \"b\" c\r\n"
                                   "empty=\r\n"));
    struct Expected {
        const wchar_t* key;
        const wchar_t* value;
    };
    const Expected expected[] = {
        {L"padded", L"both sides"}, {L"spaced key", L"v"},
        {L"double", L"quoted"},     {L"single", L"quoted"},
        {L"nested", L"\"twice\""},  {L"unbalanced", L"\"open"},
        {L"mixed", L"\"a'"},        {L"lone", L"\""},
        {L"inner", L"a \"b\" c"},   {L"empty", L""},
    };
    for (const Expected& item : expected) {
        EXPECT_EQ(profiles.ReadString(path, L"Values", item.key), item.value)
            << "key " << ToUtf8(item.key);
    }

    const std::wstring written = scratch.PathOf(L"Written.ini");
    // The same trimming applies to what the API itself wrote, so leading and trailing blanks in a
    // value are lost on the round trip.
    ASSERT_TRUE(profiles.WriteString(written, L"List", L"Json", L"  {\"a\":1}  "));
    EXPECT_EQ(profiles.ReadString(written, L"List", L"Json"), L"{\"a\":1}");
}

void ValuesOfAnyLengthReadBackWhole(IProfileFiles& profiles, ProfileScratch& scratch) {
    const std::wstring path = scratch.PathOf(L"System.ini");
    // Lengths around the sizes a reader might start with, and one far beyond them.
    for (std::size_t length : {1023u, 1024u, 4095u, 16383u, 60000u}) {
        std::wstring value;
        while (value.size() < length) value += L"节目abc";
        value.resize(length);
        ASSERT_TRUE(profiles.WriteString(path, L"List", L"Json", value));
        std::wstring read = profiles.ReadString(path, L"List", L"Json");
        EXPECT_EQ(read.size(), length);
        EXPECT_TRUE(read == value) << "length " << length;
    }
}

// Quotes around a stored value are dropped on reading; a reader that grows its buffer until
// the value fits must not take a value shortened by that for a whole one.
void ValuesAroundBufferSizesReadBackWholeQuotedOrNot(IProfileFiles& profiles,
                                                     ProfileScratch& scratch) {
    enum class Form { Plain, Quoted, QuotesInside };
    struct Stored {
        const char* name;
        Form form;
    };
    const Stored forms[] = {
        {"plain", Form::Plain},
        {"in quotes", Form::Quoted},
        {"starting and ending with a quote, in quotes", Form::QuotesInside},
    };
    // Buffer sizes a reader might try, and the lengths read back around each.
    const std::size_t sizes[] = {1024, 4096, 16384, 65536};
    // For size 1024 the lengths run from 1021 to 1025, so values short of, equal to and one past
    // each buffer size are all tried.
    const int offsets[] = {-3, -2, -1, 0, 1};

    const std::wstring path = scratch.PathOf(L"System.ini");
    for (std::size_t size : sizes) {
        for (int offset : offsets) {
            const std::size_t length = size + offset;
            for (const Stored& stored : forms) {
                std::wstring value;
                while (value.size() < length) value += L"节目;abc";
                value.resize(length);
                std::wstring written = value;
                // Quoted forms store length + 2 characters, for example 1026 for length 1024, and
                // the read must drop exactly one quote pair to give back length. With
                // QuotesInside, the value keeps its own outer quotes after that pair is dropped.
                if (stored.form == Form::QuotesInside) value.front() = value.back() = L'"';
                if (stored.form != Form::Plain) written = L"\"" + value + L"\"";

                ASSERT_TRUE(profiles.WriteString(path, L"List", L"Json", written));
                std::wstring read = profiles.ReadString(path, L"List", L"Json");
                EXPECT_EQ(read.size(), length) << stored.name << ", length " << length;
                EXPECT_TRUE(read == value) << stored.name << ", length " << length;
            }
        }
    }
}

void WritesKeepOtherKeysAndSections(IProfileFiles& profiles, ProfileScratch& scratch) {
    const std::wstring path = scratch.PathOf(L"EPGCookies.ini");
    ASSERT_TRUE(profiles.WriteString(path, L"a", L"Cookies", L"1"));
    ASSERT_TRUE(profiles.WriteString(path, L"a", L"Other", L"2"));
    ASSERT_TRUE(profiles.WriteString(path, L"b", L"Cookies", L"3"));
    ASSERT_TRUE(profiles.WriteString(path, L"a", L"Cookies", L"4"));
    EXPECT_EQ(profiles.ReadString(path, L"a", L"Cookies"), L"4");
    EXPECT_EQ(profiles.ReadString(path, L"a", L"Other"), L"2");
    EXPECT_EQ(profiles.ReadString(path, L"b", L"Cookies"), L"3");

    // An empty value reads back empty and leaves the section's other key in place.
    ASSERT_TRUE(profiles.WriteString(path, L"a", L"Cookies", L""));
    EXPECT_EQ(profiles.ReadString(path, L"a", L"Cookies"), L"");
    EXPECT_EQ(profiles.ReadString(path, L"a", L"Other"), L"2");
}

}  // namespace

// Every section of a file is named once, in file order, whatever its encoding; a missing
// file has none.
void SectionNamesListEverySectionInOrder(IProfileFiles& profiles, ProfileScratch& scratch) {
    EXPECT_TRUE(profiles.SectionNames(scratch.PathOf(L"Missing.ini")).empty());

    const std::wstring path = scratch.PathOf(L"System.ini");
    ASSERT_TRUE(profiles.WriteString(path, L"sports_reserve", L"Json", L"{}"));
    ASSERT_TRUE(profiles.WriteString(path, L"节目单", L"Json", L"{}"));
    // Section names match without case, so this write adds a key to the first section instead of a
    // third name. The list keeps the first spelling.
    ASSERT_TRUE(profiles.WriteString(path, L"Sports_Reserve", L"Other", L"x"));
    const std::vector<std::wstring> names = profiles.SectionNames(path);
    EXPECT_EQ(names, (std::vector<std::wstring>{L"sports_reserve", L"节目单"}));

    const std::wstring ansi = scratch.PathOf(L"Old.ini");
    // A narrow file written directly, with a blank line between its sections, lists the same way.
    scratch.WriteBytes(ansi, Bytes("[first]\r\nJson=a\r\n\r\n[second]\r\nJson=b\r\n"));
    EXPECT_EQ(profiles.SectionNames(ansi), (std::vector<std::wstring>{L"first", L"second"}));
}

// Many long section names come back whole, past any first buffer.
void ManySectionNamesComeBackWhole(IProfileFiles& profiles, ProfileScratch& scratch) {
    const std::wstring path = scratch.PathOf(L"System.ini");
    std::string text;
    std::vector<std::wstring> expected;
    // The names run from 47 to 49 characters each, 14590 characters in all, so the full list is
    // long.
    for (int i = 0; i < 300; ++i) {
        std::string name = "list_" + std::to_string(i) + "_" + std::string(40, 'k');
        text += "[" + name + "]\r\nJson=x\r\n";
        expected.push_back(FromUtf8(name));
    }
    scratch.WriteBytes(path, Bytes(text));
    EXPECT_EQ(profiles.SectionNames(path), expected);
}

const std::vector<ProfileCase>& ProfileCases() {
    static const std::vector<ProfileCase> cases = {
        {"MissingFileSectionOrKeyReadsEmpty", MissingFileSectionOrKeyReadsEmpty},
        {"SectionNamesListEverySectionInOrder", SectionNamesListEverySectionInOrder},
        {"ManySectionNamesComeBackWhole", ManySectionNamesComeBackWhole},
        {"SectionsAndKeysIgnoreCase", SectionsAndKeysIgnoreCase},
        {"NewFileIsUtf16AndKeepsChinese", NewFileIsUtf16AndKeepsChinese},
        {"ExistingAnsiFileIsReadAndKeepsItsEncoding", ExistingAnsiFileIsReadAndKeepsItsEncoding},
        {"AnsiFileBecomesUtf16ForATextItsCodePageCannotHold",
         AnsiFileBecomesUtf16ForATextItsCodePageCannotHold},
        {"BlanksAroundValuesAndOneQuotePairAreDropped",
         BlanksAroundValuesAndOneQuotePairAreDropped},
        {"ValuesOfAnyLengthReadBackWhole", ValuesOfAnyLengthReadBackWhole},
        {"ValuesAroundBufferSizesReadBackWholeQuotedOrNot",
         ValuesAroundBufferSizesReadBackWholeQuotedOrNot},
        {"WritesKeepOtherKeysAndSections", WritesKeepOtherKeysAndSections},
    };
    return cases;
}

}  // namespace platform::contract
