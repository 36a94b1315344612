/*
 * Picks the skin folder from the stored index and the opening place and size from the screen size.
 */
#include "mainwnd/StartupChoices.h"

namespace mainwnd {

std::wstring ChooseSkinFolder(std::optional<std::uint32_t> storedIndex,
                              const SkinChoiceServices& services) {
    if (!storedIndex) return kDefaultSkinFolder;
    // Red is also kept when no list is supplied, the index is unlisted or its entry names no
    // folder; a listed folder "blue" gives Resource\Skin\blue\.
    std::wstring folder = kStoredSkinFallback;
    // The list is keyed by signed theme ids; a stored value past that range names none.
    if (*storedIndex <= 0x7FFFFFFFu && services.skinList) {
        const skin::SkinList& list = services.skinList();
        auto entry = list.find(static_cast<std::int32_t>(*storedIndex));
        if (entry != list.end() && !entry->second.folder.empty()) {
            folder = std::wstring(kSkinBase) + entry->second.folder + L"\\";
        }
    }
    // Without a folder check, the chosen folder is kept unchecked.
    if (folder != kDefaultSkinFolder && services.folderExists && !services.folderExists(folder)) {
        return kDefaultSkinFolder;
    }
    return folder;
}

Placement InitialPlacement(int screenWidth, int screenHeight) {
    Placement placement;
    const bool wide = screenWidth >= 1280;
    placement.width = wide ? 1080 : 1020;
    placement.playerWidth = wide ? 755 : 695;
    placement.height = 510;
    placement.playerHeight = 425;
    // Example: a 1920 by 1080 screen gives 1080 by 510 at (420, 285), and 1024 by 768 gives 1020
    // by 510 at (2, 129); a screen narrower than the window gives a negative x.
    placement.x = (screenWidth - placement.width) / 2;
    placement.y = (screenHeight - placement.height) / 2;
    return placement;
}

}  // namespace mainwnd
