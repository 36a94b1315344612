#pragma once
// The two message boxes of the update offer, owned by the main window. The update-check
// thread asks through this interface; the main window provides it (a fake in tests).

#include <string>

namespace update {

constexpr int kIdYes = 6;
constexpr int kIdNo = 7;

class IUpdatePrompt {
public:
    virtual ~IUpdatePrompt() = default;
    // True once the main window has begun to close; safe to call from any thread.
    virtual bool IsClosing() = 0;
    // Yes/No box with the question icon: install the downloaded update now?
    virtual int AskInstall(const std::wstring& text, const std::wstring& caption) = 0;
    // Yes/No box with the information icon whose buttons read "打开" and "关闭".
    virtual int ShowDeclined(const std::wstring& text, const std::wstring& caption) = 0;
};

}  // namespace update
