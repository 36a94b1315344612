#pragma once
// The GDI objects this process holds, for tests that a repeated operation leaks none.

#include <windows.h>

#include <cstddef>
#include <cstdint>

namespace framework::testing {

// GetGuiResources answers where it is implemented; Wine's answers 0, and there the used
// entries of the process's GDI handle table (PEB GdiSharedHandleTable) are counted.
inline long GdiObjectCount() {
    const DWORD reported = GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS);
    if (reported != 0) return static_cast<long>(reported);
#pragma pack(push, 1)
    struct Entry {  // 64-bit object and user pointers whatever the bitness; free: type 0
        std::uint64_t object;
        std::uint32_t owner;
        std::uint16_t unique;
        std::uint8_t type;
        std::uint8_t flags;
        std::uint64_t userPointer;
    };
#pragma pack(pop)
    static_assert(sizeof(Entry) == 24, "an entry of the handle table is 24 bytes");
    constexpr std::size_t kEntries = 0x10000;
    constexpr std::size_t kTableOffset = 0x94;  // in a 32-bit PEB
    const BYTE* peb = nullptr;
    // The PEB of a 32-bit process is at fs:[0x30].
    asm("movl %%fs:0x30, %0" : "=r"(peb));
    const auto* table = *reinterpret_cast<const Entry* const*>(peb + kTableOffset);
    if (!table) return -1;
    long count = 0;
    for (std::size_t i = 0; i < kEntries; ++i) count += table[i].type != 0 ? 1 : 0;
    return count;
}

}  // namespace framework::testing
