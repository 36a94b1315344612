#pragma once
// The Win32 implementations of the platform services, bundled for the program.

#include <memory>
#include <vector>

#include "platform/ModuleResources.h"
#include "platform/HttpTransport.h"
#include "platform/Platform.h"

namespace platform {

std::unique_ptr<IRegistry> MakeWin32Registry();
std::unique_ptr<IProfileFiles> MakeWin32ProfileFiles();
std::unique_ptr<IFileSystem> MakeWin32FileSystem();
std::unique_ptr<IClock> MakeWin32Clock();
std::unique_ptr<IMessageBox> MakeWin32MessageBox();
// Strings of the given module's string table (null: the executable).
std::unique_ptr<IStringTable> MakeWin32StringTable(void* module = nullptr);
// HTTP through WinINet (every request on its own handles, so threads may share it).
std::unique_ptr<IHttpTransport> MakeWin32HttpTransport();
std::unique_ptr<IModuleResources> MakeWin32ModuleResources();
// The matches of a folder pattern, without "." and "..".
std::vector<FolderEntry> ListFolderEntries(const std::wstring& pattern);

class Win32Platform {
public:
    Win32Platform();
    Platform& Services() { return m_services; }

private:
    std::unique_ptr<IRegistry> m_registry;
    std::unique_ptr<IProfileFiles> m_profiles;
    std::unique_ptr<IFileSystem> m_files;
    std::unique_ptr<IClock> m_clock;
    std::unique_ptr<IMessageBox> m_messages;
    std::unique_ptr<IStringTable> m_strings;
    Platform m_services;
};

}  // namespace platform
