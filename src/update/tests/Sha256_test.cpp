/*
 * Checks the incremental SHA-256 hasher against known digests. Each message is fed whole, in
 * 7-byte pieces and in 64-byte blocks, so buffering across block boundaries must give the same
 * result as a single call.
 */
#include "update/Sha256.h"

#include <gtest/gtest.h>

#include <string>

namespace update {
namespace {

struct Vector {
    const char* name;
    std::string message;
    const wchar_t* digest;
};

// Feeds the message to Update in slices of at most piece bytes, with the last slice taking the
// remainder: 10 bytes with piece 7 go as 7 then 3. An empty message makes no Update call at all.
std::wstring Digest(const std::string& message, std::size_t piece) {
    Sha256 hash;
    for (std::size_t at = 0; at < message.size(); at += piece) {
        hash.Update(message.data() + at, std::min(piece, message.size() - at));
    }
    return hash.FinishHex();
}

TEST(Sha256, StandardVectorsInWholeAndInPieces) {
    const Vector vectors[] = {
        {"empty", "", L"e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "abc", L"ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"two blocks", "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         L"248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {"896 bits",
         "abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqr"
         "lmnopqrsmnopqrstnopqrstu",
         L"cf5b16a778af8380036ce59e7b0492370b249b11e8f07a51afac45037afee9d1"},
        {"a million a", std::string(1000000, 'a'),
         L"cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    for (const Vector& v : vectors) {
        // A piece one byte longer than the message sends it in a single call, and the empty
        // message in none.
        EXPECT_EQ(Digest(v.message, v.message.size() + 1), v.digest) << v.name;
        EXPECT_EQ(Digest(v.message, 7), v.digest) << v.name << " in pieces of 7";
        EXPECT_EQ(Digest(v.message, 64), v.digest) << v.name << " in whole blocks";
    }
}

}  // namespace
}  // namespace update
