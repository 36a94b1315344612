/*
 * Locates the bytes of the version resource inside a PE image held in memory, without loading it
 * as a module. ResourceWalker::Find calls ReadHeaders to validate the DOS and PE headers, take the
 * resource directory's RVA and build the section table. It then descends the resource tree: type
 * id 16, the first name entry, then the first language entry, which must be a data entry. Each
 * tree offset and data RVA goes through MapRva, which maps a range only when one section's file
 * data holds all of it. Every read goes through ImageView, which checks bounds, so malformed input
 * yields false rather than a read past the image.
 */
#include "formats/PeResources.h"

namespace formats {

namespace {

// The resource type id for version information.
constexpr uint32_t kResourceTypeVersion = 16;
// Set in a directory entry's name: the entry is named (not an id). Set in its target: the
// target is a subdirectory (not a data entry).
constexpr uint32_t kEntryHighBit = 0x80000000u;

// The optional header's magic value for a 32-bit image; the next constant is the one for a 64-bit
// image.
constexpr uint16_t kMagicPe32 = 0x10B;
constexpr uint16_t kMagicPe32Plus = 0x20B;
// The resource table is entry 2 of the optional header's data directory.
constexpr uint32_t kResourceDirectoryIndex = 2;
constexpr uint64_t kDirectoryHeaderSize = 16;
constexpr uint64_t kDirectoryEntrySize = 8;
constexpr uint64_t kDataEntrySize = 16;
constexpr uint64_t kSectionHeaderSize = 40;

// Little-endian reads that fail instead of leaving the image. Offsets are 64-bit so that
// sums of 32-bit header fields cannot wrap on a 32-bit build.
class ImageView {
public:
    explicit ImageView(const std::vector<uint8_t>& image) : m_image(image) {}

    // Written as a subtraction so that offset + size cannot overflow; checking offset first keeps
    // the subtraction from wrapping. With a 100-byte image, offset 98 and size 4 fail because 4 >
    // 2.
    bool Has(uint64_t offset, uint64_t size) const {
        return offset <= m_image.size() && size <= m_image.size() - offset;
    }
    bool U16(uint64_t offset, uint16_t* value) const {
        if (!Has(offset, 2)) return false;
        *value = static_cast<uint16_t>(m_image[offset] | (m_image[offset + 1] << 8));
        return true;
    }
    bool U32(uint64_t offset, uint32_t* value) const {
        if (!Has(offset, 4)) return false;
        *value = static_cast<uint32_t>(m_image[offset]) |
                 (static_cast<uint32_t>(m_image[offset + 1]) << 8) |
                 (static_cast<uint32_t>(m_image[offset + 2]) << 16) |
                 (static_cast<uint32_t>(m_image[offset + 3]) << 24);
        return true;
    }

private:
    // This holds a reference, so the vector must outlive the view; FindVersionResource uses its
    // walker within a single call.
    const std::vector<uint8_t>& m_image;
};

struct Section {
    uint32_t rva = 0;
    uint32_t extent = 0;  // bytes of the section present in the file
    uint32_t fileOffset = 0;
};

struct DirectoryEntry {
    // When the high bit is clear, this is a numeric id.
    uint32_t name = 0;
    // An offset from the start of the resource directory; the high bit marks a subdirectory.
    uint32_t target = 0;
};

class ResourceWalker {
public:
    explicit ResourceWalker(const std::vector<uint8_t>& image) : m_view(image) {}

    bool Find(ByteRange* range) {
        uint32_t resourceRva = 0;
        if (!ReadHeaders(&resourceRva)) return false;
        m_resourceRva = resourceRva;

        DirectoryEntry type;
        // The type entry must lead to a subdirectory of names.
        if (!FindIdEntry(0, kResourceTypeVersion, &type) || !IsDirectory(type)) return false;
        DirectoryEntry name;
        // Clearing the high bit leaves the subdirectory's offset within the resource tree.
        if (!FirstEntry(type.target & ~kEntryHighBit, &name) || !IsDirectory(name)) return false;
        DirectoryEntry language;
        // The language level must end in a data entry, not in yet another directory.
        if (!FirstEntry(name.target & ~kEntryHighBit, &language) || IsDirectory(language)) {
            return false;
        }

        uint64_t entryOffset = 0;
        uint32_t dataRva = 0;
        uint32_t dataSize = 0;
        // A data entry holds the data's RVA and then its size. That RVA is image-relative, so it
        // is mapped with MapRva rather than as a tree offset.
        if (!MapResourceOffset(language.target, kDataEntrySize, &entryOffset) ||
            !m_view.U32(entryOffset, &dataRva) || !m_view.U32(entryOffset + 4, &dataSize)) {
            return false;
        }
        uint64_t dataOffset = 0;
        if (!MapRva(dataRva, dataSize, &dataOffset)) return false;
        range->offset = static_cast<std::size_t>(dataOffset);
        range->size = static_cast<std::size_t>(dataSize);
        return true;
    }

private:
    static bool IsDirectory(const DirectoryEntry& entry) {
        return (entry.target & kEntryHighBit) != 0;
    }

