/*
 * Checks a play request record reached through a raw pointer before any byte of it is read, then
 * copies its strings out. IsReadableMemory walks the address range region by region with
 * VirtualQuery; ReadPlayRequestRecord first checks the fixed-size header, then each field's range
 * including its terminator, then the shared validity rule, and only then copies.
 */
#include "player/PlayRequestRecord_win.h"

#include <windows.h>

#include <cstdint>

namespace player {

namespace {

bool IsReadableProtection(DWORD protect) {
    // The guard and no-access bits can be combined with a base protection, so they are tested
    // first; the low byte holds the base, e.g. PAGE_READWRITE | PAGE_GUARD is rejected.
    if (protect & (PAGE_GUARD | PAGE_NOACCESS)) return false;
    switch (protect & 0xFF) {
        case PAGE_READONLY:
        case PAGE_READWRITE:
        case PAGE_WRITECOPY:
        case PAGE_EXECUTE_READ:
        case PAGE_EXECUTE_READWRITE:
        case PAGE_EXECUTE_WRITECOPY:
            return true;
        default:
            return false;
    }
}

}  // namespace

bool IsReadableMemory(const void* address, std::size_t size) {
    if (size == 0) return true;
    if (!address) return false;
    std::uintptr_t start = reinterpret_cast<std::uintptr_t>(address);
    const std::uintptr_t end = start + size;
    // An address near the top of the address space whose end wraps round is refused rather than
    // checked as a small range.
    if (end < start) return false;
    while (start < end) {
        MEMORY_BASIC_INFORMATION info = {};
        if (VirtualQuery(reinterpret_cast<const void*>(start), &info, sizeof(info)) == 0) {
            return false;
        }
        if (info.State != MEM_COMMIT || !IsReadableProtection(info.Protect)) return false;
        const std::uintptr_t regionEnd =
            reinterpret_cast<std::uintptr_t>(info.BaseAddress) + info.RegionSize;
        // A region that does not end past the current start would make no progress, so the walk
        // stops with false.
        if (regionEnd <= start) return false;
        start = regionEnd;
    }
    return true;
}

bool ReadPlayRequestRecord(const void* address, PlayRequestFields& fields) {
    if (!IsReadableMemory(address, sizeof(settings::PlayRequestMessage))) return false;
    const auto* record = static_cast<const settings::PlayRequestMessage*>(address);
    if (record->magic != settings::kPlayRequestMagic ||
        record->size != sizeof(settings::PlayRequestMessage)) {
        return false;
    }
    for (unsigned i = 0; i < settings::kPlayRequestFieldCount; ++i) {
        const std::uint32_t length = record->lengths[i];
        if (length > settings::kPlayRequestFieldMax) return false;
        if (!record->fields[i]) {
            if (length != 0) return false;
            continue;
        }
        // Each field must be readable for its length plus the terminator: a length of 5 checks 6
        // wide characters, 12 bytes.
        if (!IsReadableMemory(record->fields[i], (std::size_t{length} + 1) * sizeof(wchar_t))) {
            return false;
        }
    }
    if (!settings::IsValidPlayRequest(record)) return false;
    // The strings are built in a local copy and moved in only after every check, so a failed read
    // leaves the caller's fields as they were.
    PlayRequestFields copy;
    for (unsigned i = 0; i < settings::kPlayRequestFieldCount; ++i) {
        if (record->fields[i]) copy[i].assign(record->fields[i], record->lengths[i]);
    }
    fields = std::move(copy);
    return true;
}

}  // namespace player
