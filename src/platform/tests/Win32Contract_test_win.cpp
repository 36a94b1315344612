// The contract cases against the Win32 registry and profile functions, in a private
// scratch area: a key below HKCU\Software\PelboTest and a folder in the temp folder, both
// removed afterwards.

#include <windows.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/Handle_win.h"
#include "platform/Win32Platform_win.h"
#include "platform/tests/ProfileFilesContract.h"
#include "platform/tests/RegistryContract.h"

namespace platform::contract {
namespace {

// The shared parent of every run's scratch key under HKEY_CURRENT_USER.
constexpr const wchar_t* kTestRoot = L"Software\\PelboTest";

// Unique within the machine, so that runs side by side never meet.
std::wstring ScratchName() {
    // Increments for each scratch name in this process; the process id keeps the names of
    // concurrent processes apart.
    static unsigned counter = 0;
    return L"Contract-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
           std::to_wstring(++counter);
}

class Win32RegistryContract : public ::testing::TestWithParam<RegistryCase> {
protected:
    // Only the path is built here; the key itself is left missing, as the cases require at their
    // start.
    void SetUp() override { m_scratchKey = std::wstring(kTestRoot) + L"\\" + ScratchName(); }
    void TearDown() override {
        // Removes whatever the case created below its scratch key, whether the case passed or
        // failed.
        RegDeleteTreeW(HKEY_CURRENT_USER, m_scratchKey.c_str());
        // Fails while another run still has its key there, which is what we want.
        RegDeleteKeyW(HKEY_CURRENT_USER, kTestRoot);
    }

    // Each test gets its own registry object, made when the fixture is constructed.
    std::unique_ptr<IRegistry> m_registry = MakeWin32Registry();
    std::wstring m_scratchKey;
};

TEST_P(Win32RegistryContract, Holds) { GetParam().run(*m_registry, m_scratchKey); }

INSTANTIATE_TEST_SUITE_P(Cases, Win32RegistryContract, ::testing::ValuesIn(RegistryCases()),
                         CaseName());

// Gives each profile case an empty folder in the temp folder, named "Pelbo" plus a scratch name,
// holding only plain files.
class TempFolderScratch final : public ProfileScratch {
public:
    TempFolderScratch() {
        wchar_t temp[MAX_PATH + 1] = {};
        // `length` counts the characters copied, without the null; the returned temp path ends in
        // a backslash, so the name is appended directly.
        DWORD length = GetTempPathW(MAX_PATH + 1, temp);
        m_folder = std::wstring(temp, length) + L"Pelbo" + ScratchName();
        // Checked by the test before the case runs, so a case never runs without its folder.
        m_created = CreateDirectoryW(m_folder.c_str(), nullptr) != FALSE;
    }
    // Deletes only top-level files and then the folder; RemoveDirectoryW fails on a folder that is
    // not empty.
    ~TempFolderScratch() override {
        WIN32_FIND_DATAW found;
        UniqueFindHandle find(FindFirstFileW((m_folder + L"\\*").c_str(), &found));
        if (find) {
            do {
                std::wstring name = found.cFileName;
                if (name != L"." && name != L"..") DeleteFileW((m_folder + L"\\" + name).c_str());
            } while (FindNextFileW(find.Get(), &found));
        }
        // Closes the search handle before the folder is removed.
        find.Reset();
        RemoveDirectoryW(m_folder.c_str());
    }

    bool Created() const { return m_created; }

    std::wstring PathOf(const std::wstring& fileName) override {
        return m_folder + L"\\" + fileName;
    }

    // A file that cannot be opened reads as none. An empty file yields an empty vector, which is
    // different from none.
    std::optional<std::vector<uint8_t>> ReadBytes(const std::wstring& path) override {
        UniqueFileHandle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                          OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!file) return std::nullopt;
        std::vector<uint8_t> bytes;
        uint8_t chunk[4096];
        DWORD read = 0;
        // Reads 4096-byte chunks until ReadFile fails or returns 0 bytes at end of file.
        while (ReadFile(file.Get(), chunk, sizeof chunk, &read, nullptr) && read > 0) {
            bytes.insert(bytes.end(), chunk, chunk + read);
        }
        return bytes;
    }

    void WriteBytes(const std::wstring& path, const std::vector<uint8_t>& bytes) override {
        // CREATE_ALWAYS replaces any existing file, so the bytes on disk are exactly `bytes`.
        UniqueFileHandle file(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                          FILE_ATTRIBUTE_NORMAL, nullptr));
        // An ASSERT here returns from this helper only; the case goes on, but the failure is
        // recorded.
        ASSERT_TRUE(file) << "cannot create a scratch file";
        DWORD written = 0;
        ASSERT_TRUE(WriteFile(file.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written,
                              nullptr));
        ASSERT_EQ(written, bytes.size());
    }

    std::optional<std::vector<uint8_t>> AnsiBytes(const std::wstring& text) override {
        // Handled up front because WideCharToMultiByte fails on a zero-length input.
        if (text.empty()) return std::vector<uint8_t>();
        // An explicit length keeps the terminator out of the converted bytes.
        const int units = static_cast<int>(text.size());
        int length =
            WideCharToMultiByte(CP_ACP, 0, text.data(), units, nullptr, 0, nullptr, nullptr);
        if (length <= 0) return std::nullopt;
        std::string narrow(static_cast<std::size_t>(length), '\0');
        WideCharToMultiByte(CP_ACP, 0, text.data(), units, &narrow[0], length, nullptr, nullptr);
        // A character the code page lacks comes out as a default or best-fit one.
        int back = MultiByteToWideChar(CP_ACP, 0, narrow.data(), length, nullptr, 0);
        std::wstring wide(static_cast<std::size_t>(back), L'\0');
        if (back > 0) MultiByteToWideChar(CP_ACP, 0, narrow.data(), length, &wide[0], back);
        // A round trip that changes the text means the code page cannot hold it, and the caller
        // gets none.
        if (wide != text) return std::nullopt;
        return std::vector<uint8_t>(narrow.begin(), narrow.end());
    }

private:
    std::wstring m_folder;
    bool m_created = false;
};

class Win32ProfileContract : public ::testing::TestWithParam<ProfileCase> {};

// Each case gets a fresh profile store and a fresh folder; the folder is removed when `scratch`
// leaves scope after the case.
TEST_P(Win32ProfileContract, Holds) {
    std::unique_ptr<IProfileFiles> profiles = MakeWin32ProfileFiles();
    TempFolderScratch scratch;
    ASSERT_TRUE(scratch.Created());
    GetParam().run(*profiles, scratch);
}

INSTANTIATE_TEST_SUITE_P(Cases, Win32ProfileContract, ::testing::ValuesIn(ProfileCases()),
                         CaseName());

}  // namespace
}  // namespace platform::contract
