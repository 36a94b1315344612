#pragma once
// Records every message box and answers with scripted results.

#include <deque>
#include <string>
#include <vector>

#include "platform/MessageBox.h"

namespace platform {

struct MessageBoxCall {
    WindowHandle owner = nullptr;
    std::wstring text;
    std::wstring caption;
    unsigned flags = 0;
};

class FakeMessageBox final : public IMessageBox {
public:
    int Show(WindowHandle owner, const std::wstring& text, const std::wstring& caption,
             unsigned flags) override {
        m_calls.push_back(MessageBoxCall{owner, text, caption, flags});
        if (m_script.empty()) return m_defaultResult;
        int result = m_script.front();
        m_script.pop_front();
        return result;
    }

    const std::vector<MessageBoxCall>& Calls() const { return m_calls; }
    // The answer to the next box not answered yet by an earlier Script call.
    void Script(int result) { m_script.push_back(result); }
    // The answer once the script runs out (kIdOk unless set).
    void SetDefaultResult(int result) { m_defaultResult = result; }

private:
    std::vector<MessageBoxCall> m_calls;
    std::deque<int> m_script;
    int m_defaultResult = kIdOk;
};

}  // namespace platform
