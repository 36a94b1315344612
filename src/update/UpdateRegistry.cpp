/*
 * UpdateKey holds one key under the current user's registry root for the update bookkeeping. Open
 * and Create release any key already held before taking the new one, so a single object can be
 * reused across paths. Readers return nullopt when no key is open, the query fails or the data
 * does not fit; writers return false in the same cases. DWORDs are stored as four little-endian
 * bytes. NoteForRecord cuts a note to kMaxPathUnits UTF-16 units.
 */
#include "update/UpdateRegistry.h"

#include "platform/Text.h"

namespace update {

using platform::kRegOk;

std::wstring NoteForRecord(const std::wstring& note) {
    std::u16string units = platform::ToUtf16(note);
    if (units.size() > kMaxPathUnits) {
        std::size_t cut = kMaxPathUnits;
        // If the last kept unit is a high surrogate, the cut moves back one unit so no surrogate
        // pair is split; with a limit of N, a pair at units N-1 and N is dropped whole.
        if (units[cut - 1] >= 0xD800 && units[cut - 1] <= 0xDBFF) --cut;
        units.resize(cut);
    }
    return platform::FromUtf16(units);
}

bool UpdateKey::Open(const std::wstring& path, platform::RegAccess access) {
    Close();
    return m_registry.OpenKey(platform::RegRoot::CurrentUser, path, access, &m_key) == kRegOk &&
           m_key;
}

bool UpdateKey::Create(const std::wstring& path) {
    Close();
    return m_registry.CreateKey(platform::RegRoot::CurrentUser, path, &m_key) == kRegOk && m_key;
}

void UpdateKey::Close() {
    if (m_key) m_registry.CloseKey(m_key);
    m_key = nullptr;
}

std::optional<std::wstring> UpdateKey::String(const std::wstring& name,
                                              std::size_t capacity) const {
    if (!m_key) return std::nullopt;
    uint32_t type = platform::kRegNone;
    std::vector<uint8_t> data;
    if (m_registry.QueryValue(m_key, name, capacity, &type, &data) != kRegOk) return std::nullopt;
    // Only kRegSz counts as a string; a value of any other type reads as absent.
    if (type != platform::kRegSz) return std::nullopt;
    return platform::FromRegString(data);
}

std::optional<uint32_t> UpdateKey::Dword(const std::wstring& name) const {
    if (!m_key) return std::nullopt;
    uint32_t type = platform::kRegNone;
    std::vector<uint8_t> data;
    if (m_registry.QueryValue(m_key, name, 4, &type, &data) != kRegOk) return std::nullopt;
    // The type is not checked: any value with exactly four bytes of data reads as a number.
    if (data.size() != 4) return std::nullopt;
    // Little-endian assembly: the bytes 01 02 00 00 give 0x201, which is 513.
    return static_cast<uint32_t>(data[0]) | static_cast<uint32_t>(data[1]) << 8 |
           static_cast<uint32_t>(data[2]) << 16 | static_cast<uint32_t>(data[3]) << 24;
}

bool UpdateKey::SetString(const std::wstring& name, const std::wstring& value) {
    return m_key && m_registry.SetValue(m_key, name, platform::kRegSz,
                                        platform::ToRegString(value)) == kRegOk;
}

bool UpdateKey::SetDword(const std::wstring& name, uint32_t value) {
    std::vector<uint8_t> data = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
                                 static_cast<uint8_t>(value >> 16),
                                 static_cast<uint8_t>(value >> 24)};
    return m_key && m_registry.SetValue(m_key, name, platform::kRegDword, data) == kRegOk;
}

bool UpdateKey::DeleteValue(const std::wstring& name) {
    return m_key && m_registry.DeleteValue(m_key, name) == kRegOk;
}

// A name longer than kSubKeyNameUnits still returns true, with an empty name and tooLong set, so
// the caller's walk continues past it; false ends the walk.
bool UpdateKey::SubKey(uint32_t index, std::wstring* name, bool* tooLong) const {
    *tooLong = false;
    if (!m_key) return false;
    const platform::RegStatus status = m_registry.EnumSubKey(m_key, index, kSubKeyNameUnits, name);
    if (status == platform::kRegMoreData) {
        name->clear();
        *tooLong = true;
        return true;
    }
    return status == kRegOk;
}

}  // namespace update
