#pragma once
// The program's string resources.

#include <string>

namespace platform {

class IStringTable {
public:
    virtual ~IStringTable() = default;
    virtual std::wstring Text(unsigned id) = 0;  // empty when there is no such string
};

}  // namespace platform
