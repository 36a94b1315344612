/*
 * Tests the disk-identity and machine-identifier code against hand-built data. Drive and PutString
 * lay out an identify block as a drive returns it, Latin1 widens each byte as the decoder, and
 * TableDrives answers identify reads from a map. This lets ParseIdentify, IdentifyString,
 * ReadDiskIdentity, CpuSignature and JoinMachineId run without hardware.
 */
#include "services/MachineId.h"

#include <gtest/gtest.h>

#include <map>

namespace services {
namespace {

// Writes `text` into words first..last as a drive does: two bytes a word, the first in
// the high byte, padded with spaces.
void PutString(IdentifyWords& words, int first, int last, const std::string& text) {
    std::string padded = text;
    // Pads with spaces to exactly two bytes per word; a longer text is cut to fit the range.
    padded.resize(static_cast<std::size_t>(last - first + 1) * 2, ' ');
    for (int i = first; i <= last; ++i) {
        const std::size_t at = static_cast<std::size_t>(i - first) * 2;
        words[static_cast<std::size_t>(i)] =
            static_cast<std::uint16_t>(static_cast<unsigned char>(padded[at]) << 8 |
                                       static_cast<unsigned char>(padded[at + 1]));
    }
}

// Widens each byte to the same code point, so decoded text can be compared byte for byte.
std::wstring Latin1(const std::string& bytes) {
    std::wstring text;
    for (unsigned char c : bytes) text.push_back(static_cast<wchar_t>(c));
    return text;
}

IdentifyWords Drive(const std::string& serial, const std::string& model = "PELBO DISK 1000",
                    const std::string& firmware = "FW1.0") {
    IdentifyWords words{};
    words[0] = 0x0040;  // fixed
    PutString(words, 10, 19, serial);
    PutString(words, 23, 26, firmware);
    PutString(words, 27, 46, model);
    words[21] = 16;  // 8 KiB buffer
    words[60] = 0x5000;
    words[61] = 0x0001;  // 28-bit count 0x15000
    return words;
}

TEST(DiskIdentityParse, FieldsOfTheIdentifyWords) {
    IdentifyWords words = Drive("  WD-123 456", "ST3500418AS", "CC38");
    // Drive 3 reads as secondary controller, slave; across these tests the controller is drive /
    // 2, and odd drives are slaves.
    const DiskIdentity id = ParseIdentify(words, 3, Latin1);
    EXPECT_EQ(id.serialNumber, L"  WD-123 456");  // leading and inner spaces stay
    EXPECT_EQ(id.model, L"ST3500418AS");
    EXPECT_EQ(id.firmwareRevision, L"CC38");
    // Capacity is the sector count times 512, and buffer size is word 21 times 512, so 16 gives
    // 8192.
    EXPECT_EQ(id.capacity, std::to_wstring(0x15000ull * 512));
    EXPECT_EQ(id.bufferSize, L"8192");
    EXPECT_EQ(id.driveType, L"Fixed");
    EXPECT_EQ(id.controller, L"Secondary Controller");
    EXPECT_EQ(id.position, L"Slave drive");
}

TEST(DiskIdentityParse, CapacityDriveTypeAndPlaceByTheirBits) {
    struct Case {
        const char* name;
        std::map<int, std::uint16_t> words;
        int drive;
        std::wstring capacity, type, controller, position;
    };
    // Bit 0x0400 of word 83 selects the 48-bit count in words 100 to 103, low word first; without
    // it, words 60 and 61 give the count. In the second case 0x0000, 0x2000 and 0x0001 make
    // 0x120000000 sectors, and the fourth ignores word 100 and uses word 60 alone: 2 * 512 = 1024.
    // In word 0, bit 0x80 gives Removable even with 0x40 set, 0x40 alone gives Fixed, and neither
    // gives Unknown.
    const Case cases[] = {
        {"28-bit count",
         {{60, 0xFFFF}, {61, 0x0FFF}, {0, 0x0040}},
         0,
         std::to_wstring(0x0FFFFFFFull * 512),
         L"Fixed",
         L"Primary Controller",
         L"Master drive"},
        {"48-bit count over 2 TiB",
         {{83, 0x0400}, {100, 0x0000}, {101, 0x2000}, {102, 0x0001}, {103, 0}, {60, 7}, {0, 0x80}},
         6,
         std::to_wstring(0x120000000ull * 512),
         L"Removable",
         L"Quaternary Controller",
         L"Master drive"},
        {"48-bit count in the top word",
         {{83, 0x0400}, {103, 0x0001}, {0, 0x00C0}},
         5,
         std::to_wstring((1ull << 48) * 512),
         L"Removable",
         L"Tertiary Controller",
         L"Slave drive"},
        {"no 48-bit bit, high words ignored",
         {{100, 9}, {60, 2}, {0, 0}},
         1,
         L"1024",
         L"Unknown",
         L"Primary Controller",
         L"Slave drive"},
    };
    for (const Case& c : cases) {
        IdentifyWords words{};
        for (const auto& [index, value] : c.words) words[static_cast<std::size_t>(index)] = value;
        const DiskIdentity id = ParseIdentify(words, c.drive, Latin1);
        EXPECT_EQ(id.capacity, c.capacity) << c.name;
        EXPECT_EQ(id.driveType, c.type) << c.name;
        EXPECT_EQ(id.controller, c.controller) << c.name;
        EXPECT_EQ(id.position, c.position) << c.name;
    }
}

TEST(DiskIdentityParse, StringsEndAtANulAndLoseOnlyTheirTrailingSpaces) {
    IdentifyWords words{};
    // The NUL in the third byte ends the string, so CD is never read.
    PutString(words, 10, 19, std::string("AB\0CD", 5));
    EXPECT_EQ(IdentifyString(words, 10, 19), "AB");
    PutString(words, 10, 19, "          ");
    EXPECT_EQ(IdentifyString(words, 10, 19), "");
    PutString(words, 10, 19, " X Y");
    EXPECT_EQ(IdentifyString(words, 10, 19), " X Y");
    // Bytes above 0x7F go through the decoder untouched.
    PutString(words, 10, 19, "\xC4\xE3");
    EXPECT_EQ(ParseIdentify(words, 0, Latin1).serialNumber, L"\u00C4\u00E3");
}

// Answers only the indices put in the map and reports nothing for any other.
class TableDrives final : public IDriveIdentifySource {
public:
    std::map<int, IdentifyWords> drives;
    std::optional<IdentifyWords> ReadIdentify(int index) override {
        auto found = drives.find(index);
        if (found == drives.end()) return std::nullopt;
        return found->second;
    }
};

TEST(DiskIdentityRead, TheLastDriveThatAnswersIsTheOneDescribed) {
    TableDrives drives;
    // With no drive answering, the identity is empty.
    EXPECT_EQ(ReadDiskIdentity(drives, Latin1).serialNumber, L"");
    drives.drives[0] = Drive("FIRST");
    drives.drives[2] = Drive("SECOND", "OTHER MODEL");
    // Drives 0 and 2 answer, and the one at index 2 (secondary controller, master) is the one
    // described.
    const DiskIdentity id = ReadDiskIdentity(drives, Latin1);
    EXPECT_EQ(id.serialNumber, L"SECOND");
    EXPECT_EQ(id.model, L"OTHER MODEL");
    EXPECT_EQ(id.controller, L"Secondary Controller");
    EXPECT_EQ(id.position, L"Master drive");
}

TEST(MachineIdentifier, ProcessorSignatureAndJoin) {
    CpuidRegisters leaf1;
    leaf1.eax = 0x000306A9;
    leaf1.ebx = 0xDEADBEEF;  // not part of the signature
    leaf1.edx = 0xBFEBFBFF;
    CpuidRegisters leaf3;
    leaf3.ecx = 0x1;
    leaf3.edx = 0xabc;
    // The signature is leaf 1 EDX, leaf 1 EAX, leaf 3 EDX and leaf 3 ECX, each as eight upper-case
    // hex digits, so 0xabc becomes 00000ABC.
    const std::wstring signature = CpuSignature(leaf1, leaf3);
    EXPECT_EQ(signature, L"BFEBFBFF000306A900000ABC00000001");

    struct Case {
        const char* name;
        std::wstring serial;
        std::wstring expected;
    };
    // Leading spaces of the serial are dropped before the dot, so a blank or absent serial leaves
    // a bare dot before the signature.
    const Case cases[] = {
        {"plain", L"WD-123", L"WD-123." + signature},
        {"leading spaces", L"   WD 123", L"WD 123." + signature},
        {"only spaces", L"      ", L"." + signature},
        {"no drive", L"", L"." + signature},
    };
    for (const Case& c : cases) EXPECT_EQ(JoinMachineId(c.serial, signature), c.expected) << c.name;
}

}  // namespace
}  // namespace services
