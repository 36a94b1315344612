// The stand-in modules as they lie in the program folder: each loads from its full path
// and is the stand-in (not a library of the same name from elsewhere), carries its version
// information, and the self-registering ones write their key and take it away again.

#include <gtest/gtest.h>
#include <windows.h>

#include <cwchar>
#include <ostream>
#include <string>
#include <vector>

#include "StandInTestSupport_win.h"

namespace {

using namespace standin_test;

// One row of the load and version tests: name becomes the test name suffix, file is looked up in
// the program folder, standInName is what the PelboStandIn export must return, and product is the
// expected ProductName string.
struct ModuleCase {
    const char* name;
    const wchar_t* file;
    const wchar_t* standInName;
    const wchar_t* product;
};

// Each entry produces one instance of both StandInModuleTest tests, named through CaseName after
// its name field.
const ModuleCase kModules[] = {
    {"TamriPlayer", L"TamriPlayer.ocx", L"TamriPlayer", L"TamriPlayer"},
    {"Quenz_Tamri", L"Quenz_Tamri.dll", L"Quenz_Tamri", L"Quenz_Tamri"},
    // Wine has a builtin d3dx9_30 without this export: finding it proves the file loaded.
    {"d3dx9_30", L"d3dx9_30.dll", L"d3dx9_30", L"D3DX9"},
    {"VEZiz", L"VEZiz.dll", L"VEZiz", L"VEZiz"},
};

// Uses the case's name field as the parameter suffix, giving names like
// ProgramFolder/StandInModuleTest.CarriesVersionInformation/VEZiz; gtest requires these suffixes
// to be unique and made only of letters, digits and underscores.
template <typename Case>
std::string CaseName(const testing::TestParamInfo<Case>& param) {
    return param.param.name;
}

// Lets gtest print a failing parameter by its name instead of as raw bytes.
void PrintTo(const ModuleCase& c, std::ostream* os) { *os << c.name; }

class StandInModuleTest : public testing::TestWithParam<ModuleCase> {};

TEST_P(StandInModuleTest, LoadsFromTheProgramFolderAsTheStandIn) {
    const std::wstring path = ProgramFolder() + GetParam().file;
    Module module(path);
    ASSERT_NE(nullptr, module.Get()) << "LoadLibraryW failed, error " << GetLastError();
    // SamePath ignores case, so only a different folder or file name fails here.
    EXPECT_TRUE(SamePath(path, module.FileName()));
    const auto standIn = module.Export<StandInName>("PelboStandIn");
    ASSERT_NE(nullptr, standIn);
    EXPECT_STREQ(GetParam().standInName, standIn());
}

// Reads one string from the version resource: the first translation pair picks the block, so
// language 0x0409 with code page 0x04b0 gives the query \StringFileInfo\040904b0\CompanyName.
std::wstring VersionString(const std::vector<BYTE>& data, const std::wstring& name) {
    struct Translation {
        WORD language;
        WORD codePage;
    };
    Translation* translation = nullptr;
    UINT size = 0;
    // A missing Translation entry, or one too short for a single pair, returns a placeholder text,
    // so the EXPECT_EQ shows what is missing instead of dereferencing a null pointer.
    if (!VerQueryValueW(data.data(), L"\\VarFileInfo\\Translation",
                        reinterpret_cast<void**>(&translation), &size) ||
        size < sizeof(Translation)) {
        return L"<no translation>";
    }
    wchar_t block[64] = {};
    // %04x pads each WORD to four hex digits, so the prefix is always 25 characters plus the
    // terminator, well within the 64-character buffer.
    std::swprintf(block, 64, L"\\StringFileInfo\\%04x%04x\\", translation->language,
                  translation->codePage);
    wchar_t* value = nullptr;
    if (!VerQueryValueW(data.data(), (block + name).c_str(), reinterpret_cast<void**>(&value),
                        &size)) {
        return L"<missing>";
    }
    // value points into data; the returned wstring copies the text before data goes out of scope.
    return value;
}

// Reads the whole version resource into a buffer of the size Windows reports, then checks the
// fixed part and four strings of the first translation.
TEST_P(StandInModuleTest, CarriesVersionInformation) {
    const std::wstring path = ProgramFolder() + GetParam().file;
    DWORD handle = 0;
    const DWORD size = GetFileVersionInfoSizeW(path.c_str(), &handle);
    ASSERT_NE(0u, size) << "error " << GetLastError();
    std::vector<BYTE> data(size);
    ASSERT_TRUE(GetFileVersionInfoW(path.c_str(), 0, size, data.data()));

    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT fixedSize = 0;
    ASSERT_TRUE(VerQueryValueW(data.data(), L"\\", reinterpret_cast<void**>(&fixed), &fixedSize));
    EXPECT_EQ(0x00010000u, fixed->dwFileVersionMS);
    EXPECT_EQ(0u, fixed->dwFileVersionLS);

    EXPECT_EQ(L"Orvex", VersionString(data, L"CompanyName"));
    EXPECT_EQ(GetParam().product, VersionString(data, L"ProductName"));
    EXPECT_EQ(L"1.0.0.0", VersionString(data, L"FileVersion"));
    EXPECT_EQ(GetParam().file, VersionString(data, L"OriginalFilename"));
}

INSTANTIATE_TEST_SUITE_P(ProgramFolder, StandInModuleTest, testing::ValuesIn(kModules),
                         CaseName<ModuleCase>);

struct RegistrationCase {
    const char* name;
    const wchar_t* file;
    const wchar_t* ownKey;     // removed with everything below it on unregistering
    const wchar_t* pathKey;    // the key whose value names the module file
    const wchar_t* pathValue;  // empty: the default value
};

// An empty pathValue reads the default value through ReadString; in the first row the path key
// lies below the own key, in the other two rows both are the same key.
const RegistrationCase kRegistrations[] = {
    {"TamriPlayer", L"TamriPlayer.ocx", L"CLSID\\{C728DAB8-FDF5-4CD7-89DD-879D25794C77}",
     L"CLSID\\{C728DAB8-FDF5-4CD7-89DD-879D25794C77}\\InprocServer32", L""},
    {"Quenz_Tamri", L"Quenz_Tamri.dll", L"Quenz_Tamri.Engine", L"Quenz_Tamri.Engine", L"Module"},
    {"d3dx9_30", L"d3dx9_30.dll", L"PelboTamrix.D3DX9_30", L"PelboTamrix.D3DX9_30", L"Module"},
};

void PrintTo(const RegistrationCase& c, std::ostream* os) { *os << c.name; }

// Loads the module with a private classes root of its own.
class SelfRegistrationTest : public testing::TestWithParam<RegistrationCase> {
protected:
    // Because m_classes is declared before m_module, the override is already active when the
    // module loads, so DllRegisterServer writes into the private key rather than the real classes
    // root.
    void SetUp() override {
        ASSERT_TRUE(m_classes.Active());
        ASSERT_NE(nullptr, m_module.Get()) << "LoadLibraryW failed, error " << GetLastError();
        m_register = m_module.Export<EntryPoint>("DllRegisterServer");
        m_unregister = m_module.Export<EntryPoint>("DllUnregisterServer");
        ASSERT_NE(nullptr, m_register);
        ASSERT_NE(nullptr, m_unregister);
    }

