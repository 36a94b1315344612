#pragma once
// SHA-256, to check a downloaded package against the digest the update service names.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace update {

class Sha256 {
public:
    Sha256();
    void Update(const void* data, std::size_t size);
    // The digest of everything passed in; the object must not be updated afterwards.
    std::array<uint8_t, 32> Finish();
    // Lower-case hexadecimal digest.
    std::wstring FinishHex();

private:
    void Block(const uint8_t* block);

    std::array<uint32_t, 8> m_state;
    std::array<uint8_t, 64> m_buffer{};
    std::size_t m_buffered = 0;
    uint64_t m_length = 0;  // bytes
};

}  // namespace update
