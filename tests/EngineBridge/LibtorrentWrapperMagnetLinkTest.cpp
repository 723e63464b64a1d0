#include "EngineBridge/LibtorrentWrapper.h"
#include "EngineBridge/MagnetLinkPolicy.h"
#include "EngineBridge/Private/WrapperState.h"

#include "BridgeTestSupport.h"
#include "WrapperTestAccess.h"
#include "support/TestSandbox.h"

#include <libtorrent/announce_entry.hpp>
#include <libtorrent/magnet_uri.hpp>
#include <libtorrent/torrent_status.hpp>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

using namespace vx;
using vx::test::CapturedBridgeLog;
namespace fs = std::filesystem;

namespace {

const std::string kHex = "0123456789abcdef0123456789abcdef01234567";
const std::string kBtih = "magnet:?xt=urn:btih:";

std::string repeated(const std::string& text, std::size_t count)
{
    std::string all;
    for (std::size_t i = 0; i < count; ++i)
        all += text;
    return all;
}

bool libtorrentAccepts(const std::string& link)
{
    lt::error_code error;
    lt::parse_magnet_uri(link, error);
    return !error;
}

std::vector<std::string> trackerURLs(LibtorrentWrapper& wrapper, const std::string& id)
{
    std::vector<std::string> urls;
    for (const lt::announce_entry& entry : LibtorrentWrapperTestAccess::handleOf(wrapper, id).trackers())
        urls.push_back(entry.url);
    return urls;
}

} // namespace

// Torrents here stay paused: no tracker is announced to and no peer contacted.
class BridgeMagnetLinks : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(wrapper.startSession()); }

    std::string savePath() const { return (work / "downloads").string(); }

    vx::test::TestSandbox sandbox;
    fs::path work = sandbox.root().toStdString();
    CapturedBridgeLog log;
    LibtorrentWrapper wrapper { LibtorrentSessionProfile::loopbackTesting() };
};

TEST_F(BridgeMagnetLinks, EveryTopicMustNameATorrentWhereLibtorrentWouldGuess)
{
    struct Case {
        const char* what;
        std::string link;
        bool libtorrentAccepts; // and would register a hash padded with zeros or ignore the topic
    };
    const std::string base32 = "ABCDEFGHIJKLMNOPQRSTUVWXYZ234567";
    const Case cases[] = {
        { "blank after 20 digits", kBtih + kHex.substr(0, 20) + " " + kHex.substr(21), true },
        { "escaped blank after 20 digits", kBtih + kHex.substr(0, 20) + "%20" + kHex.substr(21), true },
        { "40 bytes ending in a two-byte character", kBtih + kHex.substr(0, 38) + "\xC3\xA9", true },
        { "letter beyond f", kBtih + kHex.substr(0, 39) + "g", true },
        { "plus sign", kBtih + kHex.substr(0, 39) + "+", true },
        { "base32 with a digit outside its alphabet", kBtih + base32.substr(0, 31) + "1", true },
        { "btmh with a damaged digit", "magnet:?xt=urn:btmh:1220" + repeated("ab", 31) + "az", true },
        { "sound topic, then a damaged one", kBtih + kHex + "&xt=urn:btih:" + kHex.substr(0, 20) + repeated("-", 20),
            true },
        { "numbered damaged topic", "magnet:?xt.1=urn:btih:" + kHex.substr(0, 39) + "x", true },
        { "foreign topic beside a sound one", kBtih + kHex + "&xt=urn:sha1:" + base32, true },
        { "empty topic beside a sound one", "magnet:?xt=&xt=urn:btih:" + kHex, true },
        { "39 digits", kBtih + kHex.substr(0, 39), false },
        { "41 digits", kBtih + kHex + "0", false },
        { "btmh of a SHA-1 multihash", "magnet:?xt=urn:btmh:1114" + kHex, false },
        { "upper-case name space", "magnet:?xt=URN:BTIH:" + kHex, false },
        { "broken escape", kBtih + "%G" + kHex.substr(2), false },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(libtorrentAccepts(c.link), c.libtorrentAccepts) << c.what;
        log.clear();
        int count = -1;
        EXPECT_FALSE(wrapper.addTorrentFromMagnet(c.link, savePath(), std::nullopt, std::nullopt, &count)) << c.what;
        EXPECT_EQ(count, 0) << c.what;
        EXPECT_TRUE(
            log.contains(BridgeLogLevel::Error, "Failed to add torrent from magnet error=invalid magnet link: "))
            << c.what;
        EXPECT_TRUE(magnetLinkTopicFault(c.link)) << c.what;
    }
    EXPECT_TRUE(wrapper.getAllTorrentStatus().empty()) << "nothing may be registered under a guessed hash";

    const std::string damaged = kBtih + kHex.substr(0, 20) + " " + kHex.substr(21);
    ASSERT_TRUE(magnetLinkTopicFault(damaged));
    EXPECT_EQ(*magnetLinkTopicFault(damaged),
        "invalid magnet link: exact topic 1 is no btih info-hash of 40 hexadecimal or 32 base32 digits");
}

