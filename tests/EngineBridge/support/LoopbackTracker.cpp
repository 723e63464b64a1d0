#include "LoopbackTracker.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace vx::test {

namespace {

    std::string hexOf(const std::string& bytes)
    {
        static constexpr char digits[] = "0123456789abcdef";
        std::string out;
        for (unsigned char c : bytes) {
            out.push_back(digits[c >> 4]);
            out.push_back(digits[c & 0x0F]);
        }
        return out;
    }

    int hexValue(char c)
    {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    }

    std::string percentDecode(const std::string& text)
    {
        std::string out;
        for (std::size_t i = 0; i < text.size(); ++i) {
            // An escape needs two hex digits after the percent sign: "%4a" becomes 4 * 16 + 10 =
            // 74, the letter J. A broken or cut-off escape is kept as it stands.
            if (text[i] == '%' && i + 2 < text.size() && hexValue(text[i + 1]) >= 0 && hexValue(text[i + 2]) >= 0) {
                out.push_back(static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2])));
                i += 2;
            } else if (text[i] == '+') {
                out.push_back(' ');
            } else {
                out.push_back(text[i]);
            }
        }
        return out;
    }

    std::map<std::string, std::string> queryOf(const std::string& target)
    {
        std::map<std::string, std::string> query;
        const auto mark = target.find('?');
        if (mark == std::string::npos)
            return query;
        std::size_t start = mark + 1;
        while (start < target.size()) {
            auto end = target.find('&', start);
            if (end == std::string::npos)
                end = target.size();
            // Split before decoding, so an encoded '&' or '=' inside a binary info-hash does not
            // end the value. Parts without '=' are dropped, and a repeated key keeps its last
            // value.
            const std::string pair = target.substr(start, end - start);
            const auto eq = pair.find('=');
            if (eq != std::string::npos)
                query[pair.substr(0, eq)] = percentDecode(pair.substr(eq + 1));
            start = end + 1;
        }
        return query;
    }

    std::string bencodedString(const std::string& s)
    {
        // The prefix counts bytes, so binary data with zero bytes passes unchanged; "spam" becomes
        // "4:spam".
        return std::to_string(s.size()) + ":" + s;
    }

    void sendAll(int fd, const std::string& data)
    {
        std::size_t sent = 0;
        while (sent < data.size()) {
            // send() may take only part of the data, hence the loop. MSG_NOSIGNAL turns a
            // connection closed by the client into an error return, where SIGPIPE would end the
            // test process.
            const ssize_t n = ::send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
            if (n <= 0)
                return;
            sent += static_cast<std::size_t>(n);
        }
    }

} // namespace

LoopbackTracker::LoopbackTracker()
{
    listenFd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    if (listenFd_ < 0 || ::pipe(wakePipe_) != 0)
        throw std::runtime_error("tracker: cannot create sockets");
    const int yes = 1;
    ::setsockopt(listenFd_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    if (::bind(listenFd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(listenFd_, 64) != 0)
        throw std::runtime_error("tracker: cannot listen on 127.0.0.1");
    socklen_t length = sizeof address;
    ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&address), &length);
    // The system chose the port at bind time, and getsockname() reports it for announceURL().
    port_ = ntohs(address.sin_port);
    // Started last, when the socket already listens and the port is known, since run() uses the
    // socket at once.
    thread_ = std::thread([this] { run(); });
}

LoopbackTracker::~LoopbackTracker()
{
    const char byte = 'x';
    // Wakes the thread out of its endless poll(). The descriptors are closed only after the join,
    // so the thread never polls a closed one.
    [[maybe_unused]] auto written = ::write(wakePipe_[1], &byte, 1);
    if (thread_.joinable())
        thread_.join();
    ::close(listenFd_);
    ::close(wakePipe_[0]);
    ::close(wakePipe_[1]);
}

std::string LoopbackTracker::announceURL() const
{
    return "http://127.0.0.1:" + std::to_string(port_) + "/announce";
}

int LoopbackTracker::peerCount(const std::string& infoHashHex) const
{
    std::lock_guard lock(mutex_);
    // Looked up without inserting: an unknown hash counts as 0 peers and leaves no empty swarm
    // behind.
    const auto found = swarms_.find(infoHashHex);
    return found == swarms_.end() ? 0 : static_cast<int>(found->second.size());
}

bool LoopbackTracker::waitForPeers(const std::string& infoHashHex, int count, std::chrono::milliseconds timeout) const
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    // peerCount() takes the lock for each look only, so the tracker thread can record announces
    // during the sleep.
    while (peerCount(infoHashHex) < count) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

int LoopbackTracker::announceCount() const
{
    std::lock_guard lock(mutex_);
    return announces_;
}

std::vector<std::string> LoopbackTracker::requestedPaths() const
{
    std::lock_guard lock(mutex_);
    return requestedPaths_;
}

void LoopbackTracker::setFailsAnnounces(bool fails)
{
    std::lock_guard lock(mutex_);
    // Holds from the next request on. While set, announces change neither the swarms nor the
    // announce count, and peers known before stay listed.
    failsAnnounces_ = fails;
}

