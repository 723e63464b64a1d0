#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vx {

// The network side of the engine that is configuration rather than code: where
// the session and the preview sessions listen, which discovery mechanisms run,
// the DHT bootstrap routers, the default trackers added to public torrents, and
// the brand entries of the HTTP user agent.
//
// `standard()` is the application's profile. `loopbackTesting()` keeps every
// packet on 127.0.0.1: tests and UI-testing runs use it, so nothing is patched
// to keep them off the network.
struct LibtorrentSessionProfile {
    struct DhtRouter {
        std::string host;
        int port = 6881;
        friend bool operator==(const DhtRouter&, const DhtRouter&) = default;

        // "host:port": a host without blanks (an IPv6 address in brackets) and a
        // port of 1...65535 in decimal digits; none for anything else.
        static std::optional<DhtRouter> fromText(std::string_view text);
    };

    std::string listenInterfaces = "0.0.0.0:6881,[::]:6881";
    std::string previewListenInterfaces = "0.0.0.0:0,[::]:0";
    bool enableDht = true;
    bool enableLsd = true;
    bool enableUpnp = true; // libtorrent's default
    bool enableNatpmp = true; // libtorrent's default
    std::vector<DhtRouter> dhtBootstrapRouters; // handed to the DHT in this order
    std::vector<std::string> defaultTrackerURLs; // appended to public torrents in this order

    // The brand's name for HTTP and its version ("VXHTTPUserAgentName",
    // "CFBundleShortVersionString"), as read from the application's Info.
    std::optional<std::string> userAgentName;
    std::optional<std::string> userAgentVersion;

    friend bool operator==(const LibtorrentSessionProfile&, const LibtorrentSessionProfile&) = default;

    // The routers are the build's configuration, not code: standard() has none,
    // and the application's start-up fills them in from its Info entries.
    static LibtorrentSessionProfile standard();

    // Listens on 127.0.0.1 (any free port), DHT, local service discovery, UPnP
    // and NAT-PMP off, no DHT routers and no default trackers.
    static LibtorrentSessionProfile loopbackTesting();

    // loopbackTesting() when "VENDREL_UI_TESTING" is exactly "1", else standard().
    static LibtorrentSessionProfile fromEnvironmentValue(const char* uiTestingValue);
    static LibtorrentSessionProfile fromProcessEnvironment();
};

// The brand entry as the user agent uses it: trimmed of white space and line
// breaks; none when that leaves nothing or it holds an unexpanded build
// variable ("$(").
std::optional<std::string> usableUserAgentEntry(std::string_view raw);

// "libtorrent/" followed by the library's version.
std::string libtorrentUserAgent();

// "<name>/<version> libtorrent/<version>" when both brand entries are usable,
// else libtorrentUserAgent() alone (and `usedFallback` is set).
std::string brandedUserAgent(const LibtorrentSessionProfile& profile, bool* usedFallback = nullptr);

} // namespace vx
