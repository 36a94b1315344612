#pragma once
// The usage reports on this computer: the facts of the system report, and the install
// report sent from the thread that calls it.

#include <string>

#include "settings/ConfigStore.h"
#include "services/UsageReports.h"

namespace services {

OsVersionFacts ReadOsVersionFacts();
// Video memory in MiB from DirectDraw; 0 when it cannot be asked.
std::uint64_t ReadVideoMemoryMiB();
// Every fact of the system report; `clientVersion` is the file version + ".Zereru".
// Call it on the user-interface thread (it uses COM for the video memory).
SystemFacts GatherSystemFacts(settings::ConfigStore& config, const std::wstring& clientVersion);

// The body of the install report's thread: computes the machine identifier and sends the
// report to the build's analytics endpoint once, ignoring the outcome.
void SendInstallReportNow();

}  // namespace services
