// TamriPlayer.ocx as the client's module check uses it: the type library inside the file,
// its registration, and the control class that DllRegisterServer writes.

#include <gtest/gtest.h>
#include <windows.h>
#include <ole2.h>

#include <string>
#include <vector>

#include "StandInTestSupport_win.h"

namespace {

using namespace standin_test;

const CLSID kClsidTamriPlayer = {
    0xc728dab8, 0xfdf5, 0x4cd7, {0x89, 0xdd, 0x87, 0x9d, 0x25, 0x79, 0x4c, 0x77}};
const CLSID kClsidKvPlayer = {
    0x8821a59c, 0xa115, 0x430b, {0x9f, 0x0d, 0x08, 0x9d, 0xb4, 0xf8, 0xb7, 0xf3}};
const wchar_t kClassKey[] = L"CLSID\\{C728DAB8-FDF5-4CD7-89DD-879D25794C77}";
const wchar_t kKvClassKey[] = L"CLSID\\{8821A59C-A115-430B-9F0D-089DB4F8B7F3}";

template <typename Interface>
class Ref {
public:
    Ref() = default;
    ~Ref() {
        if (m_object) m_object->Release();
    }
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
    Interface** Put() { return &m_object; }
    Interface* operator->() const { return m_object; }
    Interface* Get() const { return m_object; }

private:
    Interface* m_object = nullptr;
};

std::wstring GuidText(const GUID& guid) {
    wchar_t text[40] = {};
    StringFromGUID2(guid, text, 40);
    return text;
}

struct LibraryIdentity {
    GUID libid{};
    WORD major = 0;
    WORD minor = 0;
    LCID lcid = 0;
    SYSKIND syskind = SYS_WIN32;
};

LibraryIdentity IdentityOf(ITypeLib* library) {
    LibraryIdentity identity;
    TLIBATTR* attributes = nullptr;
    if (FAILED(library->GetLibAttr(&attributes))) return identity;
    identity = {attributes->guid, attributes->wMajorVerNum, attributes->wMinorVerNum,
                attributes->lcid, attributes->syskind};
    library->ReleaseTLibAttr(attributes);
    return identity;
}

// Type-library versions are written in hexadecimal.
std::wstring TypeLibVersionKey(const LibraryIdentity& identity) {
    wchar_t version[16] = {};
    std::swprintf(version, 16, L"%x.%x", identity.major, identity.minor);
    return L"TypeLib\\" + GuidText(identity.libid) + L"\\" + version;
}

class TamriPlayerTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_classes.Active());
        ASSERT_NE(nullptr, m_module.Get()) << "LoadLibraryW failed, error " << GetLastError();
        m_register = m_module.Export<EntryPoint>("DllRegisterServer");
        m_unregister = m_module.Export<EntryPoint>("DllUnregisterServer");
        ASSERT_NE(nullptr, m_register);
        ASSERT_NE(nullptr, m_unregister);
        ASSERT_EQ(S_OK, LoadTypeLib(m_path.c_str(), m_library.Put()));
        m_identity = IdentityOf(m_library.Get());
    }

    PrivateClassesRoot m_classes;
    std::wstring m_path = ProgramFolder() + L"TamriPlayer.ocx";
    Module m_module{m_path};
    EntryPoint m_register = nullptr;
    EntryPoint m_unregister = nullptr;
    Ref<ITypeLib> m_library;
    LibraryIdentity m_identity;
};

TEST_F(TamriPlayerTest, TypeLibraryInTheFileDescribesThePlayerControl) {
    EXPECT_NE(GUID_NULL, m_identity.libid);
    EXPECT_EQ(SYS_WIN32, m_identity.syskind);

    Ref<ITypeInfo> coclass;
    ASSERT_EQ(S_OK, m_library->GetTypeInfoOfGuid(kClsidTamriPlayer, coclass.Put()));
    TYPEATTR* attributes = nullptr;
    ASSERT_EQ(S_OK, coclass->GetTypeAttr(&attributes));
    const TYPEKIND kind = attributes->typekind;
    const WORD flags = attributes->wTypeFlags;
    coclass->ReleaseTypeAttr(attributes);
    EXPECT_EQ(TKIND_COCLASS, kind);
    EXPECT_TRUE(flags & TYPEFLAG_FCONTROL);
    EXPECT_TRUE(flags & TYPEFLAG_FCANCREATE);

    // The default interface is a dispatch interface built on stdole2's IDispatch.
    HREFTYPE reference = 0;
    ASSERT_EQ(S_OK, coclass->GetRefTypeOfImplType(0, &reference));
    Ref<ITypeInfo> dispatch;
    ASSERT_EQ(S_OK, coclass->GetRefTypeInfo(reference, dispatch.Put()));
    ASSERT_EQ(S_OK, dispatch->GetTypeAttr(&attributes));
    EXPECT_EQ(TKIND_DISPATCH, attributes->typekind);
    dispatch->ReleaseTypeAttr(attributes);
}

