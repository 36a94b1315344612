/*
 * Moves a guide address from a worker thread to a window in a heap payload whose pointer travels
 * in lParam. The sender owns the payload until the post succeeds; the receiver then takes it back
 * with TakeGuideAddress.
 */
#include "settings/GuideAddressMessage_win.h"

#include <new>

#include "settings/WindowMessages.h"

namespace settings {

bool PostGuideAddress(HWND window, std::wstring text, bool offer) {
    std::unique_ptr<GuideAddressPayload> payload(new (std::nothrow) GuideAddressPayload);
    if (!payload) return false;
    payload->text = std::move(text);
    payload->offer = offer;
    // When the post fails, the unique_ptr still owns the payload and frees it on return.
    if (!PostMessageW(window, settings::kWmGuideAddress, 0,
                      reinterpret_cast<LPARAM>(payload.get()))) {
        return false;
    }
    payload.release();  // the window owns it now
    return true;
}

std::unique_ptr<GuideAddressPayload> TakeGuideAddress(LPARAM lParam) {
    return std::unique_ptr<GuideAddressPayload>(reinterpret_cast<GuideAddressPayload*>(lParam));
}

}  // namespace settings
