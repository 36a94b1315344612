// The guide page's external calls on arbitrary input: a sequence of calls of all ten
// methods (and the timer and status steps between them) with texts of any content and
// size, through the origin guard into the page bridge and the configuration store over
// the fakes, while what the browser shows (top document and frames, any addresses) changes
// between calls. Whatever comes in, the play queue stays bounded, a stored cookie reads
// back as written, nothing is written while the browser shows anything but the guide, and
// the INI files stay well-formed.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <optional>
#include <vector>

#include "settings/ConfigStore.h"
#include "platform/fakes/FakePlatform.h"
#include "player/GuardedGuideCalls.h"
#include "player/GuidePageBridge.h"

namespace {

class Input {
public:
    Input(const uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}
    bool Empty() const { return m_at >= m_size; }
    uint8_t Byte() { return m_at < m_size ? m_data[m_at++] : 0; }
    std::int32_t Number() {
        std::uint32_t value = 0;
        for (int i = 0; i < 4; ++i) value = (value << 8) | Byte();
        return static_cast<std::int32_t>(value);
    }
    // A text: a length byte (255 asks for a long text made of repeats), then UTF-16 units,
    // two bytes each, any value (NUL, lone surrogates and line breaks included).
    std::wstring Text() {
        const uint8_t length = Byte();
        std::wstring text;
        if (length == 255) {
            const std::size_t repeat = 1 + (static_cast<std::size_t>(Byte()) << 6);
            const wchar_t unit = static_cast<wchar_t>((Byte() << 8) | Byte());
            return std::wstring(repeat, unit);
        }
        for (uint8_t i = 0; i < length && !Empty(); ++i) {
            text.push_back(static_cast<wchar_t>((Byte() << 8) | Byte()));
        }
        return text;
    }

private:
    const uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_at = 0;
};

class CountingPlayer final : public player::IPlayerCalls {
public:
    void PutProperty(std::int32_t, const player::PlayerValue&) override {}
    void CallMethod(std::int32_t, const std::vector<player::PlayerValue>&) override {}
    std::optional<player::PlayerValue> GetProperty(std::int32_t) override {
        return player::PlayerValue(std::int32_t{0});
    }
    bool PlayerWindowExists() override { return true; }
    void PlayLive(const std::wstring&) override {}
    void StopLive() override {}
};

class PlainWindow final : public player::IPageWindow {
public:
    const std::wstring& PlayMode() const override { return m_mode; }
    void SetPlayMode(const std::wstring& mode) override { m_mode = mode; }
    bool IsMuted() override { return false; }
    bool IsMiniMode() override { return false; }
    void StartPlayQueueTimer(std::uint32_t) override {}
    void KillPlayQueueTimer() override {}
    const std::wstring& CurrentAddress() const override { return m_address; }
    bool ErrorPageShown() const override { return false; }
    std::wstring ConnectingText(const std::wstring& name) override { return name; }
    bool IsGrayPeriod() override { return false; }
    void ApplyGraySkin(bool) override {}

private:
    std::wstring m_mode = L"vod";
    std::wstring m_address = L"http://127.0.0.1:18080/sports.html";
};

// What the browser shows, as the input sets it between calls.
class InputDocuments final : public player::IShownDocuments {
public:
    player::ShownDocuments shown{L"http://127.0.0.1:18080/sports.html", {}, true};
    player::ShownDocuments Shown() override { return shown; }
};

// Addresses near the guide's and far from it; any other comes from the input.
const wchar_t* const kAddresses[] = {L"http://127.0.0.1:18080/sports.html",
                                     L"http://127.0.0.1:18080/frame.html",
                                     L"about:blank",
                                     L"",
                                     L"http://evil.example/",
                                     L"http://127.0.0.1:18081/",
                                     L"file:///C:/Pelbo/Resource/Info/err404.html",
                                     L"http://127.0.0.1:18080@evil.example/"};

std::wstring AddressOf(Input& in) {
    const uint8_t pick = in.Byte();
    const std::size_t count = sizeof(kAddresses) / sizeof(kAddresses[0]);
    return pick < count ? std::wstring(kAddresses[pick]) : in.Text();
}

class QuietPage final : public player::IPageScriptRunner {
public:
    bool RunScript(const std::wstring&) override { return true; }
};

// Every line of an INI file is blank, a section header or a key=value pair, and no
// line holds a NUL.
void CheckWellFormed(const std::wstring& text) {
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find(L'\n', start);
        if (end == std::wstring::npos) end = text.size();
        std::wstring line = text.substr(start, end - start);
        if (!line.empty() && line.back() == L'\r') line.pop_back();
        if (line.find(L'\0') != std::wstring::npos) std::abort();
        if (!line.empty() && line.front() != L'[' && line.front() != L';' &&
            line.find(L'=') == std::wstring::npos) {
            std::abort();
        }
        start = end + 1;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    platform::FakePlatform platform;
    settings::ConfigStore store(platform.Services(), L"Pelbo-Tamrix");
    CountingPlayer playerCalls;
    PlainWindow window;
    QuietPage page;
    player::NullTvWallPoller poller;
    player::GuidePageBridge bridge(playerCalls, window, page, poller, store, L"1.0.0.1");
    InputDocuments documents;
    const player::GuideOrigin origin(L"http://127.0.0.1:18080");
    player::GuardedGuideCalls external(
        origin, [] { return true; }, documents, bridge);

    Input in(data, size);
    for (int step = 0; step < 64 && !in.Empty(); ++step) {
        player::GuidePlayRequest request;
        const uint8_t op = in.Byte() % 14;
        const bool allowed = player::ShowsOnlyGuide(origin, documents.Shown());
        const std::size_t writes = platform.Profiles().WriteCount();
        switch (op) {
            case 0:
            case 1:
            case 2:
                request.address = in.Text();
                request.kind = in.Byte() & 1 ? L"p2p" : in.Text();
                request.number = in.Number();
                request.name = in.Text();
                for (std::wstring& p : request.parameters) p = in.Text();
                for (std::wstring& e : request.extras) e = in.Text();
                if (op == 0) external.FireEvent(request);
                if (op == 1) external.FireEvent2(request);
                if (op == 2) external.FireEvent3(request);
                break;
            case 3:
                external.GetPelboVersion();
                break;
            case 4:
                external.GetAllReservation(in.Text());
                break;
            case 5: {
                const std::wstring list = in.Text();
                const std::wstring rid = in.Text();
                const std::wstring channel = in.Text();
                const std::wstring title = in.Text();
                const std::wstring start = in.Text();
                const std::wstring media = in.Text();
                external.SendReservation(list, rid, channel, title, start, media);
                external.GetAllReservation(list);
                break;
            }
            case 6: {
                const std::wstring list = in.Text();
                const std::wstring rid = in.Text();
                external.DeleteReservation(list, rid);
                break;
            }
            case 7:
                external.GetCookie(in.Text());
                break;
            case 8: {
                const std::wstring name = in.Text();
                const std::wstring value = in.Text();
                if (external.SetCookie(name, value) == 1 && external.GetCookie(name) != value) {
                    std::abort();
                }
                break;
            }
            case 9: {
                const std::wstring name = in.Text();
                if (external.DelCookie(name) == 1 && !external.GetCookie(name).empty()) {
                    std::abort();
                }
                break;
            }
            case 10:
                bridge.AdvancePlayQueue();
                break;
            case 11:
                bridge.SetPageStatus(in.Number(), in.Text());
                break;
            case 12:
                bridge.OnGuideClickItem(in.Text());
                break;
            default: {
                documents.shown.top = AddressOf(in);
                documents.shown.frames.clear();
                for (uint8_t frames = in.Byte() % 4; frames > 0; --frames) {
                    documents.shown.frames.push_back(AddressOf(in));
                }
                documents.shown.complete = (in.Byte() & 7) != 0;
                break;
            }
        }
        if (op < 10 && !allowed && platform.Profiles().WriteCount() != writes) std::abort();
        if (bridge.PlayQueue().size() > player::kPlayQueueKept) std::abort();
    }
    for (const wchar_t* base :
         {platform::FakeFileSystem::kAppData, platform::FakeFileSystem::kCommonAppData}) {
        const std::wstring folder = std::wstring(base) + L"\\" + settings::kPelboFolder + L"\\";
        for (const platform::FolderEntry& entry : platform.Files().ListFolder(folder + L"*")) {
            if (std::optional<std::wstring> text =
                    platform.Profiles().FileText(folder + entry.name)) {
                CheckWellFormed(*text);
            }
        }
    }
    return 0;
}
