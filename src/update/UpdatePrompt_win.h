#pragma once
// The update offer's message boxes on Windows, owned by the main window. The second box
// gets its buttons relabelled "打开" and "关闭" by a CBT hook of the asking thread.

#include <windows.h>

#include <atomic>

#include "platform/StringTable.h"
#include "update/UpdatePrompt.h"

namespace update {

class Win32UpdatePrompt final : public IUpdatePrompt {
public:
    Win32UpdatePrompt(HWND owner, platform::IStringTable& strings);

    // The main window calls this when it begins to close.
    void SetClosing() { m_closing = true; }

    bool IsClosing() override { return m_closing; }
    int AskInstall(const std::wstring& text, const std::wstring& caption) override;
    int ShowDeclined(const std::wstring& text, const std::wstring& caption) override;

private:
    HWND m_owner;
    platform::IStringTable& m_strings;
    std::atomic<bool> m_closing{false};
};

}  // namespace update
