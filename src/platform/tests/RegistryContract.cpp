/*
 * Defines the registry contract as sixteen case functions, and RegistryCases hands them out in one
 * static table keyed by name. Each case gets an IRegistry and a scratch key path under the current
 * user's root. Keys are made with Create and wrapped in OpenKey, so every handle is closed when a
 * case ends, even after a failed ASSERT. Values are read back through Query with an explicit byte
 * capacity. Open only reports a status and closes whatever key it got, so it can probe whether a
 * key exists, or can be opened for an access, without leaking. Strings cross the interface as
 * ToRegString/FromRegString bytes, and DWORDs as little-endian bytes from Dword.
 */
#include "platform/tests/RegistryContract.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/Text.h"

namespace platform::contract {

namespace {

// Every case works under the current user's root, which is where the driver's scratch key lives.
constexpr RegRoot kUser = RegRoot::CurrentUser;
// Eighteen BMP characters, full-width punctuation included, so each takes one UTF-16 unit and the
// stored string is (18 + 1) * 2 = 38 bytes.
const std::wstring kChinese = L"更新配置失败，请使用管理员身份运行！";

// An open key that closes itself, so that a failing case leaks nothing.
class OpenKey {
public:
    // The key may be null after a failed Create, and the destructor then closes nothing.
    OpenKey(IRegistry& registry, RegKey key) : m_registry(registry), m_key(key) {}
    ~OpenKey() {
        if (m_key) m_registry.CloseKey(m_key);
    }
    // Copying is refused so that one handle can never be closed twice.
    OpenKey(const OpenKey&) = delete;
    OpenKey& operator=(const OpenKey&) = delete;
    RegKey Get() const { return m_key; }

private:
    IRegistry& m_registry;
    RegKey m_key;
};

// Uses EXPECT rather than ASSERT, because gtest's ASSERT macros only work in functions returning
// void; on failure it returns a null key and the case's later calls fail instead.
RegKey Create(IRegistry& registry, const std::wstring& path) {
    RegKey key = nullptr;
    EXPECT_EQ(registry.CreateKey(kUser, path, &key), kRegOk) << "creating the key";
    EXPECT_NE(key, nullptr);
    return key;
}

// A probe: the key it opens, if any, is closed at once and only the status reaches the caller.
RegStatus Open(IRegistry& registry, const std::wstring& path, RegAccess access) {
    RegKey key = nullptr;
    RegStatus status = registry.OpenKey(kUser, path, access, &key);
    if (status != kRegOk) {
        // The contract requires a failed open to leave the out key untouched at null.
        EXPECT_EQ(key, nullptr) << "a failed open hands out no key";
    }
    if (key) registry.CloseKey(key);
    return status;
}

// Little-endian order, so 0x12345678 becomes {0x78, 0x56, 0x34, 0x12}, the byte layout of a stored
// DWORD.
std::vector<uint8_t> Dword(uint32_t value) {
    return {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
            static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 24)};
}

// The value's bytes read with room for `capacity` bytes, or the failure status.
struct Read {
    RegStatus status = kRegOk;
    uint32_t type = kRegNone;
    std::vector<uint8_t> data;
};

// `capacity` is the buffer size in bytes handed to QueryValue; `data` holds whatever bytes the
// store returned.
Read Query(IRegistry& registry, RegKey key, const std::wstring& name, std::size_t capacity) {
    Read read;
    read.status = registry.QueryValue(key, name, capacity, &read.type, &read.data);
    return read;
}

// 258 ASCII units plus one CJK unit make 259 units; with the terminator that is 260 units, or
// exactly 520 bytes, so the buffer fits with no room to spare.
void StringOf259UnitsFitsA520ByteBuffer(IRegistry& registry, const std::wstring& base) {
    OpenKey key(registry, Create(registry, base));
    const std::wstring text = std::wstring(258, L'n') + L"尾";
    // Guards the arithmetic above: the count must be in UTF-16 units, whatever the width of
    // wchar_t.
    ASSERT_EQ(Utf16Length(text), 259u);
    ASSERT_EQ(registry.SetValue(key.Get(), L"Note", kRegSz, ToRegString(text)), kRegOk);

    Read read = Query(registry, key.Get(), L"Note", 520);
    ASSERT_EQ(read.status, kRegOk);
    EXPECT_EQ(read.type, kRegSz);
    // The size is the full 520, so the terminator is returned as part of the value's data.
    EXPECT_EQ(read.data.size(), 520u);
    EXPECT_EQ(FromRegString(read.data), text);
}

// 260 units plus the terminator make 261 units, or 522 bytes: 520 is two bytes short and must
// fail, and 522 must succeed.
void StringOf260UnitsNeedsMoreDataAndLeavesTheBufferAlone(IRegistry& registry,
                                                          const std::wstring& base) {
    OpenKey key(registry, Create(registry, base));
    ASSERT_EQ(registry.SetValue(key.Get(), L"Note", kRegSz, ToRegString(std::wstring(260, L'n'))),
              kRegOk);

    // Sentinel bytes show that a too-small query leaves the caller's buffer as it was, rather than
    // truncating into it.
    std::vector<uint8_t> data = {1, 2, 3};
    uint32_t type = kRegNone;
    EXPECT_EQ(registry.QueryValue(key.Get(), L"Note", 520, &type, &data), kRegMoreData);
    EXPECT_EQ(data, (std::vector<uint8_t>{1, 2, 3}));
    EXPECT_EQ(Query(registry, key.Get(), L"Note", 522).status, kRegOk);
}

void DwordIsFourBytesAndNeedsRoomForFour(IRegistry& registry, const std::wstring& base) {
    OpenKey key(registry, Create(registry, base));
    ASSERT_EQ(registry.SetValue(key.Get(), L"CloseAction", kRegDword, Dword(0x12345678)), kRegOk);

    Read read = Query(registry, key.Get(), L"CloseAction", 4);
    ASSERT_EQ(read.status, kRegOk);
    EXPECT_EQ(read.type, kRegDword);
    EXPECT_EQ(read.data, Dword(0x12345678));
    // One byte short of a DWORD fails with kRegMoreData, in the same way as a short string.
    EXPECT_EQ(Query(registry, key.Get(), L"CloseAction", 3).status, kRegMoreData);
}

// Writing "SKIN" must overwrite "Skin" rather than add a second value, and a mixed-case delete
// must remove it.
void ValueNamesIgnoreCase(IRegistry& registry, const std::wstring& base) {
    OpenKey key(registry, Create(registry, base));
    ASSERT_EQ(registry.SetValue(key.Get(), L"Skin", kRegDword, Dword(2)), kRegOk);
    EXPECT_EQ(Query(registry, key.Get(), L"skin", 4).data, Dword(2));

    ASSERT_EQ(registry.SetValue(key.Get(), L"SKIN", kRegDword, Dword(3)), kRegOk);
    EXPECT_EQ(Query(registry, key.Get(), L"Skin", 4).data, Dword(3));

    EXPECT_EQ(registry.DeleteValue(key.Get(), L"sKiN"), kRegOk);
    EXPECT_EQ(Query(registry, key.Get(), L"skin", 4).status, kRegFileNotFound);
}

void KeyPathsIgnoreCaseAndTrailingBackslashes(IRegistry& registry, const std::wstring& base) {
    // `created` stays open while the same key is opened twice more under other spellings.
    OpenKey created(registry, Create(registry, base + L"\\Config\\Skin\\"));
    EXPECT_EQ(Open(registry, base + L"\\CONFIG\\skin", RegAccess::Read), kRegOk);
    EXPECT_EQ(Open(registry, base + L"\\config\\SKIN\\", RegAccess::AllAccess), kRegOk);
}

// SetupInfo does not exist yet, so Create must build the parent too. Creating the same path again
// must open the key and keep its values.
void CreateKeyMakesMissingParentsAndKeepsExistingValues(IRegistry& registry,
                                                        const std::wstring& base) {
    {
        // The block closes the key before the parent is probed and the path is created again.
        OpenKey key(registry, Create(registry, base + L"\\SetupInfo\\main.exe"));
        ASSERT_EQ(registry.SetValue(key.Get(), L"Force", kRegDword, Dword(1)), kRegOk);
    }
    EXPECT_EQ(Open(registry, base + L"\\SetupInfo", RegAccess::Read), kRegOk);

    OpenKey again(registry, Create(registry, base + L"\\SetupInfo\\main.exe"));
    EXPECT_EQ(Query(registry, again.Get(), L"Force", 4).data, Dword(1));
}

// The scratch key itself is missing when a case starts, so even the base path must fail, as must a
// deeper path with a trailing backslash.
void MissingKeyFailsWithFileNotFound(IRegistry& registry, const std::wstring& base) {
    EXPECT_EQ(Open(registry, base, RegAccess::Read), kRegFileNotFound);
    EXPECT_EQ(Open(registry, base + L"\\Config\\Other\\", RegAccess::AllAccess), kRegFileNotFound);
}

void MissingValueFailsWithFileNotFound(IRegistry& registry, const std::wstring& base) {
    OpenKey key(registry, Create(registry, base));
    EXPECT_EQ(Query(registry, key.Get(), L"FirstRun", 4).status, kRegFileNotFound);
    // Deleting a missing value reports the same status as reading it.
    EXPECT_EQ(registry.DeleteValue(key.Get(), L"FirstRun"), kRegFileNotFound);
}

void DeletedValueIsGoneAndOthersStay(IRegistry& registry, const std::wstring& base) {
    OpenKey key(registry, Create(registry, base));
    ASSERT_EQ(registry.SetValue(key.Get(), L"ClearCache", kRegDword, Dword(1)), kRegOk);
    ASSERT_EQ(registry.SetValue(key.Get(), L"FirstRun", kRegDword, Dword(1)), kRegOk);

    EXPECT_EQ(registry.DeleteValue(key.Get(), L"ClearCache"), kRegOk);
    EXPECT_EQ(Query(registry, key.Get(), L"ClearCache", 4).status, kRegFileNotFound);
    EXPECT_EQ(Query(registry, key.Get(), L"FirstRun", 4).status, kRegOk);
}

// Builds Upd with a default value, a grandchild pkg\part holding a value, and a sibling SetupInfo.
// The block closes every handle before the tree is deleted.
void DeleteTreeRemovesTheKeyAndEverythingBelowIt(IRegistry& registry, const std::wstring& base) {
    {
        OpenKey upd(registry, Create(registry, base + L"\\Upd"));
        ASSERT_EQ(registry.SetValue(upd.Get(), L"", kRegSz, ToRegString(L"1.2.3")), kRegOk);
        OpenKey file(registry, Create(registry, base + L"\\Upd\\pkg\\part"));
        ASSERT_EQ(registry.SetValue(file.Get(), L"UpdFileBytes", kRegDword, Dword(10)), kRegOk);
        OpenKey keep(registry, Create(registry, base + L"\\SetupInfo"));
    }
    // Given in lowercase with a trailing backslash, so tree deletion follows the same path
    // matching as opening.
    EXPECT_EQ(registry.DeleteTree(kUser, base + L"\\upd\\"), kRegOk);
    EXPECT_EQ(Open(registry, base + L"\\Upd", RegAccess::Read), kRegFileNotFound);
    EXPECT_EQ(Open(registry, base + L"\\Upd\\pkg\\part", RegAccess::Read), kRegFileNotFound);
    EXPECT_EQ(Open(registry, base + L"\\SetupInfo", RegAccess::Read), kRegOk);
    // A second delete of the now-missing tree reports kRegFileNotFound.
    EXPECT_EQ(registry.DeleteTree(kUser, base + L"\\Upd"), kRegFileNotFound);
}

// Both the key name and the value name are CJK, as well as the data.
void ChineseNamesAndTextRoundTrip(IRegistry& registry, const std::wstring& base) {
    OpenKey key(registry, Create(registry, base + L"\\配置"));
    ASSERT_EQ(registry.SetValue(key.Get(), L"说明", kRegSz, ToRegString(kChinese)), kRegOk);

    Read read = Query(registry, key.Get(), L"说明", 520);
    ASSERT_EQ(read.status, kRegOk);
    EXPECT_EQ(FromRegString(read.data), kChinese);
    // 38 bytes for kChinese: nothing beyond the one terminator is stored.
    EXPECT_EQ(read.data.size(), (kChinese.size() + 1) * 2);
}

// The value is written through a key from Create, then the key is reopened read-only. Writes and
// deletes must both be denied, and the value must stay 1.
void KeyOpenedForReadingRefusesWrites(IRegistry& registry, const std::wstring& base) {
    {
        OpenKey key(registry, Create(registry, base));
        ASSERT_EQ(registry.SetValue(key.Get(), L"UpgradePopup", kRegDword, Dword(1)), kRegOk);
    }
    RegKey opened = nullptr;
    ASSERT_EQ(registry.OpenKey(kUser, base, RegAccess::Read, &opened), kRegOk);
    OpenKey key(registry, opened);
    EXPECT_EQ(registry.SetValue(key.Get(), L"UpgradePopup", kRegDword, Dword(0)), kRegAccessDenied);
    EXPECT_EQ(registry.DeleteValue(key.Get(), L"UpgradePopup"), kRegAccessDenied);
    EXPECT_EQ(Query(registry, key.Get(), L"UpgradePopup", 4).data, Dword(1));
}

void DefaultValueHasTheEmptyName(IRegistry& registry, const std::wstring& base) {
    OpenKey key(registry, Create(registry, base));
    ASSERT_EQ(registry.SetValue(key.Get(), L"", kRegSz, ToRegString(L"2.0.1")), kRegOk);
    EXPECT_EQ(FromRegString(Query(registry, key.Get(), L"", 520).data), L"2.0.1");
    // The empty name is its own value, not an alias for some named one.
    EXPECT_EQ(Query(registry, key.Get(), L"Version", 520).status, kRegFileNotFound);
}

// A zero-length binary value must read back with a zero-byte buffer as success, not as
// kRegMoreData.
void EmptyValueFitsAnEmptyBuffer(IRegistry& registry, const std::wstring& base) {
    OpenKey key(registry, Create(registry, base));
    ASSERT_EQ(registry.SetValue(key.Get(), L"Flag", kRegBinary, {}), kRegOk);
    Read read = Query(registry, key.Get(), L"Flag", 0);
    ASSERT_EQ(read.status, kRegOk);
    EXPECT_EQ(read.type, kRegBinary);
    EXPECT_TRUE(read.data.empty());
}

// The third child's name is 64 characters long, and a capacity of 64 cannot hold it; its index
// still counts. Names come back with their stored case.
void SubKeysEnumerateWithTheirSpellingUntilNoMoreItems(IRegistry& registry,
                                                       const std::wstring& base) {
    { OpenKey child(registry, Create(registry, base + L"\\main.exe")); }
    { OpenKey child(registry, Create(registry, base + L"\\Resource.exe")); }
    { OpenKey child(registry, Create(registry, base + L"\\" + std::wstring(64, L'x'))); }
    // Create on an existing key opens it.
    OpenKey key(registry, Create(registry, base));
    std::vector<std::wstring> names;
    uint32_t index = 0;
    std::wstring name;
    RegStatus status = kRegOk;
    // The bound of 10 ends the loop even if a store never reports kRegNoMoreItems.
    for (; index < 10; ++index) {
        status = registry.EnumSubKey(key.Get(), index, 64, &name);
        if (status == kRegNoMoreItems) break;
        if (status == kRegOk) names.push_back(name);
    }
    // Indices 0 to 2 are taken by the three children, so the loop stops at 3.
    EXPECT_EQ(index, 3u) << "the long name still takes its index";
    // Enumeration order is not part of the contract. The sort is ordinal, so 'R' (0x52) sorts
    // before 'm' (0x6D).
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::wstring>{L"Resource.exe", L"main.exe"}));
}

