#pragma once
// Message boxes, so that logic that tells the user something can be tested.

#include <string>

namespace platform {

using WindowHandle = void*;  // a window of the platform; null for none

// The platform's flag and result values.
constexpr unsigned kMbOk = 0x00;
constexpr unsigned kMbIconError = 0x10;
constexpr unsigned kMbIconWarning = 0x30;
constexpr int kIdOk = 1;
constexpr int kIdCancel = 2;

class IMessageBox {
public:
    virtual ~IMessageBox() = default;
    virtual int Show(WindowHandle owner, const std::wstring& text, const std::wstring& caption,
                     unsigned flags) = 0;
};

}  // namespace platform
