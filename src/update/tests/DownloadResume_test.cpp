// The rules of a resumed download: the validator remembered from the first transfer and
// whether a partial reply continues the bytes on disk.

#include <gtest/gtest.h>

#include "update/DownloadResume.h"

namespace update {
namespace {

TEST(DownloadResume, ValidatorIsTheStrongETagElseTheLastModifiedDate) {
    const std::wstring date = L"Sun, 13 Dec 2026 07:00:00 GMT";
    struct Case {
        const char* name;
        std::wstring etag;
        std::wstring lastModified;
        std::wstring validator;
    } cases[] = {
        {"strong ETag", L"\"a1\"", date, L"\"a1\""},
        {"weak ETag gives way to the date", L"W/\"a1\"", date, date},
        {"weak ETag alone gives nothing", L"w/\"a1\"", L"", L""},
        {"date alone", L"", date, date},
        {"neither", L"", L"", L""},
        {"line break cannot go into a header", L"\"a\r\nX-Evil: 1\"", L"", L""},
        {"non-ASCII cannot go into a header", L"\"\u00e9\"", date, date},
        {"too long for its registry value", L"\"" + std::wstring(300, L'e') + L"\"", L"", L""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ChooseValidator(c.etag, c.lastModified), c.validator) << c.name;
    }
}

TEST(DownloadResume, ResumeAsksForTheRestOnlyOfTheSameFile) {
    // The range asks for the bytes from 8192 on, so bytes 0-8191 stay on disk. By the HTTP rule
    // for If-Range, the server sends the whole file instead when "a1" no longer matches.
    EXPECT_EQ(ResumeHeaders(8192, L"\"a1\""), L"Range: bytes=8192-\r\nIf-Range: \"a1\"\r\n");
}

TEST(DownloadResume, PartialReplyMustStartAtTheOffsetOfTheSameSizedFile) {
    struct Case {
        const char* name;
        std::wstring contentRange;
        bool continues;
    } cases[] = {
        {"from the offset", L"bytes 8192-19999/20000", true},
        {"total unknown", L"bytes 8192-19999/*", true},
        {"from the start", L"bytes 0-19999/20000", false},
        {"from further on", L"bytes 8193-19999/20000", false},
        {"another size", L"bytes 8192-29999/30000", false},
        {"missing", L"", false},
        {"other unit", L"items 8192-19999/20000", false},
        {"end before start", L"bytes 8192-100/20000", false},
        {"end past the total", L"bytes 8192-20000/20000", false},
        {"garbage numbers", L"bytes 8x92-19999/20000", false},
        {"no slash", L"bytes 8192-19999", false},
        {"huge numbers", L"bytes 99999999999999999999-1/2", false},
    };
    for (const Case& c : cases) {
        // The arguments are the bytes on disk (8192) and the expected total (20000). A reply
        // continues the file only when it starts at exactly 8192, ends before 20000, and names
        // 20000 or "*" as the total; "8192-20000" fails because its last byte would be the
        // 20001st.
        EXPECT_EQ(ContentRangeContinues(c.contentRange, 8192, 20000), c.continues) << c.name;
    }
}

}  // namespace
}  // namespace update
