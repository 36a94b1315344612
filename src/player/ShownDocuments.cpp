#include "player/ShownDocuments.h"

#include "player/PageNavigation.h"

namespace player {

bool ShowsOnlyGuide(const GuideOrigin& origin, const ShownDocuments& shown) {
    if (!shown.complete || !IsGuideOrigin(origin, shown.top)) return false;
    for (const std::wstring& frame : shown.frames) {
        if (frame != kBlankPage && !IsGuideOrigin(origin, frame)) return false;
    }
    return true;
}

}  // namespace player
