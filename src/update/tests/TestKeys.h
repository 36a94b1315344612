#pragma once
// Ed25519 key pairs for the tests, made from a fixed seed so that every run signs alike.

#include <sodium.h>

#include <vector>

#include "update/PackageSignature.h"

namespace update::testing {

struct TestKey {
    PublicKey publicKey{};
    std::vector<uint8_t> secretKey;
};

inline TestKey MakeTestKey(uint8_t seedByte) {
    if (sodium_init() < 0) return {};
    unsigned char seed[crypto_sign_SEEDBYTES];
    for (unsigned char& b : seed) b = seedByte;
    TestKey key;
    key.secretKey.resize(kSecretKeyBytes);
    crypto_sign_seed_keypair(key.publicKey.data(), key.secretKey.data(), seed);
    return key;
}

}  // namespace update::testing
