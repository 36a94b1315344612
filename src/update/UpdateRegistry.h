#pragma once
// A registry key of the update client's bookkeeping, open for the length of a scope.
// Reads treat any failure (missing, too long, another type) as absent; writes report
// success and their callers mostly go on without it.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/Registry.h"

namespace update {

// Buffer sizes, in bytes with the terminator, of the values the update client reads.
constexpr std::size_t kIdBytes = 64;
constexpr std::size_t kPathBytes = 520;
constexpr std::size_t kVersionInfoBytes = 32;
constexpr std::size_t kSubKeyNameUnits = 64;
// The longest id and name (in UTF-16 units) an entry of the reply may have: what the
// pending-download record can give back. Longer ones are refused when the reply is read.
constexpr std::size_t kMaxIdUnits = kIdBytes / 2 - 1;
constexpr std::size_t kMaxNameUnits = kSubKeyNameUnits - 1;
constexpr std::size_t kMaxPathUnits = kPathBytes / 2 - 1;

// The release note as the records keep it ("Note"): at most kMaxPathUnits UTF-16 units,
// cut without splitting a surrogate pair.
std::wstring NoteForRecord(const std::wstring& note);

class UpdateKey {
public:
    explicit UpdateKey(platform::IRegistry& registry) : m_registry(registry) {}
    ~UpdateKey() { Close(); }
    UpdateKey(const UpdateKey&) = delete;
    UpdateKey& operator=(const UpdateKey&) = delete;

    bool Open(const std::wstring& path, platform::RegAccess access);
    bool Create(const std::wstring& path);
    void Close();
    explicit operator bool() const { return m_key != nullptr; }
    platform::RegKey Get() const { return m_key; }

    std::optional<std::wstring> String(const std::wstring& name, std::size_t capacity) const;
    std::optional<uint32_t> Dword(const std::wstring& name) const;
    bool SetString(const std::wstring& name, const std::wstring& value);
    bool SetDword(const std::wstring& name, uint32_t value);
    bool DeleteValue(const std::wstring& name);
    // Writes prepared bytes as they stand (no conversion, no allocation).
    bool SetRaw(const std::wstring& name, uint32_t type, const std::vector<uint8_t>& data) {
        return m_key && m_registry.SetValue(m_key, name, type, data) == platform::kRegOk;
    }
    // The subkey at `index`; false when the enumeration ends or fails. A name longer than
    // kMaxNameUnits gives true with `tooLong` set (and no name), so that a walk can step
    // over it instead of ending there.
    bool SubKey(uint32_t index, std::wstring* name, bool* tooLong) const;

private:
    platform::IRegistry& m_registry;
    platform::RegKey m_key = nullptr;
};

}  // namespace update
