// pelbo-sign: the release's signing tool for update packages.
//
//   pelbo-sign keygen SECRET-KEY-FILE PUBLIC-KEY-FILE
//   pelbo-sign sign --key SECRET-KEY-FILE --id ID --name NAME --version VERSION
//                   (PACKAGE | --sha256 HEX --size BYTES) [--out FILE]
//   pelbo-sign verify --public-key KEY-OR-FILE --id ID --name NAME --version VERSION
//                     --signature BASE64 PACKAGE
//
// Keys are base64 text files (the public key is the value of the build setting
// PELBO_UPDATE_KEY). "sign" prints the values of the "update" element's attributes, one
// "name=value" a line: sha256, size and signature. "verify" exits with 0 for a good
// signature and 1 for a bad one.

#include <sodium.h>
#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/Text.h"
#include "update/PackageSignature.h"
#include "update/ReleaseVersion.h"
#include "update/Sha256.h"

namespace {

// Returns the same exit code as Fail. That keeps 1 free for the bad-signature result of verify.
int Usage() {
    std::cerr << "usage: pelbo-sign keygen SECRET-KEY-FILE PUBLIC-KEY-FILE\n"
                 "       pelbo-sign sign --key SECRET-KEY-FILE --id ID --name NAME --version V\n"
                 "                       (PACKAGE | --sha256 HEX --size BYTES) [--out FILE]\n"
                 "       pelbo-sign verify --public-key KEY-OR-FILE --id ID --name NAME\n"
                 "                         --version V --signature BASE64 PACKAGE\n";
    return 2;
}

int Fail(const std::string& message) {
    std::cerr << "pelbo-sign: " << message << "\n";
    return 2;
}

std::wstring Wide(const std::string& text) { return platform::FromUtf8(text); }

// Reads the whole file and trims trailing newlines, carriage returns and spaces, so a key file
// written with a final "\n" decodes. It is false only when the file cannot be opened.
bool ReadText(const std::string& path, std::string* text) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream all;
    all << in.rdbuf();
    *text = all.str();
    while (!text->empty() &&
           (text->back() == '\n' || text->back() == '\r' || text->back() == ' ')) {
        text->pop_back();
    }
    return true;
}

// Hashes in 64 KiB chunks. A 100000-byte file is read as 65536 and then 34464 bytes, and size ends
// at 100000.
bool HashPackage(const std::string& path, std::wstring* sha256, uint64_t* size) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    update::Sha256 hash;
    std::vector<char> chunk(1 << 16);
    *size = 0;
    while (in) {
        in.read(chunk.data(), static_cast<std::streamsize>(chunk.size()));
        std::streamsize got = in.gcount();
        if (got <= 0) break;
        hash.Update(chunk.data(), static_cast<std::size_t>(got));
        *size += static_cast<uint64_t>(got);
    }
    // End of file also stops the loop, so only bad() tells a read error apart from a normal end.
    if (in.bad()) return false;
    *sha256 = hash.FinishHex();
    return true;
}

// Upper-case hex is refused, so a given digest has the same form as the one FinishHex produces
// here.
bool IsHexDigest(const std::string& text) {
    if (text.size() != 64) return false;
    for (char c : text) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    }
    return true;
}

// --name value pairs and the positional arguments.
struct Arguments {
    // An option given twice keeps its last value.
    std::map<std::string, std::string> options;
    std::vector<std::string> positional;
    bool Has(const char* name) const { return options.count(name) != 0; }
    // A missing option reads as an empty string, so callers that need one check Has first.
    std::string Get(const char* name) const {
        auto found = options.find(name);
        return found == options.end() ? std::string() : found->second;
    }
};

// Any word starting with "--" takes the next word as its value, even one that itself starts with
// "--". For example, "--out x" sets out to "x". An option left without a value makes the whole
// parse fail, which main turns into the usage text.
bool Parse(int argc, char** argv, int first, Arguments* args) {
    for (int i = first; i < argc; ++i) {
        std::string word = argv[i];
        if (word.rfind("--", 0) == 0) {
            if (i + 1 >= argc) return false;
            args->options[word.substr(2)] = argv[++i];
        } else {
            args->positional.push_back(word);
        }
    }
    return true;
}

int Keygen(const Arguments& args) {
    if (args.positional.size() != 2) return Usage();
    const std::string& secretPath = args.positional[0];
    const std::string& publicPath = args.positional[1];
    struct stat existing;
    // The secret file only has to exist for keygen to stop, before any key is made.
    if (stat(secretPath.c_str(), &existing) == 0) {
        return Fail(secretPath + " exists: a key pair is never overwritten");
    }
    unsigned char publicKey[crypto_sign_PUBLICKEYBYTES];
    unsigned char secretKey[crypto_sign_SECRETKEYBYTES];
    crypto_sign_keypair(publicKey, secretKey);
    {
        // The mask is narrowed only while the secret file is created, so the file is readable by
        // its owner alone. The old mask is restored at once.
        const mode_t old = umask(077);
        std::ofstream secret(secretPath, std::ios::binary | std::ios::trunc);
        umask(old);
        secret << update::EncodeBase64(secretKey, sizeof(secretKey)) << "\n";
        // The raw secret key is wiped once its text is written, whether or not the write
        // succeeded.
        sodium_memzero(secretKey, sizeof(secretKey));
        if (!secret) return Fail("cannot write " + secretPath);
    }
    std::ofstream pub(publicPath, std::ios::binary | std::ios::trunc);
    pub << update::EncodeBase64(publicKey, sizeof(publicKey)) << "\n";
    if (!pub) return Fail("cannot write " + publicPath);
    return 0;
}

