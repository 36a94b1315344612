/*
 * Keeps the program's settings in two stores. One is registry values under the product's keys,
 * reached through CRegistry, which owns one open key handle and closes it when that handle is
 * replaced or the object is destroyed. The other is INI profile files in a product folder beneath
 * a special folder. A failed registry write shows a configuration-write warning, while a failed
 * read is quiet and falls back to nullopt, false, empty text or a default. Profile section, key
 * and value text is checked before any file is touched, and values pass through StoredForm so that
 * reading returns them unchanged.
 */
#include "settings/ConfigStore.h"

#include <vector>

#include "settings/ReservationList.h"
#include "platform/Text.h"

namespace settings {

using platform::RegAccess;
using platform::RegKey;
using platform::RegRoot;

namespace {

// The platform's fixed string buffer: 260 UTF-16 units, so at most 259 characters.
constexpr std::size_t kStringBytes = 520;
// A registry DWORD is four bytes, least significant first; queries ask for at most this size and
// reject data of any other length.
constexpr std::size_t kDwordBytes = 4;
constexpr const wchar_t* kCookiesKey = L"Cookies";
constexpr const wchar_t* kJsonKey = L"Json";

// The profile functions trim these around names.
bool IsBlank(wchar_t c) { return c == L' ' || c == L'\t' || c == L'\v' || c == L'\f' || c == 0x1A; }

// Section and key names the INI format can hold without running into another entry: a
// line break or NUL would cut the name, a "]" would end the section header early, and a
// blank name would fall into the file's unnamed top part.
bool IsStorableName(const std::wstring& name) {
    // Stays false for an empty name or one made only of blanks, and such names are rejected.
    bool visible = false;
    for (wchar_t c : name) {
        if (c == L'\r' || c == L'\n' || c == L'\0' || c == L']') return false;
        if (!IsBlank(c)) visible = true;
    }
    return visible;
}

// A value is one line; the platform would cut it at a line break or NUL.
bool IsStorableValue(const std::wstring& value) {
    for (wchar_t c : value) {
        if (c == L'\r' || c == L'\n' || c == L'\0') return false;
    }
    return true;
}

bool HoldsNul(const std::wstring& text) { return text.find(L'\0') != std::wstring::npos; }

// Reading drops blanks around a value and one pair of quotes enclosing it. A value that
// would lose something that way is stored inside a pair of double quotes, which reading
// removes again; every other value is stored as it is.
std::wstring StoredForm(const std::wstring& value) {
    if (value.empty()) return value;
    const wchar_t first = value.front();
    const wchar_t last = value.back();
    // For example, 'ab' with single quotes at both ends is stored wrapped in double quotes;
    // reading drops the outer double quotes and the single quotes survive.
    const bool enclosed = value.size() >= 2 && first == last && (first == L'"' || first == L'\'');
    // A value with a blank at either end, such as a leading space, is quoted too, so the trimming
    // on reading stops at the quotes.
    if (IsBlank(first) || IsBlank(last) || enclosed) return L"\"" + value + L"\"";
    return value;
}

// Pads on the left with zeros up to `width` and never cuts: month 3 at width 2 gives 03, while a
// five-digit year stays five digits.
void AppendPadded(std::wstring& out, int value, std::size_t width) {
    std::wstring digits = std::to_wstring(value);
    if (digits.size() < width) out.append(width - digits.size(), L'0');
    out += digits;
}

// "%Y-%m-%d"
std::wstring FormatDate(const platform::LocalTime& time) {
    std::wstring text;
    AppendPadded(text, time.year, 4);
    text += L'-';
    AppendPadded(text, time.month, 2);
    text += L'-';
    AppendPadded(text, time.day, 2);
    return text;
}

// "%Y-%m-%d %H:%M:%S"
std::wstring FormatDateTime(const platform::LocalTime& time) {
    std::wstring text = FormatDate(time);
    text += L' ';
    AppendPadded(text, time.hour, 2);
    text += L':';
    AppendPadded(text, time.minute, 2);
    text += L':';
    AppendPadded(text, time.second, 2);
    return text;
}

// Splits the value least significant byte first, the order QuerySkin and ReadDword put back
// together: 0x01020304 becomes 04 03 02 01.
std::vector<uint8_t> DwordBytes(uint32_t value) {
    return {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
            static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 24)};
}

// Opens a key of the current user's tree for writing into `key`, creating it first when
// asked. A key that cannot be had is a failed write and warns.
bool OpenForWriting(ConfigStore& store, CRegistry& key, const std::wstring& keyPath,
                    bool createKey) {
    // CRegistry::CreateKey shows the warning itself, so this path returns without a second one.
    if (createKey) return key.CreateKey(keyPath);  // warns by itself
    RegKey opened = nullptr;
    if (store.Services().registry.OpenKey(RegRoot::CurrentUser, keyPath, RegAccess::AllAccess,
                                          &opened) != platform::kRegOk) {
        store.ShowConfigWriteWarning();
        return false;
    }
    // From here `key` owns the handle and closes it when it goes out of scope.
    key.Attach(opened);
    return true;
}

// Opens a key into `key`; a key that cannot be opened reads as absent values, silently.
bool OpenForReading(ConfigStore& store, CRegistry& key, RegRoot root, const std::wstring& keyPath,
                    RegAccess access) {
    RegKey opened = nullptr;
    // No warning on failure: a key that cannot be opened simply means the values are absent.
    if (store.Services().registry.OpenKey(root, keyPath, access, &opened) != platform::kRegOk) {
        return false;
    }
    key.Attach(opened);
    return true;
}

bool WriteValue(ConfigStore& store, const std::wstring& keyPath, const std::wstring& name,
                uint32_t type, const std::vector<uint8_t>& data, bool createKey) {
    // The CRegistry closes the opened key on every return below, including after a failed
    // SetValue.
    CRegistry key(store);
    if (!OpenForWriting(store, key, keyPath, createKey)) return false;
    if (store.Services().registry.SetValue(key.Key(), name, type, data) != platform::kRegOk) {
        store.ShowConfigWriteWarning();
        return false;
    }
    return true;
}

ReservationList LoadReservations(ConfigStore& store, const std::wstring& listKey) {
    ReservationList list(listKey);
    // If the section name cannot be stored or the app-data folder is unknown, ReadProfileValue
    // returns empty text and the list loads from that.
    list.Load(store.ReadProfileValue(kSystemIni, listKey, kJsonKey));
    return list;
}

long SaveReservations(ConfigStore& store, const std::wstring& listKey, ReservationList& list) {
    // StoredText is written only after Save succeeds. A refused Save or a failed profile write
    // gives 0, and success gives 1.
    if (!list.Save()) return 0;
    return store.WriteProfileValue(platform::kFolderAppData, kSystemIni, listKey, kJsonKey,
                                   list.StoredText())
               ? 1
               : 0;
}

}  // namespace

