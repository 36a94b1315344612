#pragma once
// The text of a crash record and the names of its files. A record is a small text file
// "crash-<date>-<time>-<process>.txt" in the records folder, with a minidump of the same
// name ending in ".dmp" beside it.

#include <cstddef>
#include <cstdint>

namespace app {

// Records kept in the folder; older ones are deleted when a new one is written.
constexpr unsigned kCrashRecordsKept = 10;
constexpr const char* kCrashRecordPrefix = "crash-";

struct CrashTime {
    uint16_t year = 0;
    uint16_t month = 0;
    uint16_t day = 0;
    uint16_t hour = 0;
    uint16_t minute = 0;
    uint16_t second = 0;
    uint16_t milliseconds = 0;
};

// What the filter learnt about a crash.
struct CrashFacts {
    uint32_t code = 0;
    uint64_t address = 0;
    // Base name of the module that holds `address` (GBK), or null when it is unknown.
    const char* module = nullptr;
    uint64_t moduleOffset = 0;
    uint32_t processId = 0;
    uint32_t threadId = 0;
    CrashTime time;  // local time
};

// The record text, lines ended by CRLF: the description of the code (ComposeCrashText),
// then the time, code, address (with module and offset when known), process and thread.
// Bounded and terminated like CrashTextWriter; returns the bytes written.
std::size_t ComposeCrashRecord(const CrashFacts& facts, char* buffer, std::size_t size) noexcept;

// Base name of a record's files, without extension: "crash-YYYYMMDD-HHMMSS-<process>",
// followed by "-<serial>" when `serial` is not 0 (a record of that name already exists).
std::size_t ComposeRecordName(const CrashTime& time, uint32_t processId, unsigned serial,
                              char* buffer, std::size_t size) noexcept;

}  // namespace app
