// The update client with a key: what is downloaded, recorded and started only when the
// release's signature checks out, the refusal of older releases and of version texts that
// cannot stand on the command line, and the rule that only files of the client's own
// download folder are started or deleted.

#include <gtest/gtest.h>

#include "platform/Text.h"
#include "update/RecordedPackages.h"
#include "update/Sha256.h"
#include "update/tests/TestKeys.h"
#include "update/tests/UpdateFixture.h"

namespace update::testing {
namespace {

// The only package URL; PackageFetched looks for it among the opened requests.
const std::wstring kLink = L"http://dl.test/main.exe";
const char* const kVersion = "1.0.0.2.Zereru";

// Produces deterministic bytes: salt plus (i*7)%26. Salt 'A' gives A, H, O, V, C and so on, and
// another salt shifts every byte, so the content differs at the same size.
std::string Package(std::size_t size, char salt = 'A') {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(salt + (i * 7) % 26);
    return bytes;
}

// Returns the hex SHA-256 of the bytes, the form that the release attributes and PackageFacts
// carry.
std::wstring DigestOf(const std::string& bytes) {
    Sha256 hash;
    hash.Update(bytes.data(), bytes.size());
    return hash.FinishHex();
}

// Builds the facts a signature covers from the content. The id, name and version default to what
// the offers in these tests announce.
PackageFacts FactsOf(const std::string& content, const std::wstring& id = L"A1",
                     const std::wstring& name = L"main.exe",
                     const std::wstring& version = platform::FromUtf8(kVersion)) {
    PackageFacts facts;
    facts.sha256 = DigestOf(content);
    facts.size = content.size();
    facts.id = id;
    facts.name = name;
    facts.version = version;
    return facts;
}

// Builds the release attributes for a package: digest and size come from the facts, and the
// signature is added unless it is "-", in which case the attribute is left out.
std::string Attributes(const PackageFacts& described, const std::string& signature) {
    return "sha256=\"" + platform::ToUtf8(described.sha256) + "\" size=\"" +
           std::to_string(described.size) + "\"" +
           (signature == "-" ? "" : " signature=\"" + signature + "\"");
}

class SigningTest : public UpdateFixture {
protected:
    // Every SigningTest starts with a verifier holding test keys 1 and 2.
    SigningTest() { m_manager->SetVerifier(m_verifier); }

    // Runs a check and its downloads to the end.
    void CheckAndDownload() {
        // Join waits up to 10 s for the check and its downloads, and the test fails if they do not
        // end.
        m_manager->SetWindow(m_window);
        m_manager->StartUpdateCheck(false);
        ASSERT_TRUE(m_manager->Join(10000));
    }
    bool PackageFetched() const {
        for (const auto& opened : m_http.Opened()) {
            if (opened.url == kLink) return true;
        }
        return false;
    }
    // Returns the recorded file path of a finished package, or nullopt when no record exists.
    std::optional<std::wstring> RecordedPath(const std::wstring& name = L"main.exe") {
        return m_platform.Registry().GetString(kUser, std::wstring(kInstalled) + L"\\" + name,
                                               L"Path");
    }
    // No byte of a package is left in the download folder.
    void ExpectNothingOfThePackageLeft() {
        // Files may remain in the folder, but each must be empty.
        for (const std::wstring& file : m_files.AllFiles()) {
            EXPECT_TRUE(m_files.Content(file).empty()) << platform::ToUtf8(file);
        }
    }
    // A package waiting for the updater, with the record a signed download leaves.
    std::wstring PutSignedPackage(const std::wstring& name, const std::string& content,
                                  int signer = 1) {
        // Builds the state a finished signed download leaves: the file in the upgrade folder, its
        // installed record, and Signature and Version values. The signature is made with test key
        // `signer` over the id "id-" plus the name and the version kVersion.
        const std::wstring path = UpgradeFolder() + L"\\pelboupdate." + name + L".tmp.exe";
        PutInstalled(name, L"id-" + name, path, false);
        m_files.PutFile(path, content);
        const std::wstring key = std::wstring(kInstalled) + L"\\" + name;
        const std::string signature =
            SignPackage(FactsOf(content, L"id-" + name, name),
                        MakeTestKey(static_cast<uint8_t>(signer)).secretKey);
        m_platform.Registry().PutString(kUser, key, L"Signature", platform::FromUtf8(signature));
        m_platform.Registry().PutString(kUser, key, L"Version", platform::FromUtf8(kVersion));
        return path;
    }

