#pragma once
// What the main window decides before it first shows: the skin folder it loads and the
// place and size it opens with.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "skin/SkinList.h"

namespace mainwnd {

// Skin folders are relative to the program folder and end with a backslash.
constexpr const wchar_t* kDefaultSkinFolder = L"Resource\\Skin\\black\\";
constexpr const wchar_t* kStoredSkinFallback = L"Resource\\Skin\\red\\";
constexpr const wchar_t* kSkinBase = L"Resource\\Skin\\";

struct SkinChoiceServices {
    // The skin list, built once when first asked for.
    std::function<const skin::SkinList&()> skinList;
    // Whether a folder (relative to the program folder) exists.
    std::function<bool(const std::wstring& folder)> folderExists;
};

// The skin folder for the stored skin index: the default without a stored index, the
// listed skin's folder for a listed index, the red skin for any other index. A chosen
// folder that does not exist falls back to the default, so that the window always has a
// skin to load.
std::wstring ChooseSkinFolder(std::optional<std::uint32_t> storedIndex,
                              const SkinChoiceServices& services);

struct Placement {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    int playerWidth = 0;
    int playerHeight = 0;
};

// The opening size, centred on a screen of this size; wide screens (from 1280 pixels)
// get a wider player.
Placement InitialPlacement(int screenWidth, int screenHeight);

}  // namespace mainwnd
