#pragma once
// The registry as the logic sees it: two roots, keys opened per use, string and 32-bit
// values. Status codes are the platform's own error numbers, so the Win32 side returns
// what the API returned and the in-memory fake returns the same numbers.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

using RegStatus = long;
constexpr RegStatus kRegOk = 0;
constexpr RegStatus kRegFileNotFound = 2;
constexpr RegStatus kRegAccessDenied = 5;
constexpr RegStatus kRegInvalidParameter = 87;
constexpr RegStatus kRegMoreData = 234;
constexpr RegStatus kRegNoMoreItems = 259;

enum class RegRoot { CurrentUser, LocalMachine };
enum class RegAccess { Read, AllAccess };

constexpr uint32_t kRegNone = 0;
constexpr uint32_t kRegSz = 1;
constexpr uint32_t kRegBinary = 3;
constexpr uint32_t kRegDword = 4;

struct RegKeyTag;
using RegKey = RegKeyTag*;  // an open key; null when none

class IRegistry {
public:
    virtual ~IRegistry() = default;

    virtual RegStatus OpenKey(RegRoot root, const std::wstring& subKey, RegAccess access,
                              RegKey* key) = 0;
    // Opens the key, creating it and its missing parents.
    virtual RegStatus CreateKey(RegRoot root, const std::wstring& subKey, RegKey* key) = 0;
    virtual void CloseKey(RegKey key) = 0;

    // Reads a value into a buffer of `capacity` bytes, as the platform does: data larger
    // than the buffer fails with kRegMoreData and leaves `data` untouched.
    virtual RegStatus QueryValue(RegKey key, const std::wstring& name, std::size_t capacity,
                                 uint32_t* type, std::vector<uint8_t>* data) = 0;
    virtual RegStatus SetValue(RegKey key, const std::wstring& name, uint32_t type,
                               const std::vector<uint8_t>& data) = 0;
    virtual RegStatus DeleteValue(RegKey key, const std::wstring& name) = 0;
    // Removes a key with everything below it.
    virtual RegStatus DeleteTree(RegRoot root, const std::wstring& subKey) = 0;
    // Removes a key that has no subkeys (kRegAccessDenied when it has some).
    virtual RegStatus DeleteKey(RegRoot root, const std::wstring& subKey) = 0;
    // The name of the subkey at `index` (0, 1, ...); kRegNoMoreItems past the last one and
    // kRegMoreData when the name needs more than `capacity` UTF-16 units with terminator.
    virtual RegStatus EnumSubKey(RegKey key, uint32_t index, std::size_t capacity,
                                 std::wstring* name) = 0;
};

}  // namespace platform
