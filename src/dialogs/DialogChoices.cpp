/*
 * Holds the window-free logic behind the close prompt and the settings dialog. Close actions are
 * stored as a DWORD, 1 for exit and 2 for the tray. Skins map onto three fixed slots, and start at
 * log-on is a Run value holding the quoted program path plus a switch. ReadSettings snapshots what
 * is stored into SettingsShown, and WriteSettings compares the user's SettingsChosen against that
 * snapshot, so only values that changed are written.
 */
#include "dialogs/DialogChoices.h"

#include "platform/Text.h"

namespace dialogs {
namespace {

using platform::RegRoot;

constexpr const wchar_t* kCloseActionName = L"CloseAction";
constexpr const wchar_t* kSkinName = L"Skin";
constexpr const wchar_t* kRunName = L"Pelbo";
constexpr const wchar_t* kStartSwitch = L" /start";
constexpr std::uint32_t kCloseActionExit = 1;
constexpr std::uint32_t kCloseActionTray = 2;
// The store reads string values of at most this many UTF-16 units.
constexpr std::size_t kLongestReadableString = 259;

std::optional<std::uint32_t> StoredCloseAction(settings::ConfigStore& config) {
    return config.ReadDword(RegRoot::CurrentUser,
                            settings::ProductPath(settings::kSettingsKeyTemplate),
                            kCloseActionName);
}

bool EndsWith(const std::wstring& text, const std::wstring& end) {
    return text.size() >= end.size() &&
           text.compare(text.size() - end.size(), end.size(), end) == 0;
}

}  // namespace

bool ClosePromptPreselectsExit(settings::ConfigStore& config) {
    const std::optional<std::uint32_t> action = StoredCloseAction(config);
    // An absent value, 2, or any other number leaves the tray preselected.
    return action && *action == kCloseActionExit;
}

bool ConfirmClosePrompt(settings::ConfigStore& config, bool exitChecked, bool remember) {
    // Without remember nothing is stored.
    if (remember) {
        config.WriteDword(settings::ProductPath(settings::kSettingsKeyTemplate), kCloseActionName,
                          exitChecked ? kCloseActionExit : kCloseActionTray, true);
    }
    return exitChecked;
}

SkinChoices LayOutSkinChoices(const skin::SkinList& list) {
    SkinChoices choices;
    for (const auto& [id, entry] : list) {  // ascending ids: the largest other id stays
        // Ids 0 and 1 get their own slots and every other id shares the third. With ids 0, 3 and
        // 7, the later entry overwrites the earlier one, so the third slot ends up holding 7.
        SkinChoice& choice = choices[id == 0   ? kSkinSlotFirst
                                     : id == 1 ? kSkinSlotSecond
                                               : kSkinSlotOther];
        choice.visible = true;
        choice.id = id;
        choice.name = entry.title;
    }
    return choices;
}

std::optional<SkinSlot> CheckedSkinSlot(const SkinChoices& choices,
                                        std::optional<std::uint32_t> storedSkin) {
    if (!storedSkin) {
        // With nothing stored, the first slot stands for the skin in use, but only when a skin
        // with id 0 is listed.
        if (choices[kSkinSlotFirst].visible) return kSkinSlotFirst;
        return std::nullopt;
    }
    // Skin ids are signed; a stored value past that range stands for no listed skin.
    if (*storedSkin > 0x7FFFFFFFu) return std::nullopt;
    // For example, a stored 2147483648 is rejected above, while 5 becomes id 5 and matches only a
    // visible slot holding it. The visible check stops a hidden slot's default id 0 from matching.
    const auto id = static_cast<std::int32_t>(*storedSkin);
    for (int slot = 0; slot < kSkinSlotCount; ++slot) {
        if (choices[slot].visible && choices[slot].id == id) return static_cast<SkinSlot>(slot);
    }
    return std::nullopt;
}

std::optional<std::wstring> LogOnCommand(const std::optional<std::wstring>& programPath) {
    // A quote inside the path could not be told apart from the closing quote that
    // LogOnCommandStarts looks for, so such paths get no command.
    if (!programPath || programPath->empty() || programPath->find(L'"') != std::wstring::npos) {
        return std::nullopt;
    }
    // For a path C:\P\a.exe this gives "C:\P\a.exe" /start.
    std::wstring command = L"\"" + *programPath + L"\"" + kStartSwitch;
    // A value the store cannot read back would show as off and could not be switched off.
    if (platform::Utf16Length(command) > kLongestReadableString) return std::nullopt;
    return command;
}

bool LogOnCommandStarts(const std::wstring& command, const std::wstring& programPath) {
    if (programPath.empty()) return false;
    // The quoted form compares only the text between the first two quotes, so anything after the
    // closing quote is ignored.
    if (!command.empty() && command[0] == L'"') {
        const std::size_t close = command.find(L'"', 1);
        if (close == std::wstring::npos) return false;
        // close - 1 is the length between the quotes, so compare returns 0 only when that text
        // equals the path exactly, length included.
        return command.compare(1, close - 1, programPath) == 0;
    }
    // Older values hold the path unquoted.
    std::wstring program = command;
    // Only the switch is stripped from the end, so an unquoted value with any other arguments does
    // not match.
    if (EndsWith(program, kStartSwitch))
        program.resize(program.size() - std::wstring(kStartSwitch).size());
    return program == programPath;
}

SettingsShown ReadSettings(settings::ConfigStore& config, const skin::SkinList& list,
                           const std::optional<std::wstring>& programPath) {
    SettingsShown shown;
    shown.storedCloseAction = StoredCloseAction(config);
    shown.exitOnClose = shown.storedCloseAction && *shown.storedCloseAction == kCloseActionExit;
    shown.skins = LayOutSkinChoices(list);
    const std::optional<std::uint32_t> storedSkin = config.ReadDword(
        RegRoot::CurrentUser, settings::ProductPath(settings::kSkinKeyTemplate), L"skin");
    shown.checkedSkin = CheckedSkinSlot(shown.skins, storedSkin);
    shown.storedSkin = storedSkin;
    // Without a known path, the log-on box shows unchecked.
    if (programPath) {
        const std::optional<std::wstring> run =
            config.ReadString(RegRoot::CurrentUser, settings::kRunKey, L"pelbo");
        shown.startAtLogOn = run && LogOnCommandStarts(*run, *programPath);
    }
    return shown;
}

void WriteSettings(settings::ConfigStore& config, const SettingsShown& shown,
                   const SettingsChosen& chosen, const std::optional<std::wstring>& programPath) {
    // An absent value counts as the tray, so choosing the tray over nothing stored writes nothing.
    const std::uint32_t storedAction = shown.storedCloseAction.value_or(kCloseActionTray);
    const std::uint32_t action = chosen.exitOnClose ? kCloseActionExit : kCloseActionTray;
    if (action != storedAction) {
        config.WriteDword(settings::ProductPath(settings::kSettingsKeyTemplate), kCloseActionName,
                          action, true);
    }

    // With no choice checked, or a hidden slot, the stored skin is left alone.
    if (chosen.checkedSkin && shown.skins[*chosen.checkedSkin].visible) {
        const std::int32_t id = shown.skins[*chosen.checkedSkin].id;
        // Nothing stored: the first choice stands for the skin in use.
        const bool changed = shown.storedSkin ? static_cast<std::uint32_t>(id) != *shown.storedSkin
                                              : chosen.checkedSkin != shown.checkedSkin;
        if (changed) {
            config.WriteDword(settings::ProductPath(settings::kSkinKeyTemplate), kSkinName,
                              static_cast<std::uint32_t>(id), true);
        }
    }

    if (chosen.startAtLogOn != shown.startAtLogOn) {
        if (!chosen.startAtLogOn) {
            config.DeleteValue(settings::kRunKey, kRunName);
        } else if (const std::optional<std::wstring> command = LogOnCommand(programPath)) {
            config.WriteString(settings::kRunKey, kRunName, *command);
        } else {
            // Switching on without a usable command writes nothing and shows the warning instead.
            config.ShowConfigWriteWarning();
        }
    }
}

}  // namespace dialogs
