#pragma once
// The modules installed beside the program that it cannot run without, checked at start
// in a fixed order; the first failure tells the user and stops the check.

#include <string>

#include "platform/MessageBox.h"

namespace app {

enum class ModuleCheck {
    LoadAndRegister,  // must load; its type library and classes are registered again
    Exists,           // the file must be there
};

struct CompanionModule {
    const wchar_t* fileName;
    ModuleCheck check;
};

constexpr CompanionModule kCompanionModules[] = {
    {L"TamriPlayer.ocx", ModuleCheck::LoadAndRegister},
    {L"Quenz_Tamri.dll", ModuleCheck::LoadAndRegister},
    {L"d3dx9_30.dll", ModuleCheck::LoadAndRegister},
    {L"VEZiz.dll", ModuleCheck::Exists},
};

class IModuleRegistrar {
public:
    virtual ~IModuleRegistrar() = default;
    // Loads the module and refreshes its registration; false when it does not load.
    virtual bool LoadAndRegister(const std::wstring& path) = 0;
    virtual bool Exists(const std::wstring& path) = 0;
};

// Checks every module below `programFolder` (which ends with a backslash). On the first
// failure shows one error box (`text`, `caption`, no owner) and returns false.
bool CheckCompanionModules(const std::wstring& programFolder, IModuleRegistrar& registrar,
                           platform::IMessageBox& messages, const std::wstring& text,
                           const std::wstring& caption);

}  // namespace app
