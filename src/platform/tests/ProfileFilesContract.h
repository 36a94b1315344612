#pragma once
// What every INI store of the program must do, as one table of cases that runs against the
// in-memory fake and against the platform's profile functions.

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/ProfileFiles.h"
#include "platform/tests/ContractCase.h"

namespace platform::contract {

// A scratch folder of the store under test, empty when a case starts.
class ProfileScratch {
public:
    virtual ~ProfileScratch() = default;
    virtual std::wstring PathOf(const std::wstring& fileName) = 0;
    // The file as it lies on disk; none when it does not exist.
    virtual std::optional<std::vector<uint8_t>> ReadBytes(const std::wstring& path) = 0;
    virtual void WriteBytes(const std::wstring& path, const std::vector<uint8_t>& bytes) = 0;
    // The text in the ANSI code page of the store under test; none when that code page
    // cannot hold it.
    virtual std::optional<std::vector<uint8_t>> AnsiBytes(const std::wstring& text) = 0;
};

struct ProfileCase {
    const char* name;
    void (*run)(IProfileFiles& profiles, ProfileScratch& scratch);
};

const std::vector<ProfileCase>& ProfileCases();

inline void PrintTo(const ProfileCase& item, std::ostream* out) { *out << item.name; }

}  // namespace platform::contract
