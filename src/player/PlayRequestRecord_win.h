#pragma once
// Reading a play request record that arrived as a window message pointer. The pointer is
// a plain number in the message: any process can post the message with any value, so
// the record is read only when every byte of it lies in committed, readable memory of
// this process and it carries the record's tag, size and terminated fields.

#include <cstddef>

#include "player/PageBridge.h"

namespace player {

// True when `size` bytes from `address` are committed and readable in this process.
bool IsReadableMemory(const void* address, std::size_t size);

// Copies the fields of the record at `address`; false, with `fields` untouched, when the
// address does not hold a valid record.
bool ReadPlayRequestRecord(const void* address, PlayRequestFields& fields);

}  // namespace player
