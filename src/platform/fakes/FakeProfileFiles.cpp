/*
 * Implements the in-memory profile files by keeping each file as its whole text plus an encoding,
 * keyed by its ASCII-folded path. Every read and write parses that text into sections and entries
 * with Parse; a write edits the parsed list and turns it back into text with Render, so after any
 * write the stored text is in rendered form, with CRLF line ends and trimmed names. PutFile
 * decodes on-disk bytes by their byte-order mark, and FileBytes encodes the text again with the
 * same mark. When built with a file system, WriteString checks the folder there and both
 * WriteString and PutFile register new files in it.
 */
#include "platform/fakes/FakeProfileFiles.h"

#include "platform/Text.h"
#include "platform/fakes/FakeFileSystem.h"
#include "platform/fakes/FoldCase.h"

namespace platform {

namespace {

// One line of a section: a key with its value, or a bare line kept so that rendering writes it
// back.
struct Entry {
    std::wstring name;
    std::optional<std::wstring> value;  // none for a line without "="
};

// The lines under one header. FindSection and SectionNames skip the headerless section.
struct Section {
    std::wstring name;
    bool header = true;  // false for the lines before the first section
    std::vector<Entry> entries;
};

// The platform counts the end-of-file character among the blanks.
bool IsBlank(wchar_t c) { return c == L' ' || (c >= L'\t' && c <= L'\r') || c == 0x1A; }

// Drops blanks at both ends, so a line such as tab, key, space and end-of-file character becomes
// just key.
std::wstring Trim(const std::wstring& text) {
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && IsBlank(text[begin])) ++begin;
    while (end > begin && IsBlank(text[end - 1])) --end;
    return text.substr(begin, end - begin);
}

// Drops leading blanks only. It is used on values, whose trailing blanks the line-level Trim in
// Parse has already removed.
std::wstring TrimLeft(const std::wstring& text) {
    std::size_t begin = 0;
    while (begin < text.size() && IsBlank(text[begin])) ++begin;
    return text.substr(begin);
}

// Splits on newline and trims each line, so a CR before the newline is dropped as a blank. The
// loop runs while start <= size so the text after the last newline is read too; when the text ends
// with a newline, the last pass sees an empty line and skips it.
std::vector<Section> Parse(const std::wstring& text) {
    std::vector<Section> sections;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find(L'\n', start);
        if (end == std::wstring::npos) end = text.size();
        std::wstring line = Trim(text.substr(start, end - start));
        start = end + 1;
        // Empty lines are dropped here, so a file that goes through a write loses them.
        if (line.empty()) continue;
        std::size_t close = line.rfind(L']');
        // A line that starts with '[' and holds a ']' is a header. The name is what lies before
        // the last ']', so "[Main] x" names the section Main. A '[' line without any ']' falls
        // through and becomes an entry.
        if (line[0] == L'[' && close != std::wstring::npos) {
            sections.push_back(Section{line.substr(1, close - 1), true, {}});
            continue;
        }
        // Entries before any header go into a single headerless section, which is created once.
        if (sections.empty()) sections.push_back(Section{L"", false, {}});
        // Only the first '=' splits the line, so "a=b=c" gives the key a and the value b=c.
        std::size_t equals = line.find(L'=');
        if (equals == std::wstring::npos) {
            // A line without '=' is kept whole with no value. ReadString returns an empty text for
            // it.
            sections.back().entries.push_back(Entry{line, std::nullopt});
        } else {
            sections.back().entries.push_back(
                Entry{Trim(line.substr(0, equals)), TrimLeft(line.substr(equals + 1))});
        }
    }
    return sections;
}

// Writes each section back with CRLF line ends. A headerless section gets no header line, and a
// valueless entry gets no '='.
std::wstring Render(const std::vector<Section>& sections) {
    std::wstring text;
    for (const Section& section : sections) {
        if (section.header) text += L"[" + section.name + L"]\r\n";
        for (const Entry& entry : section.entries) {
            text += entry.name;
            if (entry.value) text += L"=" + *entry.value;
            text += L"\r\n";
        }
    }
    return text;
}

