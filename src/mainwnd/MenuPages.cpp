/*
 * Builds the help or feedback address from a host and a fixed path, then hands it to the shell.
 */
#include "mainwnd/MenuPages.h"

namespace mainwnd {

bool OpenMenuPage(platform::IShell& shell, FrameButton button, const MenuPageHosts& hosts,
                  const std::wstring& systemReport) {
    switch (button) {
        case FrameButton::kHelp:
            return shell.Open(hosts.web + kHelpPagePath, L"", platform::kShowNormal);
        case FrameButton::kFeedback:
            // The report goes between the path and the fixed suffix, exactly as given.
            return shell.Open(hosts.support + kFeedbackPagePath + systemReport + kFeedbackSuffix,
                              L"", platform::kShowNormal);
        default:
            return false;
    }
}

}  // namespace mainwnd
