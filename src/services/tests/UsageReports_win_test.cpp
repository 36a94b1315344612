// The system report's facts as this system gives them.
#include "services/UsageReports_win.h"

#include <gtest/gtest.h>
#include <windows.h>
#include <objbase.h>

#include <thread>

#include "platform/Win32Platform_win.h"

namespace services {
namespace {

// Runs against the real platform and configuration store, so it checks only what holds on any
// machine: a name starting with Microsoft Windows (rfind at position 0 is a prefix test), at least
// one processor, some memory, and the client version carried into the report's g field.
TEST(SystemFactsOnThisSystem, EveryFactIsReadAndTheReportCarriesThem) {
    platform::Win32Platform platform;
    settings::ConfigStore config(platform.Services(), L"Pelbo-Tamrix");
    const SystemFacts facts = GatherSystemFacts(config, L"1.0.0.1.Zereru");
    EXPECT_EQ(facts.osName.rfind(L"Microsoft Windows", 0), 0u) << facts.osName.c_str();
    EXPECT_GE(facts.processors, 1u);
    EXPECT_GT(facts.physicalMemoryMiB, 0u);
    EXPECT_EQ(facts.clientVersion, L"1.0.0.1.Zereru");
    const std::wstring report = SystemReport(facts);
    EXPECT_EQ(report.rfind(L"?a=Microsoft%20Windows", 0), 0u) << report.c_str();
    EXPECT_NE(report.find(L"&g=1.0.0.1.Zereru"), std::wstring::npos);
}

// Whether COM is initialised on this thread, without changing it.
bool ComInitialised() {
    // CoInitializeEx gives S_OK only when this call itself initialised COM. Every success must be
    // balanced by CoUninitialize, so the probe undoes itself, and any other result means COM was
    // already set up.
    const HRESULT probe = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    if (SUCCEEDED(probe)) CoUninitialize();
    return probe != S_OK;
}

// A fresh thread starts without COM, so both cases are seen: the query must not leave COM set up
// on a bare thread, nor tear it down on a thread whose caller set it up.
TEST(SystemFactsOnThisSystem, TheVideoMemoryQueryLeavesTheThreadsComAsItFoundIt) {
    bool withoutBefore = true, withoutAfter = true, withAfter = false;
    std::thread([&] {
        withoutBefore = ComInitialised();
        ReadVideoMemoryMiB();
        withoutAfter = ComInitialised();
        if (SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) {
            ReadVideoMemoryMiB();
            withAfter = ComInitialised();
            CoUninitialize();
        }
    }).join();
    EXPECT_FALSE(withoutBefore);
    EXPECT_FALSE(withoutAfter);
    EXPECT_TRUE(withAfter);
}

}  // namespace
}  // namespace services
