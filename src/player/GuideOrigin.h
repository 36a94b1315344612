#pragma once
// Which documents may use the page bridge: only those whose address lies on the guide
// origin, the scheme, host and port of the web host the client was built for. Anything the
// parser is unsure of (user information, odd characters, other schemes) is refused.

#include <cstdint>
#include <string>

namespace player {

// The origin of an http or https address, normalised: scheme and host lower-cased, the
// default port made explicit, one trailing dot of the host dropped.
struct Origin {
    std::wstring scheme;
    std::wstring host;
    std::uint16_t port = 0;
};

bool operator==(const Origin& a, const Origin& b);

// False (and `origin` untouched) for anything but a well-formed http(s) address without
// user information.
bool ParseOrigin(const std::wstring& address, Origin& origin);

class GuideOrigin {
public:
    // The origin of `webHost`; a host that does not parse leaves the guide origin invalid,
    // and an invalid guide origin matches no address.
    explicit GuideOrigin(const std::wstring& webHost);

    // The origin of the web host the client was built for.
    static GuideOrigin FromBuild();

    bool IsValid() const { return m_valid; }
    const Origin& Get() const { return m_origin; }

private:
    Origin m_origin;
    bool m_valid = false;
};

// True when `address` has the guide origin's scheme, host and port.
bool IsGuideOrigin(const GuideOrigin& origin, const std::wstring& address);

// True for the targets a guide link may open: http(s) addresses on the guide origin.
bool IsAllowedLinkTarget(const GuideOrigin& origin, const std::wstring& address);

}  // namespace player