TEST_F(TamriPlayerTest, RegisterTypeLibAndUnRegisterTypeLibWork) {
    const std::wstring versionKey = TypeLibVersionKey(m_identity);
    std::wstring path = m_path;
    ASSERT_EQ(S_OK, RegisterTypeLib(m_library.Get(), &path[0], nullptr));
    const auto registered = ReadString(HKEY_CLASSES_ROOT, versionKey + L"\\0\\win32", L"");
    ASSERT_TRUE(registered.has_value());
    EXPECT_TRUE(SamePath(m_path, *registered));
    Ref<ITypeLib> fromRegistry;
    EXPECT_EQ(S_OK, LoadRegTypeLib(m_identity.libid, m_identity.major, m_identity.minor,
                                   m_identity.lcid, fromRegistry.Put()));

    ASSERT_EQ(S_OK, UnRegisterTypeLib(m_identity.libid, m_identity.major, m_identity.minor,
                                      m_identity.lcid, m_identity.syskind));
    EXPECT_FALSE(KeyExists(HKEY_CLASSES_ROOT, versionKey));
}

TEST_F(TamriPlayerTest, DllRegisterServerWritesTheControlClassAndItsTypeLibrary) {
    ASSERT_EQ(S_OK, m_register());

    const std::wstring classKey = kClassKey;
    EXPECT_EQ(L"TamriPlayer Control", ReadString(HKEY_CLASSES_ROOT, classKey, L""));
    EXPECT_EQ(L"Apartment",
              ReadString(HKEY_CLASSES_ROOT, classKey + L"\\InprocServer32", L"ThreadingModel"));
    EXPECT_TRUE(KeyExists(HKEY_CLASSES_ROOT, classKey + L"\\Control"));
    EXPECT_EQ(GuidText(m_identity.libid),
              ReadString(HKEY_CLASSES_ROOT, classKey + L"\\TypeLib", L""));

    // The ProgID leads back to the class, directly and through the version-independent one.
    const auto progId = ReadString(HKEY_CLASSES_ROOT, classKey + L"\\ProgID", L"");
    ASSERT_TRUE(progId.has_value());
    EXPECT_EQ(GuidText(kClsidTamriPlayer),
              ReadString(HKEY_CLASSES_ROOT, *progId + L"\\CLSID", L""));
    const auto independent =
        ReadString(HKEY_CLASSES_ROOT, classKey + L"\\VersionIndependentProgID", L"");
    ASSERT_TRUE(independent.has_value());
    EXPECT_EQ(progId, ReadString(HKEY_CLASSES_ROOT, *independent + L"\\CurVer", L""));

    EXPECT_TRUE(KeyExists(HKEY_CLASSES_ROOT, TypeLibVersionKey(m_identity)));

    // The event-source control is registered the same way.
    const std::wstring kvKey = kKvClassKey;
    EXPECT_TRUE(KeyExists(HKEY_CLASSES_ROOT, kvKey + L"\\Control"));
    const auto kvServer = ReadString(HKEY_CLASSES_ROOT, kvKey + L"\\InprocServer32", L"");
    ASSERT_TRUE(kvServer.has_value());
    EXPECT_TRUE(SamePath(m_path, *kvServer));

    ASSERT_EQ(S_OK, m_unregister());
    EXPECT_FALSE(KeyExists(HKEY_CLASSES_ROOT, kvKey));
    EXPECT_FALSE(KeyExists(HKEY_CLASSES_ROOT, classKey));
    EXPECT_FALSE(KeyExists(HKEY_CLASSES_ROOT, *progId));
    EXPECT_FALSE(KeyExists(HKEY_CLASSES_ROOT, *independent));
    EXPECT_FALSE(KeyExists(HKEY_CLASSES_ROOT, TypeLibVersionKey(m_identity)));
}

