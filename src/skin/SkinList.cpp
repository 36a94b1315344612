/*
 * Finds the installed skins by walking the skin base folder for theme files and reading the
 * attributes of each file's root element into a map keyed by theme id. BuildSkinList starts Walk
 * with the caller's wildcard at the base; subfolders are then listed with "*.*", so below the base
 * every file is a candidate. Each file gets a fresh reader from the factory, and ReadThemeFile
 * turns away anything that is not a theme, so a stray file costs only a failed parse.
 */
#include "skin/SkinList.h"

#include <cstdint>
#include <cwctype>
#include <limits>

#include "formats/XmlReader.h"

namespace skin {

namespace {

// Folders are followed this deep at most, so that a folder link that points back up
// cannot make the walk endless.
constexpr int kMaxFolderDepth = 8;

// Compares a whole string with a terminated one, letter case ignored per character through
// towlower; a prefix does not match, e.g. "themes" against "theme" fails the final length check.
bool EqualsIgnoringCase(const std::wstring& a, const wchar_t* b) {
    std::size_t i = 0;
    for (; i < a.size() && b[i]; ++i) {
        if (std::towlower(a[i]) != std::towlower(b[i])) return false;
    }
    return i == a.size() && !b[i];
}

std::wstring Join(const std::wstring& folder, const std::wstring& name) {
    // Avoids a doubled backslash when the folder already ends in one.
    if (!folder.empty() && folder.back() == L'\\') return folder + name;
    return folder + L"\\" + name;
}

void Walk(platform::IFileSystem& files, const std::wstring& folder, const std::wstring& wildcard,
          const XmlReaderFactory& newReader, int depth, SkinList& list) {
    for (const platform::FolderEntry& entry : files.ListFolder(Join(folder, wildcard))) {
        std::wstring path = Join(folder, entry.name);
        if (entry.folder) {
            // The base is depth 0, so folders down to eight levels below it are read; deeper ones
            // are skipped silently.
            if (depth < kMaxFolderDepth) Walk(files, path, L"*.*", newReader, depth + 1, list);
            continue;
        }
        std::unique_ptr<formats::XmlReader> reader = newReader();
        // A factory that yields no reader skips just this file.
        if (!reader) continue;
        if (std::optional<ThemeEntry> theme = ReadThemeFile(*reader, path)) {
            // operator[] replaces an existing entry, so of two files with the same id the one
            // listed later wins.
            list[theme->id] = std::move(*theme);
        }
    }
}

}  // namespace

XmlReaderFactory DefaultXmlReaderFactory() {
    return [] { return std::make_unique<formats::XmlReader>(); };
}

std::int32_t ParseThemeId(const std::wstring& text) {
    std::size_t i = 0;
    while (i < text.size() && std::iswspace(text[i])) ++i;
    bool negative = false;
    // Only one sign is taken; a second sign ends the number and gives 0.
    if (i < text.size() && (text[i] == L'+' || text[i] == L'-')) negative = text[i++] == L'-';
    // The limit is the magnitude allowed for the sign, 2147483648 when negative and 2147483647
    // otherwise, kept in 64 bits so the negative magnitude fits.
    const std::int64_t limit =
        negative ? -static_cast<std::int64_t>(std::numeric_limits<std::int32_t>::min())
                 : std::numeric_limits<std::int32_t>::max();
    std::int64_t value = 0;
    for (; i < text.size() && text[i] >= L'0' && text[i] <= L'9'; ++i) {
        value = value * 10 + (text[i] - L'0');
        // Clamping after each digit keeps value at most limit*10+9 however long the digit run; for
        // "-99999999999" value stops at 2147483648 and the result is INT32_MIN.
        if (value > limit) value = limit;
    }
    return static_cast<std::int32_t>(negative ? -value : value);
}

std::optional<ThemeEntry> ReadThemeFile(formats::XmlReader& reader, const std::wstring& path) {
    if (!reader.Load(path)) return std::nullopt;
    bool found = false;
    // Skips every node before the first element, which is taken as the root.
    while (reader.Read()) {
        if (reader.NodeType() == formats::XmlReader::kElement) {
            found = true;
            break;
        }
    }
    // A theme element without attributes is turned away before any attribute is read.
    if (!found || !EqualsIgnoringCase(reader.Name(), L"theme") || !reader.HasAttributes()) {
        return std::nullopt;
    }
    ThemeEntry theme;
    // Unknown attributes are ignored, a repeated one keeps its last value, and a missing id leaves
    // 0.
    for (bool more = reader.MoveToFirstAttribute(); more; more = reader.MoveToNextAttribute()) {
        const std::wstring name = reader.Name();
        if (EqualsIgnoringCase(name, L"id")) {
            theme.id = ParseThemeId(reader.Value());
        } else if (EqualsIgnoringCase(name, L"Folder")) {
            theme.folder = reader.Value();
        } else if (EqualsIgnoringCase(name, L"title")) {
            theme.title = reader.Value();
        }
    }
    // A theme without a folder names no skin; taking it would hide a real one.
    if (theme.folder.empty()) return std::nullopt;
    return theme;
}

SkinList BuildSkinList(platform::IFileSystem& files, const std::wstring& base,
                       const std::wstring& extension, const XmlReaderFactory& newReader) {
    SkinList list;
    Walk(files, base, L"*." + extension, newReader, 0, list);
    return list;
}

}  // namespace skin
