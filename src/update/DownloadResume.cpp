/*
 * Decides whether and how an interrupted download may be resumed. ChooseValidator and
 * IsUsableValidator pick a validator text that can be stored in the registry and sent back in a
 * header, and ResumeHeaders builds the Range and If-Range lines for an offset. The two
 * Content-Range parsers check a 206 reply's total, or its start and total, against what is on
 * disk. Every number in a Content-Range goes through ParseNumber.
 */
#include "update/DownloadResume.h"

#include "platform/Text.h"
#include "update/UpdateRegistry.h"

namespace update {

namespace {

// Digits only, within 64 bits; false for anything else.
bool ParseNumber(const std::wstring& text, std::size_t begin, std::size_t end, uint64_t* value) {
    // At most 18 digits keeps every accepted value below 10^18, so the multiply-add below cannot
    // overflow 64 bits; an empty span fails.
    if (begin >= end || end - begin > 18) return false;
    uint64_t number = 0;
    for (std::size_t i = begin; i < end; ++i) {
        if (text[i] < L'0' || text[i] > L'9') return false;
        number = number * 10 + static_cast<uint64_t>(text[i] - L'0');
    }
    *value = number;
    return true;
}

}  // namespace

bool IsUsableValidator(const std::wstring& validator) {
    if (validator.empty()) return false;
    // It is written back as a registry string and read with the path limit.
    if (platform::ToUtf16(validator).size() >= kPathBytes / 2) return false;
    for (wchar_t c : validator) {
        if (c < 0x20 || c > 0x7E) return false;  // a header line carries printable ASCII only
    }
    return true;
}

std::wstring ChooseValidator(const std::wstring& etag, const std::wstring& lastModified) {
    // A weak ETag says "equivalent", not "byte for byte the same": no ground for a range.
    const bool weak = etag.size() >= 2 && (etag[0] == L'W' || etag[0] == L'w') && etag[1] == L'/';
    // Example: with etag W/"a1" and a Last-Modified date, the date is chosen; a strong etag "a1"
    // wins over the date.
    if (!weak && IsUsableValidator(etag)) return etag;
    if (IsUsableValidator(lastModified)) return lastModified;
    return {};
}

std::wstring ResumeHeaders(uint32_t offset, const std::wstring& validator) {
    // Example: offset 1000 gives "Range: bytes=1000-", an open range running to the end of the
    // file.
    return L"Range: bytes=" + std::to_wstring(offset) + L"-\r\nIf-Range: " + validator + L"\r\n";
}

bool ContentRangeTotal(const std::wstring& contentRange, uint64_t* total) {
    const std::wstring unit = L"bytes ";
    if (contentRange.compare(0, unit.size(), unit) != 0) return false;
    const std::size_t slash = contentRange.find(L'/', unit.size());
    if (slash == std::wstring::npos) return false;
    return ParseNumber(contentRange, slash + 1, contentRange.size(), total);
}

bool ContentRangeContinues(const std::wstring& contentRange, uint32_t offset, uint32_t totalSize) {
    const std::wstring unit = L"bytes ";
    if (contentRange.compare(0, unit.size(), unit) != 0) return false;
    const std::size_t dash = contentRange.find(L'-', unit.size());
    const std::size_t slash = contentRange.find(L'/', unit.size());
    if (dash == std::wstring::npos || slash == std::wstring::npos || slash < dash) return false;
    uint64_t first = 0, last = 0;
    if (!ParseNumber(contentRange, unit.size(), dash, &first) ||
        !ParseNumber(contentRange, dash + 1, slash, &last) || last < first) {
        return false;
    }
    if (first != offset) return false;
    if (contentRange.compare(slash + 1, std::wstring::npos, L"*") == 0) return true;
    uint64_t total = 0;
    if (!ParseNumber(contentRange, slash + 1, contentRange.size(), &total)) return false;
    return total == totalSize && last < total;
}

}  // namespace update
