/*
 * Wraps the programme-data DLL behind IProgrammeModule. Load maps the library, and the constructor
 * resolves every entry point once. Each method tests its pointer first, so a module that lacks an
 * export gives nullopt or false instead of a call. GetEpgInfo lends the module a zeroed buffer and
 * reads back whatever text pointer the module left. The resolved pointers stay valid only until
 * the destructor frees the library.
 */
#include "services/ProgrammeModule_win.h"

#include <array>

namespace services {
namespace {

// A missing export resolves to null, which every method below tests before calling.
template <typename Function>
Function Resolve(HMODULE module, const char* name) {
    // The entry points are plain functions; casting through void keeps the compiler from
    // warning about the cast between function types.
    return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

}  // namespace

std::unique_ptr<IProgrammeModule> Win32ProgrammeModule::Load(const std::wstring& path) {
    // The module's own dependencies come from its folder, like the module itself.
    HMODULE module = LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (!module) return nullptr;
    return std::unique_ptr<IProgrammeModule>(new Win32ProgrammeModule(module));
}

Win32ProgrammeModule::Win32ProgrammeModule(HMODULE module)
    : m_module(module),
      m_getEpgInfo(Resolve<programme::GetEpgInfoFn>(module, "GetEpgInfo")),
      m_initialDownload(Resolve<programme::InitialDownloadFn>(module, "InitialDownload")),
      m_uninitialDownload(Resolve<programme::UInitialDownloadFn>(module, "UInitialDownload")),
      m_setPageRange(
          Resolve<programme::SetDownloadByPageRangeFn>(module, "SetDownloadByPageRange")),
      m_setChannel(Resolve<programme::SetDownloadByChannelIDFn>(module, "SetDownloadByChannelID")) {
}

// CTVWall::UnloadModule calls UInitialDownload before this object is dropped, so here the library
// is only freed.
Win32ProgrammeModule::~Win32ProgrammeModule() { FreeLibrary(m_module); }

std::optional<std::int32_t> Win32ProgrammeModule::InitialDownload(const std::wstring& group) {
    // Nullopt means the export is missing, kept apart from the module's own result codes.
    if (!m_initialDownload) return std::nullopt;
    return m_initialDownload(group.c_str());
}

std::optional<EpgFetch> Win32ProgrammeModule::GetEpgInfo(std::int32_t interval) {
    if (!m_getEpgInfo) return std::nullopt;
    std::array<wchar_t, programme::kEpgBufferUnits> buffer{};
    wchar_t* text = buffer.data();
    // The module may replace both the pointer and the interval, so both are passed as local copies
    // it can write.
    int seconds = interval;
    EpgFetch fetch;
    fetch.result = m_getEpgInfo(&text, &seconds);
    // Whatever the module wrote, the text ends inside the buffer.
    buffer.back() = L'\0';
    // A pointer into the buffer is read no further than the buffer's end. A pointer of the
    // module's own is read up to kMaxReplacedTextUnits.
    fetch.text =
        ReadModuleText(text, buffer.data(), buffer.size(), programme::kMaxReplacedTextUnits);
    fetch.interval = seconds;
    return fetch;
}

bool Win32ProgrammeModule::SetDownloadByPageRange(std::int32_t page, const std::wstring& range) {
    // Returns false only when the export is missing; the module's own outcome is not reported.
    if (!m_setPageRange) return false;
    m_setPageRange(page, range.c_str());
    return true;
}

bool Win32ProgrammeModule::SetDownloadByChannelID(const std::wstring& channel) {
    if (!m_setChannel) return false;
    m_setChannel(channel.c_str());
    return true;
}

void Win32ProgrammeModule::UInitialDownload() {
    if (m_uninitialDownload) m_uninitialDownload();
}

}  // namespace services
