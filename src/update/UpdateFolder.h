#pragma once
// Where the update client keeps what it downloads, and whether a recorded path lies there.

#include <string>

namespace update {

// The temporary folder + the program's file name + "\Upgrade"; empty without a temporary
// folder.
std::wstring UpgradeFolder(std::wstring tempFolder, const std::wstring& programFileName);

// Whether `path` names something inside `folder` (at any depth): an absolute path below
// it, compared without case, with no "." or ".." step and no stream or device syntax. A
// path of the folder itself is not inside it.
bool IsInFolder(const std::wstring& path, const std::wstring& folder);

}  // namespace update
