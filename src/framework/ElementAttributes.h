#pragma once
// The attributes of a page element whose click the browser routed to its owner.

#include <cstdint>
#include <optional>
#include <string>

namespace framework {

struct ElementAttribute {
    bool isText = false;
    std::wstring text;
    std::int32_t number = 0;  // the value as a number; 0 when it is none
};

class IElementAttributes {
public:
    virtual ~IElementAttributes() = default;
    // Nothing when the element cannot give the attribute.
    virtual std::optional<ElementAttribute> Read(const std::wstring& name) = 0;
};

}  // namespace framework
