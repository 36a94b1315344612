/*
 * Reads a resource's bytes from a module already loaded in the process and copies them into the
 * caller's vector, returning false at the first step that finds nothing. MakeWin32ModuleResources
 * returns this implementation as an IModuleResources.
 */
#include <windows.h>

#include "platform/ModuleResources.h"
#include "platform/Win32Platform_win.h"

namespace platform {

namespace {

class Win32ModuleResources final : public IModuleResources {
public:
    bool Read(const std::wstring& module, const std::wstring& name, unsigned type,
              std::vector<uint8_t>* bytes) override {
        // Only modules already in the process: naming one must not load it.
        HMODULE handle = GetModuleHandleW(module.c_str());
        if (!handle || name.empty()) return false;
        HRSRC info = FindResourceW(handle, name.c_str(), MAKEINTRESOURCEW(type));
        if (!info) return false;
        HGLOBAL loaded = LoadResource(handle, info);
        DWORD size = SizeofResource(handle, info);
        const void* data = loaded ? LockResource(loaded) : nullptr;
        if (!data) return false;
        const auto* first = static_cast<const uint8_t*>(data);
        // The locked data belongs to the module, not to this call, so it is copied out, and it
        // replaces whatever `bytes` held.
        bytes->assign(first, first + size);
        return true;
    }
};

}  // namespace

std::unique_ptr<IModuleResources> MakeWin32ModuleResources() {
    return std::make_unique<Win32ModuleResources>();
}

}  // namespace platform
