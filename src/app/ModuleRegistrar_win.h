#pragma once
// Loads companion modules and refreshes their COM registration.

#include <windows.h>

#include <string>

#include "app/CompanionModules.h"

namespace app {

class Win32ModuleRegistrar final : public IModuleRegistrar {
public:
    bool LoadAndRegister(const std::wstring& path) override;
    bool Exists(const std::wstring& path) override;
};

// The type library held in the module, or in the ".tlb" file beside it. Registration
// goes to the user's classes in per-user mode, when the platform offers that.
HRESULT RegisterTypeLibrary(const std::wstring& modulePath);
HRESULT UnregisterTypeLibrary(const std::wstring& modulePath);

}  // namespace app
