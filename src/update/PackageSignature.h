#pragma once
// Signed update packages. The release's signing key signs one statement per package that
// binds the file to what the update service says about it: the SHA-256 and size of the
// file, the entry's id and name, and the offered version. The client holds the public
// keys (at most two: the current one and the next) and starts nothing that does not
// check out against one of them.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace update {

constexpr std::size_t kPublicKeyBytes = 32;
constexpr std::size_t kSecretKeyBytes = 64;
constexpr std::size_t kSignatureBytes = 64;
constexpr std::size_t kMaxPublicKeys = 2;

using PublicKey = std::array<uint8_t, kPublicKeyBytes>;
using Signature = std::array<uint8_t, kSignatureBytes>;

// What a signature covers.
struct PackageFacts {
    std::wstring sha256;  // 64 lower-case hexadecimal digits
    uint64_t size = 0;
    std::wstring id;
    std::wstring name;
    std::wstring version;
};

// The bytes that are signed: a fixed heading, then each field as its name, its length in
// bytes and its UTF-8 text, so that no two sets of facts give the same statement.
std::string SignedStatement(const PackageFacts& facts);

// Standard base64 (with padding) of exactly `size` bytes; nullopt for anything else.
std::optional<std::vector<uint8_t>> DecodeBase64(const std::wstring& text, std::size_t size);
std::string EncodeBase64(const uint8_t* data, std::size_t size);
std::optional<Signature> DecodeSignature(const std::wstring& text);
std::optional<PublicKey> DecodePublicKey(const std::wstring& text);

// Checks package signatures against the keys the client trusts.
class IPackageVerifier {
public:
    virtual ~IPackageVerifier() = default;
    // False: the client trusts no key and packages are not checked.
    virtual bool HasKey() const = 0;
    // Whether `signature` (base64) is a signature of the facts by a trusted key.
    virtual bool Verify(const PackageFacts& facts, const std::wstring& signature) const = 0;
};

class Ed25519Verifier : public IPackageVerifier {
public:
    explicit Ed25519Verifier(std::vector<PublicKey> keys);
    bool HasKey() const override { return !m_keys.empty(); }
    bool Verify(const PackageFacts& facts, const std::wstring& signature) const override;

private:
    std::vector<PublicKey> m_keys;
};

// The verifier with the keys this build was configured with (none in a development build
// configured without one).
const IPackageVerifier& BuiltInVerifier();

// Signs the statement of the facts with a 64-byte Ed25519 secret key; base64. For the
// signing tool and the tests.
std::string SignPackage(const PackageFacts& facts, const std::vector<uint8_t>& secretKey);

}  // namespace update
