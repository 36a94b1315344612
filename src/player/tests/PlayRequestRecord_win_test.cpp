/*
 * Tests that ReadPlayRequestRecord copies a well-formed play-request record into PlayRequestFields
 * and refuses anything else without faulting. OwnedRecord builds a valid record whose field
 * pointers point into its own strings. Each failing case either passes a pointer into unmapped,
 * reserved or no-access memory, or spoils one check of that valid record. A refusal is expected to
 * leave the output fields untouched.
 */
#include "player/PlayRequestRecord_win.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace player {
namespace {

// A well-formed record over strings it owns.
struct OwnedRecord {
    // There are eight texts, one per field, so kPlayRequestFieldCount must not exceed eight. The
    // empty text gives a zero-length field that still has a real pointer.
    std::vector<std::wstring> texts = {
        L"p2p", L"pelbo://live/5", L"5", L"体育频道", L"hd", L"", L"x3", L"x4"};
    settings::PlayRequestMessage record = {};
    OwnedRecord() {
        record.magic = settings::kPlayRequestMagic;
        record.size = sizeof(record);
        for (unsigned i = 0; i < settings::kPlayRequestFieldCount; ++i) {
            // The record borrows these strings, so it is valid only while this object lives. The
            // lengths leave out the terminator.
            record.fields[i] = texts[i].c_str();
            record.lengths[i] = static_cast<std::uint32_t>(texts[i].size());
        }
    }
};

TEST(PlayRequestRecord, AValidRecordIsCopiedWhole) {
    OwnedRecord owned;
    PlayRequestFields fields;
    ASSERT_TRUE(ReadPlayRequestRecord(&owned.record, fields));
    for (unsigned i = 0; i < settings::kPlayRequestFieldCount; ++i)
        EXPECT_EQ(fields[i], owned.texts[i]);
}

// Memory that was committed once and is gone now, and memory that is reserved only.
struct Regions {
    void* released = nullptr;
    void* reserved = nullptr;
    void* noAccess = nullptr;
    Regions() {
        released = VirtualAlloc(nullptr, 4096, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
        // This block is released at once, so the address is no longer mapped, and the destructor
        // must not free it again.
        VirtualFree(released, 0, MEM_RELEASE);
        reserved = VirtualAlloc(nullptr, 65536, MEM_RESERVE, PAGE_NOACCESS);
        noAccess = VirtualAlloc(nullptr, 4096, MEM_COMMIT | MEM_RESERVE, PAGE_NOACCESS);
    }
    ~Regions() {
        VirtualFree(reserved, 0, MEM_RELEASE);
        VirtualFree(noAccess, 0, MEM_RELEASE);
    }
};

TEST(PlayRequestRecord, ForeignPointersAreNeverRead) {
    Regions regions;
    const void* cases[] = {nullptr,
                           reinterpret_cast<const void*>(1),
                           reinterpret_cast<const void*>(0x12345678),
                           reinterpret_cast<const void*>(0xFFFFFFF0u),
                           regions.released,
                           regions.reserved,
                           regions.noAccess};
    for (const void* address : cases) {
        PlayRequestFields fields;
        // The field is preset so the test can see that a refusal leaves the output unchanged.
        fields[0] = L"kept";
        EXPECT_FALSE(ReadPlayRequestRecord(address, fields)) << address;
        EXPECT_EQ(fields[0], L"kept");
    }
}

TEST(PlayRequestRecord, ARecordThatRunsIntoUnreadableMemoryIsRefused) {
    // The record's last bytes lie on a page that cannot be read.
    auto* pages =
        static_cast<BYTE*>(VirtualAlloc(nullptr, 8192, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
    ASSERT_NE(pages, nullptr);
    DWORD old = 0;
    ASSERT_TRUE(VirtualProtect(pages + 4096, 4096, PAGE_NOACCESS, &old));
    OwnedRecord owned;
    // The record starts half its size before the page boundary, and only that half is copied. Its
    // remaining bytes therefore fall on the no-access page, and reading them must end in a
    // refusal, not a fault.
    BYTE* place = pages + 4096 - sizeof(settings::PlayRequestMessage) / 2;
    memcpy(place, &owned.record, sizeof(settings::PlayRequestMessage) / 2);
    PlayRequestFields fields;
    EXPECT_FALSE(ReadPlayRequestRecord(place, fields));
    VirtualFree(pages, 0, MEM_RELEASE);
}

struct BadRecordCase {
    const char* name;
    // The captureless lambdas below convert to this pointer type. Regions lets a case point a
    // field into released memory.
    void (*spoil)(settings::PlayRequestMessage& record, Regions& regions);
};

class BadRecordTest : public ::testing::TestWithParam<BadRecordCase> {};

TEST_P(BadRecordTest, IsRefused) {
    OwnedRecord owned;
    Regions regions;
    GetParam().spoil(owned.record, regions);
    PlayRequestFields fields;
    EXPECT_FALSE(ReadPlayRequestRecord(&owned.record, fields));
}

// Each case breaks one rule. It changes the tag or the size, points a field into released or
// garbage memory, or nulls field 2 while its length stays 1. It may also set a length over
// kPlayRequestFieldMax. The last case makes a length one short, which leaves a character rather
// than a terminator at that position.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadRecordTest,
    ::testing::Values(
        BadRecordCase{"WrongTag", [](settings::PlayRequestMessage& r, Regions&) { r.magic ^= 1; }},
        BadRecordCase{"WrongSize", [](settings::PlayRequestMessage& r, Regions&) { r.size += 4; }},
        BadRecordCase{"FieldPointerIntoNothing",
                      [](settings::PlayRequestMessage& r, Regions& g) {
                          r.fields[1] = static_cast<const wchar_t*>(g.released);
                      }},
        BadRecordCase{"FieldPointerGarbage",
                      [](settings::PlayRequestMessage& r, Regions&) {
                          r.fields[3] = reinterpret_cast<const wchar_t*>(0x10);
                      }},
        BadRecordCase{"NullFieldWithALength",
                      [](settings::PlayRequestMessage& r, Regions&) { r.fields[2] = nullptr; }},
        BadRecordCase{"LengthPastTheLimit",
                      [](settings::PlayRequestMessage& r, Regions&) {
                          r.lengths[4] = settings::kPlayRequestFieldMax + 1;
                      }},
        BadRecordCase{"FieldNotTerminatedAtItsLength",
                      [](settings::PlayRequestMessage& r, Regions&) { r.lengths[1] -= 1; }}),
    [](const ::testing::TestParamInfo<BadRecordCase>& param) {
        return std::string(param.param.name);
    });

}  // namespace
}  // namespace player