void LoopbackTracker::forgetPeersExcept(int port)
{
    std::lock_guard lock(mutex_);
    // Goes through every swarm and compares the port alone. A dropped peer is listed again as soon
    // as it announces.
    for (auto& [hash, peers] : swarms_)
        peers.erase(
            std::remove_if(peers.begin(), peers.end(), [&](const Peer& p) { return p.port != port; }), peers.end());
}

void LoopbackTracker::run()
{
    for (;;) {
        pollfd fds[2] = { { listenFd_, POLLIN, 0 }, { wakePipe_[0], POLLIN, 0 } };
        if (::poll(fds, 2, -1) < 0)
            continue;
        // Checked before the listening socket, so waiting clients cannot delay the shutdown.
        if (fds[1].revents)
            return;
        if (fds[0].revents & POLLIN) {
            const int client = ::accept(listenFd_, nullptr, nullptr);
            if (client >= 0) {
                serve(client);
                ::close(client);
            }
        }
    }
}

void LoopbackTracker::serve(int client)
{
    std::string request;
    char buffer[4096];
    // The headers may arrive in pieces, so the whole request is searched for the blank line after
    // each read; the size bound stops a client that never sends one.
    while (request.find("\r\n\r\n") == std::string::npos && request.size() < 65536) {
        pollfd fd { client, POLLIN, 0 };
        // The two seconds apply to each wait, not to the whole request. As clients are served one
        // by one, a silent one holds up the others for that long.
        if (::poll(&fd, 1, 2000) <= 0)
            return;
        const ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
        if (n <= 0)
            return;
        request.append(buffer, static_cast<std::size_t>(n));
    }
    const auto firstSpace = request.find(' ');
    const auto secondSpace = request.find(' ', firstSpace + 1);
    if (firstSpace == std::string::npos || secondSpace == std::string::npos)
        return;
    // The target lies between the first two spaces: "GET /announce?port=5 HTTP/1.1" gives
    // "/announce?port=5".
    const std::string target = request.substr(firstSpace + 1, secondSpace - firstSpace - 1);

    sockaddr_in remote {};
    socklen_t length = sizeof remote;
    ::getpeername(client, reinterpret_cast<sockaddr*>(&remote), &length);
    // The four raw bytes are already in network order, just as the compact peer list needs them.
    const std::string remoteAddress(reinterpret_cast<const char*>(&remote.sin_addr.s_addr), 4);

    const std::string body = handleAnnounce(target, remoteAddress);
    sendAll(client,
        "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nConnection: close\r\nContent-Length: "
            + std::to_string(body.size()) + "\r\n\r\n" + body);
}

std::string LoopbackTracker::handleAnnounce(const std::string& target, const std::string& remoteAddress)
{
    {
        // The lock ends with this block, because the mutex is taken again further down in the same
        // call. The path is noted first, so refused requests show in requestedPaths() too.
        std::lock_guard lock(mutex_);
        requestedPaths_.push_back(target.substr(0, target.find('?')));
        if (failsAnnounces_)
            return "d14:failure reason12:tracker dead";
    }
    // A prefix test, as the target still carries its query string.
    if (target.rfind("/announce", 0) != 0)
        return "d14:failure reason9:not founde";
    auto query = queryOf(target);
    // A missing parameter reads as an empty string, so it gives a hash of length 0 or a port of 0
    // and is turned away below. A valid hash is 20 bytes, or 40 hex digits.
    const std::string hash = hexOf(query["info_hash"]);
    const int port = std::atoi(query["port"].c_str());
    if (hash.size() != 40 || port <= 0)
        return "d14:failure reason13:bad announcee";

    std::lock_guard lock(mutex_);
    ++announces_;
    auto& peers = swarms_[hash];
    // Removes the announcer's earlier entry, so announcing again refreshes it without a duplicate,
    // and a "stopped" event leaves it removed.
    peers.erase(std::remove_if(peers.begin(), peers.end(),
                    [&](const Peer& p) { return p.address == remoteAddress && p.port == port; }),
        peers.end());
    std::string compact;
    if (query["event"] != "stopped") {
        // Copied before the announcer is added below, so it never receives its own address. The
        // latest announcers come first.
        std::vector<Peer> others = peers;
        std::sort(others.begin(), others.end(), [](const Peer& a, const Peer& b) { return a.seen > b.seen; });
        for (const Peer& p : others) {
            compact += p.address;
            // Each peer takes 6 bytes, the address and then the port with its high byte first:
            // port 6881 is 0x1AE1 and is sent as 1A E1.
            compact.push_back(static_cast<char>((p.port >> 8) & 0xFF));
            compact.push_back(static_cast<char>(p.port & 0xFF));
        }
        peers.push_back(Peer { remoteAddress, port, std::chrono::steady_clock::now() });
    }
    // The keys stand in sorted order, as bencoding requires. Both peer totals are fixed at 0
    // whatever the swarm holds; only the peer list reflects it.
    return "d8:completei0e10:incompletei0e8:intervali1800e5:peers" + bencodedString(compact) + "e";
}

} // namespace vx::test
