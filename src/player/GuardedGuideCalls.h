#pragma once
// The guide page's calls, passed on only while the browser shows a document of the guide's
// own origin with no frame of another origin, and the window is ready for them (not
// closing, no error page): a page the guide linked to elsewhere, a guide page holding a
// frame of another site, the local error page and the blank page get nothing. Each call
// asks the browser what it shows at that moment.

#include <functional>
#include <string>

#include "player/GuideExternal.h"
#include "player/GuideOrigin.h"
#include "player/ShownDocuments.h"

namespace player {

class GuardedGuideCalls final : public IGuideExternal {
public:
    // `ready` is false while the window closes or shows (or is about to show) its error
    // page; `shown` reads what the browser shows. `shown` and `target` outlive this object.
    GuardedGuideCalls(GuideOrigin origin, std::function<bool()> ready, IShownDocuments& shown,
                      IGuideExternal& target)
        : m_origin(std::move(origin)),
          m_ready(std::move(ready)),
          m_shown(shown),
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
    std::function<bool()> m_ready;
    IShownDocuments& m_shown;
    IGuideExternal& m_target;
};

}  // namespace player
