#pragma once
// What the main window does with the guide page's navigation: the local error page after a
// failed load, the finished document, and clicks on the page's items.

#include <optional>
#include <string>

#include "framework/ElementAttributes.h"
#include "player/GuideExternal.h"
#include "player/GuideOrigin.h"

namespace player {

constexpr const wchar_t* kBlankPage = L"about:blank";
constexpr const wchar_t* kErrorPageName = L"err404.html";

// The local error page: program folder (with its backslash) + "Resource/Info/err404.html".
std::wstring ErrorPageAddress(const std::wstring& programFolder);

// Whether a failed navigation to `address` shows the local error page: only for the top
// frame, only for http, https and file addresses, and never when the address that failed
// is an error page itself (a missing error page must not load itself for ever).
bool ShouldShowErrorPage(const std::wstring& address, bool topFrame);

// Whether a navigation the browser is about to make is cancelled: a frame inside the page
// may load only the guide's own origin (or stay blank); the top frame goes where the
// guide, the error page and the client send it.
bool ShouldCancelNavigation(const GuideOrigin& origin, const std::wstring& address, bool topFrame);

struct DocumentCompleteEffect {
    bool hideLoadingPicture = false;
    bool clearErrorPage = false;
};

// A finished document of the top frame (other than the blank page) hides the loading
// picture, and clears the error state unless it is the error page. Frames inside the page
// change nothing.
DocumentCompleteEffect OnDocumentCompleteEffect(const std::wstring& address, bool topFrame,
                                                bool hasDocument);

// The play request of a click on a "media" item: its address, kind and number; the title
// only decides that the name is empty. Nothing when the title cannot be read or the item
// names no address.
std::optional<GuidePlayRequest> MediaClickRequest(framework::IElementAttributes& element);

// The address a "Link" item leads to, or nothing.
std::optional<std::wstring> LinkClickTarget(framework::IElementAttributes& element);

}  // namespace player