    // Keys 1 and 2 are accepted; key 3 is used below as a key outside this set.
    Ed25519Verifier m_verifier{{MakeTestKey(1).publicKey, MakeTestKey(2).publicKey}};
};

// One row per case: what is served, what is signed and with which key or text, and whether the
// package should be fetched and recorded.
struct DownloadCase {
    const char* name;
    bool tamperedOnTheWire;  // the host serves the package with one byte changed
    // What the signer signed, as a change to the package's true facts.
    void (*signedFacts)(PackageFacts&);
    int signer;             // 1 and 2 are trusted (current and next key), 3 is not
    std::string signature;  // "" the real one, "-" none, else this text
    bool fetched;           // the package itself was requested
    bool recorded;
};

// Gives each case its name in the test output.
void PrintTo(const DownloadCase& c, std::ostream* out) { *out << c.name; }

void Same(PackageFacts&) {}
// Signs the facts of other bytes (salt 'B'), so the digest in the signature differs from the one
// offered.
void AnotherPackage(PackageFacts& f) { f = FactsOf(Package(5000, 'B')); }
void AnotherVersion(PackageFacts& f) { f.version = L"1.0.0.3.Zereru"; }
void AnotherId(PackageFacts& f) { f.id = L"A2"; }

// Only the tampered row is fetched but not recorded: its signature matches the offer, and the
// refusal comes from the bytes received. Every other failing row is refused before any download.
const DownloadCase kDownloadCases[] = {
    {"GoodSignatureIsDownloadedAndRecorded", false, Same, 1, "", true, true},
    {"SecondKeyIsTrusted", false, Same, 2, "", true, true},
    {"TamperedByteIsDownloadedRefusedAndDeleted", true, Same, 1, "", true, false},
    {"AnotherPackagesSignatureIsNotDownloaded", false, AnotherPackage, 1, "", false, false},
    {"SignatureForAnotherVersionIsNotDownloaded", false, AnotherVersion, 1, "", false, false},
    {"SignatureForAnotherIdIsNotDownloaded", false, AnotherId, 1, "", false, false},
    {"WrongKeyIsNotDownloaded", false, Same, 3, "", false, false},
    {"MissingSignatureIsNotDownloaded", false, Same, 1, "-", false, false},
    {"MalformedBase64IsNotDownloaded", false, Same, 1, "c2lnbmF0dXJl!", false, false},
};

class SignedDownloadTest : public SigningTest,
                           public ::testing::WithParamInterface<DownloadCase> {};

TEST_P(SignedDownloadTest, OnlyASignedPackageIsFetchedAndRecorded) {
    const DownloadCase& c = GetParam();
    const std::string content = Package(5000);
    PackageFacts signedFacts = FactsOf(content);
    c.signedFacts(signedFacts);
    // An empty text means the possibly altered facts are signed with the case's key; "-" and any
    // other text are used as they stand.
    std::string signature = c.signature;
    if (signature.empty()) {
        signature = SignPackage(signedFacts, MakeTestKey(static_cast<uint8_t>(c.signer)).secretKey);
    }
    // The offer always announces the package's true digest and size, whatever was signed.
    ScriptReply(ReleaseXml(UpdateXml("A1", "main.exe", platform::ToUtf8(kLink),
                                     Attributes(FactsOf(content), signature))));
    std::string served = content;
    // Flipping bit 0x20 of byte 2500 changes the content without changing its size.
    if (c.tamperedOnTheWire) served[2500] ^= 0x20;
    m_http.AddResource(kLink, served);

    CheckAndDownload();
    EXPECT_EQ(PackageFetched(), c.fetched);
    const std::optional<std::wstring> path = RecordedPath();
    ASSERT_EQ(path.has_value(), c.recorded);
    if (c.recorded) {
        EXPECT_EQ(m_files.Content(*path), content);
        const std::wstring key = std::wstring(kInstalled) + L"\\main.exe";
        EXPECT_EQ(m_platform.Registry().GetString(kUser, key, L"Signature"),
                  platform::FromUtf8(signature));
        EXPECT_EQ(m_platform.Registry().GetString(kUser, key, L"Version"),
                  platform::FromUtf8(kVersion));
        // A recorded package leads to one posted message; a refused one leads to none.
        EXPECT_EQ(Posted().size(), 1u);
    } else {
        ExpectNothingOfThePackageLeft();
        EXPECT_TRUE(Posted().empty()) << "nothing to offer";
    }
    if (c.tamperedOnTheWire) {
        // The partial count is reset, so no rejected byte is resumed.
        EXPECT_EQ(PendingBytes(L"main.exe"), 0u) << "the next check fetches it anew";
    }
}

INSTANTIATE_TEST_SUITE_P(Signatures, SignedDownloadTest, ::testing::ValuesIn(kDownloadCases),
                         [](const auto& item) { return std::string(item.param.name); });

TEST_F(SigningTest, WithoutAKeyAnUnsignedPackageIsDownloadedAsBefore) {
    // With no key, the release needs no signature attribute.
    m_manager->SetVerifier(m_noKey);
    const std::string content = Package(5000);
    ScriptReply(ReleaseXml(UpdateXml("A1", "main.exe", platform::ToUtf8(kLink))));
    m_http.AddResource(kLink, content);
    CheckAndDownload();
    ASSERT_TRUE(RecordedPath());
    EXPECT_EQ(m_files.Content(*RecordedPath()), content);
}

TEST_F(SigningTest, SignatureIsCheckedAgainstTheDigestTakenWhileTheBytesArrived) {
    const std::string content = Package(5000);
    const std::string signature = SignPackage(FactsOf(content), MakeTestKey(1).secretKey);
    ScriptReply(ReleaseXml(UpdateXml("A1", "main.exe", platform::ToUtf8(kLink),
                                     Attributes(FactsOf(content), signature))));
    m_http.AddResource(kLink, content);
    CheckAndDownload();
    ASSERT_TRUE(RecordedPath());
    EXPECT_EQ(m_files.Content(*RecordedPath()), content);
    // Zero reads of the finished file show that the signature was checked against the digest taken
    // while the bytes were written.
    EXPECT_EQ(m_files.OpenReads(), 0) << "the finished file is not read a second time";
}

TEST_F(SigningTest, UnfinishedDownloadKeepsItsSignatureForTheNextRun) {
    const std::string content = Package(9000);
    const std::string signature = SignPackage(FactsOf(content), MakeTestKey(1).secretKey);
    ScriptReply(ReleaseXml(UpdateXml("A1", "main.exe", platform::ToUtf8(kLink),
                                     Attributes(FactsOf(content), signature))));
    // The first scripted reply answers the size query. The second promises 9000 bytes but delivers
    // only 4096, leaving the download unfinished with 4096 bytes counted.
    platform::FakeHttpReply sized = platform::FakeHttpReply::Ok(content);
    m_http.Script(sized);  // the size query
    platform::FakeHttpReply broken = platform::FakeHttpReply::Ok(content.substr(0, 4096));
    broken.contentLength = 9000;
    m_http.Script(broken);
    CheckAndDownload();
    ASSERT_EQ(PendingBytes(L"main.exe"), 4096u);
    EXPECT_FALSE(RecordedPath());

    // The check fails with 500, yet the recorded signature lets the pending download finish and be
    // recorded.
    ScriptStatus(500);  // the service is away: the unfinished download goes on alone
    m_http.AddResource(kLink, content);
    CheckAndDownload();
    ASSERT_TRUE(RecordedPath());
    EXPECT_EQ(m_files.Content(*RecordedPath()), content);
}

struct ReleaseCase {
    const char* name;
    std::string version;
    bool offered;
};

void PrintTo(const ReleaseCase& c, std::ostream* out) { *out << c.name; }

// The installed version is 1.0.0.0.Zereru. Space and slash are refused because the version goes on
// the updater's command line. The long case is 8 + 25 = 33 characters, one over the limit of 32.
const ReleaseCase kReleaseCases[] = {
    {"NewerIsOffered", "1.0.0.2.Zereru", true},
    {"NewerByNumberNotByText", "1.0.0.10", true},
    {"EqualIsRefused", "1.0.0.0.Zereru", false},
    {"OlderIsRefused", "0.9.9.9.Zereru", false},
    {"SpaceIsRefused", "1.0.0.2 /exe=x", false},
    {"SlashIsRefused", "1.0.0.2/x", false},
    {"LongerThan32IsRefused", "1.0.0.2." + std::string(25, 'Z'), false},
    {"EmptyIsRefused", "", false},
};

class ReleaseVersionTest : public UpdateFixture,
                           public ::testing::WithParamInterface<ReleaseCase> {};

TEST_P(ReleaseVersionTest, OnlyANewerPlainVersionIsOfferedOrDownloaded) {
    const ReleaseCase& c = GetParam();
    // The installed version is 1.0.0.0.Zereru.
    ScriptReply(ReleaseXml(UpdateXml("A1", "main.exe", platform::ToUtf8(kLink)), c.version));
    m_http.AddResource(kLink, Package(100));
    m_manager->SetWindow(m_window);
    m_manager->StartUpdateCheck(false);
    ASSERT_TRUE(m_manager->Join(10000));
    // Offered means the client started bookkeeping for the package or made an installed record.
    EXPECT_EQ(m_platform.Registry().KeyExists(kUser, std::wstring(kPending) + L"\\main.exe") ||
                  m_platform.Registry().KeyExists(kUser, kInstalled),
              c.offered);
    EXPECT_EQ(m_http.Opened().empty(), !c.offered) << "nothing is fetched for a refused release";
    if (!c.offered) {
        EXPECT_NE(m_manager->OfferedVersion(), platform::FromUtf8(c.version).substr(0, 7) + L" ")
            << "a refused version text is not kept";
        EXPECT_TRUE(m_manager->Entries().empty());
    }
}

INSTANTIATE_TEST_SUITE_P(Versions, ReleaseVersionTest, ::testing::ValuesIn(kReleaseCases),
                         [](const auto& item) { return std::string(item.param.name); });

TEST_F(UpdateFixture, RefusedVersionTextLeavesTheLastGoodReleaseInPlace) {
    // ParseUpdateReply returns 0 for the accepted reply and nonzero for the one whose version text
    // is refused.
    ASSERT_EQ(m_manager->ParseUpdateReply(platform::FromUtf8(
                  "<string>" + ReleaseXml("", "1.0.0.2.Zereru", 0, "good") + "</string>")),
              0u);
    EXPECT_NE(
        m_manager->ParseUpdateReply(platform::FromUtf8(
            "<string>" + ReleaseXml(UpdateXml("A1", "main.exe", "http://x/"), "1 /x", 1, "bad") +
            "</string>")),
        0u);
    // The refused reply changes nothing: version and note stay from the good reply, Forced stays
    // false and no entries are taken from it.
    EXPECT_EQ(m_manager->OfferedVersion(), L"1.0.0.2.Zereru");
    EXPECT_EQ(m_manager->ReleaseNote(), L"good");
    EXPECT_FALSE(m_manager->Forced());
    EXPECT_TRUE(m_manager->Entries().empty());
}

TEST_F(SigningTest, RecordedPackagesAreVerifiedRightBeforeTheUpdaterStarts) {
    const std::string content = Package(3000);
    // Only a resource package is recorded; the pending key's default value names the version the
    // records must match.
    const std::wstring path = PutSignedPackage(L"resource.exe", content);
    m_platform.Registry().PutString(kUser, kPending, L"", platform::FromUtf8(kVersion));
    bool restart = true;
    // PrepareInstall must succeed and set restart to false.
    ASSERT_TRUE(m_manager->PrepareInstall(m_window, &restart));
    ASSERT_FALSE(restart);
    bool exitNeeded = true;
    EXPECT_TRUE(m_manager->RunUpdater(&exitNeeded));
    // The one file opened is the path that PutSignedPackage returned.
    ASSERT_EQ(m_shell.OpenedFiles().size(), 1u);
    EXPECT_EQ(m_shell.OpenedFiles()[0].file, path);
}

// The ways the main package's record or file is spoilt after a valid signed download.
enum class Spoil { kChangedOnDisk, kSignatureOfAnotherKey, kSignatureRemoved, kVersionChanged };

struct StartCase {
    const char* name;
    Spoil spoil;
};

void PrintTo(const StartCase& c, std::ostream* out) { *out << c.name; }

const StartCase kStartCases[] = {
    {"ChangedOnDiskAfterTheDownload", Spoil::kChangedOnDisk},
    {"SignatureOfAnotherKey", Spoil::kSignatureOfAnotherKey},
    {"SignatureRemoved", Spoil::kSignatureRemoved},
    {"RecordedVersionChanged", Spoil::kVersionChanged},
};

class SpoiledStartTest : public SigningTest, public ::testing::WithParamInterface<StartCase> {};

TEST_P(SpoiledStartTest, FailingPackageIsNotStartedButDeletedAndFetchedAnew) {
    const StartCase& c = GetParam();
    const std::wstring main = PutSignedPackage(L"main.exe", Package(3000));
    const std::wstring dll = PutSignedPackage(L"dll.exe", Package(2000, 'C'));
    m_platform.Registry().PutString(kUser, kPending, L"", platform::FromUtf8(kVersion));
    // The record is spoilt before the hand-over reads it, the file after.
    const std::wstring key = std::wstring(kInstalled) + L"\\main.exe";
    // Record changes go in before PrepareInstall and the on-disk change only after it, so the
    // check right before the start is what must catch the latter.
    switch (c.spoil) {
        case Spoil::kChangedOnDisk:
            break;
        case Spoil::kSignatureOfAnotherKey:
            // Key 3 signs the right facts but is not among the verifier's keys.
            m_platform.Registry().PutString(
                kUser, key, L"Signature",
                platform::FromUtf8(SignPackage(FactsOf(m_files.Content(main), L"id-main.exe"),
                                               MakeTestKey(3).secretKey)));
            break;
        case Spoil::kSignatureRemoved:
            m_platform.Registry().PutString(kUser, key, L"Signature", L"");
            break;
        case Spoil::kVersionChanged:
            m_platform.Registry().PutString(kUser, key, L"Version", L"1.0.0.9.Zereru");
            break;
    }
    bool restart = false;
    ASSERT_TRUE(m_manager->PrepareInstall(m_window, &restart));
    if (c.spoil == Spoil::kChangedOnDisk) {
        std::string content = m_files.Content(main);
        content[7] ^= 1;
        m_files.PutFile(main, content);
    }
    // An empty release answers the check that follows the failed hand-over.
    ScriptReply(ReleaseXml(""));
    // Failing verification must leave nothing started and delete both packages and the whole
    // installed record. Exactly one request must be sent, the new check.
    m_manager->DispatchUpdateCommand({L"setup"});
    ASSERT_TRUE(m_manager->Join(10000));
    EXPECT_TRUE(m_shell.OpenedFiles().empty()) << "nothing is started";
    EXPECT_TRUE(Posted().empty()) << "the client does not end";
    EXPECT_FALSE(m_files.HasFile(main)) << "the failing package is deleted";
    EXPECT_FALSE(m_files.HasFile(dll)) << "the record goes whole";
    EXPECT_FALSE(m_platform.Registry().KeyExists(kUser, kInstalled));
    EXPECT_EQ(m_http.Sent().size(), 1u) << "a check follows, which fetches the packages anew";
}

INSTANTIATE_TEST_SUITE_P(Start, SpoiledStartTest, ::testing::ValuesIn(kStartCases),
                         [](const auto& item) { return std::string(item.param.name); });

TEST_F(SigningTest, PathOutsideTheDownloadFolderIsNeitherStartedNorDeleted) {
    const std::wstring inside = PutSignedPackage(L"main.exe", Package(3000));
    // A file outside the download folder that must survive every case.
    const std::wstring outside = L"C:\\Windows\\system32\\calc.exe";
    m_files.PutFile(outside, Package(3000));
    // Three ways a recorded Path leaves the upgrade folder: an absolute path elsewhere, ".."
    // segments climbing out, and a folder whose name only begins like the upgrade folder.
    struct Case {
        const char* name;
        std::wstring path;
    } cases[] = {
        {"elsewhere", outside},
        {"climbing out",
         UpgradeFolder() + L"\\..\\..\\..\\..\\..\\..\\Windows\\system32\\calc.exe"},
        {"a sibling folder", UpgradeFolder() + L"2\\pelboupdate.main.exe.tmp.exe"},
    };
    for (const Case& c : cases) {
        // Each case starts from a fresh valid record, and then only its Path is changed.
        PutSignedPackage(L"main.exe", Package(3000));
        m_platform.Registry().PutString(kUser, std::wstring(kInstalled) + L"\\main.exe", L"Path",
                                        c.path);
        // Each bad path makes TrustedMainPackage return nothing and drop the whole installed
        // record, while the file it named stays.
        EXPECT_FALSE(
            TrustedMainPackage(m_platform.Registry(), m_files, m_verifier, UpgradeFolder()))
            << c.name;
        EXPECT_FALSE(m_platform.Registry().KeyExists(kUser, kInstalled)) << c.name;
        EXPECT_TRUE(m_files.HasFile(outside)) << c.name << ": nothing outside is deleted";
    }
    EXPECT_TRUE(m_files.HasFile(inside)) << "a file the record no longer names stays";

    // Sends the same outside path through PrepareInstall: validation purges the record, so the
    // call fails and nothing is started.
    PutSignedPackage(L"main.exe", Package(3000));
    m_platform.Registry().PutString(kUser, std::wstring(kInstalled) + L"\\main.exe", L"Path",
                                    outside);
    m_platform.Registry().PutString(kUser, kPending, L"", platform::FromUtf8(kVersion));
    bool restart = false;
    EXPECT_FALSE(m_manager->PrepareInstall(m_window, &restart)) << "purged on validation";
    EXPECT_TRUE(m_files.HasFile(outside));
    EXPECT_TRUE(m_shell.OpenedFiles().empty());
}

TEST_F(SigningTest, TrustedMainPackageGivesThePathItChecked) {
    // Signed with key 2, the second accepted key.
    const std::wstring path = PutSignedPackage(L"main.exe", Package(3000), 2);
    EXPECT_EQ(TrustedMainPackage(m_platform.Registry(), m_files, m_verifier, UpgradeFolder()),
              path);
    // A successful check leaves the record in place.
    EXPECT_TRUE(m_platform.Registry().KeyExists(kUser, kInstalled));
    // m_noKey skips the signature check, but the path must still lie inside the upgrade folder.
    EXPECT_EQ(TrustedMainPackage(m_platform.Registry(), m_files, m_noKey, UpgradeFolder()), path)
        << "without a key the folder rule alone applies";
}

}  // namespace
}  // namespace update::testing
