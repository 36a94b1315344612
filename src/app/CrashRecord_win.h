#pragma once
// Writing crash records: the text file and minidump of one crash, and keeping the records
// folder bounded. Everything here runs inside the crash filter, so it works in fixed
// buffers on the stack and never throws.

#include <windows.h>

#include <cstddef>

namespace app {

// "<user's application data>\Pelbo\Crashes" into `buffer`; false when the folder of the
// user's application data is unknown or the path does not fit.
bool DefaultCrashRecordFolder(wchar_t* buffer, std::size_t size) noexcept;

// Writes a record of `exception`, raised on thread `threadId`, into `folder` (created
// together with its parent when missing): the text file first, then the minidump when the
// system writes one (a failed dump leaves no file). Between the two, deletes the oldest
// records beyond kCrashRecordsKept, so the folder stays bounded even when the dump never
// finishes. Returns false when the text file could not be written.
bool WriteCrashRecord(const wchar_t* folder, const EXCEPTION_POINTERS* exception,
                      DWORD threadId) noexcept;

// Deletes the oldest records (by last write time, then by name) with their minidumps
// until at most `keep` remain, never the record file named `spare` (the one just written,
// whatever its time says), then the minidumps whose record text is gone. Files not named
// like records are left alone. Returns the number of records deleted.
unsigned PruneCrashRecords(const wchar_t* folder, unsigned keep,
                           const wchar_t* spare = nullptr) noexcept;

}  // namespace app
