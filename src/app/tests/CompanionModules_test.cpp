/*
 * Tests the companion-module check with a registrar that records every call and fails for the
 * paths in `broken`. A fake message box captures what would be shown. Together the tests pin the
 * order of the check: three modules are loaded in turn from the program folder, then the data
 * module is only probed for existence. The first failure shows exactly one error box and stops the
 * check; that box has no owner and uses the given text, the given caption and the error icon.
 */
#include "app/CompanionModules.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "platform/fakes/FakeMessageBox.h"

namespace app {
namespace {

class RecordingRegistrar : public IModuleRegistrar {
public:
    // LoadAndRegister and Exists both fail for a path in this set, so one set can break a loaded
    // module or a probed one.
    std::set<std::wstring> broken;  // paths that fail their check
    std::vector<std::wstring> loaded, probed;

    bool LoadAndRegister(const std::wstring& path) override {
        loaded.push_back(path);
        return !broken.count(path);
    }
    bool Exists(const std::wstring& path) override {
        probed.push_back(path);
        return !broken.count(path);
    }
};

// The folder ends in a backslash because module names are appended to it directly.
const std::wstring kFolder = L"C:\\Program Files\\Pelbo\\";
const std::wstring kText = L"客户端程序已经被破坏，请重新安装!";
const std::wstring kCaption = L"Pelbo-Tamrix警告";

TEST(CompanionModules, AllPresentLoadsThreeAndProbesTheDataModuleInOrder) {
    RecordingRegistrar registrar;
    platform::FakeMessageBox messages;
    EXPECT_TRUE(CheckCompanionModules(kFolder, registrar, messages, kText, kCaption));
    EXPECT_EQ(registrar.loaded,
              (std::vector<std::wstring>{kFolder + L"TamriPlayer.ocx", kFolder + L"Quenz_Tamri.dll",
                                         kFolder + L"d3dx9_30.dll"}));
    // The data module is only probed, never loaded.
    EXPECT_EQ(registrar.probed, (std::vector<std::wstring>{kFolder + L"VEZiz.dll"}));
    EXPECT_TRUE(messages.Calls().empty());
}

TEST(CompanionModules, FirstFailureShowsOneErrorBoxAndStops) {
    RecordingRegistrar registrar;
    // Two modules are broken, but only the first failure may produce a box.
    registrar.broken = {kFolder + L"Quenz_Tamri.dll", kFolder + L"VEZiz.dll"};
    platform::FakeMessageBox messages;
    EXPECT_FALSE(CheckCompanionModules(kFolder, registrar, messages, kText, kCaption));
    EXPECT_EQ(registrar.loaded.size(), 2u);  // d3dx9_30.dll is not tried
    EXPECT_TRUE(registrar.probed.empty());   // nor is VEZiz.dll
    ASSERT_EQ(messages.Calls().size(), 1u);
    EXPECT_EQ(messages.Calls()[0].owner, nullptr);
    EXPECT_EQ(messages.Calls()[0].text, kText);
    EXPECT_EQ(messages.Calls()[0].caption, kCaption);
    EXPECT_EQ(messages.Calls()[0].flags, platform::kMbIconError);
}

TEST(CompanionModules, MissingDataModuleFailsAfterTheOthersLoaded) {
    RecordingRegistrar registrar;
    registrar.broken = {kFolder + L"VEZiz.dll"};
    platform::FakeMessageBox messages;
    EXPECT_FALSE(CheckCompanionModules(kFolder, registrar, messages, kText, kCaption));
    // All three loads happen before the data module is probed, so a missing data module fails only
    // after the others were loaded.
    EXPECT_EQ(registrar.loaded.size(), 3u);
    EXPECT_EQ(messages.Calls().size(), 1u);
}

}  // namespace
}  // namespace app
