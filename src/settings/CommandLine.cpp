/*
 * Looks only at the first argument after the program name: "/start" sets startHidden, "/silent"
 * sets startHidden and silent, and anything else or no argument leaves both false.
 */
#include "settings/CommandLine.h"

namespace settings {

StartSwitches ParseStartSwitches(const std::vector<std::wstring>& args) {
    StartSwitches switches;
    if (args.size() < 2) return switches;
    const std::wstring& first = args[1];
    if (first == L"/start") {
        switches.startHidden = true;
    } else if (first == L"/silent") {
        switches.startHidden = true;
        switches.silent = true;
    }
    return switches;
}

}  // namespace settings
