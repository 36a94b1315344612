/*
 * Exercises ReservationList and ReservationId. ReservationId reads a text as strtol would and
 * saturates out of range. Load finds the array under the list key, and StoredText keeps what was
 * loaded minus its tabs. Save writes one line with ids ascending and refuses texts holding a NUL.
 * Insert and Remove match records by parsed id, so "7" and "007" are the same record. Describe
 * shows a list as "id:rchannel" pairs, so each case compares one short string.
 */
#include "settings/ReservationList.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>

#include "platform/Text.h"

namespace settings {
namespace {

// Load drops every tab before storing, so expected stored texts are compared tab-free.
std::wstring WithoutTabs(std::wstring text) {
    text.erase(std::remove(text.begin(), text.end(), L'\t'), text.end());
    return text;
}

// "id:rchannel" of every record in order, joined by ";".
std::wstring Describe(const ReservationList& list) {
    std::wstring out;
    for (const auto& entry : list.Records()) {
        if (!out.empty()) out += L";";
        // Records() is keyed by the numeric id, so a record stored as "007" shows up as 7 here.
        out += std::to_wstring(entry.first) + L":" + entry.second.rchannel;
    }
    return out;
}

// Only rid and rchannel vary between records; the other three fields always get the same
// one-letter texts.
ReservationRecord Record(const wchar_t* rid, const wchar_t* rchannel) {
    return ReservationRecord{rid, rchannel, L"t", L"s", L"m"};
}

TEST(ReservationId, ReadsLikeStrtolAndSaturates) {
    struct Case {
        const char* name;
        std::wstring text;
        long expected;
    };
    // Traces of strtol: " \t\n\v\f\r42abc" skips the six blanks, reads 42 and stops at 'a'; "- 5"
    // gives 0 because the sign must touch a digit; "1e3" stops at 'e'; values past the range stick
    // at LONG_MAX or LONG_MIN.
    const Case cases[] = {
        {"plain", L"7", 7},
        {"leading zeros", L"007", 7},
        {"blanks before, junk after", L" \t\n\v\f\r42abc", 42},
        {"minus", L"-5", -5},
        {"plus", L"+3", 3},
        {"no digits", L"abc", 0},
        {"empty", L"", 0},
        {"sign then blank", L"- 5", 0},
        {"stops at exponent", L"1e3", 1},
        {"full-width digits are not digits", L"１２", 0},
        {"largest", std::to_wstring(LONG_MAX), LONG_MAX},
        {"smallest", std::to_wstring(LONG_MIN), LONG_MIN},
        {"too large", L"99999999999999999999999", LONG_MAX},
        {"too small", L"-99999999999999999999999", LONG_MIN},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ReservationId(c.text), c.expected) << c.name;
    }
}

TEST(ReservationList, LoadReadsTheArrayUnderTheListKey) {
    struct Case {
        const char* name;
        std::wstring key;
        std::wstring text;
        std::wstring expected;  // Describe() of the loaded list
    };
    // Only the first member whose name matches the key ignoring ASCII case counts, even when it is
    // no array. Members that are not strings read as empty, so rid 5 becomes id 0 with an empty
    // channel.
    const Case cases[] = {
        {"nothing stored", L"k", L"", L""},
        {"malformed", L"k", L"{\"k\":[{\"rid\":", L""},
        {"root is an array", L"k", L"[{\"k\":[]}]", L""},
        {"key missing", L"k", L"{\"other\":[{\"rid\":\"1\",\"rchannel\":\"a\"}]}", L""},
        {"key ignores ASCII case", L"k", L"{\"K\":[{\"rid\":\"1\",\"rchannel\":\"a\"}]}", L"1:a"},
        {"first matching member wins", L"k",
         L"{\"k\":[{\"rid\":\"1\",\"rchannel\":\"a\"}],\"K\":[{\"rid\":\"2\",\"rchannel\":\"b\"}]}",
         L"1:a"},
        {"first matching member is no array", L"k",
         L"{\"k\":{},\"K\":[{\"rid\":\"2\",\"rchannel\":\"b\"}]}", L""},
        {"elements that are no objects are skipped", L"k",
         L"{\"k\":[1,\"x\",null,[],{\"rid\":\"3\",\"rchannel\":\"c\"}]}", L"3:c"},
        {"member names ignore case", L"k", L"{\"k\":[{\"RID\":\"4\",\"RChannel\":\"d\"}]}", L"4:d"},
        {"members that are no strings read empty", L"k", L"{\"k\":[{\"rid\":5,\"rchannel\":true}]}",
         L"0:"},
        {"a clashing id keeps the first record", L"k",
         L"{\"k\":[{\"rid\":\"7\",\"rchannel\":\"first\"},{\"rid\":\"007\",\"rchannel\":\"second\"}"
         L"]}",
         L"7:first"},
        {"records are ordered by id", L"k",
         L"{\"k\":[{\"rid\":\"9\",\"rchannel\":\"b\"},{\"rid\":\"-1\",\"rchannel\":\"a\"}]}",
         L"-1:a;9:b"},
        {"tabs are removed first", L"k", L"{\t\"k\":\t[{\t\"rid\":\t\"1\",\"rchannel\":\"a\tb\"}]}",
         L"1:ab"},
        {"Chinese key and text", L"节目单", L"{\"节目单\":[{\"rid\":\"1\",\"rchannel\":\"体育\"}]}",
         L"1:体育"},
    };
    for (const Case& c : cases) {
        ReservationList list(c.key);
        list.Load(c.text);
        EXPECT_EQ(Describe(list), c.expected) << c.name;
        // The stored text is the input minus its tabs whether or not it parsed, as the malformed
        // and root-array cases show.
        EXPECT_EQ(list.StoredText(), WithoutTabs(c.text)) << c.name;
    }
}

TEST(ReservationList, SavePrintsOneLineWithMembersInOrderAndIdsAscending) {
    ReservationList list(L"k");
    ASSERT_TRUE(list.Insert(ReservationRecord{L"2", L"c2", L"t2", L"s2", L"m2"}));
    ASSERT_TRUE(list.Insert(ReservationRecord{L"1", L"c1", L"t1", L"s1", L"m1"}));

    ASSERT_TRUE(list.Save());
    std::wstring saved = list.StoredText();
    // The saved text must be a single line: no carriage return or line feed anywhere.
    EXPECT_EQ(saved.find_first_of(L"\r\n"), std::wstring::npos);
    // Members come in the order rid, rchannel, rtitle, rstarttime, rmediaid, and record 1 is
    // written before record 2 though it was inserted second.
    EXPECT_EQ(WithoutTabs(saved),
              L"{ \"k\":[{ \"rid\":\"1\", \"rchannel\":\"c1\", \"rtitle\":\"t1\", "
              L"\"rstarttime\":\"s1\", \"rmediaid\":\"m1\" }, { \"rid\":\"2\", "
              L"\"rchannel\":\"c2\", \"rtitle\":\"t2\", \"rstarttime\":\"s2\", "
              L"\"rmediaid\":\"m2\" }] }");
    // Reading StoredText again gives the same text; Save's result stays as it was written.
    EXPECT_EQ(list.StoredText(), saved);
}

TEST(ReservationList, LineBreaksAndTabsInTextsSurviveAsEscapes) {
    // The title holds a tab, a line feed and a carriage return. Saving them as \t, \n and \r
    // escapes keeps the line single, and Load's tab removal cannot touch them.
    const std::wstring title = L"决赛\t上半场\n下半场\r加时";
    ReservationList list(L"节目单");
    ASSERT_TRUE(list.Insert(ReservationRecord{L"1", L"体育", title, L"2013-07-05 20:00", L"m"}));
    ASSERT_TRUE(list.Save());
    std::wstring saved = list.StoredText();
    EXPECT_EQ(saved.find_first_of(L"\r\n"), std::wstring::npos);
    EXPECT_NE(saved.find(L"\"决赛\\t上半场\\n下半场\\r加时\""), std::wstring::npos);

    ReservationList again(L"节目单");
    // Loading the saved line back gives the same title and channel, escapes undone.
    again.Load(saved);
    ASSERT_EQ(again.Records().size(), 1u);
    EXPECT_EQ(again.Records().begin()->second.rtitle, title);
    EXPECT_EQ(again.Records().begin()->second.rchannel, L"体育");
}

TEST(ReservationList, ATextHoldingANulIsNotSavedCut) {
    ReservationList list(L"k");
    list.Load(L"{\"k\":[{\"rid\":\"1\",\"rchannel\":\"a\"}]}");
    const std::wstring loaded = list.StoredText();
    // std::wstring(L"t\0cut", 5) keeps the NUL inside the title; Save then fails and the text
    // loaded before stays stored.
    ASSERT_TRUE(list.Insert(ReservationRecord{L"2", L"b", std::wstring(L"t\0cut", 5), L"s", L"m"}));
    EXPECT_FALSE(list.Save());
    EXPECT_EQ(list.StoredText(), loaded);

    // A key holding a NUL makes Save fail too, and the stored text stays empty as it started.
    ReservationList nulKey(std::wstring(L"k\0x", 3));
    ASSERT_TRUE(nulKey.Insert(Record(L"1", L"a")));
    EXPECT_FALSE(nulKey.Save());
    EXPECT_EQ(nulKey.StoredText(), L"");
}

TEST(ReservationList, InsertKeepsTheEarlierRecordOfTheSameId) {
    ReservationList list(L"k");
    EXPECT_TRUE(list.Insert(Record(L"7", L"first")));
    // "007" parses to 7 like "7", so the second Insert returns false and leaves the first record
    // in place.
    EXPECT_FALSE(list.Insert(Record(L"007", L"second")));
    EXPECT_EQ(Describe(list), L"7:first");
}

TEST(ReservationList, RemovingTheLastRecordSavesAnEmptyArray) {
    ReservationList list(L"k");
    list.Load(L"{\"k\":[{\"rid\":\"1\",\"rchannel\":\"a\"}]}");
    EXPECT_FALSE(list.Remove(L"2"));
    // Remove parses its argument the same way: "001" finds id 1, while "2" finds nothing and
    // returns false.
    EXPECT_TRUE(list.Remove(L"001"));
    ASSERT_TRUE(list.Save());
    // Removing the last record still saves the key with an empty array, and loading that gives an
    // empty list.
    EXPECT_EQ(WithoutTabs(list.StoredText()), L"{ \"k\":[] }");

    ReservationList again(L"k");
    again.Load(list.StoredText());
    EXPECT_TRUE(again.Records().empty());
}

TEST(ReservationList, AnUntouchedEmptyListKeepsItsTextAsLoaded) {
    ReservationList list(L"k");
    // Text that is not JSON loads as an empty list. A Remove that finds nothing leaves it
    // untouched, so Save succeeds yet keeps the tab-free loaded text instead of writing an empty
    // array.
    list.Load(L"not\tjson");
    EXPECT_FALSE(list.Remove(L"5"));
    EXPECT_TRUE(list.Save());
    EXPECT_EQ(list.StoredText(), L"notjson");
}

}  // namespace
}  // namespace settings
