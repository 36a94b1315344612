#pragma once
// The pages the frame's help and feedback buttons open in the user's browser.

#include <string>

#include "mainwnd/FrameHitTest.h"
#include "platform/Shell.h"

namespace mainwnd {

constexpr const wchar_t* kHelpPagePath = L"/sports/sub_faq.shtml";
constexpr const wchar_t* kFeedbackPagePath = L"/feedback/index.php";
constexpr const wchar_t* kFeedbackSuffix = L"&vtype=1";

struct MenuPageHosts {
    std::wstring web;      // the product's web host, for the help page
    std::wstring support;  // the support host, for the feedback page
};

// Opens the page of the help or feedback button (the feedback address carries the system
// report, a query string); any other button opens nothing. True when a page was opened.
bool OpenMenuPage(platform::IShell& shell, FrameButton button, const MenuPageHosts& hosts,
                  const std::wstring& systemReport);

}  // namespace mainwnd
