#pragma once

#include <libtorrent/add_torrent_params.hpp>
#include <libtorrent/session.hpp>
#include <libtorrent/settings_pack.hpp>
#include <libtorrent/torrent_handle.hpp>
#include <libtorrent/torrent_info.hpp>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vx::test {

// Settings of every plain libtorrent session a test or benchmark creates:
// 127.0.0.1 only, no DHT, local discovery, UPnP or NAT-PMP.
lt::settings_pack loopbackSettings();

enum class TorrentLayout { v1, v2, hybrid };

struct TorrentSpec {
    std::string name; // the torrent's name: the file for a single-file torrent, the folder otherwise
    // Files inside the torrent's folder with their sizes. One entry named like
    // the torrent with `singleFile` set makes a single-file torrent.
    std::vector<std::pair<std::string, std::int64_t>> files = {};
    bool singleFile = false;
    TorrentLayout layout = TorrentLayout::hybrid;
    bool isPrivate = false;
    std::vector<std::string> trackers = {};
    int pieceSize = 64 * 1024;
    // Each tracker in a tier of its own (its index), instead of all in tier 0.
    bool tierPerTracker = false;
};

// A torrent made with lt::create_torrent over a freshly written payload whose
// bytes depend on the torrent's name, so every test gets its own info-hash.
struct MadeTorrent {
    std::filesystem::path torrentFile;
    std::filesystem::path payloadRoot; // the save folder of a complete copy
    std::string name;
    std::shared_ptr<const lt::torrent_info> info;
    std::string v1Hex; // empty for v2-only
    std::string v2TruncatedHex; // empty for v1-only
    std::string v2FullHex;
    std::string nativeId; // what the bridge registers
    std::string magnetLink() const; // with the torrent's trackers
    std::vector<std::string> realFiles() const; // paths inside the save folder, pad files left out
};

MadeTorrent makeTorrent(const std::filesystem::path& workDir, const TorrentSpec& spec);
// A torrent made over files already in place: `payload` (a file, or a folder
// for a multi-file torrent) is the torrent's content and its folder the save
// folder of the complete copy. Of `spec`, name and files are not used.
MadeTorrent makeTorrentOverFiles(
    const std::filesystem::path& workDir, const std::filesystem::path& payload, const TorrentSpec& spec);

// Writes `size` pseudo-random bytes that depend on `seed`.
void writePayloadFile(const std::filesystem::path& path, std::int64_t size, const std::string& seed);
bool filesEqual(const std::filesystem::path& a, const std::filesystem::path& b);

// A plain libtorrent session on 127.0.0.1 that seeds complete payloads.
class LoopbackSeeder {
public:
    LoopbackSeeder();
    explicit LoopbackSeeder(const lt::settings_pack& settings);
    // Listening on ::1 instead: libtorrent connects to one peer per address,
    // so a second seeder beside one on 127.0.0.1 needs an address of its own.
    static LoopbackSeeder onLoopbackIPv6();
    lt::session& session() { return session_; }
    int listenPort() const;

    // Adds the torrent over its complete payload and waits until it seeds.
    lt::torrent_handle seed(const MadeTorrent& torrent);
    // Seeds a copy of the payload, made in `copyRoot`, whose piece `piece` has
    // every byte inverted, taken as complete without a check: peers get that
    // piece wrong and fail its hash.
    lt::torrent_handle seedWithCorruptedPiece(
        const MadeTorrent& torrent, int piece, const std::filesystem::path& copyRoot);
    // Caps what the seeder sends, to loopback peers too; 0 lifts the cap.
    //
    // Under a cap libtorrent hands out upload quota only on its tick, and a
    // session with no write waiting banks none, so each write of the
    // handshake (encryption keys, handshake, bitfield and unchoke, the first
    // blocks) waits for the next tick: with the default 500 ms tick a new
    // peer's first byte comes 1.5-2 s late, where a link of the capped speed
    // carries those few hundred bytes at once. A capped seeder ticks every
    // kCappedTickMilliseconds instead, which keeps the cap over time.
    void setUploadRateLimit(int bytesPerSecond);
    // The tick interval setUploadRateLimit gives the session for that cap.
    static int quotaTickMilliseconds(int bytesPerSecond);
    static constexpr int kCappedTickMilliseconds = 20;

private:
    lt::session session_;
};

// Resume data of a complete payload as libtorrent writes it (metadata
// included), made by checking the files in a private session.
std::vector<char> resumeDataForCompletePayload(const MadeTorrent& torrent, const std::filesystem::path& savePath);

// Polls until `done` holds; false at the time-out.
bool pollUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout = std::chrono::seconds(30));

} // namespace vx::test