std::wstring ProductPath(const wchar_t* pathTemplate) {
    std::wstring path = pathTemplate;
    std::size_t slot = path.find(L"%s");
    // Only the first %s is replaced; a template without one comes back unchanged.
    if (slot != std::wstring::npos) path.replace(slot, 2, kProductKey);
    return path;
}

// --- CRegistry ---------------------------------------------------------------------------

CRegistry::CRegistry(ConfigStore& store, RegRoot root) : m_store(store), m_root(root) {}

CRegistry::~CRegistry() {
    if (m_key) m_store.Services().registry.CloseKey(m_key);
}

void CRegistry::Attach(RegKey key) {
    // Without the inequality check, re-attaching the handle already held would close the very key
    // that is about to be kept.
    if (m_key && m_key != key) m_store.Services().registry.CloseKey(m_key);
    m_key = key;
}

bool CRegistry::CreateKey(const std::wstring& subKey) {
    RegKey created = nullptr;
    // Creates the subkey under this object's root. On failure it warns and keeps whatever key was
    // attached before.
    if (m_store.Services().registry.CreateKey(m_root, subKey, &created) != platform::kRegOk) {
        m_store.ShowConfigWriteWarning();
        return false;
    }
    Attach(created);
    return true;
}

bool CRegistry::QueryString(const std::wstring& valueName, std::wstring& out) {
    if (!m_key) return false;
    uint32_t type = platform::kRegNone;
    std::vector<uint8_t> data;
    // At most kStringBytes are fetched, and only a value of type kRegSz counts; on any failure
    // `out` keeps its old content.
    if (m_store.Services().registry.QueryValue(m_key, valueName, kStringBytes, &type, &data) !=
            platform::kRegOk ||
        type != platform::kRegSz) {
        return false;
    }
    out = platform::FromRegString(data);
    return true;
}

