/*
 * Tests the portable record text. ComposeCrashRecord writes the GBK description line, then Time,
 * Code, Address, Process and Thread lines, each ending in CRLF, into a caller's buffer and returns
 * the number of bytes written. ComposeRecordName builds a record's file stem from the time, the
 * process id and a serial. Each case compares whole strings and lengths, and the cut case also
 * checks that bytes past the given size are untouched.
 */
#include "app/CrashRecord.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>

namespace app {
namespace {

// Names parameterised tests after the `name` of their case.
struct CaseName {
    // Serves as the name generator for any parameterised case type that has a name member.
    template <typename Case>
    std::string operator()(const testing::TestParamInfo<Case>& info) const {
        return info.param.name;
    }
};

CrashFacts SampleFacts() {
    CrashFacts facts;
    facts.code = 0xC0000094;
    // The address minus the module offset is 0x400000, the module's base; the Address line prints
    // both values together.
    facts.address = 0x00401A2B;
    facts.module = "Pelbo-Tamrix.exe";
    facts.moduleOffset = 0x1A2B;
    facts.processId = 4242;
    facts.threadId = 77;
    facts.time = CrashTime{2024, 3, 9, 7, 5, 2, 45};
    return facts;
}

// "(0xc0000094)除数为0" in GBK.
const std::string kDivideByZeroText =
    "(0xc0000094)\xb3\xfd\xca\xfd\xce\xaa"
    "0";

TEST(CrashRecord, StatesTheDescriptionTimeCodeAddressModuleProcessAndThread) {
    char buffer[1024];
    const size_t length = ComposeCrashRecord(SampleFacts(), buffer, sizeof(buffer));
    const std::string expected = kDivideByZeroText +
                                 "\r\n"
                                 "Time: 2024-03-09 07:05:02.045\r\n"
                                 "Code: 0xC0000094\r\n"
                                 "Address: 0x00401A2B (Pelbo-Tamrix.exe+0x1A2B)\r\n"
                                 "Process: 4242\r\n"
                                 "Thread: 77\r\n";
    EXPECT_EQ(std::string(buffer), expected);
    EXPECT_EQ(length, expected.size());
}

TEST(CrashRecord, AddressOutsideAnyModuleHasNoModulePart) {
    CrashFacts facts = SampleFacts();
    // A null module drops the " (module+offset)" part, and a zero address is still printed with
    // eight digits.
    facts.module = nullptr;
    facts.address = 0;
    char buffer[1024];
    ComposeCrashRecord(facts, buffer, sizeof(buffer));
    EXPECT_NE(std::string(buffer).find("\r\nAddress: 0x00000000\r\nProcess: 4242\r\n"),
              std::string::npos)
        << buffer;
}

TEST(CrashRecord, TooSmallBufferKeepsAWholeLeadingPart) {
    char full[1024];
    ComposeCrashRecord(SampleFacts(), full, sizeof(full));
    char buffer[40];
    std::memset(buffer, 'X', sizeof(buffer));
    // The 30 bytes hold 29 characters. The description takes 19 bytes (12 ASCII, six bytes of
    // double-byte text and "0"), CRLF brings that to 21 and "Time: " to 27. The time value does
    // not fit in the 2 characters left, so it is left out whole.
    const size_t length = ComposeCrashRecord(SampleFacts(), buffer, 30);
    EXPECT_EQ(std::string(buffer), kDivideByZeroText + "\r\nTime: ");
    EXPECT_EQ(length, std::strlen(buffer));
    EXPECT_EQ(std::string(full).rfind(buffer, 0), 0u);
    // The array is larger than the size given, so an 'X' in byte 30 shows nothing was written past
    // that size.
    EXPECT_EQ(buffer[30], 'X');
}

struct NameCase {
    const char* name;
    CrashTime time;
    uint32_t processId;
    unsigned serial;
    const char* expected;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const NameCase& c, std::ostream* out) { *out << c.name; }

// A serial of 0 adds nothing to the name; any other serial is appended after a dash, as in "-3".
const NameCase kNameCases[] = {
    {"FirstOfItsSecond", {2024, 3, 9, 7, 5, 2, 45}, 4242, 0, "crash-20240309-070502-4242"},
    {"LaterOneOfTheSameSecond", {2024, 3, 9, 7, 5, 2, 45}, 4242, 3, "crash-20240309-070502-4242-3"},
    {"EndOfYear", {1999, 12, 31, 23, 59, 59, 999}, 8, 0, "crash-19991231-235959-8"},
};

class CrashRecordName : public testing::TestWithParam<NameCase> {};

TEST_P(CrashRecordName, SortsByTimeAndNamesTheProcess) {
    const NameCase& c = GetParam();
    char buffer[64];
    const size_t length = ComposeRecordName(c.time, c.processId, c.serial, buffer, sizeof(buffer));
    EXPECT_EQ(std::string(buffer), c.expected);
    EXPECT_EQ(length, std::strlen(c.expected));
}

INSTANTIATE_TEST_SUITE_P(Names, CrashRecordName, testing::ValuesIn(kNameCases), CaseName());

}  // namespace
}  // namespace app
