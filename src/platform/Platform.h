#pragma once
// The platform services that logic receives at construction. The program passes the
// Win32 implementations (Win32Platform), tests pass in-memory fakes (FakePlatform).

#include "platform/Clock.h"
#include "platform/FileSystem.h"
#include "platform/MessageBox.h"
#include "platform/ProfileFiles.h"
#include "platform/Registry.h"
#include "platform/StringTable.h"

namespace platform {

struct Platform {
    IRegistry& registry;
    IProfileFiles& profiles;
    IFileSystem& files;
    IClock& clock;
    IMessageBox& messages;
    IStringTable& strings;
};

}  // namespace platform
