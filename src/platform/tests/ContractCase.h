#pragma once
// Shared by the contract tables: each case is named, and its tests are named after it.

#include <string>

namespace platform::contract {

struct CaseName {
    template <typename Info>
    std::string operator()(const Info& info) const {
        return info.param.name;
    }
};

}  // namespace platform::contract
