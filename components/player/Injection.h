#pragma once
// The injections that tests and the demo send to a player window (see kInjectionTag): the
// fields of the message as text, read into one checked command.

#include <cstdint>
#include <string>
#include <vector>

namespace tamriplayer {

struct Injection {
    enum class Kind { Event, SetPlayState, SetFullScreen, PlayRequest };
    Kind kind = Kind::Event;
    // Event: its dispatch id and its arguments, the word of event 208 in `text`.
    std::int32_t eventId = 0;
    std::wstring text;
    std::vector<std::int32_t> numbers;
    // PlayRequest: the eight fields in the order of the play-request record.
    std::vector<std::wstring> request;
};

// Reads the fields (the verb first). False, with `error` saying why, when the verb is
// unknown, a field is missing or extra, or a number is not a whole 32-bit decimal number.
bool ParseInjection(const std::vector<std::wstring>& fields, Injection& injection,
                    std::string& error);

// Splits text whose fields are separated by null characters; a trailing null ends the
// last field.
std::vector<std::wstring> SplitFields(const std::wstring& text);

// The text of the fields, each ended by a null character, as a sender puts them (so that
// an empty last field survives SplitFields).
std::wstring JoinFields(const std::vector<std::wstring>& fields);

}  // namespace tamriplayer
