#include "platform/Win32Platform_win.h"

// Placeholder until the Win32 profile files land.
namespace platform {
std::unique_ptr<IProfileFiles> MakeWin32ProfileFiles() { return nullptr; }
}  // namespace platform
