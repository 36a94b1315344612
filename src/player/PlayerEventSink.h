#pragma once
// The player's four events as the window sees them, once the event sink has checked the
// argument count and coerced each argument to its type.

#include <cstdint>
#include <string>

namespace player {

class IPlayerEventSink {
public:
    virtual ~IPlayerEventSink() = default;
    virtual void OnCommand(const std::wstring& word, int32_t x, int32_t y) = 0;  // 208
    virtual void OnOpenStateChange(int32_t state) = 0;                          // 5001
    virtual void OnPlayStateChange(int32_t state) = 0;                          // 5101
    virtual void OnMousePress(int32_t button, int32_t shift, int32_t x, int32_t y) = 0;  // 6510
};

}  // namespace player
