#pragma once
// Resources of modules loaded into the process, read by module and resource name.

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

constexpr unsigned kResourceTypeHtml = 23;  // RT_HTML

class IModuleResources {
public:
    virtual ~IModuleResources() = default;
    // The bytes of the resource `name` of type `type` in the loaded module `module`
    // (a module file name as the loader knows it). False when the module is not loaded
    // or has no such resource.
    virtual bool Read(const std::wstring& module, const std::wstring& name, unsigned type,
                      std::vector<uint8_t>* bytes) = 0;
};

}  // namespace platform
