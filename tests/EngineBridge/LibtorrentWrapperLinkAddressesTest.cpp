// Where a link or a torrent may make the client connect. A web page can hand
// over a magnet link, so its peers and DHT nodes on privileged ports are never
// contacted; tracker requests to this machine must be announces (libtorrent's
// SSRF mitigation, kept on); and a torrent with thousands of tiers announces
// to its first 200 trackers only.
//
// The privileged-port test needs an address that is not loopback: it runs
// itself again inside a network namespace of its own (unshare -n), where a
// veth pair carries 10.200.0.0/24; nothing it does reaches another namespace.

#include "EngineBridge/LibtorrentWrapper.h"
#include "EngineBridge/MagnetLinkPolicy.h"

#include "BridgeTestSupport.h"
#include "LoopbackSwarm.h"
#include "LoopbackTracker.h"
#include "WrapperTestAccess.h"
#include "support/TestSandbox.h"

#include <libtorrent/announce_entry.hpp>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <vector>

using namespace vx;
using vx::test::CapturedBridgeLog;
namespace fs = std::filesystem;

namespace {

const char* const kNamespaceChild = "VX_LINK_ADDRESSES_NAMESPACE_CHILD";
// One address each: libtorrent keeps one peer per address.
const std::string kSshHost = "10.200.0.1";
const std::string kWebHost = "10.200.0.2";
const std::string kPeerHost = "10.200.0.3";
const std::string kSessionHost = "10.200.0.10";

// A listening socket that only counts the connections made to it.
class CountingListener {
public:
    CountingListener(const std::string& address, int port)
    {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        const int yes = 1;
        ::setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        sockaddr_in at {};
        at.sin_family = AF_INET;
        at.sin_port = htons(static_cast<std::uint16_t>(port));
        ::inet_pton(AF_INET, address.c_str(), &at.sin_addr);
        listening_
            = fd_ >= 0 && ::bind(fd_, reinterpret_cast<sockaddr*>(&at), sizeof at) == 0 && ::listen(fd_, 16) == 0;
    }
    ~CountingListener()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    bool isListening() const { return listening_; }
    int accepted()
    {
        for (int client; (client = ::accept(fd_, nullptr, nullptr)) >= 0;) {
            ++accepted_;
            ::close(client);
        }
        return accepted_;
    }

private:
    int fd_ = -1;
    bool listening_ = false;
    int accepted_ = 0;
};

// Runs a shell command; its exit status and what it wrote.
std::pair<int, std::string> run(const std::string& command)
{
    std::string output;
    FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
    if (!pipe)
        return { -1, {} };
    std::array<char, 4096> buffer {};
    while (std::fgets(buffer.data(), int(buffer.size()), pipe))
        output += buffer.data();
    const int status = ::pclose(pipe);
    return { WIFEXITED(status) ? WEXITSTATUS(status) : -1, output };
}

const std::string kHex = "89abcdef0123456789abcdef0123456789abcdef";

} // namespace

// The half that runs inside the namespace; skipped anywhere else.
TEST(BridgeLinkAddressesInNamespace, PeersAndNodesOnPrivilegedPortsAreNeverContacted)
{
    if (!std::getenv(kNamespaceChild))
        GTEST_SKIP() << "runs inside the network namespace the test below makes";
    std::string setup = "ip link add vx0 type veth peer name vx1";
    for (const std::string& host : { kSshHost, kWebHost, kPeerHost, kSessionHost })
        setup += " && ip addr add " + host + "/24 dev vx0";
    setup += " && ip link set vx0 up && ip link set vx1 up && ip link set lo up";
    const auto [status, output] = run(setup);
    ASSERT_EQ(status, 0) << output;

    CountingListener ssh(kSshHost, 22);
    CountingListener web(kWebHost, 80);
    CountingListener peer(kPeerHost, 6881);
    ASSERT_TRUE(ssh.isListening() && web.isListening() && peer.isListening());

    vx::test::TestSandbox sandbox;
    CapturedBridgeLog log;
    // The session listens on the namespace's own address: libtorrent connects
    // only to peers its listen socket can route to, and loopback reaches none.
    LibtorrentSessionProfile profile = LibtorrentSessionProfile::loopbackTesting();
    profile.listenInterfaces = kSessionHost + ":0";
    LibtorrentWrapper wrapper(profile);
    ASSERT_TRUE(wrapper.startSession());
    const std::string link = "magnet:?xt=urn:btih:" + kHex + "&x.pe=" + kSshHost + ":22&x.pe=" + kWebHost
        + ":80&x.pe=" + kPeerHost + ":6881&dht=" + kWebHost + ":80&dht=" + kPeerHost + ":6881";
    const auto id = wrapper.addTorrentFromMagnet(link, (fs::path(sandbox.root().toStdString()) / "save").string());
    ASSERT_TRUE(id);
    wrapper.resumeTorrent(*id);

    ASSERT_TRUE(vx::test::pollUntil([&] { return peer.accepted() > 0; }, std::chrono::seconds(30)))
        << "the peer on an ordinary port is contacted";
    // Peers are tried in turns a second apart: a few more turns for the others.
    const auto settle = std::chrono::steady_clock::now() + std::chrono::seconds(4);
    while (std::chrono::steady_clock::now() < settle)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(ssh.accepted(), 0) << "a link made the client knock on port 22";
    EXPECT_EQ(web.accepted(), 0) << "a link made the client knock on port 80";
    EXPECT_EQ(log.count(BridgeLogLevel::Default,
                  "Dropped magnet link addresses that are never peers trackers=0 peers=2 dhtNodes=1"),
        1);
}

