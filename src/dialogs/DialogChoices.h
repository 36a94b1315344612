#pragma once
// What the close prompt and the settings dialog show and store, apart from their windows:
// read from the configuration store when they open, written back when the user confirms.

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "settings/ConfigStore.h"
#include "skin/SkinList.h"

namespace dialogs {

// --- Close prompt ---------------------------------------------------------------------

// The prompt preselects exit only when the stored close action is 1.
bool ClosePromptPreselectsExit(settings::ConfigStore& config);

// OK in the close prompt: with `remember`, stores 1 (exit) or 2 (minimise to the tray)
// as "CloseAction". Returns whether exit was chosen.
bool ConfirmClosePrompt(settings::ConfigStore& config, bool exitChecked, bool remember);

// --- Settings: skin choices -----------------------------------------------------------

// The three skin choices: the skin with id 0, the skin with id 1, and one for any other id.
enum SkinSlot { kSkinSlotFirst = 0, kSkinSlotSecond = 1, kSkinSlotOther = 2, kSkinSlotCount = 3 };

struct SkinChoice {
    bool visible = false;
    std::int32_t id = 0;
    std::wstring name;
};

using SkinChoices = std::array<SkinChoice, kSkinSlotCount>;

// Fills the choices from the skin list. A slot without a skin stays hidden; among several
// other ids the largest one takes the third choice.
SkinChoices LayOutSkinChoices(const skin::SkinList& list);

// The choice to check for the stored skin: the visible choice that stands for it, the first
// choice when nothing is stored and it is visible, otherwise none.
std::optional<SkinSlot> CheckedSkinSlot(const SkinChoices& choices,
                                        std::optional<std::uint32_t> storedSkin);

// --- Settings: start at log-on --------------------------------------------------------

// The Run value for the program: its path in quotes followed by " /start", or nothing when
// the path is not known whole or the value would be too long to be read back.
std::optional<std::wstring> LogOnCommand(const std::optional<std::wstring>& programPath);

// Whether a Run value starts this program: the quoted form, and the older unquoted form
// "path /start", both naming exactly this path.
bool LogOnCommandStarts(const std::wstring& command, const std::wstring& programPath);

// --- Settings: what is shown and what is stored ---------------------------------------

struct SettingsShown {
    bool exitOnClose = false;  // the exit choice, else minimise to the tray
    std::optional<std::uint32_t> storedCloseAction;
    SkinChoices skins;
    std::optional<SkinSlot> checkedSkin;
    std::optional<std::uint32_t> storedSkin;
    bool startAtLogOn = false;
};

struct SettingsChosen {
    bool exitOnClose = false;
    std::optional<SkinSlot> checkedSkin;
    bool startAtLogOn = false;
};

// `programPath`: this program's full path, nothing when it could not be read whole.
SettingsShown ReadSettings(settings::ConfigStore& config, const skin::SkinList& list,
                           const std::optional<std::wstring>& programPath);

// Writes what the user changed: the close action when it differs from the stored one, the
// skin when the user checked a choice standing for another skin than the stored one, and
// the Run value when the log-on state changed. Failures show the configuration warning.
void WriteSettings(settings::ConfigStore& config, const SettingsShown& shown,
                   const SettingsChosen& chosen, const std::optional<std::wstring>& programPath);

}  // namespace dialogs