bool CRegistry::QuerySkin(uint32_t& out) {
    if (!m_key) return false;
    std::vector<uint8_t> data;
    // The value type is not asked for, so any four-byte value named skin is accepted; other
    // lengths fail and `out` is left unchanged.
    if (m_store.Services().registry.QueryValue(m_key, L"skin", kDwordBytes, nullptr, &data) !=
            platform::kRegOk ||
        data.size() != kDwordBytes) {
        return false;
    }
    // For example, bytes 10 27 00 00 reassemble to 0x2710, that is 10000.
    out = static_cast<uint32_t>(data[0]) | static_cast<uint32_t>(data[1]) << 8 |
          static_cast<uint32_t>(data[2]) << 16 | static_cast<uint32_t>(data[3]) << 24;
    return true;
}

// --- ConfigStore -------------------------------------------------------------------------

ConfigStore::ConfigStore(platform::Platform& platform, std::wstring productName)
    : m_platform(platform), m_productName(std::move(productName)) {}

void ConfigStore::ShowConfigWriteWarning() {
    // Shown with no owner window, with the product name given at construction passed alongside the
    // text, an OK button and a warning icon.
    m_platform.messages.Show(nullptr, m_platform.strings.Text(kIdsConfigWriteFailed), m_productName,
                             platform::kMbOk | platform::kMbIconWarning);
}

bool ConfigStore::WriteProfileValue(int folderId, const std::wstring& fileName,
                                    const std::wstring& section, const std::wstring& key,
                                    const std::wstring& value) {
    // Refuses before touching any file, and without the warning that registry writes show.
    if (!IsStorableName(section) || !IsStorableName(key) || !IsStorableValue(value)) {
        return false;
    }
    std::wstring base = m_platform.files.SpecialFolder(folderId);
    // A folder id that resolves to no base path makes the write fail.
    if (base.empty()) return false;
    std::wstring folder = base + L"\\" + kPelboFolder;
    // The product folder is created by the first write; reads never create it.
    if (!m_platform.files.FileExists(folder)) m_platform.files.MakeDirectory(folder);
    // Section and key are written as given; only the value passes through StoredForm.
    return m_platform.profiles.WriteString(folder + L"\\" + fileName, section, key,
                                           StoredForm(value));
}

std::wstring ConfigStore::ReadProfileValue(const std::wstring& fileName,
                                           const std::wstring& section, const std::wstring& key) {
    if (!IsStorableName(section) || !IsStorableName(key)) return {};
    // Reads always look under the app-data folder, whatever folder id a value was written under,
    // so a value written to the common app-data folder, as WriteLastRunDay does, is not reached
    // here.
    std::wstring base = m_platform.files.SpecialFolder(platform::kFolderAppData);
    if (base.empty()) return {};
    return m_platform.profiles.ReadString(base + L"\\" + kPelboFolder + L"\\" + fileName, section,
                                          key);
}

std::optional<uint32_t> ConfigStore::ReadDword(RegRoot root, const std::wstring& keyPath,
                                               const std::wstring& name, RegAccess access) {
    CRegistry key(*this, root);
    // Nothing is read when the key cannot be opened. A value of another length also yields
    // nullopt, while its type is not checked.
    if (!OpenForReading(*this, key, root, keyPath, access)) return std::nullopt;
    std::vector<uint8_t> data;
    if (m_platform.registry.QueryValue(key.Key(), name, kDwordBytes, nullptr, &data) !=
            platform::kRegOk ||
        data.size() != kDwordBytes) {
        return std::nullopt;
    }
    return static_cast<uint32_t>(data[0]) | static_cast<uint32_t>(data[1]) << 8 |
           static_cast<uint32_t>(data[2]) << 16 | static_cast<uint32_t>(data[3]) << 24;
}