    // DOS header, PE signature, file header, optional header (either width), section table.
    bool ReadHeaders(uint32_t* resourceRva) {
        uint16_t mz = 0;
        uint32_t peOffset = 0;
        uint32_t signature = 0;
        // This checks the "MZ" DOS signature, reads the PE header offset at 0x3C and checks the
        // "PE\0\0" signature there.
        if (!m_view.U16(0, &mz) || mz != 0x5A4D || !m_view.U32(0x3C, &peOffset) ||
            !m_view.U32(peOffset, &signature) || signature != 0x00004550) {
            return false;
        }
        // The 20-byte file header follows the 4-byte signature; the section count is at +2 and the
        // optional header's size at +16.
        const uint64_t fileHeader = uint64_t{peOffset} + 4;
        uint16_t sectionCount = 0;
        uint16_t optionalSize = 0;
        if (!m_view.U16(fileHeader + 2, &sectionCount) ||
            !m_view.U16(fileHeader + 16, &optionalSize)) {
            return false;
        }
        const uint64_t optional = fileHeader + 20;
        uint16_t magic = 0;
        if (!m_view.U16(optional, &magic)) return false;
        uint64_t countField = 0;
        // The 64-bit header widens some earlier fields, so its directory count sits at 108 instead
        // of 92.
        if (magic == kMagicPe32) {
            countField = 92;
        } else if (magic == kMagicPe32Plus) {
            countField = 108;
        } else {
            return false;
        }
        uint32_t directoryCount = 0;
        // Each directory entry is 8 bytes (RVA, size), so for a 32-bit image the resource entry
        // sits at 92 + 4 + 2 × 8 = 112. Both fields must lie within the declared optional-header
        // size.
        const uint64_t entryField = countField + 4 + kResourceDirectoryIndex * 8;
        if (countField + 4 > optionalSize || !m_view.U32(optional + countField, &directoryCount) ||
            directoryCount <= kResourceDirectoryIndex || entryField + 8 > optionalSize ||
            !m_view.U32(optional + entryField, resourceRva) || *resourceRva == 0) {
            return false;
        }

        // The section table starts right after the optional header, at its declared size.
        const uint64_t table = optional + optionalSize;
        // The whole table is checked once, so the per-field reads below cannot fail and their
        // results are ignored.
        if (!m_view.Has(table, sectionCount * kSectionHeaderSize)) return false;
        m_sections.reserve(sectionCount);
        for (uint16_t i = 0; i < sectionCount; ++i) {
            const uint64_t header = table + i * kSectionHeaderSize;
            uint32_t virtualSize = 0;
            uint32_t rawSize = 0;
            Section section;
            m_view.U32(header + 8, &virtualSize);
            m_view.U32(header + 12, &section.rva);
            m_view.U32(header + 16, &rawSize);
            m_view.U32(header + 20, &section.fileOffset);
            // The raw data is padded to the file alignment; what lies past the virtual size
            // is not part of the section.
            section.extent = (virtualSize != 0 && virtualSize < rawSize) ? virtualSize : rawSize;
            m_sections.push_back(section);
        }
        return true;
    }

    // File offset of [rva, rva + size) when one section's data in the file holds all of it.
    bool MapRva(uint64_t rva, uint64_t size, uint64_t* offset) const {
        for (const Section& section : m_sections) {
            // This test also skips sections with zero extent.
            if (rva < section.rva || rva - section.rva >= section.extent) continue;
            const uint64_t delta = rva - section.rva;
            // The first section that holds the start decides the result; no later section is
            // tried.
            if (size > section.extent - delta) return false;
            *offset = section.fileOffset + delta;
            return m_view.Has(*offset, size);
        }
        return false;
    }

    // Offsets inside the resource tree count from the start of the resource directory.
    bool MapResourceOffset(uint32_t resourceOffset, uint64_t size, uint64_t* offset) const {
        // The 64-bit sum cannot wrap.
        return MapRva(uint64_t{m_resourceRva} + resourceOffset, size, offset);
    }

    bool ReadDirectory(uint32_t directory, std::vector<DirectoryEntry>* entries) const {
        uint64_t header = 0;
        uint16_t named = 0;
        uint16_t ids = 0;
        if (!MapResourceOffset(directory, kDirectoryHeaderSize, &header) ||
            !m_view.U16(header + 12, &named) || !m_view.U16(header + 14, &ids)) {
            return false;
        }
        // Named and id entries share one array, named entries first, so the total can reach
        // 131070.
        const uint64_t count = uint64_t{named} + ids;
        uint64_t first = 0;
        // The header and every entry are checked as a single mapped range, so the entry reads
        // below cannot fail.
        if (!MapResourceOffset(directory, kDirectoryHeaderSize + count * kDirectoryEntrySize,
                               &first)) {
            return false;
        }
        entries->resize(static_cast<std::size_t>(count));
        for (uint64_t i = 0; i < count; ++i) {
            // `first` is the directory header's own offset, so the entries begin 16 bytes after
            // it.
            const uint64_t at = first + kDirectoryHeaderSize + i * kDirectoryEntrySize;
            m_view.U32(at, &(*entries)[i].name);
            m_view.U32(at + 4, &(*entries)[i].target);
        }
        return true;
    }

    bool FindIdEntry(uint32_t directory, uint32_t id, DirectoryEntry* entry) const {
        std::vector<DirectoryEntry> entries;
        if (!ReadDirectory(directory, &entries)) return false;
        for (const DirectoryEntry& candidate : entries) {
            // Named entries are skipped; only a numeric id can match.
            if ((candidate.name & kEntryHighBit) == 0 && candidate.name == id) {
                *entry = candidate;
                return true;
            }
        }
        return false;
    }

    bool FirstEntry(uint32_t directory, DirectoryEntry* entry) const {
        std::vector<DirectoryEntry> entries;
        if (!ReadDirectory(directory, &entries) || entries.empty()) return false;
        *entry = entries.front();
        return true;
    }

    ImageView m_view;
    std::vector<Section> m_sections;
    // Find sets this after ReadHeaders succeeds; MapResourceOffset depends on it.
    uint32_t m_resourceRva = 0;
};

}  // namespace

bool FindVersionResource(const std::vector<uint8_t>& image, ByteRange* range) {
    // Each call builds a fresh walker, so the section table starts empty every time.
    return ResourceWalker(image).Find(range);
}

}  // namespace formats
