// The contract cases against the in-memory fakes.

#include <gtest/gtest.h>

#include "platform/fakes/FakeProfileFiles.h"
#include "platform/fakes/FakeRegistry.h"
#include "platform/tests/ProfileFilesContract.h"
#include "platform/tests/RegistryContract.h"

namespace platform::contract {
namespace {

class FakeRegistryContract : public ::testing::TestWithParam<RegistryCase> {};

// Runs each registry contract case on a fresh fake under one test key path. It then requires that
// the case left no key handle open.
TEST_P(FakeRegistryContract, Holds) {
    FakeRegistry registry;
    GetParam().run(registry, L"Software\\PelboTest\\Contract");
    EXPECT_EQ(registry.OpenKeyCount(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Cases, FakeRegistryContract, ::testing::ValuesIn(RegistryCases()),
                         CaseName());

// Touches no real file: PathOf only builds a name, and the byte reads and writes go into the same
// FakeProfileFiles store the contract case runs against.
class FakeScratch final : public ProfileScratch {
public:
    explicit FakeScratch(FakeProfileFiles& profiles) : m_profiles(profiles) {}
    std::wstring PathOf(const std::wstring& fileName) override {
        return L"C:\\Scratch\\" + fileName;
    }
    std::optional<std::vector<uint8_t>> ReadBytes(const std::wstring& path) override {
        return m_profiles.FileBytes(path);
    }
    void WriteBytes(const std::wstring& path, const std::vector<uint8_t>& bytes) override {
        m_profiles.PutFile(path, bytes);
    }
    std::optional<std::vector<uint8_t>> AnsiBytes(const std::wstring& text) override {
        return FakeProfileFiles::AnsiBytes(text);
    }

private:
    FakeProfileFiles& m_profiles;
};

class FakeProfileContract : public ::testing::TestWithParam<ProfileCase> {};

// Each case gets its own empty profile store, so files written by one case never show up in
// another.
TEST_P(FakeProfileContract, Holds) {
    FakeProfileFiles profiles;
    FakeScratch scratch(profiles);
    GetParam().run(profiles, scratch);
}

INSTANTIATE_TEST_SUITE_P(Cases, FakeProfileContract, ::testing::ValuesIn(ProfileCases()),
                         CaseName());

}  // namespace
}  // namespace platform::contract
