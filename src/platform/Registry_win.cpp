#include "platform/Win32Platform_win.h"

// Placeholder until the Win32 registry lands.
namespace platform {
std::unique_ptr<IRegistry> MakeWin32Registry() { return nullptr; }
}  // namespace platform