bool ConfigStore::IsFlagPresent(RegRoot root, const std::wstring& keyPath, const std::wstring& name,
                                RegAccess access) {
    CRegistry key(*this, root);
    if (!OpenForReading(*this, key, root, keyPath, access)) return false;
    // With no output buffer this only tests that the value exists and can be queried, so a stored
    // 0 still counts as present.
    return m_platform.registry.QueryValue(key.Key(), name, kDwordBytes, nullptr, nullptr) ==
           platform::kRegOk;
}

std::optional<std::wstring> ConfigStore::ReadString(RegRoot root, const std::wstring& keyPath,
                                                    const std::wstring& name, RegAccess access) {
    CRegistry key(*this, root);
    if (!OpenForReading(*this, key, root, keyPath, access)) return std::nullopt;
    std::wstring text;
    // A value that is missing or not of type kRegSz gives nullopt.
    if (!key.QueryString(name, text)) return std::nullopt;
    return text;
}

std::wstring ConfigStore::ReadMainUpdateNote() {
    // The note is read with full access and the path (below) with read access; either one failing
    // reads as empty text.
    return ReadString(RegRoot::CurrentUser, ProductPath(kMainSetupKeyTemplate), L"Note",
                      RegAccess::AllAccess)
        .value_or(std::wstring());
}

std::wstring ConfigStore::ReadMainUpdatePath() {
    return ReadString(RegRoot::CurrentUser, ProductPath(kMainSetupKeyTemplate), L"Path",
                      RegAccess::Read)
        .value_or(std::wstring());
}

bool ConfigStore::WriteDword(const std::wstring& keyPath, const std::wstring& name, uint32_t value,
                             bool createKey) {
    // With createKey false the key must already exist; with true it is created when missing. A
    // failure at either step warns.
    return WriteValue(*this, keyPath, name, platform::kRegDword, DwordBytes(value), createKey);
}

bool ConfigStore::WriteString(const std::wstring& keyPath, const std::wstring& name,
                              const std::wstring& value, bool createKey) {
    return WriteValue(*this, keyPath, name, platform::kRegSz, platform::ToRegString(value),
                      createKey);
}

bool ConfigStore::DeleteValue(const std::wstring& keyPath, const std::wstring& name) {
    CRegistry key(*this);
    // A delete never creates the key; a missing key warns like any failed write.
    if (!OpenForWriting(*this, key, keyPath, false)) return false;
    if (m_platform.registry.DeleteValue(key.Key(), name) != platform::kRegOk) {
        ShowConfigWriteWarning();
        return false;
    }
    return true;
}

bool ConfigStore::IsGrayPeriod() {
    CRegistry key(*this);
    // A key that cannot be opened, or either bound missing, means not in the gray period.
    if (!OpenForReading(*this, key, RegRoot::CurrentUser, ProductPath(kSettingsKeyTemplate),
                        RegAccess::AllAccess)) {
        return false;
    }
    std::wstring start;
    std::wstring end;
    if (!key.QueryString(L"GrayStartTime", start) || !key.QueryString(L"GrayEndTime", end)) {
        return false;
    }
    // Ordinal comparison of UTF-16 units, whatever the width of wchar_t.
    std::u16string now = platform::ToUtf16(FormatDateTime(m_platform.clock.Now()));
    // Both bounds are exclusive. The times compare as text, and that matches time order because
    // FormatDateTime pads every field to a fixed width; a bound stored in another format is still
    // compared unit by unit.
    return platform::ToUtf16(start) < now && now < platform::ToUtf16(end);
}

std::wstring ConfigStore::GetAllReservation(const std::wstring& listKey) {
    // Returns the list's stored text after a load, not the raw profile value.
    return LoadReservations(*this, listKey).StoredText();
}

