#pragma once
// The guide page's calls, passed on only while the browser shows a document of the guide's
// own origin and the window is not closing: a page the guide linked to elsewhere, the
// local error page and the blank page get nothing. Each call is checked when it is made.

#include <functional>
#include <string>

#include "player/GuideExternal.h"
#include "player/GuideOrigin.h"

namespace player {

class GuardedGuideCalls final : public IGuideExternal {
public:
    // `location` gives the address of the document the browser shows; `open` is false
    // while the window closes. `target` outlives this object.
    GuardedGuideCalls(GuideOrigin origin, std::function<std::wstring()> location,
                      std::function<bool()> open, IGuideExternal& target)
        : m_origin(std::move(origin)),
          m_location(std::move(location)),
          m_open(std::move(open)),
          m_target(target) {}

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
    IGuideExternal* Target() const;

    GuideOrigin m_origin;
    std::function<std::wstring()> m_location;
    std::function<bool()> m_open;
    IGuideExternal& m_target;
};

}  // namespace player
