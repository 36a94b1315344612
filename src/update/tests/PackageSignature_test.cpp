// Package signatures and version texts: what a signature covers, which keys are trusted,
// which signature texts are read at all, and which offered versions are accepted.

#include "update/PackageSignature.h"

#include <gtest/gtest.h>

#include "update/ReleaseVersion.h"
#include "update/tests/TestKeys.h"

namespace update::testing {
namespace {

// Builds the fixed package description every case starts from. The verify cases below expect a
// change to any one of these fields on the signer's side to break verification.
PackageFacts Facts() {
    PackageFacts facts;
    facts.sha256 = L"9f86d081884c7d659a2feaa0c55ad015a3bf4f1b2b0b822cd15d6c15b0f00a08";
    facts.size = 5000;
    facts.id = L"main-1002";
    facts.name = L"main.exe";
    facts.version = L"1.0.0.2.Zereru";
    return facts;
}

// One verification scenario. The signer signs Facts() as changed by signedFacts, using the key
// made from signerSeed. The client checks the unchanged Facts() against keys made from the trusted
// seeds, and good is the expected result.
struct VerifyCase {
    const char* name;
    // What the signer signed, as a change to the facts the client checks.
    void (*signedFacts)(PackageFacts&);
    int signerSeed;              // the key that signed
    std::vector<int> trusted;    // the seeds of the client's keys
    std::wstring signatureText;  // used instead of the real signature when not empty
    bool good;
};

// Lets gtest print only the case name in failure messages, instead of the raw bytes of a struct
// that holds a function pointer and containers.
void PrintTo(const VerifyCase& c, std::ostream* out) { *out << c.name; }

void Same(PackageFacts&) {}
void OtherPackage(PackageFacts& f) {
    f.sha256 = L"60303ae22b998861bce3b28f33eec1be758a213c86c93c076dbe9f558c11c752";
    f.size = 4999;
}
// Flips the eleventh hex digit between '0' and '1', so the digest differs from the original
// whatever that digit was.
void OneByteTampered(PackageFacts& f) { f.sha256[10] = f.sha256[10] == L'0' ? L'1' : L'0'; }
void OtherSize(PackageFacts& f) { f.size = 5001; }
void OtherVersion(PackageFacts& f) { f.version = L"1.0.0.3.Zereru"; }
void OtherId(PackageFacts& f) { f.id = L"main-1003"; }
void OtherName(PackageFacts& f) { f.name = L"dll.exe"; }

// The rotation cases trust seeds 1 and 2 together, and a signature by either one verifies.
// WrongKey shows that seed 2 alone is refused when only seed 1 is trusted. The last case expects
// an empty key list to reject even a proper signature.
const VerifyCase kVerifyCases[] = {
    {"GoodSignature", Same, 1, {1}, L"", true},
    {"TamperedByteChangesTheDigest", OneByteTampered, 1, {1}, L"", false},
    {"AnotherPackagesSignature", OtherPackage, 1, {1}, L"", false},
    {"SignatureForAnotherSize", OtherSize, 1, {1}, L"", false},
    {"SignatureForAnotherVersion", OtherVersion, 1, {1}, L"", false},
    {"SignatureForAnotherId", OtherId, 1, {1}, L"", false},
    {"SignatureForAnotherName", OtherName, 1, {1}, L"", false},
    {"WrongKey", Same, 2, {1}, L"", false},
    {"SecondKeyOfTheRotation", Same, 2, {1, 2}, L"", true},
    {"FirstKeyStillTrustedBesideTheNext", Same, 1, {1, 2}, L"", true},
    {"MissingSignature", Same, 1, {1}, L"-", false},
    {"MalformedBase64", Same, 1, {1}, L"not base64 at all!", false},
    {"Truncated", Same, 1, {1}, L"AAAA", false},
    {"NoKeyTrustedVerifiesNothing", Same, 1, {}, L"", false},
};

class VerifyTest : public ::testing::TestWithParam<VerifyCase> {};

TEST_P(VerifyTest, OnlyTheSignatureOfTheseFactsByATrustedKeyChecksOut) {
    const VerifyCase& c = GetParam();
    PackageFacts signedFacts = Facts();
    c.signedFacts(signedFacts);
    std::wstring signature;
    // A 64-byte Ed25519 signature takes 22 base64 groups of four characters (21 full groups of
    // three bytes plus one leftover byte), so the text is 88 characters ending in "==".
    const std::string text =
        SignPackage(signedFacts, MakeTestKey(static_cast<uint8_t>(c.signerSeed)).secretKey);
    ASSERT_EQ(text.size(), 88u);
    // Base64 text is ASCII, so widening it one char at a time copies it unchanged into the wide
    // form that Verify takes.
    signature.assign(text.begin(), text.end());
    // "-" stands for a signature that is absent altogether. The empty text cannot mark that case,
    // because empty means keeping the real signature.
    if (c.signatureText == L"-") {
        signature.clear();
    } else if (!c.signatureText.empty()) {
        signature = c.signatureText;
    }
    std::vector<PublicKey> keys;
    for (int seed : c.trusted) keys.push_back(MakeTestKey(static_cast<uint8_t>(seed)).publicKey);
    Ed25519Verifier verifier(keys);
    EXPECT_EQ(verifier.HasKey(), !keys.empty());
    // The client always checks the unchanged Facts(), so any change applied on the signer's side
    // must make this fail.
    EXPECT_EQ(verifier.Verify(Facts(), signature), c.good);
}

// Names each generated test after its case, so a failure reads as Signatures/VerifyTest.WrongKey.
INSTANTIATE_TEST_SUITE_P(Signatures, VerifyTest, ::testing::ValuesIn(kVerifyCases),
                         [](const auto& item) { return std::string(item.param.name); });

// Each pair holds the same characters in id and name, with the boundary between them moved. The
// first pair even embeds a newline and text shaped like a further field. The statements must still
// differ, so a signature for one split cannot be reused for another.
TEST(PackageSignature, TextMovedBetweenFieldsMakesAnotherStatement) {
    PackageFacts a = Facts();
    PackageFacts b = Facts();
    a.id = L"main-1";
    a.name = L"002\nname 8 main.exe";
    b.id = L"main-1002\nname 8 main.exe";
    b.name = L"";
    EXPECT_NE(SignedStatement(a), SignedStatement(b));
    a = Facts();
    b = Facts();
    a.id = L"ab";
    a.name = L"c";
    b.id = L"a";
    b.name = L"bc";
    EXPECT_NE(SignedStatement(a), SignedStatement(b));
}

// DecodeSignature must refuse anything but exact standard base64 of the 88-character signature
// length.
TEST(PackageSignature, OnlyCanonicalBase64OfTheRightLengthDecodes) {
    const std::string good = SignPackage(Facts(), MakeTestKey(1).secretKey);
    const std::wstring text(good.begin(), good.end());
    EXPECT_TRUE(DecodeSignature(text));
    struct Case {
        const char* name;
        std::wstring text;
    } cases[] = {
        {"empty", L""},
        {"without padding", text.substr(0, text.size() - 2)},
        {"a blank inside", text.substr(0, 40) + L" " + text.substr(41)},
        {"a character outside the alphabet", text.substr(0, 40) + L"-" + text.substr(41)},
        {"URL-safe alphabet", std::wstring(86, L'_') + L"=="},
        {"too long", text + L"AAAA"},
        {"a wide character", text.substr(0, 40) + L"签" + text.substr(41)},
        {"stray bits in the padding", text.substr(0, 85) + L"B=="},
    };
    // Each variant breaks the good text in one way. In the last one, 'B' as the final data
    // character leaves non-zero bits under the padding: one leftover byte uses 8 of the 12 bits of
    // two characters, so the low 4 must be zero.
    for (const Case& c : cases) EXPECT_FALSE(DecodeSignature(c.text)) << c.name;
    // A valid signature text must still fail as a public key, because the key decoder requires its
    // own length.
    EXPECT_FALSE(DecodePublicKey(text)) << "a signature is not a key";
}

// The accepted cases use only ASCII letters, digits, dots, '_' and '-', up to 32 characters. Every
// rejected case exceeds the length, is empty, or holds a character that could split or quote a
// command line, or one outside ASCII.
TEST(ReleaseVersion, OnlyPlainVersionTextsMayStandOnTheCommandLine) {
    struct Case {
        const char* name;
        std::wstring version;
        bool accepted;
    } cases[] = {
        {"dotted with suffix", L"1.0.0.2.Zereru", true},
        {"underscore and dash", L"2_0-beta.1", true},
        {"32 characters", std::wstring(32, L'7'), true},
        {"33 characters", std::wstring(33, L'7'), false},
        {"empty", L"", false},
        {"a space", L"1.0.0.2 /exe=evil", false},
        {"a slash", L"1.0/2", false},
        {"a backslash", L"1.0\\2", false},
        {"a quote", L"1.0\"2", false},
        {"an ampersand", L"1.0&calc", false},
        {"Chinese", L"1.0版", false},
        {"a tab", L"1.0\t2", false},
    };
    for (const Case& c : cases) EXPECT_EQ(IsAcceptableVersionText(c.version), c.accepted) << c.name;
}

// Versions compare part by part as numbers. 10 beats 9 though '1' sorts before '9' as text, 010
// equals 10, and missing parts count as zero, so 1.0.0 equals 1. Values too large even for 64 bits
// still order correctly, and a trailing non-numeric part plays no role. An installed text with no
// leading number is older than any offered number, while an offered text with no number is never
// newer.
TEST(ReleaseVersion, DottedNumbersCompareAsNumbers) {
    struct Case {
        const char* name;
        std::wstring offered, installed;
        bool newer;
    } cases[] = {
        {"last part higher", L"1.0.0.2.Zereru", L"1.0.0.1.Zereru", true},
        {"equal", L"1.0.0.2.Zereru", L"1.0.0.2.Zereru", false},
        {"older", L"1.0.0.1.Zereru", L"1.0.0.2.Zereru", false},
        {"ten after nine", L"1.0.10", L"1.0.9", true},
        {"nine before ten", L"1.0.9", L"1.0.10", false},
        {"leading zeros", L"1.0.010", L"1.0.9", true},
        {"equal with zeros", L"1.0.0", L"1", false},
        {"longer and higher", L"1.0.0.1", L"1.0", true},
        {"older major", L"0.9.9.9", L"1.0.0.0", false},
        {"numbers beyond 32 bits", L"1.99999999999999999999", L"1.99999999999999999998", true},
        {"suffix ignored", L"1.0.0.2.A", L"1.0.0.2.B", false},
        {"nothing installed known", L"1.0.0.2", L".Zereru", true},
        {"no number offered", L"Zereru", L"1.0", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsNewerVersion(c.offered, c.installed), c.newer) << c.name;
    }
}

}  // namespace
}  // namespace update::testing