// The order in which the client checks the module at start-up: every step succeeds and the
// control ends up registered with its type library.
TEST_F(TamriPlayerTest, ModuleCheckSequenceLeavesTheControlRegistered) {
    std::wstring path = m_path;
    EXPECT_EQ(S_OK, RegisterTypeLib(m_library.Get(), &path[0], nullptr));
    EXPECT_EQ(S_OK, UnRegisterTypeLib(m_identity.libid, m_identity.major, m_identity.minor,
                                      m_identity.lcid, m_identity.syskind));
    EXPECT_EQ(S_OK, m_register());
    EXPECT_EQ(S_OK, RegisterTypeLib(m_library.Get(), &path[0], nullptr));

    const auto server =
        ReadString(HKEY_CLASSES_ROOT, std::wstring(kClassKey) + L"\\InprocServer32", L"");
    ASSERT_TRUE(server.has_value());
    EXPECT_TRUE(SamePath(m_path, *server));
    EXPECT_TRUE(KeyExists(HKEY_CLASSES_ROOT, TypeLibVersionKey(m_identity)));
}

// Both controls are made by the module's class factory; other classes are not.
TEST_F(TamriPlayerTest, ClassFactoryMakesBothControlsAndNothingElse) {
    using GetClassObject = HRESULT(WINAPI*)(REFCLSID, REFIID, void**);
    const auto getClassObject = m_module.Export<GetClassObject>("DllGetClassObject");
    ASSERT_NE(nullptr, getClassObject);
    for (const CLSID& clsid : {kClsidTamriPlayer, kClsidKvPlayer}) {
        IClassFactory* factory = nullptr;
        ASSERT_EQ(S_OK,
                  getClassObject(clsid, IID_IClassFactory, reinterpret_cast<void**>(&factory)));
        IUnknown* control = nullptr;
        EXPECT_EQ(
            CLASS_E_NOAGGREGATION,
            factory->CreateInstance(factory, IID_IUnknown, reinterpret_cast<void**>(&control)));
        ASSERT_EQ(S_OK, factory->CreateInstance(nullptr, IID_IOleObject,
                                                reinterpret_cast<void**>(&control)));
        CLSID reported = {};
        IPersist* persist = nullptr;
        ASSERT_EQ(S_OK, control->QueryInterface(IID_IPersist, reinterpret_cast<void**>(&persist)));
        EXPECT_EQ(S_OK, persist->GetClassID(&reported));
        EXPECT_TRUE(IsEqualCLSID(clsid, reported));
        persist->Release();
        EXPECT_EQ(0u, control->Release());
        EXPECT_EQ(0u, factory->Release());
    }
    void* factory = &m_path;
    EXPECT_EQ(CLASS_E_CLASSNOTAVAILABLE,
              getClassObject(m_identity.libid, IID_IClassFactory, &factory));
    EXPECT_EQ(nullptr, factory);
    EXPECT_EQ(E_POINTER, getClassObject(kClsidTamriPlayer, IID_IClassFactory, nullptr));
}

// The event interface and the automation object's interface are in the library with the
// ids the client calls.
TEST_F(TamriPlayerTest, TypeLibraryHoldsTheEventInterfaceAndTheAutomationObject) {
    struct Member {
        const wchar_t* name;
        MEMBERID id;
    };
    const GUID events = {
        0x8821A59D, 0xA115, 0x430B, {0x9F, 0x0D, 0x08, 0x9D, 0xB4, 0xF8, 0xB7, 0xF3}};
    const GUID automation = {
        0x1C43E955, 0xB8C8, 0x4068, {0xAE, 0xEF, 0x74, 0x99, 0x57, 0xCD, 0x04, 0x87}};
    const struct {
        GUID guid;
        std::vector<Member> members;
    } interfaces[] = {
        {events,
         {{L"Command", 208},
          {L"OpenStateChange", 5001},
          {L"PlayStateChange", 5101},
          {L"MousePress", 6510}}},
        {automation,
         {{L"FullScreen", 2},
          {L"PlayState", 15},
          {L"ColourScheme", 22},
          {L"SetText", 130},
          {L"SetOption", 133}}},
    };
    for (const auto& entry : interfaces) {
        Ref<ITypeInfo> info;
        ASSERT_EQ(S_OK, m_library->GetTypeInfoOfGuid(entry.guid, info.Put()));
        for (const Member& member : entry.members) {
            LPOLESTR name = const_cast<LPOLESTR>(member.name);
            MEMBERID id = 0;
            ASSERT_EQ(S_OK, info->GetIDsOfNames(&name, 1, &id)) << member.name;
            EXPECT_EQ(member.id, id) << member.name;
        }
    }
}

}  // namespace
