/*
 * Keeps each root as a tree of Nodes whose children and values are keyed by ASCII-folded names;
 * each child also keeps the spelling it was created with, for EnumSubKey. Callers get numeric
 * handles from NewHandle, each mapped to a root, a folded path and an access. Every call on a
 * handle goes through Resolve, which walks the path again, so a key deleted after opening gives
 * kKeyDeleted. Writes are refused for read handles, for the read-only switch and for denied
 * subtrees, and only then for a forced value-write status. The Put and Get helpers bypass all of
 * these checks.
 */
#include "platform/fakes/FakeRegistry.h"

#include <algorithm>

#include "platform/Text.h"
#include "platform/fakes/FoldCase.h"

namespace platform {

// One key. Erasing its unique_ptr from the parent's map frees the whole subtree below it.
struct FakeRegistry::Node {
    std::wstring spelling;                                   // the name as created
    std::map<std::wstring, std::unique_ptr<Node>> children;  // by folded name
    std::map<std::wstring, RegValue> values;                 // by folded name
};

// Both roots exist from the start and no call removes them. Root sends every RegRoot other than
// LocalMachine to the current-user tree.
FakeRegistry::FakeRegistry()
    : m_currentUser(std::make_unique<Node>()), m_localMachine(std::make_unique<Node>()) {}

FakeRegistry::~FakeRegistry() = default;

FakeRegistry::Path FakeRegistry::SplitPath(const std::wstring& subKey) {
    Path path;
    std::wstring part;
    for (wchar_t c : subKey) {
        if (c == L'\\') {
            if (!part.empty()) path.push_back(FoldAscii(part));
            part.clear();
        } else {
            part.push_back(c);
        }
    }
    if (!part.empty()) path.push_back(FoldAscii(part));
    return path;
}

// Is const yet hands out a mutable node, because the trees sit behind unique_ptr members.
FakeRegistry::Node& FakeRegistry::Root(RegRoot root) const {
    return root == RegRoot::LocalMachine ? *m_localMachine : *m_currentUser;
}

// Walks the folded names down from the root and returns null as soon as a level is missing. An
// empty path returns the root itself.
FakeRegistry::Node* FakeRegistry::Find(RegRoot root, const Path& path) const {
    Node* node = &Root(root);
    for (const std::wstring& name : path) {
        auto it = node->children.find(name);
        if (it == node->children.end()) return nullptr;
        node = it->second.get();
    }
    return node;
}

// Creates any keys missing along the path and returns the last one. Keys that already exist keep
// their first spelling.
FakeRegistry::Node& FakeRegistry::Make(RegRoot root, const Path& path, const std::wstring& subKey) {
    // The names as the caller spelled them, for enumeration.
    std::vector<std::wstring> spelled;
    std::wstring part;
    // The appended backslash flushes the last part inside the same loop. Parts are split the same
    // way as in SplitPath, so spelled[i] lines up with path[i].
    for (wchar_t c : subKey + L"\\") {
        if (c != L'\\') {
            part.push_back(c);
        } else if (!part.empty()) {
            spelled.push_back(part);
            part.clear();
        }
    }
    Node* node = &Root(root);
    for (std::size_t i = 0; i < path.size(); ++i) {
        std::unique_ptr<Node>& child = node->children[path[i]];
        if (!child) {
            child = std::make_unique<Node>();
            // Only a newly created key takes the caller's spelling: creating App and then APP
            // enumerates as App.
            child->spelling = i < spelled.size() ? spelled[i] : path[i];
        }
        node = child.get();
    }
    return *node;
}

// True when the registry is read-only, or when some denied path is a prefix of this one. Denying
// Soft therefore also covers Soft\App, and an empty denied path covers its whole root.
bool FakeRegistry::WritesDenied(RegRoot root, const Path& path) const {
    if (m_readOnly) return true;
    return std::any_of(m_denied.begin(), m_denied.end(), [&](const auto& denied) {
        return denied.first == root && denied.second.size() <= path.size() &&
               std::equal(denied.second.begin(), denied.second.end(), path.begin());
    });
}

// Handle numbers start at 0x100 and only ever grow by 4, so they are never reused. A closed handle
// resolves to kInvalidHandle from then on.
RegKey FakeRegistry::NewHandle(RegRoot root, Path path, RegAccess access) {
    std::uintptr_t id = m_nextHandle;
    m_nextHandle += 4;
    m_handles.emplace(id, Handle{root, std::move(path), access});
    return reinterpret_cast<RegKey>(id);
}

// Gives kInvalidHandle for an unknown or closed handle. Gives kKeyDeleted when the handle is known
// but its path is gone, for example after DeleteTree on the key or on a parent; such a handle
// still counts in OpenKeyCount.
RegStatus FakeRegistry::Resolve(RegKey key, const Handle** handle, Node** node) const {
    auto it = m_handles.find(reinterpret_cast<std::uintptr_t>(key));
    if (it == m_handles.end()) return kInvalidHandle;
    *handle = &it->second;
    *node = Find(it->second.root, it->second.path);
    return *node ? kRegOk : kKeyDeleted;
}

// A missing key fails before the rights check, so a read-only registry still reports
// kRegFileNotFound for it. Only AllAccess opens are checked against write denials.
RegStatus FakeRegistry::OpenKey(RegRoot root, const std::wstring& subKey, RegAccess access,
                                RegKey* key) {
    if (!key) return kRegInvalidParameter;
    *key = nullptr;
    Path path = SplitPath(subKey);
    if (!Find(root, path)) return kRegFileNotFound;
    if (access == RegAccess::AllAccess && WritesDenied(root, path)) return kRegAccessDenied;
    *key = NewHandle(root, std::move(path), access);
    return kRegOk;
}

// Also opens an existing key, always with AllAccess. A denied path fails even when the key already
// exists, because the check comes before Make.
RegStatus FakeRegistry::CreateKey(RegRoot root, const std::wstring& subKey, RegKey* key) {
    if (!key) return kRegInvalidParameter;
    *key = nullptr;
    Path path = SplitPath(subKey);
    if (WritesDenied(root, path)) return kRegAccessDenied;
    Make(root, path, subKey);
    *key = NewHandle(root, std::move(path), RegAccess::AllAccess);
    return kRegOk;
}

// Unknown handles are ignored, and closing never changes the key itself.
void FakeRegistry::CloseKey(RegKey key) { m_handles.erase(reinterpret_cast<std::uintptr_t>(key)); }

// The capacity is compared with the data's byte count. A 4-byte DWORD queried with capacity 3
// gives kRegMoreData and leaves type and data untouched. Either out-pointer may be null.
RegStatus FakeRegistry::QueryValue(RegKey key, const std::wstring& name, std::size_t capacity,
                                   uint32_t* type, std::vector<uint8_t>* data) {
    const Handle* handle = nullptr;
    Node* node = nullptr;
    if (RegStatus status = Resolve(key, &handle, &node)) return status;
    auto it = node->values.find(FoldAscii(name));
    if (it == node->values.end()) return kRegFileNotFound;
    if (it->second.data.size() > capacity) return kRegMoreData;
    if (type) *type = it->second.type;
    if (data) *data = it->second.data;
    return kRegOk;
}

RegStatus FakeRegistry::SetValue(RegKey key, const std::wstring& name, uint32_t type,
                                 const std::vector<uint8_t>& data) {
    const Handle* handle = nullptr;
    Node* node = nullptr;
    if (RegStatus status = Resolve(key, &handle, &node)) return status;
    // A handle opened for Read refuses writes even when the registry allows them. Denials added
    // after the open apply too, since they are checked on every call.
    if (handle->access == RegAccess::Read || WritesDenied(handle->root, handle->path)) {
        return kRegAccessDenied;
    }
    // The forced status comes after the rights checks, so a denial takes precedence over it.
    if (m_valueWriteStatus != kRegOk) return m_valueWriteStatus;
    node->values[FoldAscii(name)] = RegValue{type, data};
    return kRegOk;
}

RegStatus FakeRegistry::DeleteValue(RegKey key, const std::wstring& name) {
    const Handle* handle = nullptr;
    Node* node = nullptr;
    if (RegStatus status = Resolve(key, &handle, &node)) return status;
    if (handle->access == RegAccess::Read || WritesDenied(handle->root, handle->path)) {
        return kRegAccessDenied;
    }
    if (m_valueWriteStatus != kRegOk) return m_valueWriteStatus;
    // Deleting a value that does not exist gives kRegFileNotFound, but only once all the checks
    // have passed.
    return node->values.erase(FoldAscii(name)) ? kRegOk : kRegFileNotFound;
}

// Removes the key with everything beneath it; handles opened on any of those keys then resolve to
// kKeyDeleted. A missing key is reported before a denial.
RegStatus FakeRegistry::DeleteTree(RegRoot root, const std::wstring& subKey) {
    Path path = SplitPath(subKey);
    // A root itself is never removed.
    if (path.empty()) return kRegInvalidParameter;
    // The parent path is every name but the last; for a one-part path it is the root.
    Node* parent = Find(root, Path(path.begin(), path.end() - 1));
    if (!parent || !parent->children.count(path.back())) return kRegFileNotFound;
    if (WritesDenied(root, path)) return kRegAccessDenied;
    parent->children.erase(path.back());
    return kRegOk;
}

// Works like DeleteTree, but a key that has subkeys is refused with kRegAccessDenied. Its values
// do not block the delete.
RegStatus FakeRegistry::DeleteKey(RegRoot root, const std::wstring& subKey) {
    Path path = SplitPath(subKey);
    if (path.empty()) return kRegInvalidParameter;
    Node* parent = Find(root, Path(path.begin(), path.end() - 1));
    if (!parent || !parent->children.count(path.back())) return kRegFileNotFound;
    if (WritesDenied(root, path)) return kRegAccessDenied;
    if (!parent->children[path.back()]->children.empty()) return kRegAccessDenied;
    parent->children.erase(path.back());
    return kRegOk;
}

// The index runs over children in folded-name order, so enumeration is sorted ignoring case rather
// than in creation order. The capacity must hold Utf16Length of the name plus one for the
// terminator, so App needs 4.
RegStatus FakeRegistry::EnumSubKey(RegKey key, uint32_t index, std::size_t capacity,
                                   std::wstring* name) {
    const Handle* handle = nullptr;
    Node* node = nullptr;
    if (RegStatus status = Resolve(key, &handle, &node)) return status;
    if (index >= node->children.size()) return kRegNoMoreItems;
    auto it = node->children.begin();
    std::advance(it, index);
    const std::wstring& spelled = it->second->spelling;
    if (Utf16Length(spelled) + 1 > capacity) return kRegMoreData;
    if (name) *name = spelled;
    return kRegOk;
}

// Denials accumulate and are never lifted; SetReadOnly(false) does not clear them.
void FakeRegistry::DenyWrites(RegRoot root, const std::wstring& subKey) {
    m_denied.emplace_back(root, SplitPath(subKey));
}

// Creates the key path as needed and replaces any value with the same folded name, ignoring every
// write control.
void FakeRegistry::Put(RegRoot root, const std::wstring& subKey, const std::wstring& name,
                       RegValue value) {
    Make(root, SplitPath(subKey), subKey).values[FoldAscii(name)] = std::move(value);
}

void FakeRegistry::PutString(RegRoot root, const std::wstring& subKey, const std::wstring& name,
                             const std::wstring& text) {
    Put(root, subKey, name, RegValue{kRegSz, ToRegString(text)});
}

// Stores the value little-endian, so 0x12345678 becomes the bytes 78 56 34 12.
void FakeRegistry::PutDword(RegRoot root, const std::wstring& subKey, const std::wstring& name,
                            uint32_t value) {
    Put(root, subKey, name,
        RegValue{kRegDword,
                 {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
                  static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 24)}});
}

