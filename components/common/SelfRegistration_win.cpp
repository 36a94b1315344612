/*
 * Registers a module under a registry root and takes that registration back. ThisModulePath finds
 * the file of whichever DLL this code is linked into by asking which module holds the address of a
 * local constant. RegisterModuleKey writes that path and a description through WriteEntries, which
 * writes each RegistryEntry in turn and, on the first failure, removes the owned trees with
 * DeleteTrees.
 */
#include "SelfRegistration_win.h"

#include <objbase.h>
#include <olectl.h>

namespace standin {
namespace {

// Its address lies inside whichever module this file is linked into.
const int kModuleAnchor = 0;

class Key {
public:
    Key() = default;
    ~Key() {
        if (m_key) RegCloseKey(m_key);
    }
    Key(const Key&) = delete;
    Key& operator=(const Key&) = delete;
    HKEY* Put() { return &m_key; }
    HKEY Get() const { return m_key; }

private:
    HKEY m_key = nullptr;
};

HRESULT WriteEntry(HKEY root, const RegistryEntry& entry) {
    if (entry.key.empty()) return E_INVALIDARG;
    Key key;
    // Only KEY_SET_VALUE is requested, which is all the value write below needs; an existing key
    // is opened rather than refused.
    LSTATUS status = RegCreateKeyExW(root, entry.key.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                                     KEY_SET_VALUE, nullptr, key.Put(), nullptr);
    if (status != ERROR_SUCCESS) return HRESULT_FROM_WIN32(status);
    if (!entry.hasValue) return S_OK;
    // REG_SZ sizes are in bytes and include the terminating null.
    const size_t bytes = (entry.value.size() + 1) * sizeof(wchar_t);
    // Example: "abc" takes (3 + 1) * 2 = 8 bytes; a size past MAXDWORD could not be passed to
    // RegSetValueExW.
    if (bytes > MAXDWORD) return E_INVALIDARG;
    status = RegSetValueExW(key.Get(), entry.valueName.empty() ? nullptr : entry.valueName.c_str(),
                            0, REG_SZ, reinterpret_cast<const BYTE*>(entry.value.c_str()),
                            static_cast<DWORD>(bytes));
    return HRESULT_FROM_WIN32(status);
}

}  // namespace

std::wstring ThisModulePath() {
    HMODULE module = nullptr;
    if (!GetModuleHandleExW(
            GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
            reinterpret_cast<LPCWSTR>(&kModuleAnchor), &module)) {
        return {};
    }
    // The path may be longer than MAX_PATH; a full buffer means it was cut short.
    std::wstring path(MAX_PATH, L'\0');
    // Sizes tried are 260, 520, 1040 and so on, doubling; after 16640 the next size, 33280, fails
    // this bound and the path counts as unreadable.
    while (path.size() <= 32768) {
        const DWORD length = GetModuleFileNameW(module, &path[0], static_cast<DWORD>(path.size()));
        if (length == 0) return {};
        // GetModuleFileNameW returns the full buffer size when it truncates, so only a shorter
        // length is the whole path.
        if (length < path.size()) {
            path.resize(length);
            return path;
        }
        path.resize(path.size() * 2);
    }
    return {};
}

HRESULT WriteEntries(HKEY root, const std::vector<RegistryEntry>& entries,
                     const std::vector<std::wstring>& ownedTrees) {
    for (const RegistryEntry& entry : entries) {
        const HRESULT hr = WriteEntry(root, entry);
        if (FAILED(hr)) {
            // Only ownedTrees are removed, and the entry's failing HRESULT is returned, not the
            // cleanup's.
            DeleteTrees(root, ownedTrees);
            return hr;
        }
    }
    return S_OK;
}

HRESULT DeleteTrees(HKEY root, const std::vector<std::wstring>& trees) {
    HRESULT result = S_OK;
    for (const std::wstring& tree : trees) {
        // An empty name would mean the root itself: never delete that.
        if (tree.empty()) {
            // Only the first error is kept; the loop still tries the remaining trees.
            if (SUCCEEDED(result)) result = E_INVALIDARG;
            continue;
        }
        const LSTATUS status = RegDeleteTreeW(root, tree.c_str());
        if (status != ERROR_SUCCESS && status != ERROR_FILE_NOT_FOUND && SUCCEEDED(result)) {
            result = HRESULT_FROM_WIN32(status);
        }
    }
    return result;
}

HRESULT RegisterModuleKey(HKEY root, const std::wstring& key, const std::wstring& description) {
    const std::wstring path = ThisModulePath();
    if (path.empty()) return SELFREG_E_CLASS;
    // Both values go on the one key, so a failure deletes that key's whole tree.
    return WriteEntries(root, {{key, L"", description}, {key, L"Module", path}}, {key});
}

std::wstring GuidString(const GUID& guid) {
    wchar_t text[40] = {};
    const int length = StringFromGUID2(guid, text, 40);
    // StringFromGUID2 counts the terminating null, so 39 characters written become a 38-character
    // string; 0 gives an empty string.
    return length > 0 ? std::wstring(text, static_cast<size_t>(length - 1)) : std::wstring();
}

}  // namespace standin
