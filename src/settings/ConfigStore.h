#pragma once
// The configuration store: every registry key and value and every INI file of the
// program. Nothing is cached: each operation opens the key or file, works and closes it,
// so a value written by the installer or the updater is seen by the next read.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/Platform.h"
#include "settings/ReservationList.h"

namespace settings {

// The product key that fills the "%s" of every path of the program's own tree.
constexpr const wchar_t* kProductKey = L"Zereru";

constexpr const wchar_t* kSettingsKeyTemplate = L"Software\\Orvex\\%s\\Config\\Other\\";
constexpr const wchar_t* kSkinKeyTemplate = L"Software\\Orvex\\%s\\Config\\Skin\\";
constexpr const wchar_t* kEmbedKeyTemplate = L"Software\\Orvex\\%s\\Config\\Embed";
constexpr const wchar_t* kSetupInfoKeyTemplate = L"Software\\Orvex\\%s\\SetupInfo";
constexpr const wchar_t* kMainSetupKeyTemplate = L"Software\\Orvex\\%s\\SetupInfo\\main.exe";
constexpr const wchar_t* kUpdKeyTemplate = L"Software\\Orvex\\%s\\Upd";
constexpr const wchar_t* kProductRootTemplate = L"Software\\Orvex\\%s";
constexpr const wchar_t* kRunKey = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run\\";

// A path template with its single "%s" replaced by the product key.
std::wstring ProductPath(const wchar_t* pathTemplate);

// String resource ids the store uses.
constexpr unsigned kIdsConfigWriteFailed = 208;

// INI files, all in a "Pelbo" folder below a special folder.
constexpr const wchar_t* kPelboFolder = L"Pelbo";
constexpr const wchar_t* kPelboIni = L"Pelbo.ini";
constexpr const wchar_t* kCookiesIni = L"EPGCookies.ini";
constexpr const wchar_t* kSystemIni = L"System.ini";
// Which reminders of reserved programmes were shown already.
constexpr const wchar_t* kRemindersIni = L"Reminders.ini";

// Reminders of reserved programmes (DWORD values of the settings key): "Reminders" 0 turns
// them off, anything else or nothing leaves them on; "RemindMinutes" is how long before
// the start the early reminder comes, 0 for none.
constexpr const wchar_t* kRemindersValue = L"Reminders";
constexpr const wchar_t* kRemindMinutesValue = L"RemindMinutes";
constexpr std::uint32_t kDefaultRemindMinutes = 5;
// A longer lead is taken as this one: a day ahead.
constexpr std::uint32_t kMaxRemindMinutes = 24 * 60;

class ConfigStore;

// Owns at most one open registry key and closes it when it goes.
class CRegistry {
public:
    explicit CRegistry(ConfigStore& store, platform::RegRoot root = platform::RegRoot::CurrentUser);
    ~CRegistry();
    CRegistry(const CRegistry&) = delete;
    CRegistry& operator=(const CRegistry&) = delete;

    // Takes over a key the caller opened; a key held before is closed.
    void Attach(platform::RegKey key);
    platform::RegKey Key() const { return m_key; }

    // Creates (or opens) the key below the root. On failure the configuration-write
    // warning is shown and the key held before stays.
    bool CreateKey(const std::wstring& subKey);
    // A string value of at most 259 UTF-16 units; `out` is untouched on failure.
    bool QueryString(const std::wstring& valueName, std::wstring& out);
    // The DWORD "skin".
    bool QuerySkin(uint32_t& out);

private:
    ConfigStore& m_store;
    platform::RegRoot m_root;
    platform::RegKey m_key = nullptr;
};

class ConfigStore {
public:
    ConfigStore(platform::Platform& platform, std::wstring productName);

    platform::Platform& Services() { return m_platform; }
    const std::wstring& ProductName() const { return m_productName; }

    // Tells the user that a registry write failed (string 208, warning icon, product
    // name as caption). The caller goes on with its work.
    void ShowConfigWriteWarning();

