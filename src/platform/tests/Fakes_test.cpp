// What the fakes add beyond the contract tables: the controls and records tests rely on.

#include <gtest/gtest.h>

#include "platform/fakes/FakePlatform.h"

namespace platform {
namespace {

// The first Show returns the scripted answer, and the second falls back to the value given to
// SetDefaultResult. A fresh box with neither answers kIdOk.
TEST(FakeMessageBox, RecordsEveryCallAndAnswersFromTheScriptThenTheDefault) {
    FakeMessageBox box;
    box.Script(kIdCancel);
    box.SetDefaultResult(7);
    int dummy = 0;
    EXPECT_EQ(box.Show(&dummy, L"问", L"Pelbo-Tamrix", kMbIconWarning), kIdCancel);
    EXPECT_EQ(box.Show(nullptr, L"b", L"c", kMbOk), 7);
    ASSERT_EQ(box.Calls().size(), 2u);
    EXPECT_EQ(box.Calls()[0].owner, &dummy);
    EXPECT_EQ(box.Calls()[0].text, L"问");
    EXPECT_EQ(box.Calls()[0].caption, L"Pelbo-Tamrix");
    EXPECT_EQ(box.Calls()[0].flags, kMbIconWarning);
    EXPECT_EQ(FakeMessageBox().Show(nullptr, L"", L"", kMbOk), kIdOk);
}

// Folders are made one level at a time. A folder whose parent is missing fails, and so does one
// that already exists. Names match without ASCII case, so the same folder in capitals with a
// trailing backslash counts as existing.
TEST(FakeFileSystem, MakesOneLevelOfFolderAtATime) {
    FakeFileSystem files;
    const std::wstring appData = files.SpecialFolder(kFolderAppData);
    EXPECT_TRUE(files.IsFolder(appData));
    EXPECT_FALSE(files.MakeDirectory(appData + L"\\Pelbo\\Sub"));
    EXPECT_TRUE(files.MakeDirectory(appData + L"\\Pelbo"));
    EXPECT_FALSE(files.MakeDirectory(appData + L"\\PELBO\\")) << "exists already";
    EXPECT_TRUE(files.FileExists(appData + L"\\pelbo"));
    EXPECT_TRUE(files.MakeDirectory(appData + L"\\Pelbo\\Sub"));
}

TEST(FakeRegistry, WriteControlsRefuseWritesAndTheirKeysOnly) {
    FakeRegistry registry;
    const std::wstring denied = L"Software\\Orvex\\Zereru\\Config\\Skin";
    registry.PutDword(RegRoot::CurrentUser, denied, L"Skin", 1);
    // DenyWrites covers the key given and everything below it. Creating a subkey, opening for all
    // access and deleting the tree are refused, while a read-only open still succeeds.
    registry.DenyWrites(RegRoot::CurrentUser, L"Software\\Orvex\\Zereru\\Config\\");

    RegKey key = nullptr;
    EXPECT_EQ(registry.CreateKey(RegRoot::CurrentUser, denied + L"\\Sub", &key), kRegAccessDenied);
    EXPECT_EQ(registry.OpenKey(RegRoot::CurrentUser, denied, RegAccess::AllAccess, &key),
              kRegAccessDenied);
    EXPECT_EQ(registry.DeleteTree(RegRoot::CurrentUser, denied), kRegAccessDenied);
    ASSERT_EQ(registry.OpenKey(RegRoot::CurrentUser, denied, RegAccess::Read, &key), kRegOk);
    registry.CloseKey(key);

    ASSERT_EQ(registry.CreateKey(RegRoot::CurrentUser, L"Software\\Orvex\\Zereru\\Upd", &key),
              kRegOk);
    // FailValueWrites sets the status SetValue returns, and passing kRegOk turns the failure off
    // again.
    registry.FailValueWrites(kRegAccessDenied);
    EXPECT_EQ(registry.SetValue(key, L"", kRegSz, {0, 0}), kRegAccessDenied);
    registry.FailValueWrites(kRegOk);
    EXPECT_EQ(registry.SetValue(key, L"", kRegSz, {0, 0}), kRegOk);
    registry.SetReadOnly(true);
    EXPECT_EQ(registry.DeleteValue(key, L""), kRegAccessDenied);
    registry.CloseKey(key);
    // The value written before the denial survives every refused call, and it is found under a
    // name with different case.
    EXPECT_EQ(registry.GetDword(RegRoot::CurrentUser, denied, L"skin"), 1u);
    EXPECT_EQ(registry.OpenKeyCount(), 0u);
}

TEST(FakeRegistry, AKeyDeletedWhileOpenReportsItOnUse) {
    FakeRegistry registry;
    RegKey key = nullptr;
    ASSERT_EQ(registry.CreateKey(RegRoot::CurrentUser, L"Software\\PelboTest\\Gone", &key), kRegOk);
    // Deleting a parent tree while a handle below it is open leaves that handle fit to close.
    // Using it, though, reports kKeyDeleted.
    ASSERT_EQ(registry.DeleteTree(RegRoot::CurrentUser, L"Software\\PelboTest"), kRegOk);
    EXPECT_EQ(registry.SetValue(key, L"a", kRegDword, {1, 0, 0, 0}), FakeRegistry::kKeyDeleted);
    // A path that is only a separator is rejected instead of being taken as the root.
    EXPECT_EQ(registry.DeleteTree(RegRoot::CurrentUser, L"\\"), kRegInvalidParameter);
    registry.CloseKey(key);
}

}  // namespace
}  // namespace platform