// Returns the first headered section whose name matches ignoring ASCII case. A later section with
// the same name is never found here.
Section* FindSection(std::vector<Section>& sections, const std::wstring& name) {
    for (Section& section : sections) {
        if (section.header && EqualsIgnoreAsciiCase(section.name, name)) return &section;
    }
    return nullptr;
}

// Returns the first entry in the section whose name matches, again ignoring ASCII case.
Entry* FindEntry(Section& section, const std::wstring& name) {
    for (Entry& entry : section.entries) {
        if (EqualsIgnoreAsciiCase(entry.name, name)) return &entry;
    }
    return nullptr;
}

// Strips one pair of quotes only when both ends hold the same quote kind: 'a' gives a, while 'a"
// stays as it is. A single quote character alone is kept.
std::wstring WithoutQuotes(const std::wstring& value) {
    if (value.size() >= 2 && (value[0] == L'"' || value[0] == L'\'') && value.back() == value[0]) {
        return value.substr(1, value.size() - 2);
    }
    return value;
}

// The largest code point the fake's ANSI code page holds, at one byte per character.
constexpr wchar_t kLastAnsiCharacter = 0xFF;

// True when no character is above 0xFF. An empty text fits.
bool FitsAnsi(const std::wstring& text) {
    for (wchar_t c : text) {
        if (c > kLastAnsiCharacter) return false;
    }
    return true;
}

}  // namespace

// Each character narrows to the byte of the same value, so U+00E9 gives the byte 0xE9.
std::optional<std::vector<uint8_t>> FakeProfileFiles::AnsiBytes(const std::wstring& text) {
    if (!FitsAnsi(text)) return std::nullopt;
    return std::vector<uint8_t>(text.begin(), text.end());
}

// With a null file system, WriteString skips the folder check and neither WriteString nor PutFile
// registers files.
FakeProfileFiles::FakeProfileFiles(FakeFileSystem* files) : m_fileSystem(files) {}

// Paths that differ only in ASCII case name the same file.
std::wstring FakeProfileFiles::Key(const std::wstring& path) { return FoldAscii(path); }

// Fails without any change when the fake is read-only, or, with a file system, when a new file's
// parent folder is missing there. Otherwise it creates the file if needed, sets the key, renders
// the whole text again and counts the write.
bool FakeProfileFiles::WriteString(const std::wstring& path, const std::wstring& section,
                                   const std::wstring& key, const std::wstring& value) {
    if (m_readOnly) return false;
    auto it = m_files.find(Key(path));
    if (it == m_files.end()) {
        if (m_fileSystem) {
            std::wstring folder = FakeFileSystem::ParentOf(path);
            // An empty parent, as for a bare file name, fails just like a missing folder.
            if (folder.empty() || !m_fileSystem->IsFolder(folder)) return false;
            m_fileSystem->AddFile(path);
        }
        // File{} starts as UTF-16 with an empty text, which is why new files get the UTF-16 mark.
        it = m_files.emplace(Key(path), File{}).first;
    }
    // As on the platform, a file in the ANSI code page that cannot hold the new text
    // becomes UTF-16 rather than lose it.
    if (it->second.encoding == Encoding::Narrow &&
        (!FitsAnsi(section) || !FitsAnsi(key) || !FitsAnsi(value))) {
        it->second.encoding = Encoding::Utf16;
    }
    std::vector<Section> sections = Parse(it->second.text);
    // Names are trimmed both for the search and for storing. Writing " Key " therefore updates an
    // existing key entry and keeps that entry's spelling.
    std::wstring sectionName = Trim(section);
    std::wstring keyName = Trim(key);
    Section* target = FindSection(sections, sectionName);
    if (!target) {
        // A missing section is appended at the end of the file.
        sections.push_back(Section{sectionName, true, {}});
        target = &sections.back();
    }
    Entry* entry = FindEntry(*target, keyName);
    if (!entry) {
        // A new key is appended to the end of its section with no value; the value is set just
        // below.
        target->entries.push_back(Entry{keyName, std::nullopt});
        entry = &target->entries.back();
    }
    // Leading blanks are dropped now. A later parse also drops trailing ones, because it trims
    // whole lines.
    entry->value = TrimLeft(value);
    it->second.text = Render(sections);
    ++m_writeCount;
    return true;
}

