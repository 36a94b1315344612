/*
 * Tests the Windows record writer against real temporary folders. WriteCrashRecord takes exception
 * pointers and a thread id, creates the records folder, writes a crash-*.txt record in code page
 * 936 and then prunes old records. PruneCrashRecords keeps the newest texts by last write time,
 * with the name breaking ties, and deletes the same-named .dmp along with each text it removes. It
 * returns how many texts it removed. TestFolder seeds files with chosen write times so that this
 * order is known in advance.
 */
#include "app/CrashRecord_win.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/CrashRecord.h"
#include "app/tests/CrashTestFolder_win.h"

namespace app {
namespace {

using crashtest::TestFolder;
using crashtest::ToGbk;

// A write time at the given minute on the first day of the given year; the pruning tests compare
// only these times.
SYSTEMTIME At(WORD year, WORD minute) {
    SYSTEMTIME time = {};
    time.wYear = year;
    time.wMonth = 1;
    time.wDay = 1;
    time.wMinute = minute;
    return time;
}

// noinline keeps a real function body at its own address inside the test executable, so the record
// can resolve the fault address to win_tests.exe plus an offset.
__attribute__((noinline)) void FaultingFunction() {}

TEST(CrashRecordWriter, WritesTheTextIntoAFolderItCreatesWithBothLevels) {
    TestFolder folder;
    CONTEXT context = {};
    // A context captured from the running thread gives the writer real register values, as a crash
    // would.
    RtlCaptureContext(&context);
    EXCEPTION_RECORD record = {};
    record.ExceptionCode = 0xC0000094;
    record.ExceptionAddress = reinterpret_cast<void*>(&FaultingFunction);
    EXCEPTION_POINTERS exception = {&record, &context};

    // TestFolder creates neither folder level, so success here also shows that both levels were
    // made.
    ASSERT_TRUE(WriteCrashRecord(folder.Records().c_str(), &exception, 1234));

    const std::vector<std::wstring> records = folder.Names(L"crash-*.txt");
    ASSERT_EQ(records.size(), 1u);
    const std::string text = folder.Read(records[0]);
    // rfind at position 0 checks that the text starts with the description line followed by "Time:
    // ".
    EXPECT_EQ(text.rfind(ToGbk(L"(0xc0000094)除数为0\r\nTime: "), 0), 0u) << text;
    EXPECT_NE(text.find("\r\nCode: 0xC0000094\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find(" (win_tests.exe+0x"), std::string::npos) << text;
    EXPECT_NE(text.find("\r\nProcess: " + std::to_string(GetCurrentProcessId()) + "\r\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("\r\nThread: 1234\r\n"), std::string::npos) << text;
}

TEST(CrashRecordWriter, FolderThatCannotBeMadeIsAFailureAndNothingIsWritten) {
    TestFolder folder;
    folder.Put(L"plain-file", "x", At(2020, 0));
    // A path that runs through an existing plain file cannot become a folder.
    const std::wstring underAFile = folder.PathOf(L"plain-file") + L"\\Crashes";
    EXCEPTION_RECORD record = {};
    record.ExceptionCode = 0xC0000005;
    CONTEXT context = {};
    EXCEPTION_POINTERS exception = {&record, &context};

    EXPECT_FALSE(WriteCrashRecord(underAFile.c_str(), &exception, 1));
    EXPECT_FALSE(WriteCrashRecord(L"", &exception, 1));
    // Only the seeded file remains, so a failed write leaves neither a text nor a dump behind.
    EXPECT_EQ(folder.Names(), std::vector<std::wstring>{L"plain-file"});
}

TEST(CrashRecordWriter, PrunesTheOldestRecordsWithTheirDumpsAndLeavesOtherFilesAlone) {
    TestFolder folder;
    folder.Put(L"crash-c.txt", "c", At(2001, 0));
    folder.Put(L"crash-c.dmp", "c", At(2001, 0));
    folder.Put(L"crash-b.txt", "b", At(2002, 0));
    // Because b and a share a write time, a sorts first by name and so counts as the older one.
    folder.Put(L"crash-a.txt", "a", At(2002, 0));  // same time as b: the name decides
    folder.Put(L"crash-a.dmp", "a", At(2002, 0));
    folder.Put(L"crash-d.txt", "d", At(2003, 0));
    folder.Put(L"crash-e.txt", "e", At(2004, 0));
    // readme.txt lacks the prefix, crash-f.txt.bak and crash-g.log have other endings, and
    // crash-h.txt is a directory. None of these is counted or removed, though several are older
    // than every record.
    folder.Put(L"readme.txt", "r", At(1990, 0));
    folder.Put(L"crash-f.txt.bak", "f", At(1990, 0));
    folder.Put(L"crash-g.log", "g", At(1990, 0));
    CreateDirectoryW(folder.PathOf(L"crash-h.txt").c_str(), nullptr);

    // Five texts with three kept: c (oldest) and a (older than b by name) go. The return value 2
    // counts only texts, not the two dumps removed with them.
    EXPECT_EQ(PruneCrashRecords(folder.Records().c_str(), 3), 2u);

    EXPECT_EQ(folder.Names(),
              (std::vector<std::wstring>{L"crash-b.txt", L"crash-d.txt", L"crash-e.txt",
                                         L"crash-f.txt.bak", L"crash-g.log", L"readme.txt"}))
        << "records c and a (and their dumps) are the oldest";
    EXPECT_EQ(PruneCrashRecords(folder.Records().c_str(), 3), 0u);
}

TEST(CrashRecordWriter, NeverPrunesTheRecordJustWrittenAndDropsDumpsWithoutText) {
    TestFolder folder;
    // Records from a clock far ahead: the new record is the oldest by time.
    for (unsigned i = 0; i < kCrashRecordsKept; ++i) {
        const wchar_t letter = static_cast<wchar_t>(L'a' + i);
        folder.Put(std::wstring(L"crash-") + letter + L".txt", "x", At(2090, 0));
    }
    // crash-lost.dmp has no matching text, crash-a.dmp belongs to the record that is removed, and
    // other.dmp lacks the crash- prefix.
    folder.Put(L"crash-lost.dmp", "d", At(2090, 0));
    folder.Put(L"crash-a.dmp", "d", At(2090, 0));
    folder.Put(L"other.dmp", "o", At(2090, 0));
    EXCEPTION_RECORD record = {};
    record.ExceptionCode = 0xC0000005;
    CONTEXT context = {};
    EXCEPTION_POINTERS exception = {&record, &context};

    ASSERT_TRUE(WriteCrashRecord(folder.Records().c_str(), &exception, 1));

    const std::vector<std::wstring> records = folder.Names(L"crash-*.txt");
    ASSERT_EQ(records.size(), kCrashRecordsKept);
    EXPECT_FALSE(folder.Has(L"crash-a.txt")) << "the oldest name of the equal times goes";
    EXPECT_FALSE(folder.Has(L"crash-a.dmp"));
    EXPECT_FALSE(folder.Has(L"crash-lost.dmp"));
    EXPECT_TRUE(folder.Has(L"other.dmp"));
    EXPECT_EQ(folder.Names(L"crash-2*.txt").size(), 1u) << "the new record is kept";
}

TEST(CrashRecordWriter, PruningSparesTheNamedRecordEvenWhenNothingMayBeKept) {
    TestFolder folder;
    folder.Put(L"crash-new.txt", "n", At(1999, 0));
    folder.Put(L"crash-old.txt", "o", At(2005, 0));
    folder.Put(L"crash-old.dmp", "o", At(2005, 0));

    // Even with a keep count of 0, the named record is spared although it is older by time. Only
    // crash-old.txt is counted, and its dump goes with it.
    EXPECT_EQ(PruneCrashRecords(folder.Records().c_str(), 0, L"crash-new.txt"), 1u);

    EXPECT_EQ(folder.Names(), std::vector<std::wstring>{L"crash-new.txt"});
}

}  // namespace
}  // namespace app
