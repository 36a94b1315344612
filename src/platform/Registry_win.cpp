/*
 * Implements IRegistry on the Win32 registry API, passing each API status straight back as a
 * RegStatus. A RegKey is the HKEY itself, cast through ToRegKey and ToHkey, so a key from OpenKey
 * or CreateKey belongs to this implementation and goes back through CloseKey. Methods that take an
 * open key return kRegInvalidParameter for a null one, except CloseKey, which ignores it.
 */
#include <windows.h>

#include <limits>

#include "platform/Win32Platform_win.h"

namespace platform {

namespace {

// Any root other than LocalMachine maps to HKEY_CURRENT_USER.
HKEY RootKey(RegRoot root) {
    return root == RegRoot::LocalMachine ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER;
}

HKEY ToHkey(RegKey key) { return reinterpret_cast<HKEY>(key); }
RegKey ToRegKey(HKEY key) { return reinterpret_cast<RegKey>(key); }

// Strips every trailing backslash, so "Software\App\\" becomes "Software\App" and a path made only
// of backslashes becomes empty, which both delete methods then refuse.
std::wstring WithoutTrailingBackslashes(std::wstring path) {
    while (!path.empty() && path.back() == L'\\') path.pop_back();
    return path;
}

class Win32Registry final : public IRegistry {
public:
    RegStatus OpenKey(RegRoot root, const std::wstring& subKey, RegAccess access,
                      RegKey* key) override {
        // The out key is cleared first and set only on success, so a failed open never leaves a
        // stale handle for the caller to close.
        if (!key) return kRegInvalidParameter;
        *key = nullptr;
        HKEY opened = nullptr;
        REGSAM sam = access == RegAccess::Read ? KEY_READ : KEY_ALL_ACCESS;
        LSTATUS status = RegOpenKeyExW(RootKey(root), subKey.c_str(), 0, sam, &opened);
        if (status == ERROR_SUCCESS) *key = ToRegKey(opened);
        return status;
    }

    RegStatus CreateKey(RegRoot root, const std::wstring& subKey, RegKey* key) override {
        if (!key) return kRegInvalidParameter;
        *key = nullptr;
        HKEY created = nullptr;
        LSTATUS status =
            RegCreateKeyExW(RootKey(root), subKey.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                            KEY_ALL_ACCESS, nullptr, &created, nullptr);
        if (status == ERROR_SUCCESS) *key = ToRegKey(created);
        return status;
    }

    void CloseKey(RegKey key) override {
        if (key) RegCloseKey(ToHkey(key));
    }

    RegStatus QueryValue(RegKey key, const std::wstring& name, std::size_t capacity, uint32_t* type,
                         std::vector<uint8_t>* data) override {
        if (!key) return kRegInvalidParameter;
        // Ask for the size first, so that a large capacity costs nothing; the read itself
        // still gets the caller's capacity and says so when the value grew meanwhile.
        DWORD valueType = REG_NONE;
        DWORD size = 0;
        LSTATUS status =
            RegQueryValueExW(ToHkey(key), name.c_str(), nullptr, &valueType, nullptr, &size);
        if (status != ERROR_SUCCESS) return status;
        // Example: a 40-byte value with capacity 32 stops here with kRegMoreData, leaving type and
        // data untouched.
        if (size > capacity) return kRegMoreData;
        DWORD limit = capacity > std::numeric_limits<DWORD>::max()
                          ? std::numeric_limits<DWORD>::max()
                          : static_cast<DWORD>(capacity);
        // At least one byte, so the read has a real buffer even for an empty value; `read` is the
        // smaller of that size and the caller's limit, so a value that grew after the size query
        // fails with ERROR_MORE_DATA instead of being cut.
        std::vector<uint8_t> buffer(size > 0 ? size : 1);
        DWORD read =
            static_cast<DWORD>(buffer.size()) < limit ? static_cast<DWORD>(buffer.size()) : limit;
        status =
            RegQueryValueExW(ToHkey(key), name.c_str(), nullptr, &valueType, buffer.data(), &read);
        if (status != ERROR_SUCCESS) return status;
        // `read` now holds the bytes actually returned, so an empty value yields an empty vector
        // despite the one-byte buffer.
        buffer.resize(read);
        if (type) *type = valueType;
        if (data) *data = std::move(buffer);
        return kRegOk;
    }

    RegStatus SetValue(RegKey key, const std::wstring& name, uint32_t type,
                       const std::vector<uint8_t>& data) override {
        if (!key) return kRegInvalidParameter;
        // RegSetValueExW takes a DWORD size, so larger data is refused rather than silently cut by
        // the cast.
        if (data.size() > std::numeric_limits<DWORD>::max()) return kRegInvalidParameter;
        return RegSetValueExW(ToHkey(key), name.c_str(), 0, type,
                              data.empty() ? nullptr : data.data(),
                              static_cast<DWORD>(data.size()));
    }

    RegStatus DeleteValue(RegKey key, const std::wstring& name) override {
        if (!key) return kRegInvalidParameter;
        return RegDeleteValueW(ToHkey(key), name.c_str());
    }

    RegStatus DeleteTree(RegRoot root, const std::wstring& subKey) override {
        std::wstring path = WithoutTrailingBackslashes(subKey);
        // An empty path would empty the whole root.
        if (path.empty()) return kRegInvalidParameter;
        return RegDeleteTreeW(RootKey(root), path.c_str());
    }

    RegStatus DeleteKey(RegRoot root, const std::wstring& subKey) override {
        std::wstring path = WithoutTrailingBackslashes(subKey);
        if (path.empty()) return kRegInvalidParameter;
        return RegDeleteKeyW(RootKey(root), path.c_str());
    }

    RegStatus EnumSubKey(RegKey key, uint32_t index, std::size_t capacity,
                         std::wstring* name) override {
        // `capacity` counts UTF-16 units with terminator and cannot exceed the 256-unit stack
        // buffer; a longer name makes the API return ERROR_MORE_DATA, passed on as kRegMoreData.
        if (!key || capacity == 0 || capacity > 256) return kRegInvalidParameter;
        wchar_t buffer[256] = {};
        DWORD length = static_cast<DWORD>(capacity);
        LSTATUS status =
            RegEnumKeyExW(ToHkey(key), index, buffer, &length, nullptr, nullptr, nullptr, nullptr);
        if (status != ERROR_SUCCESS) return status;
        // On success the API has replaced `length` with the name's length without its terminator,
        // so only the name is copied.
        if (name) name->assign(buffer, length);
        return kRegOk;
    }
};

}  // namespace

std::unique_ptr<IRegistry> MakeWin32Registry() { return std::make_unique<Win32Registry>(); }

}  // namespace platform
