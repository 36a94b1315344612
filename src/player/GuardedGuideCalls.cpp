/*
 * Passes each guide call on to the wrapped target only while Target() allows it; otherwise it
 * returns 0 or empty text without touching the target. Target() asks the ready callback first and
 * then ShowsOnlyGuide with the origin and what the browser shows. It checks again on every call
 * and caches nothing, so a navigation or a closing window between two calls refuses the second.
 */
#include "player/GuardedGuideCalls.h"

namespace player {

// An empty `m_ready` counts as not ready. The browser is read only after `m_ready()` returns true.
IGuideExternal* GuardedGuideCalls::Target() const {
    // The browser is not asked while the window closes: it may be going.
    if (!m_ready || !m_ready()) return nullptr;
    // Shown() is read fresh on every call, so the answer reflects the browser at this moment.
    return ShowsOnlyGuide(m_origin, m_shown.Shown()) ? &m_target : nullptr;
}

// A refused call answers as a failed one would: 0 or empty text.

std::int32_t GuardedGuideCalls::FireEvent(const GuidePlayRequest& request) {
    // The target is checked once and used at once for this call only.
    IGuideExternal* target = Target();
    return target ? target->FireEvent(request) : 0;
}

std::int32_t GuardedGuideCalls::FireEvent2(const GuidePlayRequest& request) {
    IGuideExternal* target = Target();
    return target ? target->FireEvent2(request) : 0;
}

std::int32_t GuardedGuideCalls::FireEvent3(const GuidePlayRequest& request) {
    IGuideExternal* target = Target();
    return target ? target->FireEvent3(request) : 0;
}

std::wstring GuardedGuideCalls::GetPelboVersion() {
    IGuideExternal* target = Target();
    return target ? target->GetPelboVersion() : std::wstring();
}

std::wstring GuardedGuideCalls::GetAllReservation(const std::wstring& listKey) {
    IGuideExternal* target = Target();
    return target ? target->GetAllReservation(listKey) : std::wstring();
}

std::int32_t GuardedGuideCalls::SendReservation(
    const std::wstring& listKey, const std::wstring& rid, const std::wstring& rchannel,
    const std::wstring& rtitle, const std::wstring& rstarttime, const std::wstring& rmediaid) {
    IGuideExternal* target = Target();
    // All six reservation fields are passed through unchanged; the wrapper checks only whether the
    // call may pass.
    return target ? target->SendReservation(listKey, rid, rchannel, rtitle, rstarttime, rmediaid)
                  : 0;
}

std::int32_t GuardedGuideCalls::DeleteReservation(const std::wstring& listKey,
                                                  const std::wstring& rid) {
    IGuideExternal* target = Target();
    return target ? target->DeleteReservation(listKey, rid) : 0;
}

std::wstring GuardedGuideCalls::GetCookie(const std::wstring& name) {
    IGuideExternal* target = Target();
    return target ? target->GetCookie(name) : std::wstring();
}

std::int32_t GuardedGuideCalls::SetCookie(const std::wstring& name, const std::wstring& value) {
    IGuideExternal* target = Target();
    return target ? target->SetCookie(name, value) : 0;
}

std::int32_t GuardedGuideCalls::DelCookie(const std::wstring& name) {
    IGuideExternal* target = Target();
    return target ? target->DelCookie(name) : 0;
}

}  // namespace player
