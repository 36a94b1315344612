#pragma once
// Handing a guide address from a worker thread to the main window: the payload travels
// owned in the message and is freed exactly once, by the window or, when the post fails,
// by the sender.

#include <windows.h>

#include <memory>
#include <string>

namespace settings {

struct GuideAddressPayload {
    std::wstring text;
    bool offer = false;  // the text is a usable address
};

// Posts settings::kWmGuideAddress to `window`; false (and nothing left behind) when it could
// not be posted.
bool PostGuideAddress(HWND window, std::wstring text, bool offer);

// The payload of a received settings::kWmGuideAddress, now owned by the caller.
std::unique_ptr<GuideAddressPayload> TakeGuideAddress(LPARAM lParam);

}  // namespace settings