// Returns a copy of the value, or none when the key or the value is missing.
std::optional<RegValue> FakeRegistry::Get(RegRoot root, const std::wstring& subKey,
                                          const std::wstring& name) const {
    Node* node = Find(root, SplitPath(subKey));
    if (!node) return std::nullopt;
    auto it = node->values.find(FoldAscii(name));
    if (it == node->values.end()) return std::nullopt;
    return it->second;
}

// Decodes only REG_SZ data, through FromRegString; every other type gives none.
std::optional<std::wstring> FakeRegistry::GetString(RegRoot root, const std::wstring& subKey,
                                                    const std::wstring& name) const {
    std::optional<RegValue> value = Get(root, subKey, name);
    if (!value || value->type != kRegSz) return std::nullopt;
    return FromRegString(value->data);
}

// Reassembles the little-endian bytes that PutDword writes. Any length other than four gives none.
std::optional<uint32_t> FakeRegistry::GetDword(RegRoot root, const std::wstring& subKey,
                                               const std::wstring& name) const {
    std::optional<RegValue> value = Get(root, subKey, name);
    if (!value || value->type != kRegDword || value->data.size() != 4) return std::nullopt;
    const std::vector<uint8_t>& d = value->data;
    return static_cast<uint32_t>(d[0]) | static_cast<uint32_t>(d[1]) << 8 |
           static_cast<uint32_t>(d[2]) << 16 | static_cast<uint32_t>(d[3]) << 24;
}

// Folds and splits the path like every other lookup, so case and extra backslashes do not matter.
bool FakeRegistry::KeyExists(RegRoot root, const std::wstring& subKey) const {
    return Find(root, SplitPath(subKey)) != nullptr;
}

}  // namespace platform