TEST_F(BridgeMagnetLinks, SoundTopicsInEveryFormAreAdded)
{
    struct Case {
        std::string link;
        std::string identifier;
    };
    const std::string v2 = repeated("0123456789abcdef", 4);
    const Case cases[] = {
        { kBtih + "1111111111111111111111111111111111111111", "1111111111111111111111111111111111111111" },
        { kBtih + "ABCDEF0123456789ABCDEF0123456789ABCDEF01", "abcdef0123456789abcdef0123456789abcdef01" },
        { kBtih + "ABCDEFGHIJKLMNOPQRSTUVWXYZ234567", "00443214c74254b635cf84653a56d7c675be77df" },
        { kBtih + "mfrggzdfmztwq2lknnwg23tpobyxe43u", "6162636465666768696a6b6c6d6e6f7071727374" },
        { kBtih + "%32" + std::string(38, '2') + "%32", std::string(40, '2') },
        { "magnet:?xt.1=urn:btih:3333333333333333333333333333333333333333&dn=numbered",
            "3333333333333333333333333333333333333333" },
        { "magnet:?xt=urn:btmh:1220" + v2, v2.substr(0, 40) },
        { kBtih + "4444444444444444444444444444444444444444&xt=urn:btmh:1220" + repeated("fedcba9876543210", 4),
            repeated("fedcba9876543210", 4).substr(0, 40) },
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(magnetLinkTopicFault(c.link)) << c.link;
        const auto id = wrapper.addTorrentFromMagnet(c.link, savePath());
        ASSERT_TRUE(id) << c.link;
        EXPECT_EQ(*id, c.identifier) << c.link;
    }
}

