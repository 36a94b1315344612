/*
 * A calendar date and time of day, and an interface that gives the current local one.
 */
#pragma once

namespace platform {

struct LocalTime {
    int year = 1970;
    int month = 1;  // 1..12
    int day = 1;    // 1..31
    int hour = 0;
    int minute = 0;
    int second = 0;
};

class IClock {
public:
    virtual ~IClock() = default;
    virtual LocalTime Now() = 0;  // local time
};

}  // namespace platform
