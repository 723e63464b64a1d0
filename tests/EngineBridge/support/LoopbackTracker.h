#pragma once

#include <chrono>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace vx::test {

// A minimal HTTP BitTorrent tracker on 127.0.0.1 (any free port) so that a
// seeder and the bridge find each other the way real clients do, with DHT and
// local discovery off. It answers compact peer lists of everyone else who
// announced the same info-hash, newest first, and forgets peers that stop.
class LoopbackTracker {
public:
    LoopbackTracker();
    ~LoopbackTracker();
    LoopbackTracker(const LoopbackTracker&) = delete;
    LoopbackTracker& operator=(const LoopbackTracker&) = delete;

    int port() const { return port_; }
    std::string announceURL() const; // "http://127.0.0.1:<port>/announce"

    // Peers currently registered under an info-hash (40 lower-case hex digits).
    int peerCount(const std::string& infoHashHex) const;
    bool waitForPeers(
        const std::string& infoHashHex, int count, std::chrono::milliseconds timeout = std::chrono::seconds(20)) const;
    int announceCount() const;
    // The path of every request, query left out, in arrival order.
    std::vector<std::string> requestedPaths() const;
    // Answers every announce with a failure reason, as a dead tracker would,
    // so that the client goes on to the next tier.
    void setFailsAnnounces(bool fails);
    // Drops every registration except those on `port` (a long-lived seeder), so
    // a new downloader is not handed peers that have gone.
    void forgetPeersExcept(int port);

private:
    struct Peer {
        std::string address; // 4 raw bytes
        int port = 0;
        std::chrono::steady_clock::time_point seen;
    };

    void run();
    void serve(int client);
    std::string handleAnnounce(const std::string& target, const std::string& remoteAddress);

    int listenFd_ = -1;
    int wakePipe_[2] = { -1, -1 };
    int port_ = 0;
    std::thread thread_;
    mutable std::mutex mutex_;
    std::map<std::string, std::vector<Peer>> swarms_; // by info-hash hex
    int announces_ = 0;
    std::vector<std::string> requestedPaths_;
    bool failsAnnounces_ = false;
};

} // namespace vx::test