TEST_F(BridgeMagnetLinks, ALinkKeepsItsFirst200DistinctTrackersAndPeers)
{
    // libtorrent adds trackers one by one with a search over those it has: ten
    // thousand held the session queue for seconds.
    std::string link = kBtih + kHex;
    for (int i = 0; i < 10'000; ++i)
        link += "&tr=http%3A%2F%2F127.0.0.1%3A1%2Fannounce%2F" + std::to_string(i);
    for (int i = 0; i < 50; ++i)
        link += "&tr=http://127.0.0.1:1/announce/" + std::to_string(i);
    for (int i = 0; i < 10'000; ++i)
        link += "&x.pe=127.0.0.1:" + std::to_string(20'000 + i);

    const auto id = wrapper.addTorrentFromMagnet(link, savePath());
    ASSERT_TRUE(id);
    const std::vector<std::string> trackers = trackerURLs(wrapper, *id);
    ASSERT_EQ(trackers.size(), kMagnetLinkTrackerLimit);
    EXPECT_EQ(trackers.front(), "http://127.0.0.1:1/announce/0");
    EXPECT_EQ(trackers.back(), "http://127.0.0.1:1/announce/199");
    EXPECT_TRUE(log.contains(BridgeLogLevel::Default,
        "Dropped duplicate and surplus magnet link entries trackers=9850 peers=9800 dhtNodes=0 limit=200"));

    // What the session got, read straight from the add parameters.
    const lt::add_torrent_params params = bridge_detail::parseMagnetLink(link);
    ASSERT_EQ(params.peers.size(), kMagnetLinkPeerLimit);
    EXPECT_EQ(params.peers.front().port(), 20'000);
    EXPECT_EQ(params.peers.back().port(), 20'199);
    ASSERT_EQ(params.tracker_tiers.size(), params.trackers.size());
    EXPECT_EQ(params.tracker_tiers.back(), 199);
}

TEST_F(BridgeMagnetLinks, NeverPeerAddressesAreDroppedAndLanAddressesAndNamesStay)
{
    const std::vector<std::string> dropped = {
        "http://169.254.169.254/latest/meta-data",
        "udp://224.0.0.1:80/announce",
        "udp://255.255.255.255:6969/announce",
        "http://[fe80::1]:8080/announce",
        "http://[ff02::1]/announce",
        "http://2852039166/announce", // 169.254.169.254 as one number
        "http://user:password@169.254.169.254/announce",
    };
    const std::vector<std::string> kept = {
        "http://192.168.1.10:6969/announce",
        "udp://10.0.0.5:1337/announce",
        "http://tracker.example/announce",
        "http://[fd00::5]:80/announce",
        "http://127.0.0.1:1/announce",
    };
    std::string link = kBtih + kHex;
    for (const std::string& url : dropped)
        link += "&tr=" + url;
    for (const std::string& url : kept)
        link += "&tr=" + url;
    link += "&x.pe=169.254.1.2:6881&x.pe=224.0.0.251:5353&x.pe=255.255.255.255:6881&x.pe=[fe80::2]:6881"
            "&x.pe=[::ffff:169.254.1.1]:80&x.pe=[ff05::2]:6881";
    link += "&x.pe=192.168.1.20:6881&x.pe=10.1.2.3:51413&x.pe=[fd00::7]:6881";
    // A web page must not make the client knock on a router's web page or a
    // host's SSH port: peers and DHT nodes on privileged ports go too.
    link += "&x.pe=192.168.1.1:80&x.pe=10.0.0.1:22&x.pe=[fd00::1]:443&x.pe=10.0.0.1:1023";
    link += "&dht=192.168.1.1:80&dht=169.254.1.1:6881&dht=10.0.0.1:6881&dht=router.example:6881";

    const lt::add_torrent_params params = bridge_detail::parseMagnetLink(link);
    EXPECT_EQ(params.trackers, kept);
    std::vector<std::string> peers;
    for (const auto& peer : params.peers)
        peers.push_back(peer.address().to_string() + " " + std::to_string(peer.port()));
    EXPECT_EQ(peers, (std::vector<std::string> { "192.168.1.20 6881", "10.1.2.3 51413", "fd00::7 6881" }));
    std::vector<std::string> nodes;
    for (const auto& [host, port] : params.dht_nodes)
        nodes.push_back(host + " " + std::to_string(port));
    EXPECT_EQ(nodes, (std::vector<std::string> { "10.0.0.1 6881", "router.example 6881" }));
    EXPECT_EQ(log.count(BridgeLogLevel::Default,
                  "Dropped magnet link addresses that are never peers trackers=7 peers=10 dhtNodes=2"),
        1);
    EXPECT_EQ(log.count("Dropped duplicate and surplus"), 0);

    const auto id = wrapper.addTorrentFromMagnet(link, savePath());
    ASSERT_TRUE(id);
    EXPECT_EQ(trackerURLs(wrapper, *id), kept);
}

// libtorrent shows a link's "dn" as the name until the metadata comes: without
// direction controls and at most 1,024 characters, never half a character.
TEST_F(BridgeMagnetLinks, TheLinksNameLosesDirectionControlsAndIsCapped)
{
    const lt::add_torrent_params bidi
        = bridge_detail::parseMagnetLink(kBtih + kHex + "&dn=%E2%80%AEgpj.exe%E2%81%A6%E2%81%A9%E2%80%8Fx");
    EXPECT_EQ(bidi.name, "gpj.exe\xE2\x80\x8Fx") << "the right-to-left mark stays";

    const lt::add_torrent_params long_ = bridge_detail::parseMagnetLink(
        kBtih + kHex + "&dn=" + repeated("n", 1023) + repeated("%C3%A9", 4) + repeated("n", 1024 * 1024));
    EXPECT_EQ(long_.name, repeated("n", 1023) + "\xC3\xA9");
}

TEST(MagnetLinkPolicy, OnlyLiteralNeverPeerAddressesAreJudged)
{
    struct Case {
        const char* host;
        bool neverAPeer;
    };
    const Case cases[] = {
        { "169.254.0.1", true },
        { "169.254.255.255", true },
        { "0xa9fea9fe", true },
        { "169.254.43518", true },
        { "224.0.0.1", true },
        { "239.255.255.250", true },
        { "255.255.255.255", true },
        { "fe80::1", true },
        { "[febf::1]", true },
        { "fe80::1%eth0", true },
        { "ff02::1", true },
        { "::ffff:169.254.169.254", true },
        { "::ffff:224.0.0.1", true },
        { "169.253.255.255", false },
        { "169.255.0.0", false },
        { "223.255.255.255", false },
        { "240.0.0.1", false },
        { "255.255.255.254", false },
        { "192.168.0.1", false },
        { "10.0.0.1", false },
        { "127.0.0.1", false },
        { "fec0::1", false },
        { "fd00::1", false },
        { "::1", false },
        { "tracker.example", false },
        { "169.254.example", false },
        { "", false },
    };
    for (const Case& c : cases)
        EXPECT_EQ(isNeverAPeerAddress(c.host), c.neverAPeer) << c.host;

    EXPECT_TRUE(trackerURLNamesNeverAPeerAddress("udp://169.254.1.1:80/announce"));
    EXPECT_TRUE(trackerURLNamesNeverAPeerAddress("http://name@169.254.1.1/"));
    EXPECT_TRUE(trackerURLNamesNeverAPeerAddress("http://169.254.1.1?x=1"));
    EXPECT_TRUE(trackerURLNamesNeverAPeerAddress("http://[ff02::1]:80/"));
    EXPECT_FALSE(trackerURLNamesNeverAPeerAddress("http://tracker.example/169.254.1.1"));
    EXPECT_FALSE(trackerURLNamesNeverAPeerAddress("http://tracker.example:80/?peer=@169.254.1.1"));
    EXPECT_FALSE(trackerURLNamesNeverAPeerAddress("169.254.1.1"));
}
