/*
 * Reads this machine's facts for the usage reports through Win32. The version facts feed
 * OperatingSystemName, and registry reads, system and memory queries and DirectDraw fill the rest
 * of SystemFacts. SendInstallReportNow brings together the endpoint, the machine identifier and an
 * HTTP transport for the install report.
 */
#include "services/UsageReports_win.h"

#include <windows.h>
#include <ddraw.h>

#include "platform/ComPtr_win.h"
#include "platform/Win32Platform_win.h"
#include "services/MachineId_win.h"

namespace services {
namespace {

// {D7B70EE0-4340-11CF-B063-0020AFC2CD35}
const CLSID kClsidDirectDraw = {
    0xD7B70EE0, 0x4340, 0x11CF, {0xB0, 0x63, 0x00, 0x20, 0xAF, 0xC2, 0xCD, 0x35}};
// {B3A6F3E0-2B43-11CF-A2DE-00AA00B93356}
const IID kIidDirectDraw2 = {
    0xB3A6F3E0, 0x2B43, 0x11CF, {0xA2, 0xDE, 0x00, 0xAA, 0x00, 0xB9, 0x33, 0x56}};

const wchar_t kBrowserKey[] = L"SOFTWARE\\Microsoft\\Internet Explorer\\";
const wchar_t kProcessorKey[] = L"HARDWARE\\DESCRIPTION\\System\\CentralProcessor\\0\\";

}  // namespace

OsVersionFacts ReadOsVersionFacts() {
    OsVersionFacts facts;
    OSVERSIONINFOEXW version = {};
    version.dwOSVersionInfoSize = sizeof(version);
    // On failure the facts come back with known false, which OperatingSystemName turns into an
    // empty name.
    if (!GetVersionExW(reinterpret_cast<OSVERSIONINFOW*>(&version))) return facts;
    facts.known = true;
    facts.platformId = version.dwPlatformId;
    facts.major = version.dwMajorVersion;
    facts.minor = version.dwMinorVersion;
    facts.productType = version.wProductType;
    facts.suiteMask = version.wSuiteMask;
    SYSTEM_INFO system = {};
    // The native architecture, not the one this 32-bit process is emulated as.
    GetNativeSystemInfo(&system);
    facts.architecture = system.wProcessorArchitecture;
    facts.serverR2 = GetSystemMetrics(SM_SERVERR2) != 0;
    // GetProductInfo is asked only from major version 6 on; below that, or when the call fails,
    // productInfo stays 0 and Edition adds nothing.
    if (facts.major >= 6) {
        DWORD productType = 0;
        if (GetProductInfo(facts.major, facts.minor, 0, 0, &productType)) {
            facts.productInfo = productType;
        }
    }
    return facts;
}

std::uint64_t ReadVideoMemoryMiB() {
    // The thread may have COM already (the window's thread does): only a successful call
    // here, S_FALSE included, is balanced by an uninitialise.
    const HRESULT initialised = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    std::uint64_t mebibytes = 0;
    {
        platform::ComPtr<IDirectDraw2> draw;
        // Each step runs only if the one before succeeded, so any failure leaves 0. The inner
        // block ends before CoUninitialize, so the pointer is gone before COM is uninitialised.
        if (SUCCEEDED(CoCreateInstance(kClsidDirectDraw, nullptr, CLSCTX_ALL, kIidDirectDraw2,
                                       reinterpret_cast<void**>(draw.Put()))) &&
            SUCCEEDED(draw->Initialize(nullptr))) {
            DDCAPS caps = {};
            caps.dwSize = sizeof(caps);
            // Converts bytes to MiB with a 20-bit shift, rounding down: 268435456 bytes give 256.
            if (SUCCEEDED(draw->GetCaps(&caps, nullptr))) mebibytes = caps.dwVidMemTotal >> 20;
        }
    }
    if (SUCCEEDED(initialised)) CoUninitialize();
    return mebibytes;
}

SystemFacts GatherSystemFacts(settings::ConfigStore& config, const std::wstring& clientVersion) {
    SystemFacts facts;
    facts.osName = OperatingSystemName(ReadOsVersionFacts());
    facts.browserVersion =
        config.ReadString(platform::RegRoot::LocalMachine, kBrowserKey, L"Version").value_or(L"");
    SYSTEM_INFO system = {};
    GetSystemInfo(&system);
    facts.processors = system.dwNumberOfProcessors;
    // An absent value stays empty, and the system report then sends an empty d field.
    facts.processorMHz = config.ReadDword(platform::RegRoot::LocalMachine, kProcessorKey, L"~MHz");
    MEMORYSTATUSEX memory = {};
    memory.dwLength = sizeof(memory);
    // Stays 0 when the call fails.
    if (GlobalMemoryStatusEx(&memory)) facts.physicalMemoryMiB = memory.ullTotalPhys >> 20;
    facts.videoMemoryMiB = ReadVideoMemoryMiB();
    facts.clientVersion = clientVersion;
    return facts;
}

void SendInstallReportNow() {
    // An analytics address that does not parse ends the call with nothing sent.
    const std::optional<HostAddress> endpoint = ParseHostAddress(PELBO_ANALYTICS_ADDRESS);
    if (!endpoint) return;
    const std::wstring machineId = MachineId();
    std::unique_ptr<platform::IHttpTransport> transport = platform::MakeWin32HttpTransport();
    SendInstallReport(*transport, *endpoint, machineId,
                      std::wstring(PELBO_WEB_HOST) + L"/installer");
}

}  // namespace services
