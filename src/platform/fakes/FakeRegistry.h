#pragma once
// An in-memory registry with the platform's rules: names compared ignoring case, trailing
// backslashes in key paths accepted, values kept as type and bytes, reads bounded by the
// caller's buffer. Tests can make writes fail the way a user without rights sees it.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/Registry.h"

namespace platform {

struct RegValue {
    uint32_t type = kRegNone;
    std::vector<uint8_t> data;
};

class FakeRegistry final : public IRegistry {
public:
    // What the platform returns for a handle whose key was deleted meanwhile.
    static constexpr RegStatus kKeyDeleted = 1018;
    static constexpr RegStatus kInvalidHandle = 6;

    FakeRegistry();
    ~FakeRegistry() override;
    FakeRegistry(const FakeRegistry&) = delete;
    FakeRegistry& operator=(const FakeRegistry&) = delete;

    RegStatus OpenKey(RegRoot root, const std::wstring& subKey, RegAccess access,
                      RegKey* key) override;
    RegStatus CreateKey(RegRoot root, const std::wstring& subKey, RegKey* key) override;
    void CloseKey(RegKey key) override;
    RegStatus QueryValue(RegKey key, const std::wstring& name, std::size_t capacity, uint32_t* type,
                         std::vector<uint8_t>* data) override;
    RegStatus SetValue(RegKey key, const std::wstring& name, uint32_t type,
                       const std::vector<uint8_t>& data) override;
    RegStatus DeleteValue(RegKey key, const std::wstring& name) override;
    RegStatus DeleteTree(RegRoot root, const std::wstring& subKey) override;
    RegStatus DeleteKey(RegRoot root, const std::wstring& subKey) override;
    RegStatus EnumSubKey(RegKey key, uint32_t index, std::size_t capacity,
                         std::wstring* name) override;

    // A user without write rights: opening for all access, creating keys and every
    // write fail with kRegAccessDenied.
    void SetReadOnly(bool readOnly) { m_readOnly = readOnly; }
    // The same, only for the key and everything below it.
    void DenyWrites(RegRoot root, const std::wstring& subKey);
    // SetValue and DeleteValue fail with `status` on keys that opened fine (kRegOk: they
    // work again).
    void FailValueWrites(RegStatus status) { m_valueWriteStatus = status; }

    // Direct access for tests; it ignores the write controls above.
    void Put(RegRoot root, const std::wstring& subKey, const std::wstring& name, RegValue value);
    void PutString(RegRoot root, const std::wstring& subKey, const std::wstring& name,
                   const std::wstring& text);
    void PutDword(RegRoot root, const std::wstring& subKey, const std::wstring& name,
                  uint32_t value);
    std::optional<RegValue> Get(RegRoot root, const std::wstring& subKey,
                                const std::wstring& name) const;
    // Only a REG_SZ value; a REG_DWORD value of exactly four bytes.
    std::optional<std::wstring> GetString(RegRoot root, const std::wstring& subKey,
                                          const std::wstring& name) const;
    std::optional<uint32_t> GetDword(RegRoot root, const std::wstring& subKey,
                                     const std::wstring& name) const;
    bool KeyExists(RegRoot root, const std::wstring& subKey) const;
    // Keys opened or created and not closed yet.
    std::size_t OpenKeyCount() const { return m_handles.size(); }

private:
    struct Node;
    using Path = std::vector<std::wstring>;  // folded key names
    struct Handle {
        RegRoot root;
        Path path;
        RegAccess access;
    };

    static Path SplitPath(const std::wstring& subKey);
    Node& Root(RegRoot root) const;
    Node* Find(RegRoot root, const Path& path) const;
    Node& Make(RegRoot root, const Path& path, const std::wstring& subKey);
    bool WritesDenied(RegRoot root, const Path& path) const;
    RegKey NewHandle(RegRoot root, Path path, RegAccess access);
    // The open key behind a handle, or the status to return.
    RegStatus Resolve(RegKey key, const Handle** handle, Node** node) const;

    std::unique_ptr<Node> m_currentUser;
    std::unique_ptr<Node> m_localMachine;
    std::map<std::uintptr_t, Handle> m_handles;
    std::uintptr_t m_nextHandle = 0x100;
    bool m_readOnly = false;
    std::vector<std::pair<RegRoot, Path>> m_denied;
    RegStatus m_valueWriteStatus = kRegOk;
};

}  // namespace platform
