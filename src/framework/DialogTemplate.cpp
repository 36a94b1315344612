/*
 * Reads and writes dialog templates as little-endian 16-bit words. A bounds-checked Reader walks
 * the bytes of either layout into a DialogTemplate, and a Writer emits the same fields in the same
 * order with the same DWORD alignment before each item. The class-id helpers pick out items whose
 * class text has the braced class-id shape, so that the dialog can take them out before the
 * platform sees the template.
 */
#include "framework/DialogTemplate.h"

#include <algorithm>

namespace framework {

namespace {

// The second word of an extended template: a first word of 1 followed by this marks that layout,
// and any other pair is read as a classic style DWORD.
constexpr uint16_t kExtendedSignature = 0xFFFF;
constexpr size_t kClassIdLength = 38;  // {8-4-4-4-12}

// Each read checks the bytes left before it moves the position past what it read. A failed read
// returns false, and every caller gives up on the first false.
class Reader {
public:
    Reader(const uint8_t* bytes, size_t size) : m_bytes(bytes), m_size(size) {}

    bool Word(uint16_t& value) {
        // The first test keeps m_size - m_pos from wrapping. Bytes 0x34, 0x12 read as 0x1234.
        if (m_pos > m_size || m_size - m_pos < 2) return false;
        value = static_cast<uint16_t>(m_bytes[m_pos] | (m_bytes[m_pos + 1] << 8));
        m_pos += 2;
        return true;
    }
    bool Short(int16_t& value) {
        uint16_t word = 0;
        if (!Word(word)) return false;
        value = static_cast<int16_t>(word);
        return true;
    }
    bool Dword(uint32_t& value) {
        uint16_t low = 0, high = 0;
        if (!Word(low) || !Word(high)) return false;
        // The low word comes first: words 0x5678 then 0x1234 give 0x12345678.
        value = static_cast<uint32_t>(low) | (static_cast<uint32_t>(high) << 16);
        return true;
    }
    bool Byte(uint8_t& value) {
        if (m_pos >= m_size) return false;
        value = m_bytes[m_pos++];
        return true;
    }
    bool Bytes(size_t count, std::vector<uint8_t>& out) {
        // Comparing the bytes left with count, rather than m_pos + count with the size, cannot
        // overflow for a huge count.
        if (m_pos > m_size || m_size - m_pos < count) return false;
        out.assign(m_bytes + m_pos, m_bytes + m_pos + count);
        m_pos += count;
        return true;
    }
    // A zero-terminated UTF-16 string.
    bool Text(std::u16string& out) {
        out.clear();
        for (;;) {
            uint16_t unit = 0;
            if (!Word(unit)) return false;
            // A string whose terminator is missing before the end of the bytes fails, rather than
            // returning what was read so far.
            if (unit == 0) return true;
            out.push_back(static_cast<char16_t>(unit));
        }
    }
    // A zero word means no name, 0xFFFF means an ordinal word follows, and any other first word is
    // the first unit of a terminated string, so it is kept and Text reads the rest.
    bool Name(TemplateName& out) {
        uint16_t first = 0;
        if (!Word(first)) return false;
        // Reset before any branch, so that text or an ordinal left in the caller's object does not
        // survive into a None name.
        out = TemplateName();
        if (first == 0) return true;
        if (first == 0xFFFF) {
            out.kind = TemplateName::Kind::Ordinal;
            return Word(out.ordinal);
        }
        out.kind = TemplateName::Kind::Text;
        out.text.push_back(static_cast<char16_t>(first));
        std::u16string rest;
        if (!Text(rest)) return false;
        out.text += rest;
        return true;
    }
    bool AlignDword() {
        // Rounds up to a multiple of four: position 10 becomes 12, and 12 stays 12.
        size_t aligned = (m_pos + 3) & ~static_cast<size_t>(3);
        // The last item may end without its padding.
        m_pos = std::min(aligned, m_size);
        return true;
    }

private:
    const uint8_t* m_bytes;
    size_t m_size;
    size_t m_pos = 0;
};

// Mirrors the Reader: it appends little-endian words and the same name encoding to a growing
// buffer, which Take hands over.
class Writer {
public:
    void Word(uint16_t value) {
        m_bytes.push_back(static_cast<uint8_t>(value & 0xFF));
        m_bytes.push_back(static_cast<uint8_t>(value >> 8));
    }
    void Short(int16_t value) { Word(static_cast<uint16_t>(value)); }
    void Dword(uint32_t value) {
        Word(static_cast<uint16_t>(value & 0xFFFF));
        Word(static_cast<uint16_t>(value >> 16));
    }
    void Byte(uint8_t value) { m_bytes.push_back(value); }
    void Text(const std::u16string& text) {
        for (char16_t unit : text) Word(static_cast<uint16_t>(unit));
        Word(0);
    }
    // A Text name is written as its units plus the terminator, so an empty text writes a single
    // zero word, which reads back as None.
    void Name(const TemplateName& name) {
        switch (name.kind) {
            case TemplateName::Kind::None:
                Word(0);
                break;
            case TemplateName::Kind::Ordinal:
                Word(0xFFFF);
                Word(name.ordinal);
                break;
            case TemplateName::Kind::Text:
                Text(name.text);
                break;
        }
    }
    // Pads with zero bytes up to the next multiple of four: 6 bytes become 8.
    void AlignDword() {
        while (m_bytes.size() % 4 != 0) m_bytes.push_back(0);
    }
    std::vector<uint8_t> Take() { return std::move(m_bytes); }

private:
    std::vector<uint8_t> m_bytes;
};

// The extended layout puts the help id and extended style before the style and widens the id to 32
// bits; the classic layout has the style, then the extended style, then a 16-bit id.
bool ParseItem(Reader& in, bool extended, DialogTemplateItem& item) {
    // Each item starts DWORD-aligned, after the header or after the previous item's creation data.
    in.AlignDword();
    if (extended) {
        if (!in.Dword(item.helpId) || !in.Dword(item.exStyle) || !in.Dword(item.style)) {
            return false;
        }
    } else {
        if (!in.Dword(item.style) || !in.Dword(item.exStyle)) return false;
    }
    if (!in.Short(item.x) || !in.Short(item.y) || !in.Short(item.cx) || !in.Short(item.cy)) {
        return false;
    }
    if (extended) {
        if (!in.Dword(item.id)) return false;
    } else {
        uint16_t id = 0;
        if (!in.Word(id)) return false;
        item.id = id;
    }
    if (!in.Name(item.windowClass) || !in.Name(item.title)) return false;
    // The count gives the bytes that follow it.
    uint16_t extra = 0;
    if (!in.Word(extra)) return false;
    // The creation data is copied as it is; a count of zero gives an empty vector.
    return in.Bytes(extra, item.creationData);
}

// The field order must match ParseItem so that a written template parses back into the same
// fields.
void WriteItem(Writer& out, bool extended, const DialogTemplateItem& item) {
    out.AlignDword();
    if (extended) {
        out.Dword(item.helpId);
        out.Dword(item.exStyle);
        out.Dword(item.style);
    } else {
        out.Dword(item.style);
        out.Dword(item.exStyle);
    }
    out.Short(item.x);
    out.Short(item.y);
    out.Short(item.cx);
    out.Short(item.cy);
    if (extended) {
        out.Dword(item.id);
    } else {
        // Classic ids keep only their low 16 bits: 0x10001 is written as 1.
        out.Word(static_cast<uint16_t>(item.id));
    }
    out.Name(item.windowClass);
    out.Name(item.title);
    out.Word(static_cast<uint16_t>(item.creationData.size()));
    for (uint8_t byte : item.creationData) out.Byte(byte);
}

bool IsHex(char16_t c) {
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

}  // namespace

// Parses into a local and assigns to out only on success, so a failed parse leaves out untouched;
// a null pointer fails at once.
bool ParseDialogTemplate(const uint8_t* bytes, size_t size, DialogTemplate& out) {
    if (!bytes) return false;
    Reader in(bytes, size);
    DialogTemplate dialog;
    uint16_t first = 0, second = 0;
    if (!in.Word(first) || !in.Word(second)) return false;
    // Words 1, 0xFFFF give the extended layout with version 1. Any other pair, such as 0x0040,
    // 0x0001, is the classic style 0x00010040.
    dialog.extended = first == 1 && second == kExtendedSignature;
    uint16_t count = 0;
    if (dialog.extended) {
        dialog.version = first;
        if (!in.Dword(dialog.helpId) || !in.Dword(dialog.exStyle) || !in.Dword(dialog.style)) {
            return false;
        }
    } else {
        dialog.style = static_cast<uint32_t>(first) | (static_cast<uint32_t>(second) << 16);
        if (!in.Dword(dialog.exStyle)) return false;
    }
    if (!in.Word(count) || !in.Short(dialog.x) || !in.Short(dialog.y) || !in.Short(dialog.cx) ||
        !in.Short(dialog.cy)) {
        return false;
    }
    if (!in.Name(dialog.menu) || !in.Name(dialog.windowClass) || !in.Text(dialog.title)) {
        return false;
    }
    // The font block exists only with DS_SETFONT; the extended layout adds weight, italic and
    // charset between the point size and the typeface.
    if (dialog.style & kTemplateSetFont) {
        if (!in.Word(dialog.pointSize)) return false;
        if (dialog.extended &&
            (!in.Word(dialog.weight) || !in.Byte(dialog.italic) || !in.Byte(dialog.charset))) {
            return false;
        }
        if (!in.Text(dialog.typeface)) return false;
    }
    // The items are sized from the header count before any is read; the count is one word, so at
    // most 65535 are made.
    dialog.items.resize(count);
    for (DialogTemplateItem& item : dialog.items) {
        if (!ParseItem(in, dialog.extended, item)) return false;
    }
    out = std::move(dialog);
    return true;
}

// Writes the header in the layout the extended flag picks, then each item. The item count keeps
// only the low 16 bits of the vector's size.
std::vector<uint8_t> WriteDialogTemplate(const DialogTemplate& dialog) {
    Writer out;
    if (dialog.extended) {
        out.Word(dialog.version);
        out.Word(kExtendedSignature);
        out.Dword(dialog.helpId);
        out.Dword(dialog.exStyle);
        out.Dword(dialog.style);
    } else {
        out.Dword(dialog.style);
        out.Dword(dialog.exStyle);
    }
    out.Word(static_cast<uint16_t>(dialog.items.size()));
    out.Short(dialog.x);
    out.Short(dialog.y);
    out.Short(dialog.cx);
    out.Short(dialog.cy);
    out.Name(dialog.menu);
    out.Name(dialog.windowClass);
    out.Text(dialog.title);
    if (dialog.style & kTemplateSetFont) {
        out.Word(dialog.pointSize);
        if (dialog.extended) {
            out.Word(dialog.weight);
            out.Byte(dialog.italic);
            out.Byte(dialog.charset);
        }
        out.Text(dialog.typeface);
    }
    for (const DialogTemplateItem& item : dialog.items) WriteItem(out, dialog.extended, item);
    // Pads the whole template to a multiple of four after the last item's creation data.
    out.AlignDword();
    return out.Take();
}

// Checks the shape only: 38 units, braces at both ends, dashes at indices 9, 14, 19 and 24, and
// hex digits elsewhere. Whether the text names an existing class is not checked here.
bool IsClassIdItem(const DialogTemplateItem& item) {
    if (item.windowClass.kind != TemplateName::Kind::Text) return false;
    const std::u16string& name = item.windowClass.text;
    if (name.size() != kClassIdLength || name.front() != u'{' || name.back() != u'}') {
        return false;
    }
    for (size_t i = 1; i + 1 < name.size(); ++i) {
        // Indices count from the opening brace at 0: eight digits fill 1 to 8, so the first dash
        // is at 9, four digits fill 10 to 13 and the next dash is at 14, and so on.
        const bool dash = i == 9 || i == 14 || i == 19 || i == 24;
        if (dash ? name[i] != u'-' : !IsHex(name[i])) return false;
    }
    return true;
}

// Moves each item into one of two lists in a single pass, keeping template order in both; the
// moved-from originals go when kept replaces dialog.items.
std::vector<DialogTemplateItem> TakeClassIdItems(DialogTemplate& dialog) {
    std::vector<DialogTemplateItem> taken;
    std::vector<DialogTemplateItem> kept;
    for (DialogTemplateItem& item : dialog.items) {
        (IsClassIdItem(item) ? taken : kept).push_back(std::move(item));
    }
    dialog.items = std::move(kept);
    return taken;
}

}  // namespace framework
