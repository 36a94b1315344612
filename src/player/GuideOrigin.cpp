#include "player/GuideOrigin.h"

namespace player {
namespace {

wchar_t AsciiLower(wchar_t ch) {
    return (ch >= L'A' && ch <= L'Z') ? static_cast<wchar_t>(ch - L'A' + L'a') : ch;
}

bool IsAsciiLetter(wchar_t ch) { return (ch >= L'a' && ch <= L'z') || (ch >= L'A' && ch <= L'Z'); }

bool IsAsciiDigit(wchar_t ch) { return ch >= L'0' && ch <= L'9'; }

// Host names are taken in their plain ASCII form only: letters, digits, '-' and '.'.
// Encoded, international or otherwise unusual hosts never equal the guide host as written,
// so refusing them outright loses nothing and avoids guessing how the browser maps them.
bool IsHostChar(wchar_t ch) {
    return IsAsciiLetter(ch) || IsAsciiDigit(ch) || ch == L'-' || ch == L'.';
}

bool ParsePort(const std::wstring& text, std::uint16_t& port) {
    if (text.empty()) {
        return false;
    }
    std::uint32_t value = 0;
    for (wchar_t ch : text) {
        if (!IsAsciiDigit(ch)) {
            return false;
        }
        value = value * 10 + static_cast<std::uint32_t>(ch - L'0');
        if (value > 65535) {
            return false;
        }
    }
    if (value == 0) {
        return false;
    }
    port = static_cast<std::uint16_t>(value);
    return true;
}

}  // namespace

bool operator==(const Origin& a, const Origin& b) {
    return a.scheme == b.scheme && a.host == b.host && a.port == b.port;
}

bool ParseOrigin(const std::wstring& address, Origin& origin) {
    // Browsers drop or rewrite control characters, so what they would load is not what is
    // checked here: such addresses are refused whole.
    for (wchar_t ch : address) {
        if (static_cast<std::uint32_t>(ch) < 0x20 || ch == 0x7F) {
            return false;
        }
    }

    const std::size_t colon = address.find(L':');
    if (colon == std::wstring::npos || colon == 0) {
        return false;
    }
    std::wstring scheme;
    for (std::size_t i = 0; i < colon; ++i) {
        if (!IsAsciiLetter(address[i])) {
            return false;
        }
        scheme += AsciiLower(address[i]);
    }
    std::uint16_t defaultPort = 0;
    if (scheme == L"http") {
        defaultPort = 80;
    } else if (scheme == L"https") {
        defaultPort = 443;
    } else {
        return false;
    }
    if (address.compare(colon + 1, 2, L"//") != 0) {
        return false;
    }

    const std::size_t authorityStart = colon + 3;
    std::size_t authorityEnd = address.find_first_of(L"/?#", authorityStart);
    if (authorityEnd == std::wstring::npos) {
        authorityEnd = address.size();
    }
    const std::wstring authority = address.substr(authorityStart, authorityEnd - authorityStart);

    // The host and port checks below refuse a backslash (a slash to some browsers, part of
    // the host to others) and '@' (user information, which turns what looks like the host
    // into a mere user name).
    std::wstring host = authority;
    std::uint16_t port = defaultPort;
    const std::size_t portColon = authority.find(L':');
    if (portColon != std::wstring::npos) {
        host = authority.substr(0, portColon);
        if (!ParsePort(authority.substr(portColon + 1), port)) {
            return false;
        }
    }
    if (!host.empty() && host.back() == L'.') {
        host.pop_back();
    }
    if (host.empty() || host.front() == L'.' || host.back() == L'.') {
        return false;
    }
    for (wchar_t& ch : host) {
        if (!IsHostChar(ch)) {
            return false;
        }
        ch = AsciiLower(ch);
    }
    if (host.find(L"..") != std::wstring::npos) {
        return false;
    }

    origin.scheme = scheme;
    origin.host = host;
    origin.port = port;
    return true;
}

GuideOrigin::GuideOrigin(const std::wstring& webHost) { m_valid = ParseOrigin(webHost, m_origin); }

GuideOrigin GuideOrigin::FromBuild() { return GuideOrigin(PELBO_WEB_HOST); }

bool IsGuideOrigin(const GuideOrigin& origin, const std::wstring& address) {
    if (!origin.IsValid()) {
        return false;
    }
    Origin candidate;
    return ParseOrigin(address, candidate) && candidate == origin.Get();
}

bool IsAllowedLinkTarget(const GuideOrigin& origin, const std::wstring& address) {
    // Only http(s) addresses parse as origins, so this also keeps out script and file links.
    return IsGuideOrigin(origin, address);
}

}  // namespace player
