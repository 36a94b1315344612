/*
 * Converts a reservation list between its stored JSON text and a map of records keyed by the
 * numeric value of "rid". Load removes tabs and parses with cJSON. It finds the list key and the
 * member names ignoring ASCII case, and keeps the first record for each id. Insert and Remove edit
 * the map, and Remove sets a flag so that an emptied list is still written. Save rebuilds a
 * one-line JSON object from the map, in id order, and makes it the new stored text.
 */
#include "settings/ReservationList.h"

#include <climits>
#include <memory>
#include <string>

#if __has_include(<cJSON.h>)
#include <cJSON.h>
#else
#include <cjson/cJSON.h>
#endif

#include "platform/Text.h"

namespace settings {

namespace {

// Lets a JsonPtr free the whole parsed or built tree with cJSON_Delete on every return path, early
// failures included.
struct JsonDelete {
    void operator()(cJSON* item) const { cJSON_Delete(item); }
};
using JsonPtr = std::unique_ptr<cJSON, JsonDelete>;

// Member names in the order of ReservationRecord's fields: Save writes them in this order and Load
// looks them up by name.
constexpr const char* kMembers[] = {"rid", "rchannel", "rtitle", "rstarttime", "rmediaid"};

// Folds only A to Z, and the lengths must match, so "rid" matches "RID" but not "rids".
bool EqualsIgnoreAsciiCase(const char* a, const std::string& b) {
    auto fold = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    std::size_t i = 0;
    for (; a[i] != '\0'; ++i) {
        if (i >= b.size() || fold(a[i]) != fold(b[i])) return false;
    }
    return i == b.size();
}

// The first member of `object` whose name matches ignoring ASCII case.
const cJSON* FindMember(const cJSON* object, const std::string& name) {
    // When names repeat, the first matching member wins.
    for (const cJSON* item = object->child; item; item = item->next) {
        if (item->string && EqualsIgnoreAsciiCase(item->string, name)) return item;
    }
    return nullptr;
}

// A missing member or a non-string one, such as a numeric id 5, gives empty text, which
// ReservationId then turns into 0.
std::wstring MemberText(const cJSON* object, const char* name) {
    const cJSON* member = FindMember(object, name);
    if (!cJSON_IsString(member) || !member->valuestring) return {};
    return platform::FromUtf8(member->valuestring);
}

bool HoldsNul(const std::wstring& text) { return text.find(L'\0') != std::wstring::npos; }

}  // namespace

// Traced with " -42x": the space is skipped, the sign marks the value negative, the digits give
// 0*10-4 = -4 and then -42, and parsing stops at 'x'.
long ReservationId(const std::wstring& rid) {
    std::size_t i = 0;
    while (i < rid.size() && (rid[i] == L' ' || (rid[i] >= L'\t' && rid[i] <= L'\r'))) ++i;
    bool negative = false;
    if (i < rid.size() && (rid[i] == L'+' || rid[i] == L'-')) {
        negative = rid[i] == L'-';
        ++i;
    }
    long value = 0;
    for (; i < rid.size() && rid[i] >= L'0' && rid[i] <= L'9'; ++i) {
        int digit = static_cast<int>(rid[i] - L'0');
        // A negative value is built downwards so that LONG_MIN itself can be reached. The checks
        // return the limit before value*10 plus or minus the digit could overflow.
        if (negative) {
            if (value < (LONG_MIN + digit) / 10) return LONG_MIN;
            value = value * 10 - digit;
        } else {
            if (value > (LONG_MAX - digit) / 10) return LONG_MAX;
            value = value * 10 + digit;
        }
    }
    return value;
}

ReservationList::ReservationList(std::wstring listKey) : m_listKey(std::move(listKey)) {}

void ReservationList::Load(const std::wstring& storedText) {
    // Tabs are dropped from the kept text as well, so StoredText after Load can differ from the
    // argument.
    m_storedText.clear();
    for (wchar_t c : storedText) {
        if (c != L'\t') m_storedText.push_back(c);
    }
    m_records.clear();
    // Cleared so that an unchanged reload keeps its text on Save.
    m_removed = false;

    std::string json = platform::ToUtf8(m_storedText);
    JsonPtr root(cJSON_ParseWithLength(json.data(), json.size()));
    if (!cJSON_IsObject(root.get())) return;
    const cJSON* list = FindMember(root.get(), platform::ToUtf8(m_listKey));
    if (!cJSON_IsArray(list)) return;
    for (const cJSON* item = list->child; item; item = item->next) {
        if (!cJSON_IsObject(item)) continue;
        ReservationRecord record{MemberText(item, kMembers[0]), MemberText(item, kMembers[1]),
                                 MemberText(item, kMembers[2]), MemberText(item, kMembers[3]),
                                 MemberText(item, kMembers[4])};
        long id = ReservationId(record.rid);
        // All records whose rid is empty or not numeric map to id 0, so only the first of them
        // survives.
        m_records.emplace(id, std::move(record));  // an earlier record with this id stays
    }
}

bool ReservationList::Insert(const ReservationRecord& record) {
    // On a duplicate id, the held record stays unchanged and the result is false.
    return m_records.emplace(ReservationId(record.rid), record).second;
}

bool ReservationList::Remove(const std::wstring& rid) {
    if (m_records.erase(ReservationId(rid)) == 0) return false;
    m_removed = true;
    return true;
}

bool ReservationList::Save() {
    // An empty list with nothing removed keeps the loaded text. After a Remove emptied it, the
    // list is written as an object holding an empty array.
    if (m_records.empty() && !m_removed) return true;
    // The JSON library's strings end at a NUL: a text holding one would be saved cut.
    if (HoldsNul(m_listKey)) return false;
    for (const auto& entry : m_records) {
        const ReservationRecord& r = entry.second;
        if (HoldsNul(r.rid) || HoldsNul(r.rchannel) || HoldsNul(r.rtitle) ||
            HoldsNul(r.rstarttime) || HoldsNul(r.rmediaid)) {
            return false;
        }
    }

    JsonPtr root(cJSON_CreateObject());
    cJSON* array = cJSON_AddArrayToObject(root.get(), platform::ToUtf8(m_listKey).c_str());
    if (!array) return false;
    for (const auto& entry : m_records) {
        const ReservationRecord& record = entry.second;
        cJSON* object = cJSON_CreateObject();
        if (!object) return false;
        // The object is attached before it is filled, so the root owns it and frees it on any
        // early return below.
        cJSON_AddItemToArray(array, object);
        const std::wstring* texts[] = {&record.rid, &record.rchannel, &record.rtitle,
                                       &record.rstarttime, &record.rmediaid};
        for (std::size_t i = 0; i < 5; ++i) {
            if (!cJSON_AddStringToObject(object, kMembers[i],
                                         platform::ToUtf8(*texts[i]).c_str())) {
                return false;
            }
        }
    }

    // cJSON_Print formats with line breaks; its buffer must be released with cJSON_free, not
    // through the tree.
    char* printed = cJSON_Print(root.get());
    if (!printed) return false;
    std::string text(printed);
    cJSON_free(printed);
    // The printer's own layout breaks lines; the file holds the list on one line. Breaks
    // inside the texts are escapes by now, so nothing of them is lost.
    for (char& c : text) {
        // Replaced with spaces rather than removed, so the text stays valid JSON.
        if (c == '\r' || c == '\n') c = ' ';
    }
    m_storedText = platform::FromUtf8(text);
    return true;
}

}  // namespace settings
