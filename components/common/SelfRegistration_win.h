#pragma once
// What the stand-in modules share to register themselves: their own file path and a few
// registry writes under HKEY_CLASSES_ROOT that either all land or are all taken back.

#include <windows.h>

#include <string>
#include <vector>

namespace standin {

// Full path of the module that contains this code (the DLL, not the host process); empty
// when it cannot be read.
std::wstring ThisModulePath();

// One REG_SZ value; an empty value name sets the key's default value. A key named
// without a value is created empty (a marker key such as "Control").
struct RegistryEntry {
    std::wstring key;
    std::wstring valueName;
    std::wstring value;
    bool hasValue = true;
};

// Writes the entries under root, in order. On the first failure the trees named in
// ownedTrees are deleted again, so that no half registration is left behind.
HRESULT WriteEntries(HKEY root, const std::vector<RegistryEntry>& entries,
                     const std::vector<std::wstring>& ownedTrees);

// Deletes each key with everything below it. Keys that do not exist count as deleted.
HRESULT DeleteTrees(HKEY root, const std::vector<std::wstring>& trees);

// The registration of a module that is not a COM server: one key of its own whose default
// value describes the module and whose "Module" value holds this module's full path.
HRESULT RegisterModuleKey(HKEY root, const std::wstring& key, const std::wstring& description);

// Brace-enclosed registry form of a GUID, "{xxxxxxxx-...}".
std::wstring GuidString(const GUID& guid);

}  // namespace standin