    // INI values in special folder + "\Pelbo" + "\" + fileName; the folder is created when
    // missing. What the file format cannot hold is refused (false): section and key names
    // that are blank or hold a line break, NUL or "]", and values with a line break or NUL.
    bool WriteProfileValue(int folderId, const std::wstring& fileName, const std::wstring& section,
                           const std::wstring& key, const std::wstring& value);
    // From the user's application data + "\Pelbo"; empty when missing or refused.
    std::wstring ReadProfileValue(const std::wstring& fileName, const std::wstring& section,
                                  const std::wstring& key);

    // Registry values, opened, used and closed per call. Reads treat any failure as an
    // absent value; writes and deletes show the configuration-write warning on failure.
    std::optional<uint32_t> ReadDword(platform::RegRoot root, const std::wstring& keyPath,
                                      const std::wstring& name,
                                      platform::RegAccess access = platform::RegAccess::Read);
    std::optional<std::wstring> ReadString(platform::RegRoot root, const std::wstring& keyPath,
                                           const std::wstring& name,
                                           platform::RegAccess access = platform::RegAccess::Read);
    // A presence flag ("ClearCache", "FirstRun"): any value of any type that reads into
    // four bytes counts as present; an absent value, an absent key or a longer value does not.
    bool IsFlagPresent(platform::RegRoot root, const std::wstring& keyPath,
                       const std::wstring& name,
                       platform::RegAccess access = platform::RegAccess::Read);
    // Write into an existing key; `createKey` creates it first when missing.
    bool WriteDword(const std::wstring& keyPath, const std::wstring& name, uint32_t value,
                    bool createKey = false);
    bool WriteString(const std::wstring& keyPath, const std::wstring& name,
                     const std::wstring& value, bool createKey = false);
    bool DeleteValue(const std::wstring& keyPath, const std::wstring& name);

    // The downloaded update of the program itself ("SetupInfo\main.exe"): its release note
    // (read with the key opened for all access) and the installer's path (read-only). Empty
    // when the key or value is missing, not a string, or longer than 259 characters.
    std::wstring ReadMainUpdateNote();
    std::wstring ReadMainUpdatePath();

    // True while the current local time lies strictly between "GrayStartTime" and
    // "GrayEndTime" of the settings key (ordinal comparison of the texts).
    bool IsGrayPeriod();

    // The guide page's reservation lists in "System.ini", one JSON line per list key. A list
    // key or field holding a NUL is refused: the result is 0 and nothing is written.
    std::wstring GetAllReservation(const std::wstring& listKey);
    long SendReservation(const std::wstring& listKey, const std::wstring& rid,
                         const std::wstring& rchannel, const std::wstring& rtitle,
                         const std::wstring& rstarttime, const std::wstring& rmediaid);
    long DeleteReservation(const std::wstring& listKey, const std::wstring& rid);

    // Every reservation list of "System.ini" (every section), in file order.
    std::vector<ReservationList> ReadAllReservationLists();

    // Reminders: on unless "Reminders" is 0; the early reminder's lead in minutes.
    bool RemindersOn();
    bool SetRemindersOn(bool on);
    std::uint32_t RemindMinutes();
    // The record of reminders shown, as one line of text in "Reminders.ini".
    std::wstring ReadShownReminders();
    bool WriteShownReminders(const std::wstring& text);

    // The guide page's cookies in "EPGCookies.ini" (key "Cookies" of the cookie's section).
    std::wstring GetCookie(const std::wstring& name);
    bool SetCookie(const std::wstring& name, const std::wstring& value);
    bool DelCookie(const std::wstring& name);

    // "LastRunDay" of "Pelbo.ini" in the common application data, as "%Y-%m-%d".
    bool WriteLastRunDay();

private:
    platform::Platform& m_platform;
    std::wstring m_productName;
};

}  // namespace settings
