/*
 * Turns the null-separated fields of an injection message into one checked Injection. SplitFields
 * cuts text into fields, and JoinFields makes such text. ParseInjection reads the verb first,
 * checks the exact field count for it and fills the numbers through ParseNumber. ParseNumber
 * accepts only an optional minus sign and decimal digits within the 32-bit range. Each event id
 * has a fixed argument count from EventArgumentCount.
 */
#include "Injection.h"

#include <climits>

namespace tamriplayer {
namespace {

bool ParseNumber(const std::wstring& text, std::int32_t& value) {
    // Eleven characters fit "-2147483648"; longer text cannot be in range, and the limit keeps
    // result far from long long overflow.
    if (text.empty() || text.size() > 11) return false;
    size_t i = 0;
    bool negative = false;
    if (text[0] == L'-') {
        negative = true;
        i = 1;
        if (text.size() == 1) return false;
    }
    long long result = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < L'0' || text[i] > L'9') return false;
        result = result * 10 + (text[i] - L'0');
    }
    if (negative) result = -result;
    // Example: "2147483648" parses to 2147483648, above INT32_MAX, and is refused; "-2147483648"
    // is accepted.
    if (result < INT32_MIN || result > INT32_MAX) return false;
    value = static_cast<std::int32_t>(result);
    return true;
}

bool ParseNumbers(const std::vector<std::wstring>& fields, size_t first, Injection& injection,
                  std::string& error) {
    for (size_t i = first; i < fields.size(); ++i) {
        std::int32_t value = 0;
        if (!ParseNumber(fields[i], value)) {
            // Fields are counted from 1 in the message, verb included.
            error = "field " + std::to_string(i + 1) + " is not a number";
            return false;
        }
        injection.numbers.push_back(value);
    }
    return true;
}

// Argument count of each event after its id, the word of 208 included.
int EventArgumentCount(std::int32_t id) {
    switch (id) {
        case 208:
            return 3;
        case 5001:
        case 5101:
            return 1;
        case 6510:
            return 4;
        default:
            return -1;
    }
}

}  // namespace

bool ParseInjection(const std::vector<std::wstring>& fields, Injection& injection,
                    std::string& error) {
    // Resetting first keeps a failed parse from leaving fields of an earlier injection behind.
    injection = Injection();
    if (fields.empty()) {
        error = "no verb";
        return false;
    }
    const std::wstring& verb = fields[0];
    if (verb == L"event") {
        if (fields.size() < 2 || !ParseNumber(fields[1], injection.eventId)) {
            error = "event needs its dispatch id";
            return false;
        }
        const int count = EventArgumentCount(injection.eventId);
        if (count < 0) {
            error = "unknown event " + std::to_string(injection.eventId);
            return false;
        }
        // Example: event 208 takes the verb, the id and three arguments, so 5 fields; event 5001
        // takes 3 fields.
        if (fields.size() != 2 + static_cast<size_t>(count)) {
            error = "event " + std::to_string(injection.eventId) + " takes " +
                    std::to_string(count) + " arguments";
            return false;
        }
        injection.kind = Injection::Kind::Event;
        size_t firstNumber = 2;
        if (injection.eventId == 208) {
            // The word is kept as text, and only the two fields after it must be numbers.
            injection.text = fields[2];
            firstNumber = 3;
        }
        return ParseNumbers(fields, firstNumber, injection, error);
    }
    if (verb == L"state") {
        if (fields.size() != 2) {
            error = "state takes one number";
            return false;
        }
        injection.kind = Injection::Kind::SetPlayState;
        return ParseNumbers(fields, 1, injection, error);
    }
    if (verb == L"fullscreen") {
        if (fields.size() != 2) {
            error = "fullscreen takes one number";
            return false;
        }
        injection.kind = Injection::Kind::SetFullScreen;
        return ParseNumbers(fields, 1, injection, error);
    }
    if (verb == L"play") {
        if (fields.size() != 9) {
            error = "play takes eight fields";
            return false;
        }
        injection.kind = Injection::Kind::PlayRequest;
        // Request fields are kept as text without checks.
        injection.request.assign(fields.begin() + 1, fields.end());
        return true;
    }
    error = "unknown verb";
    return false;
}

std::vector<std::wstring> SplitFields(const std::wstring& text) {
    std::vector<std::wstring> fields;
    if (text.empty()) return fields;
    size_t start = 0;
    for (;;) {
        // Example: "a\0\0" gives "a" and "", and the loop stops when the last null ends the text;
        // "a\0b" gives "a" and "b".
        const size_t end = text.find(L'\0', start);
        if (end == std::wstring::npos) {
            fields.push_back(text.substr(start));
            break;
        }
        fields.push_back(text.substr(start, end - start));
        start = end + 1;
        if (start == text.size()) break;
    }
    return fields;
}

std::wstring JoinFields(const std::vector<std::wstring>& fields) {
    std::wstring text;
    for (const std::wstring& field : fields) {
        text += field;
        // Every field, the last one too, gets a null. {""} becomes one null, which SplitFields
        // reads back as one empty field, whereas an empty vector becomes empty text and no fields.
        text.push_back(L'\0');
    }
    return text;
}

}  // namespace tamriplayer
