#pragma once
// The Win32 implementations of the services the update client reaches beyond the common
// platform bundle: its files, the shell, and posting to windows.

#include <memory>

#include "platform/DownloadFiles.h"
#include "platform/Shell.h"

namespace platform {

std::unique_ptr<IDownloadFiles> MakeWin32DownloadFiles();
std::unique_ptr<IShell> MakeWin32Shell();
std::unique_ptr<IWindowPoster> MakeWin32WindowPoster();

}  // namespace platform
