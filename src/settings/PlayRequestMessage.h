#pragma once
// The play request that a component loaded into the client's process sends to the client's
// top-level window as message kPlayRequestMessage (WM_USER + 1004): wParam points at a
// PlayRequestMessage, lParam is 0. The message is sent, not posted, so the record and its
// strings only need to live until SendMessage returns; the receiver copies what it keeps.

#include <cstddef>
#include <cstdint>

namespace settings {

constexpr unsigned kPlayRequestMessage = 2028;           // WM_USER + 1004
constexpr std::uint32_t kPlayRequestMagic = 0x51525450;  // "PTRQ"

// Fields in the order of the record: kind, address, number as decimal text, display name,
// play parameters 1 to 4.
enum PlayRequestField : unsigned {
    kFieldKind,
    kFieldAddress,
    kFieldNumber,
    kFieldName,
    kFieldParameter1,
    kFieldParameter2,
    kFieldParameter3,
    kFieldParameter4,
    kPlayRequestFieldCount
};

struct PlayRequestMessage {
    std::uint32_t magic;  // kPlayRequestMagic
    std::uint32_t size;   // sizeof(PlayRequestMessage)
    // Each field is `lengths[i]` wide characters at `fields[i]`, followed by a null
    // character; a null pointer is allowed only with length 0.
    const wchar_t* fields[kPlayRequestFieldCount];
    std::uint32_t lengths[kPlayRequestFieldCount];
};

// Longest field a receiver accepts, in characters.
constexpr std::uint32_t kPlayRequestFieldMax = 8192;

// True when `record` is a play request of this layout that a receiver may read.
inline bool IsValidPlayRequest(const PlayRequestMessage* record) {
    if (!record || record->magic != kPlayRequestMagic ||
        record->size != sizeof(PlayRequestMessage)) {
        return false;
    }
    for (unsigned i = 0; i < kPlayRequestFieldCount; ++i) {
        if (record->lengths[i] > kPlayRequestFieldMax) return false;
        if (!record->fields[i] && record->lengths[i] != 0) return false;
        if (record->fields[i] && record->fields[i][record->lengths[i]] != L'\0') return false;
    }
    return true;
}

}  // namespace settings
