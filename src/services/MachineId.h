#pragma once
// The machine identifier of the install report: the serial number of a physical drive,
// read from its ATA identify data, and the processor's signature. Parsing is portable;
// reading the drives and the processor is the Windows side's (MachineId_win.h).

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace services {

// The 256 words of a drive's ATA identify response.
using IdentifyWords = std::array<std::uint16_t, 256>;

// One drive's identity; every field empty at construction.
struct DiskIdentity {
    std::wstring model;
    std::wstring serialNumber;
    std::wstring firmwareRevision;
    std::wstring capacity;    // bytes, decimal
    std::wstring bufferSize;  // bytes, decimal
    std::wstring driveType;   // "Removable", "Fixed" or "Unknown"
    std::wstring controller;  // "Primary Controller" ... "Quaternary Controller"
    std::wstring position;    // "Master drive" or "Slave drive"
};

// Converts identify-string bytes to text (the thread's ANSI code page on Windows).
using IdentifyTextDecoder = std::function<std::wstring(const std::string&)>;

// The bytes of an identify string over words `first` to `last`: each word's high byte,
// then its low byte; cut at a NUL byte, spaces at the end removed (leading ones stay).
std::string IdentifyString(const IdentifyWords& words, int first, int last);
// Sectors: the 48-bit count of words 100-103 when word 83 says 48-bit addressing is
// supported, else the 28-bit count of words 60-61.
std::uint64_t SectorCount(const IdentifyWords& words);
DiskIdentity ParseIdentify(const IdentifyWords& words, int driveIndex,
                           const IdentifyTextDecoder& decode);

// The physical drives as the identifier reads them: the identify words of drive index
// 0 to 3, or nothing when the drive cannot be opened or does not answer.
class IDriveIdentifySource {
public:
    virtual ~IDriveIdentifySource() = default;
    virtual std::optional<IdentifyWords> ReadIdentify(int driveIndex) = 0;
};
constexpr int kDriveIndexes = 4;

// The identity of the last of the drives 0 to 3 that answered; empty when none did.
DiskIdentity ReadDiskIdentity(IDriveIdentifySource& drives, const IdentifyTextDecoder& decode);

// The registers a processor identification leaf returns.
struct CpuidRegisters {
    std::uint32_t eax = 0;
    std::uint32_t ebx = 0;
    std::uint32_t ecx = 0;
    std::uint32_t edx = 0;
};
// 32 upper-case hexadecimal digits: EDX and EAX of leaf 1, then EDX and ECX of leaf 3.
std::wstring CpuSignature(const CpuidRegisters& leaf1, const CpuidRegisters& leaf3);
// Serial number + "." + processor signature, white space removed from both ends.
std::wstring JoinMachineId(const std::wstring& serialNumber, const std::wstring& cpuSignature);

}  // namespace services