void DeleteKeyRemovesOnlyAKeyWithoutSubkeys(IRegistry& registry, const std::wstring& base) {
    {
        OpenKey child(registry, Create(registry, base + L"\\dll.exe"));
        ASSERT_EQ(registry.SetValue(child.Get(), L"Path", kRegSz, ToRegString(L"C:\\a.exe")),
                  kRegOk);
    }
    // A key with a subkey must not be deletable; any failure status passes, and the child must
    // survive.
    EXPECT_NE(registry.DeleteKey(kUser, base), kRegOk);
    EXPECT_EQ(Open(registry, base + L"\\dll.exe", RegAccess::Read), kRegOk);
    // Once the child is removed, the now-empty parent can be deleted.
    EXPECT_EQ(registry.DeleteKey(kUser, base + L"\\dll.exe"), kRegOk);
    EXPECT_EQ(registry.DeleteKey(kUser, base), kRegOk);
    EXPECT_EQ(Open(registry, base, RegAccess::Read), kRegFileNotFound);
}

}  // namespace

// Built once on first use. Each name doubles as the gtest parameter name through PrintTo.
const std::vector<RegistryCase>& RegistryCases() {
    static const std::vector<RegistryCase> cases = {
        {"StringOf259UnitsFitsA520ByteBuffer", StringOf259UnitsFitsA520ByteBuffer},
        {"StringOf260UnitsNeedsMoreDataAndLeavesTheBufferAlone",
         StringOf260UnitsNeedsMoreDataAndLeavesTheBufferAlone},
        {"DwordIsFourBytesAndNeedsRoomForFour", DwordIsFourBytesAndNeedsRoomForFour},
        {"ValueNamesIgnoreCase", ValueNamesIgnoreCase},
        {"KeyPathsIgnoreCaseAndTrailingBackslashes", KeyPathsIgnoreCaseAndTrailingBackslashes},
        {"CreateKeyMakesMissingParentsAndKeepsExistingValues",
         CreateKeyMakesMissingParentsAndKeepsExistingValues},
        {"MissingKeyFailsWithFileNotFound", MissingKeyFailsWithFileNotFound},
        {"MissingValueFailsWithFileNotFound", MissingValueFailsWithFileNotFound},
        {"DeletedValueIsGoneAndOthersStay", DeletedValueIsGoneAndOthersStay},
        {"DeleteTreeRemovesTheKeyAndEverythingBelowIt",
         DeleteTreeRemovesTheKeyAndEverythingBelowIt},
        {"ChineseNamesAndTextRoundTrip", ChineseNamesAndTextRoundTrip},
        {"KeyOpenedForReadingRefusesWrites", KeyOpenedForReadingRefusesWrites},
        {"DefaultValueHasTheEmptyName", DefaultValueHasTheEmptyName},
        {"EmptyValueFitsAnEmptyBuffer", EmptyValueFitsAnEmptyBuffer},
        {"SubKeysEnumerateWithTheirSpellingUntilNoMoreItems",
         SubKeysEnumerateWithTheirSpellingUntilNoMoreItems},
        {"DeleteKeyRemovesOnlyAKeyWithoutSubkeys", DeleteKeyRemovesOnlyAKeyWithoutSubkeys},
    };
    return cases;
}

}  // namespace platform::contract
