#pragma once
// The guide page's side of the player: what the main window and the player's events ask of
// the page bridge. NullPageBridge stands in until the page is hosted.

#include <array>
#include <cstdint>
#include <string>

#include "settings/PlayRequestMessage.h"

namespace player {

// The strings of a play request message, indexed by PlayRequestField.
using PlayRequestFields = std::array<std::wstring, settings::kPlayRequestFieldCount>;

class IPageBridge {
public:
    virtual ~IPageBridge() = default;

    // Replays the newest queued play request and empties the queue.
    virtual void AdvancePlayQueue() = 0;
    // Runs the page's status script with the number and the status word.
    virtual void SetPageStatus(std::int32_t number, const std::wstring& status) = 0;

    // Guide commands from the player; each gets the whole command word.
    virtual void OnGuideClickItem(const std::wstring& command) = 0;
    virtual void OnGuideClickPage(const std::wstring& command) = 0;
    virtual void OnGuideItem(const std::wstring& command) = 0;

    // Brings the page's and the player's colours in line with the gray period.
    virtual void SyncColourScheme() = 0;

    // Set by every play request, cleared when the player reports that it plays.
    virtual bool IsPlayRequestPending() const = 0;
    virtual void ClearPlayRequestPending() = 0;
    // Play parameter 1 of the last play request.
    virtual std::wstring KeptPlayParameter1() const = 0;

    // A play request that arrived as kPlayRequestMessage, already checked and copied.
    virtual void OnPlayRequestMessage(const PlayRequestFields& fields) = 0;
};

class NullPageBridge final : public IPageBridge {
public:
    void AdvancePlayQueue() override {}
    void SetPageStatus(std::int32_t, const std::wstring&) override {}
    void OnGuideClickItem(const std::wstring&) override {}
    void OnGuideClickPage(const std::wstring&) override {}
    void OnGuideItem(const std::wstring&) override {}
    void SyncColourScheme() override {}
    bool IsPlayRequestPending() const override { return false; }
    void ClearPlayRequestPending() override {}
    std::wstring KeptPlayParameter1() const override { return {}; }
    void OnPlayRequestMessage(const PlayRequestFields&) override {}
};

}  // namespace player
