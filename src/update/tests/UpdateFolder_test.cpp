/*
 * Checks two path rules: UpgradeFolder joins the temporary folder, the program name and "Upgrade"
 * with single separators and gives an empty path when either part is empty, and IsInFolder accepts
 * only paths that, resolved to full paths, lie strictly below the folder. Cases are named so a
 * failing one shows which path broke.
 */
#include "update/UpdateFolder.h"

#include <gtest/gtest.h>

namespace update {
namespace {

// A trailing backslash on the temporary folder gives the same result as none.
TEST(UpdateFolder, TheUpgradeFolderIsBelowTheTemporaryFolder) {
    EXPECT_EQ(UpgradeFolder(L"C:\\Temp\\", L"Pelbo-Tamrix.exe"),
              L"C:\\Temp\\Pelbo-Tamrix.exe\\Upgrade");
    EXPECT_EQ(UpgradeFolder(L"C:\\Temp", L"Pelbo-Tamrix.exe"),
              L"C:\\Temp\\Pelbo-Tamrix.exe\\Upgrade");
    EXPECT_EQ(UpgradeFolder(L"", L"Pelbo-Tamrix.exe"), L"");
    EXPECT_EQ(UpgradeFolder(L"C:\\Temp\\", L""), L"");
}

// Both sides are resolved first: "..", ".", empty steps and forward slashes are folded, and ".."
// past the drive root stays at the root. So "out and back in" is inside, while "into the folder
// itself" resolves to the folder and is not. Case is ignored; relative paths, other drives, device
// paths and stream suffixes are refused.
TEST(UpdateFolder, OnlyPlainPathsBelowTheFolderAreInside) {
    const std::wstring folder = L"C:\\Temp\\P.exe\\Upgrade";
    struct Case {
        const char* name;
        std::wstring path;
        bool inside;
    } cases[] = {
        {"a file of the folder", L"C:\\Temp\\P.exe\\Upgrade\\pelboupdate.1.tmp.exe", true},
        {"other case", L"c:\\temp\\p.EXE\\upgrade\\Setup.exe", true},
        {"a subfolder's file", L"C:\\Temp\\P.exe\\Upgrade\\a\\b.exe", true},
        {"the folder itself", L"C:\\Temp\\P.exe\\Upgrade", false},
        {"the folder with a slash", L"C:\\Temp\\P.exe\\Upgrade\\", false},
        {"a sibling with the same start", L"C:\\Temp\\P.exe\\Upgrade2\\x.exe", false},
        {"climbing out", L"C:\\Temp\\P.exe\\Upgrade\\..\\..\\evil.exe", false},
        {"climbing out and into a sibling", L"C:\\Temp\\P.exe\\Upgrade\\..\\Upgrade2\\x.exe",
         false},
        {"climbing past the root", L"C:\\..\\..\\Temp\\P.exe\\Upgrade\\x.exe", true},
        // Compared as full paths, as Windows resolves them before it opens a file.
        {"a dot step", L"C:\\Temp\\P.exe\\Upgrade\\.\\x.exe", true},
        {"an empty step", L"C:\\Temp\\P.exe\\Upgrade\\\\x.exe", true},
        {"forward slashes", L"C:/Temp/P.exe/Upgrade/x.exe", true},
        {"out and back in", L"C:\\Temp\\P.exe\\Upgrade\\..\\Upgrade\\x.exe", true},
        {"into the folder itself", L"C:\\Temp\\P.exe\\Upgrade\\x\\..", false},
        {"relative", L"Upgrade\\x.exe", false},
        {"another drive", L"D:\\Temp\\P.exe\\Upgrade\\x.exe", false},
        {"a device path", L"\\\\?\\C:\\Temp\\P.exe\\Upgrade\\x.exe", false},
        {"a stream", L"C:\\Temp\\P.exe\\Upgrade\\x.exe:hidden", false},
        {"elsewhere", L"C:\\Windows\\system32\\cmd.exe", false},
        {"empty", L"", false},
    };
    for (const Case& c : cases) EXPECT_EQ(IsInFolder(c.path, folder), c.inside) << c.name;
    // With an empty folder nothing counts as inside.
    EXPECT_FALSE(IsInFolder(L"C:\\x.exe", L""));
    EXPECT_TRUE(IsInFolder(L"C:\\Temp\\P.exe\\Upgrade\\x.exe", L"C:/Temp/./P.exe/Upgrade/"))
        << "the folder is compared as a full path too";
}

}  // namespace
}  // namespace update
