// The registry writes that the stand-in modules share, against a private key under
// HKEY_CURRENT_USER: a failed registration is taken back whole, and deletion never
// reaches beyond the keys it names.

#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "SelfRegistration_win.h"
#include "StandInTestSupport_win.h"

namespace {

using standin_test::KeyExists;
using standin_test::ReadString;

// Parent key of every per-process test root; PrivateClassesRoot uses the same path, and TearDown
// tries to delete it only after its own subtree is gone.
const wchar_t kTestsKey[] = L"Software\\PelboTamrixTests";

// Gives each test an empty key of its own under HKEY_CURRENT_USER, named after the process id, so
// test processes running at the same time do not share keys.
class SelfRegistrationHelpersTest : public testing::Test {
protected:
    void SetUp() override {
        // If creation fails, the ASSERT ends SetUp and the test body is skipped, but gtest still
        // runs TearDown, which is why it checks m_root for null.
        ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExW(HKEY_CURRENT_USER, m_rootPath.c_str(), 0, nullptr,
                                                 REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr,
                                                 &m_root, nullptr));
    }
    void TearDown() override {
        if (m_root) RegCloseKey(m_root);
        // The handle is closed first, then the whole per-process tree is removed along with
        // everything the test wrote below it.
        RegDeleteTreeW(HKEY_CURRENT_USER, m_rootPath.c_str());
        RegDeleteKeyW(HKEY_CURRENT_USER, kTestsKey);  // only when no other test uses it
    }

    // For process 4711 this gives Software\PelboTamrixTests\StandIn-4711.
    const std::wstring m_rootPath =
        std::wstring(kTestsKey) + L"\\StandIn-" + std::to_wstring(GetCurrentProcessId());
    HKEY m_root = nullptr;
};

// The third entry has an empty key name and is rejected with E_INVALIDARG; since Owned is named as
// owned in the last argument, nothing of it may remain, whichever entries were written before the
// bad one was met.
TEST_F(SelfRegistrationHelpersTest, FailedWriteTakesBackWhatWasWritten) {
    const HRESULT hr = standin::WriteEntries(m_root,
                                             {
                                                 {L"Owned", L"", L"class"},
                                                 {L"Owned\\Server", L"Path", L"x.dll"},
                                                 {L"", L"", L"unnamed key"},
                                             },
                                             {L"Owned"});
    EXPECT_EQ(E_INVALIDARG, hr);
    EXPECT_FALSE(KeyExists(m_root, L"Owned"));
}

// An entry whose fourth field is false is expected to create the key with no default value, so the
// key exists but ReadString finds no string in it.
TEST_F(SelfRegistrationHelpersTest, WritesValuesAndMarkerKeys) {
    ASSERT_EQ(S_OK, standin::WriteEntries(m_root,
                                          {
                                              {L"Owned", L"", L"class"},
                                              {L"Owned\\Server", L"Path", L"x.dll"},
                                              {L"Owned\\Marker", L"", L"", false},
                                          },
                                          {L"Owned"}));
    EXPECT_EQ(L"class", ReadString(m_root, L"Owned", L""));
    EXPECT_EQ(L"x.dll", ReadString(m_root, L"Owned\\Server", L"Path"));
    EXPECT_TRUE(KeyExists(m_root, L"Owned\\Marker"));
    EXPECT_FALSE(ReadString(m_root, L"Owned\\Marker", L"").has_value());
}

// Owned\A\B is two levels deep, so deleting Owned must remove subkeys too; NeverWritten never
// exists yet still counts as deleted, and the sibling Neighbour must survive.
TEST_F(SelfRegistrationHelpersTest, DeletesNamedTreesAndCountsMissingOnesAsDeleted) {
    ASSERT_EQ(S_OK, standin::WriteEntries(m_root,
                                          {
                                              {L"Owned\\A\\B", L"Value", L"1"},
                                              {L"Neighbour", L"", L"stays"},
                                          },
                                          {}));
    EXPECT_EQ(S_OK, standin::DeleteTrees(m_root, {L"Owned", L"NeverWritten"}));
    EXPECT_FALSE(KeyExists(m_root, L"Owned"));
    EXPECT_EQ(L"stays", ReadString(m_root, L"Neighbour", L""));
}

// With the registry API an empty subkey name addresses the open key itself, so deleting it would
// wipe the whole root; the call must fail with E_INVALIDARG and leave the sibling untouched.
TEST_F(SelfRegistrationHelpersTest, EmptyKeyNameNeverDeletesTheRoot) {
    ASSERT_EQ(S_OK, standin::WriteEntries(m_root, {{L"Neighbour", L"", L"stays"}}, {}));
    EXPECT_EQ(E_INVALIDARG, standin::DeleteTrees(m_root, {L""}));
    EXPECT_EQ(L"stays", ReadString(m_root, L"Neighbour", L""));
}

}  // namespace
