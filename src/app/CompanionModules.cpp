/*
 * Checks each entry of kCompanionModules in table order, by loading and registering it or by
 * finding the file, and stops after one error box at the first failure.
 */
#include "app/CompanionModules.h"

namespace app {

bool CheckCompanionModules(const std::wstring& programFolder, IModuleRegistrar& registrar,
                           platform::IMessageBox& messages, const std::wstring& text,
                           const std::wstring& caption) {
    for (const CompanionModule& module : kCompanionModules) {
        // A plain concatenation, so programFolder must already end with a backslash.
        const std::wstring path = programFolder + module.fileName;
        bool ok = module.check == ModuleCheck::LoadAndRegister ? registrar.LoadAndRegister(path)
                                                               : registrar.Exists(path);
        if (!ok) {
            messages.Show(nullptr, text, caption, platform::kMbIconError);
            return false;
        }
    }
    return true;
}

}  // namespace app