    // Members are destroyed in reverse order, so the module is freed before the override is undone
    // and the private key deleted.
    PrivateClassesRoot m_classes;
    const std::wstring m_path = ProgramFolder() + GetParam().file;
    Module m_module{m_path};
    EntryPoint m_register = nullptr;
    EntryPoint m_unregister = nullptr;
};

// Both entry points run on the same loaded module; the read goes through HKEY_CLASSES_ROOT, which
// the override maps to the private key.
TEST_P(SelfRegistrationTest, RegisterNamesTheModuleFileAndUnregisterRemovesTheKey) {
    const RegistrationCase& c = GetParam();
    ASSERT_EQ(S_OK, m_register());
    const auto registered = ReadString(HKEY_CLASSES_ROOT, c.pathKey, c.pathValue);
    ASSERT_TRUE(registered.has_value());
    EXPECT_TRUE(SamePath(m_path, *registered))
        << "registered: " << testing::PrintToString(*registered);

    ASSERT_EQ(S_OK, m_unregister());
    EXPECT_FALSE(KeyExists(HKEY_CLASSES_ROOT, c.ownKey));
}

// Unregistering twice from a clean root is expected to succeed both times, so a missing key must
// count as already removed.
TEST_P(SelfRegistrationTest, UnregisterWithNothingRegisteredSucceeds) {
    ASSERT_EQ(S_OK, m_unregister());
    EXPECT_EQ(S_OK, m_unregister());
    EXPECT_FALSE(KeyExists(HKEY_CLASSES_ROOT, GetParam().ownKey));
}

INSTANTIATE_TEST_SUITE_P(ProgramFolder, SelfRegistrationTest, testing::ValuesIn(kRegistrations),
                         CaseName<RegistrationCase>);

}  // namespace
