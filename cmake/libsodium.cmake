# libsodium for the cross build, from Debian's source package (scripts/setup.sh unpacks it
# with Debian's patches applied into ${PELBO_DEPS}/libsodium). The client only verifies
# Ed25519 signatures and decodes base64, so only what those calls reach is compiled: the
# reference implementations, with no CPU-specific variants and no autotools run.
set(sodium_root ${PELBO_DEPS}/libsodium)
set(sodium_src ${sodium_root}/src/libsodium)
if(NOT EXISTS ${sodium_src}/crypto_sign/ed25519/ref10/open.c)
    message(FATAL_ERROR "libsodium sources missing in ${sodium_root}: run scripts/setup.sh")
endif()
add_library(sodium STATIC
    ${sodium_src}/crypto_core/ed25519/ref10/ed25519_ref10.c
    ${sodium_src}/crypto_core/salsa/ref/core_salsa_ref.c
    ${sodium_src}/crypto_generichash/blake2b/ref/blake2b-compress-ref.c
    ${sodium_src}/crypto_generichash/blake2b/ref/blake2b-ref.c
    ${sodium_src}/crypto_generichash/blake2b/ref/generichash_blake2b.c
    ${sodium_src}/crypto_hash/sha512/cp/hash_sha512_cp.c
    ${sodium_src}/crypto_onetimeauth/poly1305/donna/poly1305_donna.c
    ${sodium_src}/crypto_onetimeauth/poly1305/onetimeauth_poly1305.c
    ${sodium_src}/crypto_pwhash/argon2/argon2-core.c
    ${sodium_src}/crypto_pwhash/argon2/argon2-fill-block-ref.c
    ${sodium_src}/crypto_pwhash/argon2/blake2b-long.c
    ${sodium_src}/crypto_scalarmult/curve25519/ref10/x25519_ref10.c
    ${sodium_src}/crypto_scalarmult/curve25519/scalarmult_curve25519.c
    ${sodium_src}/crypto_sign/crypto_sign.c
    ${sodium_src}/crypto_sign/ed25519/ref10/keypair.c
    ${sodium_src}/crypto_sign/ed25519/ref10/open.c
    ${sodium_src}/crypto_sign/ed25519/ref10/sign.c
    ${sodium_src}/crypto_sign/ed25519/sign_ed25519.c
    ${sodium_src}/crypto_stream/chacha20/ref/chacha20_ref.c
    ${sodium_src}/crypto_stream/chacha20/stream_chacha20.c
    ${sodium_src}/crypto_stream/salsa20/ref/salsa20_ref.c
    ${sodium_src}/crypto_stream/salsa20/stream_salsa20.c
    ${sodium_src}/crypto_verify/sodium/verify.c
    ${sodium_src}/randombytes/randombytes.c
    ${sodium_src}/randombytes/sysrandom/randombytes_sysrandom.c
    ${sodium_src}/sodium/codecs.c
    ${sodium_src}/sodium/core.c
    ${sodium_src}/sodium/runtime.c
    ${sodium_src}/sodium/utils.c)
# The version header the autotools run would write; the source ships it for builds without.
configure_file(${sodium_root}/builds/msvc/version.h
    ${CMAKE_BINARY_DIR}/sodium-include/sodium/version.h COPYONLY)
target_include_directories(sodium SYSTEM PUBLIC ${sodium_src}/include
    ${sodium_src}/include/sodium ${CMAKE_BINARY_DIR}/sodium-include)
target_compile_definitions(sodium PUBLIC SODIUM_STATIC=1
    PRIVATE CONFIGURED=1 NATIVE_LITTLE_ENDIAN=1)
target_compile_options(sodium PRIVATE -O2 -w)
