#include "app/CrashText.h"

#include <cstring>

namespace app {

namespace {

struct CodeFormat {
    uint32_t code;
    const char* format;
};

// The formats as GBK bytes, so that composing them at crash time needs no conversion. A
// literal is split where an escaped byte is followed by a hexadecimal digit.
constexpr CodeFormat kFormats[] = {
    // "(0x%08x)由Virtual Alloc建立起来的属性页冲突"
    {kGuardPageViolation,
     "(0x%08x)\xd3\xc9Virtual Alloc\xbd\xa8\xc1\xa2\xc6\xf0\xc0\xb4\xb5\xc4\xca\xf4\xd0\xd4\xd2"
     "\xb3\xb3\xe5\xcd\xbb"},
    // "(0x%08x)调试时中断(INT 3)"
    {kBreakpoint, "(0x%08x)\xb5\xf7\xca\xd4\xca\xb1\xd6\xd0\xb6\xcf(INT 3)"},
    // "(0x%08x)单步调试状态(INT 1)"
    {kSingleStep, "(0x%08x)\xb5\xa5\xb2\xbd\xb5\xf7\xca\xd4\xd7\xb4\xcc\xac(INT 1)"},
    // "(0x%08x)非法内存操作"
    {kAccessViolation, "(0x%08x)\xb7\xc7\xb7\xa8\xc4\xda\xb4\xe6\xb2\xd9\xd7\xf7"},
    // "(0x%08x)不可持续异常"
    {kNoncontinuableException, "(0x%08x)\xb2\xbb\xbf\xc9\xb3\xd6\xd0\xf8\xd2\xec\xb3\xa3"},
    // "(0x%08x)在异常处理过程中系统使用的代码"
    {kInvalidDisposition,
     "(0x%08x)\xd4\xda\xd2\xec\xb3\xa3\xb4\xa6\xc0\xed\xb9\xfd\xb3\xcc\xd6\xd0\xcf\xb5\xcd\xb3"
     "\xca\xb9\xd3\xc3\xb5\xc4\xb4\xfa\xc2\xeb"},
    // "(0x%08x)除数为0"
    {kIntegerDivideByZero,
     "(0x%08x)\xb3\xfd\xca\xfd\xce\xaa"
     "0"},
    // "(0x%08x)堆栈溢出"
    {kStackOverflow, "(0x%08x)\xb6\xd1\xd5\xbb\xd2\xe7\xb3\xf6"},
};

// "(0x%08x)其它异常"
constexpr const char* kOtherFormat = "(0x%08x)\xc6\xe4\xcb\xfc\xd2\xec\xb3\xa3";

const char* FormatFor(uint32_t code) noexcept {
    for (const CodeFormat& entry : kFormats) {
        if (entry.code == code) return entry.format;
    }
    return kOtherFormat;
}

// Bytes of the character that starts at `text`: a GBK lead byte takes its trail byte
// with it. Every GBK trail byte is 0x40 or above, so an ASCII byte such as '%' is never
// the second half of a pair.
std::size_t CharacterLength(const char* text) noexcept {
    const auto lead = static_cast<unsigned char>(text[0]);
    return (lead >= 0x81 && text[1] != '\0') ? 2 : 1;
}

constexpr char kDirective[] = "%08x";

}  // namespace

std::size_t ComposeCrashText(uint32_t code, char* buffer, std::size_t size) noexcept {
    CrashTextWriter writer(buffer, size);
    writer.AppendFormat(FormatFor(code), code);
    return writer.Length();
}

CrashTextWriter::CrashTextWriter(char* buffer, std::size_t size) noexcept
    : m_buffer(buffer), m_size(buffer ? size : 0) {
    if (m_size > 0) m_buffer[0] = '\0';
    m_full = m_size == 0;
}

void CrashTextWriter::Put(const char* bytes, std::size_t count) noexcept {
    if (m_full) return;
    if (count > m_size - 1 - m_length) {
        m_full = true;
        return;
    }
    std::memcpy(m_buffer + m_length, bytes, count);
    m_length += count;
    m_buffer[m_length] = '\0';
}

void CrashTextWriter::Append(const char* text) noexcept {
    if (!text) return;
    while (*text != '\0' && !m_full) {
        const std::size_t length = CharacterLength(text);
        Put(text, length);
        text += length;
    }
}

void CrashTextWriter::AppendFormat(const char* format, uint32_t value) noexcept {
    if (!format) return;
    const std::size_t directiveLength = sizeof(kDirective) - 1;
    while (*format != '\0' && !m_full) {
        if (std::strncmp(format, kDirective, directiveLength) == 0) {
            AppendHex(value, 8, false);
            format += directiveLength;
            continue;
        }
        const std::size_t length = CharacterLength(format);
        Put(format, length);
        format += length;
    }
}

void CrashTextWriter::AppendHex(uint64_t value, int minDigits, bool upperCase) noexcept {
    const char* digits = upperCase ? "0123456789ABCDEF" : "0123456789abcdef";
    char reversed[16];
    int count = 0;
    do {
        reversed[count++] = digits[value & 0xF];
        value >>= 4;
    } while (value != 0);
    while (count < minDigits && count < static_cast<int>(sizeof(reversed))) reversed[count++] = '0';
    char text[16];
    for (int i = 0; i < count; ++i) text[i] = reversed[count - 1 - i];
    Put(text, static_cast<std::size_t>(count));
}

void CrashTextWriter::AppendDecimal(uint64_t value, int minDigits) noexcept {
    char reversed[20];
    int count = 0;
    do {
        reversed[count++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    while (count < minDigits && count < static_cast<int>(sizeof(reversed))) reversed[count++] = '0';
    char text[20];
    for (int i = 0; i < count; ++i) text[i] = reversed[count - 1 - i];
    Put(text, static_cast<std::size_t>(count));
}

}  // namespace app
