#pragma once
// What every registry of the program must do, as one table of cases that runs against the
// in-memory fake and against the Win32 registry, so that the fake cannot drift.

#include <ostream>
#include <string>
#include <vector>

#include "platform/Registry.h"
#include "platform/tests/ContractCase.h"

namespace platform::contract {

struct RegistryCase {
    const char* name;
    // Works below `scratchKey`, a key of the current user's root that does not exist yet
    // and that the driver removes afterwards.
    void (*run)(IRegistry& registry, const std::wstring& scratchKey);
};

const std::vector<RegistryCase>& RegistryCases();

inline void PrintTo(const RegistryCase& item, std::ostream* out) { *out << item.name; }

}  // namespace platform::contract
