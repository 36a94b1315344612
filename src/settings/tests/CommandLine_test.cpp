/*
 * Checks ParseStartSwitches against a table of argument lists. The cases show that only the
 * argument after the program path counts. It must equal "/start" or "/silent" exactly, with the
 * same case and no padding or extra characters, and "/silent" sets both startHidden and silent.
 * Later arguments neither add a switch nor cancel one.
 */
#include "settings/CommandLine.h"

#include <gtest/gtest.h>

namespace settings {
namespace {

struct SwitchCase {
    const char* name;
    std::vector<std::wstring> args;
    bool startHidden;
    bool silent;
};

class StartSwitchesTest : public ::testing::TestWithParam<SwitchCase> {};

TEST_P(StartSwitchesTest, OnlyTheExactFirstArgumentCounts) {
    const SwitchCase& c = GetParam();
    StartSwitches s = ParseStartSwitches(c.args);
    EXPECT_EQ(s.startHidden, c.startHidden);
    EXPECT_EQ(s.silent, c.silent);
}

// The name callback gives each case's name as the test's suffix, so names must be unique and use
// only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, StartSwitchesTest,
    ::testing::Values(
        SwitchCase{"NoArguments", {L"Pelbo-Tamrix.exe"}, false, false},
        SwitchCase{"Empty", {}, false, false},
        SwitchCase{"Start", {L"Pelbo-Tamrix.exe", L"/start"}, true, false},
        SwitchCase{"Silent", {L"Pelbo-Tamrix.exe", L"/silent"}, true, true},
        SwitchCase{"OtherCase", {L"Pelbo-Tamrix.exe", L"/START"}, false, false},
        SwitchCase{"StartAsSecondArgument", {L"Pelbo-Tamrix.exe", L"/x", L"/start"}, false, false},
        SwitchCase{"Prefix", {L"Pelbo-Tamrix.exe", L"/starting"}, false, false},
        SwitchCase{"Padded", {L"Pelbo-Tamrix.exe", L" /start"}, false, false},
        SwitchCase{"StartThenMore", {L"Pelbo-Tamrix.exe", L"/start", L"/x"}, true, false}),
    [](const ::testing::TestParamInfo<SwitchCase>& param) { return param.param.name; });

}  // namespace
}  // namespace settings
