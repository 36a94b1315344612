/*
 * Builds, in memory, a version resource and a minimal PE image that holds it, for the reader's
 * tests. MakeVersionInfo turns VersionInfoContent into a VersionRecord tree: a root with the fixed
 * words, StringFileInfo tables of text records, and VarFileInfo with Translation. Serialize writes
 * that tree, patching each record's length once its children are written. BuildPe wraps the bytes
 * in a resource section with a type, name and language directory chain, then adds DOS, PE,
 * optional and section headers. The returned PeImage records the file offset of each part, so
 * tests can alter them through PutU16, PutU32 and RecordOf; all values are little-endian.
 */
#include "formats/tests/TestPeImage.h"

#include <algorithm>
#include <cstdlib>

namespace formats {
namespace test_image {

namespace {

// Overwrites two bytes that must already exist in `out`, low byte first.
void Put16(std::vector<uint8_t>& out, std::size_t at, uint16_t value) {
    out[at] = static_cast<uint8_t>(value);
    out[at + 1] = static_cast<uint8_t>(value >> 8);
}

// Low half first, so 0x12345678 lands as 78 56 34 12.
void Put32(std::vector<uint8_t>& out, std::size_t at, uint32_t value) {
    Put16(out, at, static_cast<uint16_t>(value));
    Put16(out, at + 2, static_cast<uint16_t>(value >> 16));
}

// Grows the vector, unlike Put16, which needs the bytes to exist already.
void Append16(std::vector<uint8_t>& out, uint16_t value) {
    out.push_back(static_cast<uint8_t>(value));
    out.push_back(static_cast<uint8_t>(value >> 8));
}

void Append32(std::vector<uint8_t>& out, uint32_t value) {
    Append16(out, static_cast<uint16_t>(value));
    Append16(out, static_cast<uint16_t>(value >> 16));
}

// Pads with zeros to a multiple of `alignment`, measured from the start of the vector rather than
// from the file.
void Align(std::vector<uint8_t>& out, std::size_t alignment) {
    while (out.size() % alignment != 0) out.push_back(0);
}

// Writes the three header words, the UTF-16 key with its terminator, padding to 4, the value
// bytes, then each child after padding to 4, and finally patches the total length at `start`. For
// example, key "Translation" (11 characters) takes 6 + 24 = 30 bytes, padded to 32, and a 4-byte
// value makes 36; padding after the last child is not counted.
void SerializeInto(const VersionRecord& record, std::vector<uint8_t>& out) {
    const std::size_t start = out.size();
    // A placeholder for the record's total length, which is known only after the children are
    // written.
    Append16(out, 0);
    Append16(out, record.valueLength);
    Append16(out, record.type);
    for (char16_t c : record.key) Append16(out, c);
    Append16(out, 0);
    Align(out, 4);
    out.insert(out.end(), record.value.begin(), record.value.end());
    for (const VersionRecord& child : record.children) {
        Align(out, 4);
        SerializeInto(child, out);
    }
    Put16(out, start, static_cast<uint16_t>(out.size() - start));
}

// A text-type record with no value (valueLength 0) that only groups children, as StringFileInfo,
// each string table and VarFileInfo are built here.
VersionRecord Node(const std::u16string& key, std::vector<VersionRecord> children) {
    VersionRecord record;
    record.key = key;
    record.type = 1;
    record.children = std::move(children);
    return record;
}

// The value always holds the UTF-16 text plus a terminator; only the recorded valueLength varies.
// For "ab", kCharacters records 3, kCharactersWithoutTerminator records 2 and kBytes records 6.
VersionRecord Text(const std::u16string& key, const std::u16string& text, TextLength length) {
    VersionRecord record;
    record.key = key;
    record.type = 1;
    for (char16_t c : text) Append16(record.value, c);
    Append16(record.value, 0);
    switch (length) {
        case TextLength::kCharacters:
            record.valueLength = static_cast<uint16_t>(text.size() + 1);
            break;
        case TextLength::kCharactersWithoutTerminator:
            record.valueLength = static_cast<uint16_t>(text.size());
            break;
        case TextLength::kBytes:
            record.valueLength = static_cast<uint16_t>(record.value.size());
            break;
    }
    return record;
}

}  // namespace

// Thirteen words in VS_FIXEDFILEINFO order, the first being its 0xFEEF04BD signature.
std::vector<uint32_t> SampleFixedRecord() {
    return {0xFEEF04BD, 0x00010000, 0x00020001, 0x00040003, 0x00060005, 0x00080007, 0x0000003F,
            0x00000008, 0x00040004, 0x00000001, 0x00000000, 0x01D00001, 0x89ABCDEF};
}

VersionRecord MakeVersionInfo(const VersionInfoContent& content) {
    VersionRecord root;
    root.key = u"VS_VERSION_INFO";
    // The root keeps type 0 (binary); 13 words make a 52-byte value, and an empty `fixed` gives
    // valueLength 0.
    for (uint32_t word : content.fixed) Append32(root.value, word);
    root.valueLength = static_cast<uint16_t>(root.value.size());

    std::vector<VersionRecord> tables;
    for (const StringTable& table : content.tables) {
        std::vector<VersionRecord> strings;
        for (const auto& entry : table.strings) {
            strings.push_back(Text(entry.first, entry.second, content.textLength));
        }
        tables.push_back(Node(table.key, std::move(strings)));
    }
    VersionRecord stringInfo = Node(u"StringFileInfo", std::move(tables));

    // Translation is binary (type 0). Each pair writes language then code page, 4 bytes per pair,
    // e.g. {0x0804, 0x04B0} gives 04 08 B0 04.
    VersionRecord translation;
    translation.key = u"Translation";
    for (const auto& entry : content.translations) {
        Append16(translation.value, entry.first);
        Append16(translation.value, entry.second);
    }
    translation.valueLength = static_cast<uint16_t>(translation.value.size());
    VersionRecord varInfo = Node(u"VarFileInfo", {});
    // With hasTranslation false, VarFileInfo is still written, just without children.
    if (content.hasTranslation) varInfo.children.push_back(translation);

    // Either order of the two children can be produced; StringFileInfo comes first by default.
    if (content.varFileInfoFirst) {
        root.children = {varInfo, stringInfo};
    } else {
        root.children = {stringInfo, varInfo};
    }
    return root;
}

std::vector<uint8_t> Serialize(const VersionRecord& root) {
    std::vector<uint8_t> out;
    SerializeInto(root, out);
    return out;
}

// Searches for the key's UTF-16 bytes plus terminator from the larger of `from` and versionData,
// then steps back 6 bytes over the length, value-length and type words to the record's start. The
// first byte match is taken wherever it lies.
std::size_t PeImage::RecordOf(const std::u16string& key, std::size_t from) const {
    std::vector<uint8_t> pattern;
    for (char16_t c : key) Append16(pattern, c);
    Append16(pattern, 0);
    const auto found =
        std::search(bytes.begin() + static_cast<std::ptrdiff_t>(std::max(from, versionData)),
                    bytes.end(), pattern.begin(), pattern.end());
    if (found == bytes.end()) std::abort();
    return static_cast<std::size_t>(found - bytes.begin()) - 6;
}

void PeImage::PutU16(std::size_t offset, uint16_t value) { Put16(bytes, offset, value); }

void PeImage::PutU32(std::size_t offset, uint32_t value) { Put32(bytes, offset, value); }

// Little-endian read; offset + 1 must lie inside `bytes`.
uint16_t PeImage::U16(std::size_t offset) const {
    return static_cast<uint16_t>(bytes[offset] | (bytes[offset + 1] << 8));
}

PeImage BuildPe(const std::vector<uint8_t>& versionData, const PeOptions& options) {
    // Fixed layout: headers in the first 0x200 bytes, code at file offset 0x200 and RVA 0x1000,
    // resources at file offset 0x400 and RVA 0x3000.
    constexpr uint32_t kFileAlignment = 0x200;
    constexpr uint32_t kCodeRva = 0x1000;
    constexpr uint32_t kResourceRva = 0x3000;
    constexpr uint32_t kCodeFileOffset = 0x200;
    constexpr uint32_t kResourceFileOffset = 0x400;
    // In a resource directory entry, the high bit marks a subdirectory offset in the offset field
    // and a name-string offset in the name field.
    constexpr uint32_t kSubdirectory = 0x80000000u;
    const bool hasVersion = !versionData.empty();

    // Resource section: root (a named type, type 3, type 16) -> empty directory for the
    // other types; type 16 -> name 1 -> language 0x0804 -> data entry -> version data.
    std::vector<uint8_t> rsrc;
    // Appends a zeroed 16-byte directory header plus 8 bytes per entry and sets the named and ID
    // entry counts at offsets 12 and 14. It returns the header's offset within the section, e.g.
    // directory(1, 2) reserves 16 + 24 = 40 bytes.
    auto directory = [&rsrc](uint16_t named, uint16_t ids) {
        const std::size_t at = rsrc.size();
        rsrc.resize(at + 16 + 8 * (named + ids));
        Put16(rsrc, at + 12, named);
        Put16(rsrc, at + 14, ids);
        return at;
    };
    // Type 16 is listed only when there is version data; the named entry is written before the ID
    // entries.
    const std::size_t root = directory(1, hasVersion ? 2 : 1);
    // An empty directory shared by the named type and type 3.
    const std::size_t otherTypes = directory(0, 0);
    const std::size_t nameDirectory = directory(0, 1);
    const std::size_t languageDirectory = directory(0, 1);
    // A 16-byte data entry of RVA, size, code page and a reserved word; the last two stay zero.
    const std::size_t dataEntry = rsrc.size();
    rsrc.resize(rsrc.size() + 16);
    // A name string is a 16-bit length (4) followed by the UTF-16 characters, with no terminator.
    const std::size_t typeName = rsrc.size();
    Append16(rsrc, 4);
    for (char16_t c : std::u16string(u"ICON")) Append16(rsrc, c);
    // Aligns to 8 so that the version data starts 8-aligned within the section until dataShift
    // moves it.
    Align(rsrc, 8);
    rsrc.resize(rsrc.size() + options.dataShift);
    const std::size_t data = rsrc.size();
    rsrc.insert(rsrc.end(), versionData.begin(), versionData.end());

    Put32(rsrc, root + 16, kSubdirectory | static_cast<uint32_t>(typeName));
    Put32(rsrc, root + 20, kSubdirectory | static_cast<uint32_t>(otherTypes));
    // ID entries store the type number itself in the name field, without the high bit.
    Put32(rsrc, root + 24, 3);
    Put32(rsrc, root + 28, kSubdirectory | static_cast<uint32_t>(otherTypes));
    if (hasVersion) {
        Put32(rsrc, root + 32, 16);
        Put32(rsrc, root + 36, kSubdirectory | static_cast<uint32_t>(nameDirectory));
    }
    Put32(rsrc, nameDirectory + 16, 1);
    Put32(rsrc, nameDirectory + 20, kSubdirectory | static_cast<uint32_t>(languageDirectory));
    Put32(rsrc, languageDirectory + 16, 0x0804);
    // The language entry points straight at the data entry, without the subdirectory bit.
    Put32(rsrc, languageDirectory + 20, static_cast<uint32_t>(dataEntry));
    // The data entry holds an RVA, not a file offset: the section's RVA plus the data's position
    // within the section.
    Put32(rsrc, dataEntry, kResourceRva + static_cast<uint32_t>(data));
    Put32(rsrc, dataEntry + 4, static_cast<uint32_t>(versionData.size()));
    // The size before padding is used for the resource directory and the section's virtual size,
    // while the raw size is the padded length.
    const uint32_t rsrcSize = static_cast<uint32_t>(rsrc.size());
    Align(rsrc, kFileAlignment);

    PeImage image;
    std::vector<uint8_t>& out = image.bytes;
    // Only the MZ magic and the PE header offset at 0x3C are filled in; the PE signature sits at
    // 0x80.
    out.assign(kResourceFileOffset, 0);
    out[0] = 'M';
    out[1] = 'Z';
    image.peHeader = 0x80;
    Put32(out, 0x3C, static_cast<uint32_t>(image.peHeader));
    out[image.peHeader] = 'P';
    out[image.peHeader + 1] = 'E';
    const std::size_t file = image.peHeader + 4;
    // Optional header size is 224 for PE32 and 240 for PE32+, each with 16 data directories.
    const uint16_t optionalSize = options.pe32Plus ? 240 : 224;
    // Machine i386 or x86-64, two sections, and characteristics 0x0102 (executable image, 32-bit
    // machine).
    Put16(out, file, options.pe32Plus ? 0x8664 : 0x014C);
    Put16(out, file + 2, 2);
    Put16(out, file + 16, optionalSize);
    Put16(out, file + 18, 0x0102);

    const std::size_t opt = file + 20;
    image.optionalHeader = opt;
    // Magic 0x10B marks PE32 and 0x20B marks PE32+; the fields after it are laid out differently
    // in the two forms.
    Put16(out, opt, options.pe32Plus ? 0x20B : 0x10B);
    Put32(out, opt + 16, kCodeRva);  // entry point
    Put32(out, opt + 32, 0x1000);    // section alignment
    Put32(out, opt + 36, kFileAlignment);
    Put16(out, opt + 40, 5);  // operating system version
    // Size of image: the resource RVA plus the section size rounded up to 0x1000, e.g. rsrcSize
    // 0x150 gives 0x3000 + 0x1000 = 0x4000.
    Put32(out, opt + 56, kResourceRva + 0x1000 * ((rsrcSize + 0xFFF) / 0x1000));
    Put32(out, opt + 60, kCodeFileOffset);  // size of headers
    Put16(out, opt + 68, 2);                // GUI subsystem
    // Data directories start at 96 or 112 because PE32+ widens the image base and the four stack
    // and heap fields; the count 16 sits just before them, at offset 92 or 108.
    const std::size_t directories = opt + (options.pe32Plus ? 112 : 96);
    if (options.pe32Plus) {
        Put32(out, opt + 24, 0x40000000);  // image base, low half
        Put32(out, opt + 72, 0x200000);    // stack reserve
        Put32(out, opt + 80, 0x1000);      // stack commit
        Put32(out, opt + 88, 0x100000);    // heap reserve
        Put32(out, opt + 96, 0x1000);      // heap commit
        Put32(out, opt + 108, 16);
    } else {
        Put32(out, opt + 28, 0x400000);
        Put32(out, opt + 72, 0x200000);
        Put32(out, opt + 76, 0x1000);
        Put32(out, opt + 80, 0x100000);
        Put32(out, opt + 84, 0x1000);
        Put32(out, opt + 92, 16);
    }
    // Index 2 of the data directories is the resource table.
    Put32(out, directories + 2 * 8, kResourceRva);
    Put32(out, directories + 2 * 8 + 4, rsrcSize);

    // Section headers follow the optional header, 40 bytes each.
    const std::size_t sections = opt + optionalSize;
    auto section = [&out](std::size_t at, const char* name, uint32_t virtualSize, uint32_t rva,
                          uint32_t rawSize, uint32_t rawOffset) {
        // Names are copied without padding; the zeroed buffer supplies the rest of the 8 bytes.
        for (std::size_t i = 0; name[i] != 0; ++i) out[at + i] = static_cast<uint8_t>(name[i]);
        Put32(out, at + 8, virtualSize);
        Put32(out, at + 12, rva);
        Put32(out, at + 16, rawSize);
        Put32(out, at + 20, rawOffset);
    };
    section(sections, ".text", 0x10, kCodeRva, kFileAlignment, kCodeFileOffset);
    image.resourceSectionHeader = sections + 40;
    section(image.resourceSectionHeader, ".rsrc", rsrcSize, kResourceRva,
            static_cast<uint32_t>(rsrc.size()), kResourceFileOffset);
    // A single ret at the entry point's file position.
    out[kCodeFileOffset] = 0xC3;  // ret

    // The section follows 0x400 bytes of headers and code, so adding kResourceFileOffset turns
    // each section offset into a file offset.
    out.insert(out.end(), rsrc.begin(), rsrc.end());
    image.resourceRoot = kResourceFileOffset + root;
    // 32 bytes in is the third root entry, which is type 16 only when there is version data.
    image.versionTypeEntry = image.resourceRoot + 32;
    image.nameDirectory = kResourceFileOffset + nameDirectory;
    image.languageDirectory = kResourceFileOffset + languageDirectory;
    image.dataEntry = kResourceFileOffset + dataEntry;
    image.versionData = kResourceFileOffset + data;
    return image;
}

}  // namespace test_image
}  // namespace formats
