#include "formats/VersionBlock.h"

namespace formats {

namespace {

constexpr std::size_t kHeaderSize = 6;  // total length, value length, type

// Records are aligned relative to the start of the block, not to the file: the platform
// copies the resource into a buffer of its own before reading it.
std::size_t Align4(std::size_t offset) { return (offset + 3) & ~std::size_t{3}; }

char16_t FoldAscii(char16_t c) { return (c >= u'a' && c <= u'z') ? c - u'a' + u'A' : c; }

}  // namespace

uint16_t VersionBlock::U16(std::size_t offset) const {
    return static_cast<uint16_t>(m_data[offset] | (m_data[offset + 1] << 8));
}

bool VersionBlock::ParseRecord(std::size_t start, std::size_t limit, Record* record) const {
    if (start > limit || limit - start < kHeaderSize) return false;
    const uint16_t length = U16(start);
    // Everything in a record is 16-bit units, so an odd length cannot be right; a record
    // needs at least its header and a key terminator.
    if (length < kHeaderSize + 2 || length % 2 != 0 || length > limit - start) return false;
    record->start = start;
    record->end = start + length;
    record->valueLength = U16(start + 2);
    record->type = U16(start + 4);
    record->keyStart = start + kHeaderSize;

    std::size_t key = record->keyStart;
    while (key + 2 <= record->end && U16(key) != 0) key += 2;
    if (key + 2 > record->end) return false;
    record->keyEnd = key;
    record->valueStart = Align4(key + 2);

    // Text lengths count characters. Some tools record bytes there, so a text value may
    // seem to run past its record; binary values must fit.
    const std::size_t valueBytes = std::size_t{record->valueLength} * (record->type ? 2 : 1);
    const std::size_t room =
        record->valueStart <= record->end ? record->end - record->valueStart : 0;
    if (record->type == 0 && valueBytes > room) return false;
    record->childrenStart = Align4(record->valueStart + valueBytes);
    return true;
}

bool VersionBlock::KeyEquals(const Record& record, const std::u16string& component) const {
    if ((record.keyEnd - record.keyStart) / 2 != component.size()) return false;
    for (std::size_t i = 0; i < component.size(); ++i) {
        if (FoldAscii(U16(record.keyStart + 2 * i)) != FoldAscii(component[i])) return false;
    }
    return true;
}

VersionBlock::Lookup VersionBlock::Find(const std::u16string& path, Value* value) const {
    Record current;
    if (!ParseRecord(0, m_data.size(), &current)) return Lookup::kMalformed;

    std::size_t position = 0;
    while (position < path.size()) {
        const std::size_t slash = path.find(u'\\', position);
        const std::size_t stop = slash == std::u16string::npos ? path.size() : slash;
        const std::u16string component = path.substr(position, stop - position);
        position = stop + 1;
        if (component.empty()) continue;

        bool found = false;
        // Each child is at least 8 bytes long, so the walk always moves forward.
        for (std::size_t child = current.childrenStart; child < current.end;) {
            Record record;
            if (!ParseRecord(child, current.end, &record)) return Lookup::kMalformed;
            if (KeyEquals(record, component)) {
                current = record;
                found = true;
                break;
            }
            child = Align4(record.end);
        }
        if (!found) return Lookup::kAbsent;
    }

    value->length = current.valueLength;
    value->type = current.type;
    if (current.valueStart < current.end) {
        value->data = m_data.data() + current.valueStart;
        value->available = current.end - current.valueStart;
    } else {
        value->data = nullptr;
        value->available = 0;
    }
    return Lookup::kFound;
}

bool VersionBlock::ReadText(const Value& value, std::u16string* text) {
    text->clear();
    if (value.length == 0) return true;
    for (std::size_t at = 0; at + 2 <= value.available; at += 2) {
        const char16_t unit = static_cast<char16_t>(value.data[at] | (value.data[at + 1] << 8));
        if (unit == 0) return true;
        text->push_back(unit);
    }
    text->clear();
    return false;
}

}  // namespace formats
