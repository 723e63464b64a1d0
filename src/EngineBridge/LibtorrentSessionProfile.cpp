/*
 * Supplies the network settings a session starts from and the user agent text built from them. The
 * environment value picks one of two profiles, each starting from the member defaults in the
 * header and changing only what differs. The text helpers refuse unusable input with an empty
 * result instead of throwing, so callers can drop a bad router entry or fall back to the plain
 * library user agent.
 */
#include "EngineBridge/LibtorrentSessionProfile.h"

#include <libtorrent/version.hpp>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace vx {

LibtorrentSessionProfile LibtorrentSessionProfile::standard()
{
    LibtorrentSessionProfile profile;
    profile.defaultTrackerURLs = {
        "http://tracker.vendrel.example:7777/announce",
        "udp://tracker.vendrel.example:80/announce",
        "udp://tracker.vendrel.example:1337/announce",
        "udp://tracker.vendrel.example:451/announce",
    };
    return profile;
}

LibtorrentSessionProfile LibtorrentSessionProfile::loopbackTesting()
{
    // Starts from the defaults and not from standard(), so the tracker list stays empty.
    LibtorrentSessionProfile profile;
    profile.listenInterfaces = "127.0.0.1:0";
    profile.previewListenInterfaces = "127.0.0.1:0";
    profile.enableDht = false;
    profile.enableLsd = false; // it multicasts to the LAN
    profile.enableUpnp = false;
    profile.enableNatpmp = false;
    return profile;
}

LibtorrentSessionProfile LibtorrentSessionProfile::fromEnvironmentValue(const char* uiTestingValue)
{
    // getenv gives null for an unset variable, which strcmp must not receive.
    if (uiTestingValue && std::strcmp(uiTestingValue, "1") == 0)
        return loopbackTesting();
    return standard();
}

LibtorrentSessionProfile LibtorrentSessionProfile::fromProcessEnvironment()
{
    return fromEnvironmentValue(std::getenv("VENDREL_UI_TESTING"));
}

std::optional<LibtorrentSessionProfile::DhtRouter> LibtorrentSessionProfile::DhtRouter::fromText(std::string_view text)
{
    // The last colon separates the port, so "[::1]:6881" splits into "[::1]" and "6881".
    const auto colon = text.rfind(':');
    if (colon == std::string_view::npos)
        return std::nullopt;
    std::string_view host = text.substr(0, colon);
    const std::string_view portText = text.substr(colon + 1);
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']')
        host = host.substr(1, host.size() - 2);
    else if (host.find_first_of(":[]") != std::string_view::npos)
        return std::nullopt;
    if (host.empty() || host.find_first_of(" \t\n\r\v\f") != std::string_view::npos)
        return std::nullopt;
    // Five digits at most keep the value within 99999, so stoi below can't overflow and throw; the
    // range check then refuses 65536 and above.
    if (portText.empty() || portText.size() > 5
        || !std::all_of(portText.begin(), portText.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    const int port = std::stoi(std::string(portText));
    if (port < 1 || port > 65535)
        return std::nullopt;
    return DhtRouter { std::string(host), port };
}

std::optional<std::string> usableUserAgentEntry(std::string_view raw)
{
    constexpr std::string_view blanks = " \t\n\r\v\f";
    const auto first = raw.find_first_not_of(blanks);
    if (first == std::string_view::npos)
        return std::nullopt;
    // Finds a character for certain, since the search from the front did.
    const auto last = raw.find_last_not_of(blanks);
    const std::string_view trimmed = raw.substr(first, last - first + 1);
    if (trimmed.find("$(") != std::string_view::npos)
        return std::nullopt;
    return std::string(trimmed);
}

std::string libtorrentUserAgent()
{
    return std::string("libtorrent/") + lt::version();
}

std::string brandedUserAgent(const LibtorrentSessionProfile& profile, bool* usedFallback)
{
    const auto name = profile.userAgentName ? usableUserAgentEntry(*profile.userAgentName) : std::nullopt;
    const auto version = profile.userAgentVersion ? usableUserAgentEntry(*profile.userAgentVersion) : std::nullopt;
    // Written on both outcomes, so the caller's flag needs no initial value.
    if (usedFallback)
        *usedFallback = !(name && version);
    // One usable entry is not enough: the name "App" with version "1.2" gives "App/1.2 " before
    // the library's part, but "App" alone is dropped.
    if (name && version)
        return *name + "/" + *version + " " + libtorrentUserAgent();
    return libtorrentUserAgent();
}

} // namespace vx
