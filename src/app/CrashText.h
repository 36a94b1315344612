#pragma once
// Texts that describe a crash: the description of a structured-exception code in the
// users' Chinese code page, and the bounded writer that composes crash texts. Both run
// inside the crash filter, so they use only the caller's buffer: no heap, no locale, no
// C run-time formatting.

#include <cstddef>
#include <cstdint>

namespace app {

// Size of the buffer the crash filter composes its description into.
constexpr std::size_t kCrashTextSize = 1024;

// Exception codes with a description of their own.
constexpr uint32_t kGuardPageViolation = 0x80000001;
constexpr uint32_t kBreakpoint = 0x80000003;
constexpr uint32_t kSingleStep = 0x80000004;
constexpr uint32_t kAccessViolation = 0xC0000005;
constexpr uint32_t kNoncontinuableException = 0xC0000025;
constexpr uint32_t kInvalidDisposition = 0xC0000026;
constexpr uint32_t kIntegerDivideByZero = 0xC0000094;
constexpr uint32_t kStackOverflow = 0xC00000FD;

// Writes the description of an exception code, "(0x%08x)" followed by the text for the
// code, as code page 936 (GBK) bytes. Always terminates a non-empty buffer; a text that
// does not fit is cut before the first character that would not fit whole. Returns the
// number of bytes written, terminator excluded.
std::size_t ComposeCrashText(uint32_t code, char* buffer, std::size_t size) noexcept;

// Appends to a caller's fixed buffer, keeping it terminated. Text that does not fit is
// dropped from the first character (ASCII byte or GBK double-byte pair) that would not
// fit whole; a number is written whole or not at all; once something has been dropped,
// everything appended after it is dropped too.
class CrashTextWriter {
public:
    CrashTextWriter(char* buffer, std::size_t size) noexcept;

    // Narrow text in GBK.
    void Append(const char* text) noexcept;
    // A printf-like format whose only directive is "%08x", replaced by `value`.
    void AppendFormat(const char* format, uint32_t value) noexcept;
    // Hexadecimal digits, at least `minDigits` of them, without a prefix.
    void AppendHex(uint64_t value, int minDigits, bool upperCase) noexcept;
    // Decimal digits, zero-padded to at least `minDigits`.
    void AppendDecimal(uint64_t value, int minDigits) noexcept;

    std::size_t Length() const noexcept { return m_length; }
    bool Truncated() const noexcept { return m_full; }

private:
    void Put(const char* bytes, std::size_t count) noexcept;

    char* m_buffer;
    std::size_t m_size;
    std::size_t m_length = 0;
    bool m_full = false;
};

}  // namespace app
