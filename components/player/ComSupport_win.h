#pragma once
// What the player's COM objects share: an owning interface pointer, the module's count of
// live objects and locks (for DllCanUnloadNow), GUIDs from the shared id header, and the
// journal's rendering of automation values.

#include <windows.h>
#include <ole2.h>

#include <string>
#include <utility>

#include "player/PlayerDispatchIds.h"

namespace tamriplayer {

template <typename Interface>
class ComRef {
public:
    ComRef() = default;
    explicit ComRef(Interface* object, bool addRef = true) : m_object(object) {
        if (m_object && addRef) m_object->AddRef();
    }
    ~ComRef() { Reset(); }
    ComRef(const ComRef& other) : ComRef(other.m_object) {}
    ComRef(ComRef&& other) noexcept : m_object(std::exchange(other.m_object, nullptr)) {}
    ComRef& operator=(ComRef other) noexcept {
        std::swap(m_object, other.m_object);
        return *this;
    }
    void Reset() {
        if (Interface* object = std::exchange(m_object, nullptr)) object->Release();
    }
    Interface** Put() {
        Reset();
        return &m_object;
    }
    Interface* Get() const { return m_object; }
    Interface* operator->() const { return m_object; }
    explicit operator bool() const { return m_object != nullptr; }
    Interface* Detach() { return std::exchange(m_object, nullptr); }

private:
    Interface* m_object = nullptr;
};

// Live objects and server locks of this module.
void ModuleAddRef();
void ModuleRelease();
bool ModuleInUse();
HINSTANCE ModuleInstance();

inline GUID ToGuid(const player::ClassId& id) {
    GUID guid;
    guid.Data1 = id.data1;
    guid.Data2 = id.data2;
    guid.Data3 = id.data3;
    for (int i = 0; i < 8; ++i) guid.Data4[i] = id.data4[i];
    return guid;
}

// Arguments of a call as the journal writes them: (7, "text"), in declaration order.
std::wstring ArgumentsText(const DISPPARAMS* parameters);
std::wstring ValueText(const VARIANT& value);

// Copies the string argument at declaration position `index` (of `count`) into `text`,
// converting other types; false when it is missing or cannot be converted.
HRESULT StringArgument(const DISPPARAMS* parameters, UINT index, std::wstring& text,
                       UINT* argumentError);
HRESULT NumberArgument(const DISPPARAMS* parameters, UINT index, LONG& number, UINT* argumentError);

}  // namespace tamriplayer
