/*
 * Keeps files in memory for tests of the update client. Each file is an Entry held by shared
 * pointer, so a FakeFile handle and the map see the same bytes, and a handle keeps working after
 * its file is moved. Paths are keyed by their Normal form while Entry keeps the spelling the
 * caller used, which is what listings and AllFiles report. Folders are a separate set of Normal
 * paths, filled by CreateFolders and by PutFile for each file's parents.
 */
#include "platform/fakes/FakeDownloadFiles.h"

#include <cstring>

#include "platform/fakes/FoldCase.h"

namespace platform {

namespace {

class FakeFile final : public IFile {
public:
    // The position starts at zero; the limit is copied when the file is opened, so a later
    // SetWriteLimit does not affect open handles.
    FakeFile(std::shared_ptr<FakeDownloadFiles::Entry> entry, bool writable, uint64_t limit)
        : m_entry(std::move(entry)), m_writable(writable), m_limit(limit) {}
    uint64_t Size() override { return m_entry->content.size(); }
    // Any position is accepted, even past the end: a later Write fills the gap with zero bytes,
    // and a later Read returns nothing.
    bool Seek(uint64_t position) override {
        m_position = position;
        return true;
    }
    bool Write(const void* data, uint32_t size) override {
        // The limit is on the end of the write: with a limit of 10 at position 8, a 4-byte write
        // ends at 12 and fails without writing anything.
        if (!m_writable || m_position + size > m_limit) return false;
        std::string& content = m_entry->content;
        if (content.size() < m_position + size) content.resize(m_position + size, '\0');
        std::memcpy(&content[m_position], data, size);
        m_position += size;
        return true;
    }
    bool Read(void* buffer, uint32_t capacity, uint32_t* read) override {
        const std::string& content = m_entry->content;
        // Past the end nothing is left, so the read reports zero bytes and still succeeds.
        uint64_t left = m_position < content.size() ? content.size() - m_position : 0;
        *read = static_cast<uint32_t>(left < capacity ? left : capacity);
        if (*read) std::memcpy(buffer, content.data() + m_position, *read);
        m_position += *read;
        return true;
    }
    bool Truncate() override {
        if (!m_writable) return false;
        // Cuts the file at the current position; a file already shorter is left as it is.
        if (m_entry->content.size() > m_position) m_entry->content.resize(m_position);
        return true;
    }

private:
    std::shared_ptr<FakeDownloadFiles::Entry> m_entry;
    bool m_writable;
    uint64_t m_limit;
    uint64_t m_position = 0;
};

}  // namespace

// Registers the temp folder and each of its parents down to the drive, so downloads can be created
// there without setup.
FakeDownloadFiles::FakeDownloadFiles() { CreateFolders(m_temp); }

// "C:\Temp\\" and "c:\temp" both become "c:\temp", the key used in both maps.
std::wstring FakeDownloadFiles::Normal(const std::wstring& path) {
    std::wstring normal = FoldAscii(path);
    while (!normal.empty() && normal.back() == L'\\') normal.pop_back();
    return normal;
}

// Keeps the caller's spelling: "C:\a\b\" gives "C:\a", and "C:" gives an empty string, which ends
// the walks over parents.
std::wstring FakeDownloadFiles::Parent(const std::wstring& path) {
    std::wstring trimmed = path;
    while (!trimmed.empty() && trimmed.back() == L'\\') trimmed.pop_back();
    std::size_t slash = trimmed.rfind(L'\\');
    return slash == std::wstring::npos ? std::wstring() : trimmed.substr(0, slash);
}

bool FakeDownloadFiles::IsFolder(const std::wstring& path) {
    return m_folders.count(Normal(path)) != 0;
}

bool FakeDownloadFiles::IsFile(const std::wstring& path) { return HasFile(path); }

bool FakeDownloadFiles::HasFile(const std::wstring& path) const {
    return m_files.count(Normal(path)) != 0;
}

bool FakeDownloadFiles::CreateFolders(const std::wstring& path) {
    // Walks from the path up to the drive; when a file sits in the way it returns false, but
    // folders below it have already been added.
    for (std::wstring folder = path; !folder.empty(); folder = Parent(folder)) {
        if (m_files.count(Normal(folder))) return false;
        m_folders.insert(Normal(folder));
    }
    return true;
}

bool FakeDownloadFiles::CreateUniqueFile(const std::wstring& folder, const std::wstring& prefix,
                                         const std::wstring& suffix, std::wstring* path) {
    if (!IsFolder(folder)) return false;
    // Sixteen bits give four hex digits: counter 0x1000 with prefix "dl" and suffix ".tmp" gives
    // "dl1000.tmp". The counter wraps after "ffff", and all 65536 names must be taken before the
    // call fails.
    for (int tries = 0; tries < 0x10000; ++tries) {
        static const wchar_t kDigits[] = L"0123456789abcdef";
        unsigned n = m_nextUnique++ & 0xFFFF;
        std::wstring hex = {kDigits[(n >> 12) & 15], kDigits[(n >> 8) & 15], kDigits[(n >> 4) & 15],
                            kDigits[n & 15]};
        std::wstring candidate = folder;
        if (!candidate.empty() && candidate.back() != L'\\') candidate.push_back(L'\\');
        candidate += prefix + hex + suffix;
        if (HasFile(candidate)) continue;
        // An empty file reserves the name, so the next call skips it.
        PutFile(candidate, "");
        *path = candidate;
        return true;
    }
    return false;
}

std::vector<FolderEntry> FakeDownloadFiles::ListFolder(const std::wstring& pattern) {
    std::vector<FolderEntry> entries;
    std::wstring folder = Parent(pattern);
    if (!IsFolder(folder)) return entries;
    // The trailing backslash keeps "c:\temp2\x" out of the listing of "c:\temp".
    std::wstring prefix = Normal(folder) + L"\\";
    // Only the "*.*" listing is used here: every entry directly in the folder.
    for (const auto& [normal, entry] : m_files) {
        if (normal.compare(0, prefix.size(), prefix) != 0) continue;
        std::wstring rest = normal.substr(prefix.size());
        if (rest.find(L'\\') != std::wstring::npos) continue;
        // The name is cut from the end of the original spelling, which has the same length as the
        // folded key, so the listing shows the case used when the file was made.
        entries.push_back({entry->spelling.substr(entry->spelling.size() - rest.size()), false});
    }
    // Folders are listed after all files, each group in map order.
    for (const std::wstring& normal : m_folders) {
        if (normal.compare(0, prefix.size(), prefix) != 0) continue;
        std::wstring rest = normal.substr(prefix.size());
        if (rest.empty() || rest.find(L'\\') != std::wstring::npos) continue;
        entries.push_back({rest, true});
    }
    return entries;
}

bool FakeDownloadFiles::DeleteFile(const std::wstring& path) {
    // Removes files only; folders and handles that are still open are untouched.
    return m_files.erase(Normal(path)) != 0;
}

bool FakeDownloadFiles::MoveReplace(const std::wstring& from, const std::wstring& to) {
    auto it = m_files.find(Normal(from));
    // The target's folder must exist; an existing target is replaced.
    if (it == m_files.end() || !IsFolder(Parent(to))) return false;
    std::shared_ptr<Entry> entry = it->second;
    m_files.erase(it);
    // The same Entry moves, so open handles now write to the new path, and its spelling follows
    // for listings.
    entry->spelling = to;
    m_files[Normal(to)] = entry;
    return true;
}

std::unique_ptr<IFile> FakeDownloadFiles::OpenReadWrite(const std::wstring& path, bool* existed) {
    // An unreadable path fails before `existed` is set, so the caller's flag is left unchanged.
    if (m_unreadable.count(Normal(path))) return nullptr;
    auto it = m_files.find(Normal(path));
    if (existed) *existed = it != m_files.end();
    if (it == m_files.end()) {
        // A new file needs its folder to exist; it starts empty.
        if (!IsFolder(Parent(path))) return nullptr;
        PutFile(path, "");
        it = m_files.find(Normal(path));
    }
    return std::make_unique<FakeFile>(it->second, true, m_writeLimit);
}

std::unique_ptr<IFile> FakeDownloadFiles::OpenRead(const std::wstring& path) {
    // Counts every attempt, including those that fail.
    ++m_openReads;
    if (m_unreadable.count(Normal(path))) return nullptr;
    auto it = m_files.find(Normal(path));
    if (it == m_files.end()) return nullptr;
    // A read-only handle: Write and Truncate fail on it.
    return std::make_unique<FakeFile>(it->second, false, m_writeLimit);
}

void FakeDownloadFiles::PutFile(const std::wstring& path, std::string content) {
    // Parents are created as needed. An existing file gets a new Entry, so handles opened earlier
    // keep the old bytes.
    if (!Parent(path).empty()) CreateFolders(Parent(path));
    auto entry = std::make_shared<Entry>();
    entry->spelling = path;
    entry->content = std::move(content);
    m_files[Normal(path)] = std::move(entry);
}

std::string FakeDownloadFiles::Content(const std::wstring& path) const {
    auto it = m_files.find(Normal(path));
    // A missing file reads as empty.
    return it == m_files.end() ? std::string() : it->second->content;
}

std::vector<std::wstring> FakeDownloadFiles::AllFiles() const {
    std::vector<std::wstring> paths;
    // Paths come in the order of their Normal keys, with their original spelling.
    for (const auto& item : m_files) paths.push_back(item.second->spelling);
    return paths;
}

}  // namespace platform
