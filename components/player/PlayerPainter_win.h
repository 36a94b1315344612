#pragma once
// Draws what the player shows (PlayerView decides it) into a device context.

#include <windows.h>

#include "PlayerCore_win.h"
#include "PlayerView.h"

namespace tamriplayer {

// What the view shows of the player's state.
ViewInput ViewInputOf(const PlayerState& state);

// The whole picture for `bounds`: the card, the overlay and the bar, with the clock at `now`.
void PaintPlayer(HDC dc, const RECT& bounds, const PlayerState& state, const SYSTEMTIME& now);

}  // namespace tamriplayer
