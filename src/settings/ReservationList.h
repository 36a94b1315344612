#pragma once
// A reservation list of the guide page: the JSON text of an object with one member, named
// by the list key, holding an array of records. In memory the records are ordered by their
// numeric identifier, and the text as read is kept beside them.

#include <map>
#include <string>

namespace settings {

struct ReservationRecord {
    std::wstring rid;
    std::wstring rchannel;
    std::wstring rtitle;
    std::wstring rstarttime;
    std::wstring rmediaid;
};

// "rid" as a base-10 long: leading blanks skipped, an optional sign, digits up to the first
// other character; no digits give 0 and overflow saturates.
long ReservationId(const std::wstring& rid);

class ReservationList {
public:
    explicit ReservationList(std::wstring listKey);

    // Takes the list from its stored text. Tabs are removed first; text that is not a
    // JSON object holding an array under the list key gives an empty list.
    void Load(const std::wstring& storedText);
    // The stored text as loaded (tabs removed), or as last saved.
    const std::wstring& StoredText() const { return m_storedText; }
    const std::map<long, ReservationRecord>& Records() const { return m_records; }

    // Adds the record unless one with the same numeric identifier is held (false then).
    bool Insert(const ReservationRecord& record);
    // Removes the record with that numeric identifier (false when there is none).
    bool Remove(const std::wstring& rid);

    // Makes the list one line of JSON text, the new stored text. A list that is empty and
    // had nothing removed keeps its text as loaded. False when the text could not be made,
    // or when the list key or a record holds a NUL, which JSON text made by the library
    // cannot carry (the stored text is then left as it was).
    bool Save();

private:
    std::wstring m_listKey;
    std::wstring m_storedText;
    std::map<long, ReservationRecord> m_records;
    bool m_removed = false;
};

}  // namespace settings
