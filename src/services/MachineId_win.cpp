/*
 * Builds a Windows machine identifier from a physical drive's serial number and a processor
 * signature. SmartDriveIdentifySource opens a physical drive and queries its SMART version to get
 * the device map. It then sends an identify command and returns the reply as 16-bit words.
 * DecodeIdentifyText converts identify text from the thread's ANSI code page to UTF-16. MachineId
 * passes both to ReadDiskIdentity and joins the serial it yields with ProcessorSignature, which is
 * built from CPUID leaves 1 and 3.
 */
#include "services/MachineId_win.h"

#include <windows.h>
#include <winioctl.h>

#include <cpuid.h>

#include <cstddef>
#include <cstdio>

#include "platform/Handle_win.h"

namespace services {
namespace {

// The fixed part of SENDCMDINPARAMS and SENDCMDOUTPARAMS, without their data byte.
constexpr DWORD kSendCmdInSize = sizeof(SENDCMDINPARAMS) - 1;
// Identify data begins at this offset in the reply, after the cBufferSize DWORD and the
// DRIVERSTATUS block.
constexpr DWORD kSendCmdOutHeader = sizeof(DWORD) + sizeof(DRIVERSTATUS);
// One identify sector; the output buffer holds the header plus these bytes.
constexpr DWORD kIdentifyBytes = 512;

CpuidRegisters Cpuid(unsigned leaf) {
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    // Leaf 3 is reserved on most processors: it runs anyway, and whatever it returns counts.
    __cpuid(leaf, eax, ebx, ecx, edx);
    CpuidRegisters registers;
    registers.eax = eax;
    registers.ebx = ebx;
    registers.ecx = ecx;
    registers.edx = edx;
    return registers;
}

}  // namespace

std::optional<IdentifyWords> SmartDriveIdentifySource::ReadIdentify(int driveIndex) {
    wchar_t name[32] = {};
    std::swprintf(name, 32, L"\\\\.\\PhysicalDrive%d", driveIndex);
    platform::UniqueFileHandle drive(CreateFileW(name, GENERIC_READ | GENERIC_WRITE,
                                                 FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                                 OPEN_EXISTING, 0, nullptr));
    // If the drive cannot be opened, this index gives none.
    if (!drive) return std::nullopt;

    GETVERSIONINPARAMS version = {};
    DWORD returned = 0;
    if (!DeviceIoControl(drive.Get(), SMART_GET_VERSION, nullptr, 0, &version, sizeof(version),
                         &returned, nullptr) ||
        version.bIDEDeviceMap == 0) {
        // If the version query fails or the device map has no bit set, no identify command is
        // sent.
        return std::nullopt;
    }

    SENDCMDINPARAMS in = {};
    in.cBufferSize = kIdentifyBytes;
    in.bDriveNumber = static_cast<BYTE>(driveIndex);
    in.irDriveRegs.bSectorCountReg = 1;
    in.irDriveRegs.bSectorNumberReg = 1;
    // Even indexes select 0xA0 and odd ones 0xB0; index 3 gives 0xB0.
    in.irDriveRegs.bDriveHeadReg = driveIndex % 2 == 0 ? 0xA0 : 0xB0;
    // The device map's upper nibble flags packet devices, one bit per drive. Index 1 tests bit 5,
    // and a flagged drive gets the packet identify command.
    const bool packetDevice = (version.bIDEDeviceMap >> (driveIndex + 4)) & 1;
    in.irDriveRegs.bCommandReg = packetDevice ? ATAPI_ID_CMD : ID_CMD;
    BYTE out[kSendCmdOutHeader + kIdentifyBytes] = {};
    returned = 0;
    // The input goes without its trailing data byte. A reply shorter than the whole output buffer
    // counts as no answer.
    if (!DeviceIoControl(drive.Get(), SMART_RCV_DRIVE_DATA, &in, kSendCmdInSize, out, sizeof(out),
                         &returned, nullptr) ||
        returned < sizeof(out)) {
        return std::nullopt;
    }
    IdentifyWords words{};
    for (std::size_t i = 0; i < words.size(); ++i) {
        const BYTE* word = out + kSendCmdOutHeader + i * 2;
        words[i] = static_cast<std::uint16_t>(word[0] | word[1] << 8);  // little-endian
    }
    return words;
}

// Measures the wide length first, then converts into exactly that many units. Empty input or a
// failed measure gives an empty string.
std::wstring DecodeIdentifyText(const std::string& bytes) {
    if (bytes.empty()) return {};
    const int units = MultiByteToWideChar(CP_THREAD_ACP, 0, bytes.data(),
                                          static_cast<int>(bytes.size()), nullptr, 0);
    if (units <= 0) return {};
    std::wstring text(static_cast<std::size_t>(units), L'\0');
    MultiByteToWideChar(CP_THREAD_ACP, 0, bytes.data(), static_cast<int>(bytes.size()), &text[0],
                        units);
    return text;
}

std::wstring ProcessorSignature() { return CpuSignature(Cpuid(1), Cpuid(3)); }

std::wstring MachineId() {
    SmartDriveIdentifySource drives;
    const DiskIdentity disk = ReadDiskIdentity(drives, DecodeIdentifyText);
    return JoinMachineId(disk.serialNumber, ProcessorSignature());
}

}  // namespace services
