#pragma once
// The data of a version resource: a tree of records, each a 16-bit total length, a 16-bit
// value length, a 16-bit type (0 binary, 1 text), a terminated UTF-16 key, then the value
// and the child records, each starting on a 32-bit boundary. Values are found by a path
// of keys ("\StringFileInfo\080404B0\ProductName"), as the platform's version functions
// find them: components compared without regard to case, the first matching child wins.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace formats {

class VersionBlock {
public:
    enum class Lookup {
        kFound,
        kAbsent,
        kMalformed,  // a record on the way does not fit in its parent or lacks its terminator
    };

    struct Value {
        uint16_t length = 0;  // as recorded: bytes of binary values, characters of text
        uint16_t type = 0;
        const uint8_t* data = nullptr;
        std::size_t available = 0;  // bytes from the value's start to the end of its record
    };

    explicit VersionBlock(std::vector<uint8_t> data) : m_data(std::move(data)) {}

    // The value of the record at `path`; "\" is the root record. The value stays valid as
    // long as this block lives.
    Lookup Find(const std::u16string& path, Value* value) const;

    // The text of a value up to its terminating zero; empty when the recorded length is 0.
    // False when no terminator lies inside the record.
    static bool ReadText(const Value& value, std::u16string* text);

private:
    struct Record {
        std::size_t start = 0;
        std::size_t end = 0;
        std::size_t keyStart = 0;
        std::size_t keyEnd = 0;  // the key's terminator
        std::size_t valueStart = 0;
        std::size_t childrenStart = 0;
        uint16_t valueLength = 0;
        uint16_t type = 0;
    };

    bool ParseRecord(std::size_t start, std::size_t limit, Record* record) const;
    bool KeyEquals(const Record& record, const std::u16string& component) const;
    uint16_t U16(std::size_t offset) const;

    std::vector<uint8_t> m_data;
};

}  // namespace formats
