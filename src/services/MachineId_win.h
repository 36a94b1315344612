#pragma once
// The machine identifier from this computer's drives and processor.

#include <optional>
#include <string>

#include "services/MachineId.h"

namespace services {

// The physical drives through their SMART interface ("\\.\PhysicalDriveN"). A drive that
// cannot be opened (without administrative rights, for one) or does not answer gives
// nothing.
class SmartDriveIdentifySource final : public IDriveIdentifySource {
public:
    std::optional<IdentifyWords> ReadIdentify(int driveIndex) override;
};

// Identify strings are in the thread's ANSI code page.
std::wstring DecodeIdentifyText(const std::string& bytes);
// EDX, EAX of leaf 1 and EDX, ECX of leaf 3 of this processor.
std::wstring ProcessorSignature();
// The drives are opened afresh on every call; nothing is kept.
std::wstring MachineId();

}  // namespace services
