/*
 * Decodes a drive's ATA identify words into a DiskIdentity made of decimal and plain text. It
 * formats the processor signature and joins it with the drive serial into the machine id.
 * ReadDiskIdentity asks each of the four drive indexes in turn and parses the answer with
 * ParseIdentify. ParseIdentify uses IdentifyString and SectorCount for its fields.
 */
#include "services/MachineId.h"

#include <cstdio>

namespace services {
namespace {

// Indexed by driveIndex / 2: two drive positions per controller.
const wchar_t* const kControllers[] = {L"Primary Controller", L"Secondary Controller",
                                       L"Tertiary Controller", L"Quaternary Controller"};

// Bits of identify word 0 and word 83 as the ATA standard assigns them.
constexpr std::uint16_t kRemovableBit = 1u << 7;
constexpr std::uint16_t kFixedBit = 1u << 6;
constexpr std::uint16_t kLba48Bit = 1u << 10;

bool IsWhiteSpace(wchar_t c) {
    return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n' || c == L'\v' || c == L'\f';
}

}  // namespace

std::string IdentifyString(const IdentifyWords& words, int first, int last) {
    std::string bytes;
    // Stops at the array end even when `last` lies beyond it. Each word gives its high byte first,
    // so 0x4142 yields "AB".
    for (int i = first; i <= last && i < static_cast<int>(words.size()); ++i) {
        bytes.push_back(static_cast<char>(words[static_cast<std::size_t>(i)] >> 8));
        bytes.push_back(static_cast<char>(words[static_cast<std::size_t>(i)] & 0xFF));
    }
    // A NUL ends the string as the drive's firmware meant it.
    const std::size_t nul = bytes.find('\0');
    // A string made only of spaces, or starting with NUL, becomes empty.
    if (nul != std::string::npos) bytes.resize(nul);
    const std::size_t end = bytes.find_last_not_of(' ');
    bytes.resize(end == std::string::npos ? 0 : end + 1);
    return bytes;
}

std::uint64_t SectorCount(const IdentifyWords& words) {
    if (words[83] & kLba48Bit) {
        return static_cast<std::uint64_t>(words[100]) |
               static_cast<std::uint64_t>(words[101]) << 16 |
               static_cast<std::uint64_t>(words[102]) << 32 |
               static_cast<std::uint64_t>(words[103]) << 48;
    }
    // The 28-bit count has word 61 as its high half: 61 = 1 and 60 = 0 give 65536 sectors.
    return static_cast<std::uint64_t>(words[61]) * 65536u + words[60];
}

DiskIdentity ParseIdentify(const IdentifyWords& words, int driveIndex,
                           const IdentifyTextDecoder& decode) {
    DiskIdentity identity;
    identity.model = decode(IdentifyString(words, 27, 46));
    identity.serialNumber = decode(IdentifyString(words, 10, 19));
    identity.firmwareRevision = decode(IdentifyString(words, 23, 26));
    // 48-bit sector counts overflow 64 bits only past 2^55 sectors: the product is exact.
    identity.capacity = std::to_wstring(SectorCount(words) * 512u);
    // Word 21 counts 512-byte units. The largest value, 65535 × 512, still fits 32 bits.
    identity.bufferSize = std::to_wstring(static_cast<std::uint32_t>(words[21]) * 512u);
    // Removable is tested first, so a word with both bits set reads "Removable".
    if (words[0] & kRemovableBit) {
        identity.driveType = L"Removable";
    } else if (words[0] & kFixedBit) {
        identity.driveType = L"Fixed";
    } else {
        identity.driveType = L"Unknown";
    }
    // Index 3 gives "Secondary Controller" and "Slave drive". A negative index leaves both fields
    // empty.
    if (driveIndex >= 0 && driveIndex / 2 < 4) identity.controller = kControllers[driveIndex / 2];
    if (driveIndex >= 0) identity.position = driveIndex % 2 == 0 ? L"Master drive" : L"Slave drive";
    return identity;
}

DiskIdentity ReadDiskIdentity(IDriveIdentifySource& drives, const IdentifyTextDecoder& decode) {
    DiskIdentity identity;
    // Every answering drive overwrites the result, so the highest index that answers wins.
    for (int drive = 0; drive < kDriveIndexes; ++drive) {
        if (std::optional<IdentifyWords> words = drives.ReadIdentify(drive)) {
            identity = ParseIdentify(*words, drive, decode);
        }
    }
    return identity;
}

std::wstring CpuSignature(const CpuidRegisters& leaf1, const CpuidRegisters& leaf3) {
    wchar_t text[40] = {};
    // 32 hex digits plus the terminating NUL fit the 40-character buffer.
    std::swprintf(text, 40, L"%08X%08X%08X%08X", static_cast<unsigned>(leaf1.edx),
                  static_cast<unsigned>(leaf1.eax), static_cast<unsigned>(leaf3.edx),
                  static_cast<unsigned>(leaf3.ecx));
    return text;
}

std::wstring JoinMachineId(const std::wstring& serialNumber, const std::wstring& cpuSignature) {
    // The dot is always present, so an empty serial still gives "." followed by the signature.
    const std::wstring joined = serialNumber + L"." + cpuSignature;
    std::size_t first = 0;
    while (first < joined.size() && IsWhiteSpace(joined[first])) ++first;
    std::size_t end = joined.size();
    while (end > first && IsWhiteSpace(joined[end - 1])) --end;
    // Only the two ends are trimmed. A serial of " AB " joins as "AB .…", keeping the space before
    // the dot.
    return joined.substr(first, end - first);
}

}  // namespace services
