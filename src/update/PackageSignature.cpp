/*
 * Builds and checks Ed25519 signatures of update packages with libsodium. SignedStatement turns a
 * package's facts into the length-prefixed text that is signed, and the base64 helpers accept keys
 * and signatures only at their exact canonical length. Ed25519Verifier accepts a signature when
 * any of its keys verifies the statement. BuiltInVerifier builds one verifier on first use from
 * the keys compiled into the build, and SignPackage produces what the verifier checks.
 */
#include "update/PackageSignature.h"

#include <sodium.h>

#include "platform/Text.h"

#ifndef PELBO_UPDATE_KEY
#define PELBO_UPDATE_KEY ""
#endif
#ifndef PELBO_UPDATE_NEXT_KEY
#define PELBO_UPDATE_NEXT_KEY ""
#endif

namespace update {

namespace {

// sodium_init is safe to call from several threads and more than once.
bool SodiumReady() {
    // The static is set once, on the first call; if sodium_init failed, Verify and SignPackage
    // fail from then on.
    static const bool ready = sodium_init() >= 0;
    return ready;
}

// Example: field "id" with value "ab" appends "id 2 ab\n". Because the byte count comes first, a
// value holding a newline cannot pass for another field.
void AddField(std::string* statement, const char* name, const std::string& value) {
    *statement += name;
    *statement += ' ';
    *statement += std::to_string(value.size());
    *statement += ' ';
    *statement += value;
    *statement += '\n';
}

}  // namespace

std::string SignedStatement(const PackageFacts& facts) {
    std::string statement = "Pelbo-Tamrix update package 1\n";
    AddField(&statement, "id", platform::ToUtf8(facts.id));
    AddField(&statement, "name", platform::ToUtf8(facts.name));
    AddField(&statement, "version", platform::ToUtf8(facts.version));
    AddField(&statement, "size", std::to_string(facts.size));
    AddField(&statement, "sha256", platform::ToUtf8(facts.sha256));
    return statement;
}

std::optional<std::vector<uint8_t>> DecodeBase64(const std::wstring& text, std::size_t size) {
    // Exactly the canonical length: no blanks, no missing or extra padding.
    if (text.size() != (size + 2) / 3 * 4) return std::nullopt;
    std::string ascii;
    for (wchar_t c : text) {
        if (c <= 0 || c > 0x7f) return std::nullopt;
        ascii.push_back(static_cast<char>(c));
    }
    // Three spare bytes let an oversized decode finish and then fail on decoded != size.
    std::vector<uint8_t> bytes(size + 3);
    std::size_t decoded = 0;
    const char* end = nullptr;
    // end must reach the last character, so trailing text that the decoder stopped at is refused.
    if (sodium_base642bin(bytes.data(), bytes.size(), ascii.data(), ascii.size(), nullptr, &decoded,
                          &end, sodium_base64_VARIANT_ORIGINAL) != 0 ||
        end != ascii.data() + ascii.size() || decoded != size) {
        return std::nullopt;
    }
    bytes.resize(size);
    return bytes;
}

std::string EncodeBase64(const uint8_t* data, std::size_t size) {
    std::string text(sodium_base64_encoded_len(size, sodium_base64_VARIANT_ORIGINAL), '\0');
    sodium_bin2base64(&text[0], text.size(), data, size, sodium_base64_VARIANT_ORIGINAL);
    // sodium_base64_encoded_len counts the NUL that sodium_bin2base64 writes.
    text.resize(text.size() - 1);  // the terminator
    return text;
}

std::optional<Signature> DecodeSignature(const std::wstring& text) {
    std::optional<std::vector<uint8_t>> bytes = DecodeBase64(text, kSignatureBytes);
    if (!bytes) return std::nullopt;
    Signature signature;
    std::copy(bytes->begin(), bytes->end(), signature.begin());
    return signature;
}

std::optional<PublicKey> DecodePublicKey(const std::wstring& text) {
    std::optional<std::vector<uint8_t>> bytes = DecodeBase64(text, kPublicKeyBytes);
    if (!bytes) return std::nullopt;
    PublicKey key;
    std::copy(bytes->begin(), bytes->end(), key.begin());
    return key;
}

Ed25519Verifier::Ed25519Verifier(std::vector<PublicKey> keys) : m_keys(std::move(keys)) {
    if (m_keys.size() > kMaxPublicKeys) m_keys.resize(kMaxPublicKeys);
}

bool Ed25519Verifier::Verify(const PackageFacts& facts, const std::wstring& signatureText) const {
    if (m_keys.empty() || !SodiumReady()) return false;
    std::optional<Signature> signature = DecodeSignature(signatureText);
    if (!signature) return false;
    const std::string statement = SignedStatement(facts);
    // The statement is rebuilt from the facts and tried against each key in turn. One match is
    // enough, so a package signed with either configured key passes.
    for (const PublicKey& key : m_keys) {
        if (crypto_sign_verify_detached(signature->data(),
                                        reinterpret_cast<const unsigned char*>(statement.data()),
                                        statement.size(), key.data()) == 0) {
            return true;
        }
    }
    return false;
}

const IPackageVerifier& BuiltInVerifier() {
    // Built on the first call and kept for the program's life. An empty key text adds no key, so a
    // build configured with neither gets a verifier whose HasKey is false.
    static const Ed25519Verifier verifier = [] {
        std::vector<PublicKey> keys;
        for (const char* text : {PELBO_UPDATE_KEY, PELBO_UPDATE_NEXT_KEY}) {
            // CMake has checked the text's form; a key of the wrong length counts as none
            // and leaves nothing verifiable, so nothing is started.
            std::string ascii(text);
            if (ascii.empty()) continue;
            std::optional<PublicKey> key =
                DecodePublicKey(std::wstring(ascii.begin(), ascii.end()));
            keys.push_back(key ? *key : PublicKey{});
        }
        return Ed25519Verifier(std::move(keys));
    }();
    return verifier;
}

std::string SignPackage(const PackageFacts& facts, const std::vector<uint8_t>& secretKey) {
    // A secret key of the wrong length, or a failed sodium_init, yields an empty string instead of
    // a signature.
    if (secretKey.size() != kSecretKeyBytes || !SodiumReady()) return {};
    const std::string statement = SignedStatement(facts);
    Signature signature;
    crypto_sign_detached(signature.data(), nullptr,
                         reinterpret_cast<const unsigned char*>(statement.data()), statement.size(),
                         secretKey.data());
    return EncodeBase64(signature.data(), signature.size());
}

}  // namespace update
