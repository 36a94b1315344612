#pragma once
// The skins that exist: small XML theme files under the skin base folder, each naming a
// theme id, a title for the settings dialog and the folder that holds the skin.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/FileSystem.h"

namespace formats {
class XmlReader;
}

namespace skin {

struct ThemeEntry {
    std::int32_t id = 0;
    std::wstring title;
    std::wstring folder;  // the folder name below the skin base folder
    bool operator==(const ThemeEntry& other) const {
        return id == other.id && title == other.title && folder == other.folder;
    }
};

using SkinList = std::map<std::int32_t, ThemeEntry>;

// Every theme file is read with a fresh reader.
using XmlReaderFactory = std::function<std::unique_ptr<formats::XmlReader>()>;
XmlReaderFactory DefaultXmlReaderFactory();

// The theme's id: decimal with leading blanks and a sign, up to the first non-digit; 0
// without digits; values past the 32-bit range are clamped.
std::int32_t ParseThemeId(const std::wstring& text);

// The theme described by the file, or nothing when the file is not a theme: unreadable, its
// first element is not "theme" (any letter case), or it names no folder.
std::optional<ThemeEntry> ReadThemeFile(formats::XmlReader& reader, const std::wstring& path);

// Reads the files matching base\*.extension (and every file below matching folders) in the
// order the file system lists them; a later theme replaces an earlier one with the same id.
SkinList BuildSkinList(platform::IFileSystem& files, const std::wstring& base,
                       const std::wstring& extension,
                       const XmlReaderFactory& newReader = DefaultXmlReaderFactory());

}  // namespace skin