long ConfigStore::SendReservation(const std::wstring& listKey, const std::wstring& rid,
                                  const std::wstring& rchannel, const std::wstring& rtitle,
                                  const std::wstring& rstarttime, const std::wstring& rmediaid) {
    // The list's JSON text cannot carry a NUL: a field holding one is refused whole, as a
    // cookie is, rather than stored cut at it.
    for (const std::wstring* field : {&listKey, &rid, &rchannel, &rtitle, &rstarttime, &rmediaid}) {
        if (HoldsNul(*field)) return 0;
    }
    // The whole list is read, changed in memory and written back; 1 means the new text was saved.
    ReservationList list = LoadReservations(*this, listKey);
    list.Insert(ReservationRecord{rid, rchannel, rtitle, rstarttime, rmediaid});
    return SaveReservations(*this, listKey, list);
}

long ConfigStore::DeleteReservation(const std::wstring& listKey, const std::wstring& rid) {
    // Read up to a NUL, the identifier would name another record.
    if (HoldsNul(listKey) || HoldsNul(rid)) return 0;
    ReservationList list = LoadReservations(*this, listKey);
    // The removal also goes through Save, so a refused Save leaves the file untouched and returns
    // 0.
    list.Remove(rid);
    return SaveReservations(*this, listKey, list);
}

std::vector<ReservationList> ConfigStore::ReadAllReservationLists() {
    std::vector<ReservationList> lists;
    std::wstring base = m_platform.files.SpecialFolder(platform::kFolderAppData);
    if (base.empty()) return lists;
    // Every section of the system INI file is treated as a list key, giving one list per section
    // in the order SectionNames returns them.
    for (const std::wstring& listKey :
         m_platform.profiles.SectionNames(base + L"\\" + kPelboFolder + L"\\" + kSystemIni)) {
        // A section the store could not have written holds no list of the page.
        if (!IsStorableName(listKey)) continue;
        lists.push_back(LoadReservations(*this, listKey));
    }
    return lists;
}

bool ConfigStore::RemindersOn() {
    // A missing value means reminders are on, and so does any nonzero value.
    return ReadDword(RegRoot::CurrentUser, ProductPath(kSettingsKeyTemplate), kRemindersValue)
               .value_or(1) != 0;
}

bool ConfigStore::SetRemindersOn(bool on) {
    return WriteDword(ProductPath(kSettingsKeyTemplate), kRemindersValue, on ? 1 : 0, true);
}

std::uint32_t ConfigStore::RemindMinutes() {
    const std::uint32_t minutes =
        ReadDword(RegRoot::CurrentUser, ProductPath(kSettingsKeyTemplate), kRemindMinutesValue)
            .value_or(kDefaultRemindMinutes);
    // A missing value gives kDefaultRemindMinutes, and anything above kMaxRemindMinutes is clamped
    // down to it.
    return minutes > kMaxRemindMinutes ? kMaxRemindMinutes : minutes;
}

std::wstring ConfigStore::ReadShownReminders() {
    return ReadProfileValue(kRemindersIni, L"Shown", L"Reminders");
}

bool ConfigStore::WriteShownReminders(const std::wstring& text) {
    // The text is stored as a single value, so text with a line break or NUL is refused and false
    // is returned.
    return WriteProfileValue(platform::kFolderAppData, kRemindersIni, L"Shown", L"Reminders", text);
}

std::wstring ConfigStore::GetCookie(const std::wstring& name) {
    // Each cookie is its own section named after the cookie, holding one Cookies key. A name with
    // a line break, NUL, ']' or no visible character reads as empty.
    return ReadProfileValue(kCookiesIni, name, kCookiesKey);
}

bool ConfigStore::SetCookie(const std::wstring& name, const std::wstring& value) {
    return WriteProfileValue(platform::kFolderAppData, kCookiesIni, name, kCookiesKey, value);
}

// Deleting writes an empty value; the section and its key stay in the file.
bool ConfigStore::DelCookie(const std::wstring& name) { return SetCookie(name, L""); }

bool ConfigStore::WriteLastRunDay() {
    // Writes today's local date as YYYY-MM-DD under Setting/LastRunDay in the kPelboIni file in
    // the common app-data folder.
    return WriteProfileValue(platform::kFolderCommonAppData, kPelboIni, L"Setting", L"LastRunDay",
                             FormatDate(m_platform.clock.Now()));
}

}  // namespace settings