// The facts of the package named on the command line: its file, or the given digest and
// size; false with a message when they are incomplete.
bool Facts(const Arguments& args, update::PackageFacts* facts, std::string* error) {
    // These three are checked first because Get would quietly give empty text for a missing one.
    if (!args.Has("id") || !args.Has("name") || !args.Has("version")) {
        *error = "--id, --name and --version are needed";
        return false;
    }
    facts->id = Wide(args.Get("id"));
    facts->name = Wide(args.Get("name"));
    facts->version = Wide(args.Get("version"));
    if (!update::IsAcceptableVersionText(facts->version)) {
        *error = "the version may hold only letters, digits, '.', '_' and '-' (at most 32)";
        return false;
    }
    // File mode applies only with exactly one positional argument and neither --sha256 nor --size;
    // mixing the two modes falls through to the error below.
    if (args.positional.size() == 1 && !args.Has("sha256") && !args.Has("size")) {
        if (!HashPackage(args.positional[0], &facts->sha256, &facts->size)) {
            *error = "cannot read " + args.positional[0];
            return false;
        }
        return true;
    }
    // At most 19 digits keeps stoull in range: 9999999999999999999 is below 18446744073709551615,
    // the largest 64-bit value.
    if (!args.positional.empty() || !IsHexDigest(args.Get("sha256")) ||
        args.Get("size").find_first_not_of("0123456789") != std::string::npos ||
        args.Get("size").empty() || args.Get("size").size() > 19) {
        *error = "name a package file, or give --sha256 (64 lower-case hex digits) and --size";
        return false;
    }
    facts->sha256 = Wide(args.Get("sha256"));
    facts->size = std::stoull(args.Get("size"));
    return true;
}

int Sign(const Arguments& args) {
    std::string keyText;
    if (!args.Has("key") || !ReadText(args.Get("key"), &keyText)) {
        return Fail("--key must name a readable secret key file");
    }
    // The key text must decode to exactly the secret key's byte count, or the file is refused.
    std::optional<std::vector<uint8_t>> key =
        update::DecodeBase64(Wide(keyText), update::kSecretKeyBytes);
    if (!key) return Fail(args.Get("key") + " holds no secret key");
    update::PackageFacts facts;
    std::string error;
    if (!Facts(args, &facts, &error)) return Fail(error);
    const std::string signature = update::SignPackage(facts, *key);
    // The decoded key is wiped right after signing, before any output is written.
    sodium_memzero(key->data(), key->size());
    if (signature.empty()) return Fail("signing failed");
    std::ostringstream out;
    out << "sha256=" << platform::ToUtf8(facts.sha256) << "\n"
        << "size=" << facts.size << "\n"
        << "signature=" << signature << "\n";
    if (args.Has("out")) {
        // Written whole under another name first: a reader never sees half of it.
        const std::string temp = args.Get("out") + ".part";
        {
            std::ofstream file(temp, std::ios::binary | std::ios::trunc);
            file << out.str();
            // A failed write returns before the rename, so an existing output file stays as it
            // was.
            if (!file) return Fail("cannot write " + temp);
        }
        if (std::rename(temp.c_str(), args.Get("out").c_str()) != 0) {
            return Fail("cannot write " + args.Get("out"));
        }
    } else {
        std::cout << out.str();
    }
    return 0;
}

int Verify(const Arguments& args) {
    // The option is first tried as a file name. Only when no such file can be read is its own text
    // taken as the key.
    std::string keyText = args.Get("public-key");
    std::string fromFile;
    if (ReadText(keyText, &fromFile)) keyText = fromFile;
    std::optional<update::PublicKey> key = update::DecodePublicKey(Wide(keyText));
    if (!key) return Fail("--public-key must be a public key or a file holding one");
    update::PackageFacts facts;
    std::string error;
    if (!Facts(args, &facts, &error)) return Fail(error);
    update::Ed25519Verifier verifier({*key});
    // Exit codes: 0 for a good signature, 1 for a bad one, and 2 (through Fail) when the key or
    // the facts are unusable.
    if (verifier.Verify(facts, Wide(args.Get("signature")))) {
        std::cout << "good signature\n";
        return 0;
    }
    std::cout << "BAD signature\n";
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    // libsodium must be started before keygen, signing or the wipes use it.
    if (sodium_init() < 0) return Fail("libsodium cannot start");
    if (argc < 2) return Usage();
    const std::string command = argv[1];
    Arguments args;
    // Options are parsed from the third argument on; the second is the command word, and an
    // unknown command gets the usage text.
    if (!Parse(argc, argv, 2, &args)) return Usage();
    if (command == "keygen") return Keygen(args);
    if (command == "sign") return Sign(args);
    if (command == "verify") return Verify(args);
    return Usage();
}
