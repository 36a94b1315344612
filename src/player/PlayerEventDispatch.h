#pragma once
// Turns the player's events into window operations and page bridge calls: command words
// (window commands and guide clicks), open and play states, and the mouse press that drags
// the mini-mode window. It keeps no state of its own.

#include <cstdint>
#include <string>

#include "player/PageBridge.h"
#include "player/PlayerEventSink.h"
#include "player/PlayerWindow.h"

namespace player {

// The lParam of the system commands a command word sends: x in the low 16 bits, y in the
// high 16 bits.
std::uint32_t MakeCommandPoint(std::int32_t x, std::int32_t y);

// True for the nine words RunWindowCommand handles, compared whole and case-sensitively.
bool IsWindowCommandWord(const std::wstring& word);

class PlayerEventDispatch final : public IPlayerEventSink {
public:
    PlayerEventDispatch(IPlayerWindow& window, IPageBridge& bridge);

    void OnCommand(const std::wstring& word, std::int32_t x, std::int32_t y) override;
    void OnOpenStateChange(std::int32_t state) override;
    void OnPlayStateChange(std::int32_t state) override;
    void OnMousePress(std::int32_t button, std::int32_t shift, std::int32_t x,
                      std::int32_t y) override;

    // `word` is one of the window command words; anything else does nothing.
    void RunWindowCommand(const std::wstring& word, std::int32_t x, std::int32_t y);

private:
    void PrepareForWindowChange();
    void ApplyCloseAction();

    IPlayerWindow& m_window;
    IPageBridge& m_bridge;
};

}  // namespace player
