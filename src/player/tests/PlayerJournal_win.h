#pragma once
// Reading the stand-in player's journal in tests: the lines of one kind of object
// ("core#", "source#", "window#"), without the object's name.

#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

namespace player_test {

inline std::vector<std::string> ReadPlayerJournal(const std::wstring& journal,
                                                  const std::string& prefix) {
    std::vector<std::string> lines;
    FILE* file = _wfopen(journal.c_str(), L"rb");
    if (!file) return lines;
    char buffer[2048];
    while (fgets(buffer, sizeof(buffer), file)) {
        std::string line(buffer);
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
        if (line.compare(0, prefix.size(), prefix) != 0) continue;
        const size_t space = line.find(' ');
        if (space != std::string::npos) lines.push_back(line.substr(space + 1));
    }
    fclose(file);
    return lines;
}

}  // namespace player_test
