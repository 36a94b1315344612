#pragma once
// The rules that keep a resumed download from splicing two different files together:
// which validator of the first transfer is remembered, what the ranged request carries,
// and whether a partial reply really continues the bytes on disk.

#include <cstdint>
#include <string>

namespace update {

// Packages are counted in 32-bit byte counts; anything larger than this is refused so
// that a count (with one chunk beyond the size) never wraps.
constexpr uint32_t kMaxPackageBytes = 0x7FFFFFFF;

// The validator the first transfer of a package is remembered by: its strong ETag, else
// its Last-Modified date; empty when the reply has neither (or only a weak ETag) or when
// the text could not travel back in a header line or fit its registry value.
std::wstring ChooseValidator(const std::wstring& etag, const std::wstring& lastModified);

// True for a validator read back from the registry that may go into a header line.
bool IsUsableValidator(const std::wstring& validator);

// The extra header lines of a request that resumes at `offset`: the range, and "If-Range"
// with the validator so that a changed file comes back whole instead of from the middle.
std::wstring ResumeHeaders(uint32_t offset, const std::wstring& validator);

// The request headers of the size query: the first byte only, so that asking for the
// size does not start the whole transfer (which WinINet may read to the end on closing).
constexpr const wchar_t* kSizeQueryHeaders = L"Range: bytes=0-0\r\n";

// The complete length a 206 reply's Content-Range names ("bytes 0-0/TOTAL"); false when
// it names none.
bool ContentRangeTotal(const std::wstring& contentRange, uint64_t* total);

// True when a 206 reply's Content-Range ("bytes START-END/TOTAL") starts at `offset` and,
// when it names a total, names `totalSize`.
bool ContentRangeContinues(const std::wstring& contentRange, uint32_t offset, uint32_t totalSize);

}  // namespace update