// A missing file, section or key, or a line without '=', all give an empty text, the same as an
// empty value.
std::wstring FakeProfileFiles::ReadString(const std::wstring& path, const std::wstring& section,
                                          const std::wstring& key) {
    auto it = m_files.find(Key(path));
    if (it == m_files.end()) return {};
    std::vector<Section> sections = Parse(it->second.text);
    Section* found = FindSection(sections, Trim(section));
    Entry* entry = found ? FindEntry(*found, Trim(key)) : nullptr;
    if (!entry || !entry->value) return {};
    return WithoutQuotes(*entry->value);
}

// Returns the headered section names in file order, duplicates included, spelled as written
// between the brackets.
std::vector<std::wstring> FakeProfileFiles::SectionNames(const std::wstring& path) {
    std::vector<std::wstring> names;
    auto it = m_files.find(Key(path));
    if (it == m_files.end()) return names;
    for (const Section& section : Parse(it->second.text)) {
        if (section.header) names.push_back(section.name);
    }
    return names;
}

// Replaces any file stored at that path. After an FF FE mark, bytes are read as little-endian
// pairs; after EF BB BF, the rest is decoded as UTF-8; otherwise each byte becomes the character
// of the same value.
void FakeProfileFiles::PutFile(const std::wstring& path, const std::vector<uint8_t>& bytes) {
    File file;
    if (bytes.size() >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE) {
        std::u16string units;
        // The test i + 1 < size drops an odd trailing byte: five bytes give a single unit, built
        // from bytes 2 and 3.
        for (std::size_t i = 2; i + 1 < bytes.size(); i += 2) {
            units.push_back(static_cast<char16_t>(bytes[i] | bytes[i + 1] << 8));
        }
        file = File{Encoding::Utf16, FromUtf16(units)};
    } else if (bytes.size() >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF) {
        file = File{Encoding::Utf8WithMark, FromUtf8(std::string(bytes.begin() + 3, bytes.end()))};
    } else {
        file = File{Encoding::Narrow, std::wstring(bytes.begin(), bytes.end())};
    }
    m_files[Key(path)] = std::move(file);
    // The file is registered in the file system without the folder check that WriteString makes.
    if (m_fileSystem) m_fileSystem->AddFile(path);
}

bool FakeProfileFiles::Exists(const std::wstring& path) const {
    return m_files.count(Key(path)) != 0;
}

// Encodes the text again behind the file's mark. After a write this is the rendered text, so it
// can differ from the bytes PutFile was given.
std::optional<std::vector<uint8_t>> FakeProfileFiles::FileBytes(const std::wstring& path) const {
    auto it = m_files.find(Key(path));
    if (it == m_files.end()) return std::nullopt;
    const File& file = it->second;
    std::vector<uint8_t> bytes;
    if (file.encoding == Encoding::Utf16) {
        bytes = {0xFF, 0xFE};
        // Each UTF-16 unit goes out low byte first, matching the FF FE mark.
        for (char16_t u : ToUtf16(file.text)) {
            bytes.push_back(static_cast<uint8_t>(u & 0xFF));
            bytes.push_back(static_cast<uint8_t>(u >> 8));
        }
        return bytes;
    }
    if (file.encoding == Encoding::Utf8WithMark) {
        bytes = {0xEF, 0xBB, 0xBF};
        std::string narrow = ToUtf8(file.text);
        bytes.insert(bytes.end(), narrow.begin(), narrow.end());
        return bytes;
    }
    return AnsiBytes(file.text);  // a narrow file only ever holds what its code page can
}

// Returns the decoded text as stored; after any write it is in rendered form.
std::optional<std::wstring> FakeProfileFiles::FileText(const std::wstring& path) const {
    auto it = m_files.find(Key(path));
    if (it == m_files.end()) return std::nullopt;
    return it->second.text;
}

}  // namespace platform
