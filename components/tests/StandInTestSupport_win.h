#pragma once
// Helpers of the stand-in module tests: where the program folder is, a loaded module that
// frees itself, a private HKEY_CLASSES_ROOT, and registry reads.

#include <windows.h>

#include <optional>
#include <string>

namespace standin_test {

// The program folder of the cross build, beside win_tests.exe, with a trailing backslash.
inline std::wstring ProgramFolder() {
    std::wstring path(MAX_PATH * 4, L'\0');
    const DWORD length = GetModuleFileNameW(nullptr, &path[0], static_cast<DWORD>(path.size()));
    path.resize(length);
    return path.substr(0, path.find_last_of(L'\\') + 1) + L"Pelbo-Tamrix\\";
}

inline bool SamePath(const std::wstring& a, const std::wstring& b) {
    return CompareStringOrdinal(a.c_str(), -1, b.c_str(), -1, TRUE) == CSTR_EQUAL;
}

class Module {
public:
    explicit Module(const std::wstring& path) : m_module(LoadLibraryW(path.c_str())) {}
    ~Module() {
        if (m_module) FreeLibrary(m_module);
    }
    Module(const Module&) = delete;
    Module& operator=(const Module&) = delete;

    HMODULE Get() const { return m_module; }

    template <typename Function>
    Function Export(const char* name) const {
        return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(m_module, name)));
    }

    std::wstring FileName() const {
        std::wstring path(MAX_PATH * 4, L'\0');
        const DWORD length =
            GetModuleFileNameW(m_module, &path[0], static_cast<DWORD>(path.size()));
        path.resize(length);
        return path;
    }

private:
    HMODULE m_module;
};

// While it lives, HKEY_CLASSES_ROOT of this process is a private key under
// HKEY_CURRENT_USER, deleted again at the end. What the modules register lands there, so
// tests that run at the same time in other processes, and whatever the real classes root
// holds, neither see nor disturb each other's keys.
class PrivateClassesRoot {
public:
    PrivateClassesRoot()
        : m_path(L"Software\\PelboTamrixTests\\Classes-" + std::to_wstring(GetCurrentProcessId())) {
        RegDeleteTreeW(HKEY_CURRENT_USER, m_path.c_str());
        if (RegCreateKeyExW(HKEY_CURRENT_USER, m_path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                            KEY_ALL_ACCESS, nullptr, &m_key, nullptr) == ERROR_SUCCESS) {
            m_active = RegOverridePredefKey(HKEY_CLASSES_ROOT, m_key) == ERROR_SUCCESS;
        }
    }
    ~PrivateClassesRoot() {
        if (m_active) RegOverridePredefKey(HKEY_CLASSES_ROOT, nullptr);
        if (m_key) RegCloseKey(m_key);
        RegDeleteTreeW(HKEY_CURRENT_USER, m_path.c_str());
        RegDeleteKeyW(HKEY_CURRENT_USER, L"Software\\PelboTamrixTests");  // fails while in use
    }
    PrivateClassesRoot(const PrivateClassesRoot&) = delete;
    PrivateClassesRoot& operator=(const PrivateClassesRoot&) = delete;

    bool Active() const { return m_active; }

private:
    std::wstring m_path;
    HKEY m_key = nullptr;
    bool m_active = false;
};

using EntryPoint = HRESULT(WINAPI*)();
using StandInName = const wchar_t*(WINAPI*)();

inline bool KeyExists(HKEY root, const std::wstring& key) {
    HKEY handle = nullptr;
    if (RegOpenKeyExW(root, key.c_str(), 0, KEY_READ, &handle) != ERROR_SUCCESS) return false;
    RegCloseKey(handle);
    return true;
}

// A REG_SZ value; an empty name reads the key's default value.
inline std::optional<std::wstring> ReadString(HKEY root, const std::wstring& key,
                                              const std::wstring& name) {
    const wchar_t* valueName = name.empty() ? nullptr : name.c_str();
    DWORD bytes = 0;
    if (RegGetValueW(root, key.c_str(), valueName, RRF_RT_REG_SZ, nullptr, nullptr, &bytes) !=
        ERROR_SUCCESS) {
        return std::nullopt;
    }
    std::wstring value(bytes / sizeof(wchar_t) + 1, L'\0');
    bytes = static_cast<DWORD>(value.size() * sizeof(wchar_t));
    if (RegGetValueW(root, key.c_str(), valueName, RRF_RT_REG_SZ, nullptr, &value[0], &bytes) !=
        ERROR_SUCCESS) {
        return std::nullopt;
    }
    value.resize(wcsnlen(value.c_str(), value.size()));
    return value;
}

}  // namespace standin_test
