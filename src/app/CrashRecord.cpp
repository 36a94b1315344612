/*
 * Builds the crash record's text and its files' base name by appending fixed pieces in order to a
 * CrashTextWriter over the caller's buffer. A buffer too small gives a cut text rather than an
 * overrun. Each function returns the writer's length.
 */
#include "app/CrashRecord.h"

#include "app/CrashText.h"

namespace app {

std::size_t ComposeCrashRecord(const CrashFacts& facts, char* buffer, std::size_t size) noexcept {
    char description[kCrashTextSize];
    // The code's description is composed in its own buffer first and then copied in as the
    // record's first line.
    ComposeCrashText(facts.code, description, sizeof(description));

    CrashTextWriter writer(buffer, size);
    writer.Append(description);
    writer.Append("\r\nTime: ");
    // The second argument is the digit width, zero-padded as the header's YYYYMMDD form shows, so
    // month 3 comes out as "03".
    writer.AppendDecimal(facts.time.year, 4);
    writer.Append("-");
    writer.AppendDecimal(facts.time.month, 2);
    writer.Append("-");
    writer.AppendDecimal(facts.time.day, 2);
    writer.Append(" ");
    writer.AppendDecimal(facts.time.hour, 2);
    writer.Append(":");
    writer.AppendDecimal(facts.time.minute, 2);
    writer.Append(":");
    writer.AppendDecimal(facts.time.second, 2);
    writer.Append(".");
    writer.AppendDecimal(facts.time.milliseconds, 3);
    writer.Append("\r\nCode: 0x");
    // Code and address are given at least eight hex digits. The module offset below is given just
    // the digits it needs.
    writer.AppendHex(facts.code, 8, true);
    writer.Append("\r\nAddress: 0x");
    writer.AppendHex(facts.address, 8, true);
    if (facts.module && facts.module[0] != '\0') {
        writer.Append(" (");
        writer.Append(facts.module);
        writer.Append("+0x");
        writer.AppendHex(facts.moduleOffset, 1, true);
        writer.Append(")");
    }
    writer.Append("\r\nProcess: ");
    writer.AppendDecimal(facts.processId, 1);
    writer.Append("\r\nThread: ");
    writer.AppendDecimal(facts.threadId, 1);
    writer.Append("\r\n");
    return writer.Length();
}

std::size_t ComposeRecordName(const CrashTime& time, uint32_t processId, unsigned serial,
                              char* buffer, std::size_t size) noexcept {
    CrashTextWriter writer(buffer, size);
    writer.Append(kCrashRecordPrefix);
    writer.AppendDecimal(time.year, 4);
    writer.AppendDecimal(time.month, 2);
    writer.AppendDecimal(time.day, 2);
    writer.Append("-");
    writer.AppendDecimal(time.hour, 2);
    writer.AppendDecimal(time.minute, 2);
    writer.AppendDecimal(time.second, 2);
    writer.Append("-");
    writer.AppendDecimal(processId, 1);
    // Serial 0 is the first try and keeps the name bare. Later tries add "-1", "-2" and so on
    // after the process number.
    if (serial != 0) {
        writer.Append("-");
        writer.AppendDecimal(serial, 1);
    }
    return writer.Length();
}

}  // namespace app
