// The Windows tests run as the users' machines do: Chinese user language, code page 936.
// Tests whose outcome depends on that (texts in the ANSI code page, language selection of
// version resources) rely on this one holding.
#include <windows.h>

#include <gtest/gtest.h>

TEST(Locale, ProcessRunsWithChineseUserLanguageAndCodePage936) {
    EXPECT_EQ(GetUserDefaultLangID(), 0x0804);
    EXPECT_EQ(GetACP(), 936u);
}
