#pragma once
// The programme-data module loaded from the program folder, with the entry points it
// exports. Used by the poller thread only.

#include <windows.h>

#include <memory>
#include <string>

#include "services/ProgrammeModuleApi.h"
#include "services/TvWall.h"

namespace services {

class Win32ProgrammeModule final : public IProgrammeModule {
public:
    // Loads the module from its full path (never through the search path); null when it
    // cannot be loaded.
    static std::unique_ptr<IProgrammeModule> Load(const std::wstring& path);
    ~Win32ProgrammeModule() override;

    std::optional<std::int32_t> InitialDownload(const std::wstring& group) override;
    std::optional<EpgFetch> GetEpgInfo(std::int32_t interval) override;
    bool SetDownloadByPageRange(std::int32_t page, const std::wstring& range) override;
    bool SetDownloadByChannelID(const std::wstring& channel) override;
    void UInitialDownload() override;

private:
    explicit Win32ProgrammeModule(HMODULE module);

    HMODULE m_module;
    programme::GetEpgInfoFn m_getEpgInfo;
    programme::InitialDownloadFn m_initialDownload;
    programme::UInitialDownloadFn m_uninitialDownload;
    programme::SetDownloadByPageRangeFn m_setPageRange;
    programme::SetDownloadByChannelIDFn m_setChannel;
};

// The module's file name in the program folder.
constexpr const wchar_t* kProgrammeModuleFile = L"VEZiz.dll";

}  // namespace services