TEST(BridgeLinkAddresses, APrivilegedPortPeerFromALinkIsNeverContacted)
{
    if (std::getenv(kNamespaceChild))
        GTEST_SKIP() << "the namespace's own run";
    if (run("unshare -n true").first != 0)
        GTEST_SKIP() << "no network namespace can be made here (needs root or user namespaces)";
    const std::string self = fs::read_symlink("/proc/self/exe").string();
    const auto [status, output] = run(
        std::string(kNamespaceChild) + "=1 unshare -n " + self + " --gtest_filter=BridgeLinkAddressesInNamespace.*");
    EXPECT_EQ(status, 0) << output;
    EXPECT_NE(output.find("[  PASSED  ] 1 test"), std::string::npos) << output;
    EXPECT_EQ(output.find("[  SKIPPED ]"), std::string::npos) << output;
}

class BridgeTrackerRequests : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(wrapper.startSession()); }

    vx::test::TestSandbox sandbox;
    fs::path work = sandbox.root().toStdString();
    CapturedBridgeLog log;
    vx::test::LoopbackTracker tracker;
    LibtorrentWrapper wrapper { LibtorrentSessionProfile::loopbackTesting() };
};

// A torrent of 10,000 tiers whose trackers all fail: libtorrent would walk
// every tier (5,300 connections in 15 s were seen); only the first 200 are
// announced to, and the file keeps its tiers.
TEST_F(BridgeTrackerRequests, ATorrentFileAnnouncesToItsFirst200TrackersOnly)
{
    tracker.setFailsAnnounces(true);
    const std::string base = "http://127.0.0.1:" + std::to_string(tracker.port()) + "/announce/";
    vx::test::TorrentSpec spec { .name = "tiers.bin",
        .files = { { "tiers.bin", 16 * 1024 } },
        .singleFile = true,
        .layout = vx::test::TorrentLayout::v1 };
    for (int i = 0; i < 10'000; ++i)
        spec.trackers.push_back(base + std::to_string(i));
    spec.tierPerTracker = true;
    const vx::test::MadeTorrent made = vx::test::makeTorrent(work, spec);
    ASSERT_EQ(made.info->trackers().size(), 10'000u) << "the file keeps every tier";

    const auto id = wrapper.addTorrentFromFile(made.torrentFile.string(), (work / "save").string());
    ASSERT_TRUE(id);
    // The first 200 in libtorrent's order: by tier, which libtorrent keeps in
    // a byte (tier 256 reads as 0), so past tier 255 they are not the file's first.
    std::set<std::string> held;
    for (const lt::announce_entry& entry : LibtorrentWrapperTestAccess::handleOf(wrapper, *id).trackers())
        held.insert(entry.url.substr(entry.url.find("/announce/")));
    ASSERT_EQ(held.size(), kMagnetLinkTrackerLimit);
    EXPECT_TRUE(held.count("/announce/0"));
    wrapper.resumeTorrent(*id);

    const auto contacted = [&] {
        const std::vector<std::string> paths = tracker.requestedPaths();
        return std::set<std::string>(paths.begin(), paths.end());
    };
    const auto beyond = [&](const std::set<std::string>& paths) {
        return std::any_of(paths.begin(), paths.end(), [&](const std::string& path) { return !held.count(path); });
    };
    // Until all 200 were tried, or one more was.
    vx::test::pollUntil([&] {
        const std::set<std::string> paths = contacted();
        return paths.size() >= kMagnetLinkTrackerLimit || beyond(paths);
    });
    const auto settle = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (std::chrono::steady_clock::now() < settle)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const std::set<std::string> paths = contacted();
    ASSERT_FALSE(paths.empty()) << "no announce at all";
    EXPECT_LE(paths.size(), kMagnetLinkTrackerLimit);
    EXPECT_FALSE(beyond(paths)) << "a tracker beyond the first 200 was announced to";
    EXPECT_EQ(
        log.count(BridgeLogLevel::Default, "Dropped duplicate and surplus torrent trackers trackers=9800 limit=200"),
        1);
}

// Tracker requests to this machine that are no announce are refused by
// libtorrent itself (settings_pack::ssrf_mitigation): a link cannot make the
// client call a local web service's other paths.
TEST_F(BridgeTrackerRequests, RequestsToThisMachineMustBeAnnounces)
{
    tracker.setFailsAnnounces(true);
    const std::string host = "http://127.0.0.1:" + std::to_string(tracker.port());
    const std::string link
        = "magnet:?xt=urn:btih:" + kHex + "&tr=" + host + "/admin/reboot%3Fnow%3D1" + "&tr.1=" + host + "/announce";
    const auto id = wrapper.addTorrentFromMagnet(link, (work / "save").string());
    ASSERT_TRUE(id);
    wrapper.resumeTorrent(*id);
    ASSERT_TRUE(vx::test::pollUntil([&] {
        for (const std::string& path : tracker.requestedPaths())
            if (path == "/announce")
                return true;
        return false;
    })) << "the announce is made";
    const auto settle = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (std::chrono::steady_clock::now() < settle)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    for (const std::string& path : tracker.requestedPaths())
        EXPECT_EQ(path, "/announce");
}
