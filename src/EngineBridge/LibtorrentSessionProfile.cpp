#include "EngineBridge/LibtorrentSessionProfile.h"

#include <libtorrent/version.hpp>

#include <cstdlib>
#include <cstring>

namespace vx {

LibtorrentSessionProfile LibtorrentSessionProfile::standard()
{
    LibtorrentSessionProfile profile;
    // The maker's router, the sibling product's, then two community routers.
    profile.dhtBootstrapRouters = {
        { "dht.vendrel.example", 6881 },
        { "dht.pallix.example", 6881 },
        { "router.bittorrent.com", 6881 },
        { "dht.transmissionbt.com", 6881 },
    };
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
    if (uiTestingValue && std::strcmp(uiTestingValue, "1") == 0)
        return loopbackTesting();
    return standard();
}

LibtorrentSessionProfile LibtorrentSessionProfile::fromProcessEnvironment()
{
    return fromEnvironmentValue(std::getenv("VENDREL_UI_TESTING"));
}

std::optional<std::string> usableUserAgentEntry(std::string_view raw)
{
    constexpr std::string_view blanks = " \t\n\r\v\f";
    const auto first = raw.find_first_not_of(blanks);
    if (first == std::string_view::npos)
        return std::nullopt;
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
    if (usedFallback)
        *usedFallback = !(name && version);
    if (name && version)
        return *name + "/" + *version + " " + libtorrentUserAgent();
    return libtorrentUserAgent();
}

} // namespace vx
