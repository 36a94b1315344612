#pragma once
// The guide page's calls, passed on only while the gate names a target: the main window
// closes the gate while it closes and while the browser shows a page of another origin.

#include <functional>

#include "player/GuideExternal.h"

namespace player {

class GuardedGuideCalls final : public IGuideExternal {
public:
    // `gate` returns where the calls go now, or null to refuse them.
    explicit GuardedGuideCalls(std::function<IGuideExternal*()> gate) : m_gate(std::move(gate)) {}

    std::int32_t FireEvent(const GuidePlayRequest& request) override;
    std::int32_t FireEvent2(const GuidePlayRequest& request) override;
    std::int32_t FireEvent3(const GuidePlayRequest& request) override;
    std::wstring GetPelboVersion() override;
    std::wstring GetAllReservation(const std::wstring& listKey) override;
    std::int32_t SendReservation(const std::wstring& listKey, const std::wstring& rid,
                                 const std::wstring& rchannel, const std::wstring& rtitle,
                                 const std::wstring& rstarttime,
                                 const std::wstring& rmediaid) override;
    std::int32_t DeleteReservation(const std::wstring& listKey, const std::wstring& rid) override;
    std::wstring GetCookie(const std::wstring& name) override;
    std::int32_t SetCookie(const std::wstring& name, const std::wstring& value) override;
    std::int32_t DelCookie(const std::wstring& name) override;

private:
    IGuideExternal* Target() const { return m_gate ? m_gate() : nullptr; }

    std::function<IGuideExternal*()> m_gate;
};

}  // namespace player
