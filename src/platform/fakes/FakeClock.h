#pragma once

#include "platform/Clock.h"

namespace platform {

// A clock that shows the time the test sets.
class FakeClock final : public IClock {
public:
    explicit FakeClock(LocalTime now = LocalTime{2013, 7, 5, 12, 0, 0}) : m_now(now) {}
    LocalTime Now() override { return m_now; }
    void Set(LocalTime now) { m_now = now; }

private:
    LocalTime m_now;
};

}  // namespace platform
