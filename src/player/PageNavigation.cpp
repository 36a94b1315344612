/*
 * Pure decisions over the address string and the frame flags, with no state of their own: which
 * failed loads show the local error page, which in-page navigations are cancelled, what a finished
 * document changes in the main window, and which play request or link target a clicked page item
 * yields. Only ShouldCancelNavigation consults the guide's origin, and only the two click readers
 * touch the page, through the element's attribute reader.
 */
#include "player/PageNavigation.h"

#include <cwctype>

namespace player {

namespace {

std::wstring Lowered(std::wstring text) {
    // Lowers each character on its own, so "HTTPS:" and "https:" match the same prefix checks.
    for (wchar_t& c : text) c = static_cast<wchar_t>(std::towlower(c));
    return text;
}

bool StartsWith(const std::wstring& text, const wchar_t* prefix) {
    // When the text is shorter than the prefix, compare sees a shorter string and returns
    // non-zero, so "ht" does not start with "http:".
    return text.compare(0, std::char_traits<wchar_t>::length(prefix), prefix) == 0;
}

}  // namespace

std::wstring ErrorPageAddress(const std::wstring& programFolder) {
    return programFolder + L"Resource/Info/" + kErrorPageName;
}

bool ShouldShowErrorPage(const std::wstring& address, bool topFrame) {
    if (!topFrame) return false;
    const std::wstring lowered = Lowered(address);
    const bool loadable = StartsWith(lowered, L"http:") || StartsWith(lowered, L"https:") ||
                          StartsWith(lowered, L"file:");
    return loadable && lowered.find(kErrorPageName) == std::wstring::npos &&
           lowered.find(L"tamri404.html") == std::wstring::npos;
}

bool ShouldCancelNavigation(const GuideOrigin& origin, const std::wstring& address, bool topFrame) {
    // The top frame is never cancelled and the blank page is always allowed; only other frame
    // addresses reach the origin check.
    if (topFrame || address == kBlankPage) return false;
    return !IsGuideOrigin(origin, address);
}

DocumentCompleteEffect OnDocumentCompleteEffect(const std::wstring& address, bool topFrame,
                                                bool hasDocument) {
    DocumentCompleteEffect effect;
    if (!hasDocument || !topFrame || address == kBlankPage) return effect;
    effect.hideLoadingPicture = true;
    // This search runs on the address as given, not lowered.
    effect.clearErrorPage = address.find(kErrorPageName) == std::wstring::npos;
    return effect;
}

std::optional<GuidePlayRequest> MediaClickRequest(framework::IElementAttributes& element) {
    const std::optional<framework::ElementAttribute> media = element.Read(L"media");
    const std::optional<framework::ElementAttribute> kind = element.Read(L"mediaType");
    const std::optional<framework::ElementAttribute> number = element.Read(L"mediaHD");
    const std::optional<framework::ElementAttribute> title = element.Read(L"mediaTitle");
    // The title must be readable, but its value is not used; a missing address or an empty text
    // address yields nothing.
    if (!title || !media || !media->isText || media->text.empty()) return std::nullopt;
    GuidePlayRequest request;
    request.address = media->text;
    request.kind = kind && kind->isText ? kind->text : L"";
    // The number is taken from the attribute's number member whenever the attribute exists,
    // whatever its isText says; a missing one gives 0.
    request.number = number ? number->number : 0;
    return request;
}

std::optional<std::wstring> LinkClickTarget(framework::IElementAttributes& element) {
    const std::optional<framework::ElementAttribute> media = element.Read(L"media");
    if (!media || !media->isText || media->text.empty()) return std::nullopt;
    return media->text;
}

}  // namespace player
