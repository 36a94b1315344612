/*
 * Adapts the player host, its player window and the hosted browser to the bridge's interfaces,
 * converting player values to and from automation variants.
 */
#include "mainwnd/PageAdapters_win.h"

#include "framework/Automation_win.h"
#include "player/PlayerDispatchIds.h"

namespace mainwnd {

namespace {

framework::Variant ToVariant(const player::PlayerValue& value) {
    // Numbers go out as long; any other value is read as text.
    if (const std::int32_t* number = std::get_if<std::int32_t>(&value)) {
        return framework::Variant(static_cast<long>(*number));
    }
    return framework::Variant(std::get<std::wstring>(value));
}

}  // namespace

void PlayerCalls::PutProperty(std::int32_t id, const player::PlayerValue& value) {
    m_host.PutProperty(id, ToVariant(value));
}

void PlayerCalls::CallMethod(std::int32_t id, const std::vector<player::PlayerValue>& args) {
    // Without a player the call is dropped, and callers get no sign of it.
    IDispatch* player = m_host.PlayerDispatch();
    if (!player) return;
    std::vector<framework::Variant> values;
    values.reserve(args.size());
    for (const player::PlayerValue& arg : args) values.push_back(ToVariant(arg));
    framework::CallMethod(player, id, values);
}

std::optional<player::PlayerValue> PlayerCalls::GetProperty(std::int32_t id) {
    if (!m_host.PlayerDispatch()) return std::nullopt;
    framework::InvokeResult got = m_host.GetProperty(id);
    if (FAILED(got.hr)) return std::nullopt;
    const VARIANT& value = got.value.Get();
    // Only 4-byte integers and strings come back; any other variant type gives nothing, as do a
    // failed call and a missing player. A null string gives empty text, and SysStringLen keeps
    // embedded nulls.
    if (V_VT(&value) == VT_I4) return player::PlayerValue(static_cast<std::int32_t>(V_I4(&value)));
    if (V_VT(&value) == VT_BSTR) {
        BSTR text = V_BSTR(&value);
        return player::PlayerValue(text ? std::wstring(text, SysStringLen(text)) : std::wstring());
    }
    return std::nullopt;
}

void PlayerCalls::PlayLive(const std::wstring& address) {
    // Live play goes to the player window's object, not to the player; with no window the call is
    // dropped.
    if (IDispatch* window = m_playerWindow()) {
        framework::CallMethod(window, player::window::kPlayLive, {framework::Variant(address)});
    }
}

void PlayerCalls::StopLive() {
    if (IDispatch* window = m_playerWindow()) {
        framework::CallMethod(window, player::window::kStopLive);
    }
}

player::ShownDocuments HostedBrowserPage::Shown() {
    player::ShownDocuments shown;
    // The same call fills top and frames and says whether the list is complete.
    shown.complete = m_browser.ShownAddresses(shown.top, shown.frames);
    return shown;
}

}  // namespace mainwnd
