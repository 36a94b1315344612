#pragma once

#include <map>
#include <string>

#include "platform/StringTable.h"

namespace platform {

// The strings a test puts in; any other id reads as empty, like a missing resource.
class FakeStringTable final : public IStringTable {
public:
    std::wstring Text(unsigned id) override {
        auto it = m_texts.find(id);
        return it == m_texts.end() ? std::wstring() : it->second;
    }
    void Set(unsigned id, std::wstring text) { m_texts[id] = std::move(text); }

private:
    std::map<unsigned, std::wstring> m_texts;
};

}  // namespace platform
