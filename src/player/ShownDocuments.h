#pragma once
// What the hosted browser shows at one moment: the top document's address and the address
// of every frame inside it. The page's calls are judged on this, read afresh at each call,
// never on what an earlier browser event said: a frame that a server redirect moved
// elsewhere raises no event before it navigates.

#include <string>
#include <vector>

#include "player/GuideOrigin.h"

namespace player {

struct ShownDocuments {
    // The top document's address; empty while the browser has no document.
    std::wstring top;
    // Every frame's address, at any depth.
    std::vector<std::wstring> frames;
    // False when some frame could not be read: what it shows is unknown.
    bool complete = true;
};

class IShownDocuments {
public:
    virtual ~IShownDocuments() = default;
    virtual ShownDocuments Shown() = 0;
};

// True only when the top document lies on the guide origin and every frame on it or on
// the blank page: a guide page showing a frame of another site is another site's page too.
bool ShowsOnlyGuide(const GuideOrigin& origin, const ShownDocuments& shown);

}  // namespace player
