#pragma once
// The switches the program accepts on its command line.

#include <string>
#include <vector>

namespace settings {

struct StartSwitches {
    bool startHidden = false;  // start in the tray, the window hidden
    bool silent = false;       // "/silent": same as "/start"
};

// `args` as split by the platform, the program name first. Only the first argument after
// it is looked at, compared exactly (case-sensitive, whole string).
StartSwitches ParseStartSwitches(const std::vector<std::wstring>& args);

}  // namespace settings
