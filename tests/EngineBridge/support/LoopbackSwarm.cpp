/*
 * Builds torrents over generated payloads and seeds them from plain libtorrent sessions bound to
 * loopback addresses. A spec becomes payload files, then a .torrent file, then a MadeTorrent that
 * the seeder and the resume-data helper both take as input. Each of these adds the torrent to a
 * session and polls until libtorrent reports it as seeding, throwing if that does not happen in
 * time. The payload must therefore be complete under payloadRoot before a torrent is seeded.
 */
#include "LoopbackSwarm.h"

#include <libtorrent/alert_types.hpp>
#include <libtorrent/bencode.hpp>
#include <libtorrent/create_torrent.hpp>
#include <libtorrent/magnet_uri.hpp>
#include <libtorrent/peer_class.hpp>
#include <libtorrent/read_resume_data.hpp>
#include <libtorrent/torrent_status.hpp>
#include <libtorrent/write_resume_data.hpp>

#include <fstream>
#include <functional>
#include <random>
#include <stdexcept>
#include <thread>

namespace vx::test {

namespace fs = std::filesystem;

namespace {

    std::string hex(const char* bytes, std::size_t size)
    {
        static constexpr char digits[] = "0123456789abcdef";
        std::string out;
        for (std::size_t i = 0; i < size; ++i) {
            // Plain char may be signed, and a negative value would index outside the digits. The
            // byte 0x9C gives '9' from its high half, then 'c' from its low half.
            const auto c = static_cast<unsigned char>(bytes[i]);
            out.push_back(digits[c >> 4]);
            out.push_back(digits[c & 0x0F]);
        }
        return out;
    }

} // namespace

lt::settings_pack loopbackSettings()
{
    lt::settings_pack pack;
    // Port 0 lets the system pick a free port, so several sessions can run side by side;
    // listenPort() tells which one was taken.
    pack.set_str(lt::settings_pack::listen_interfaces, "127.0.0.1:0");
    pack.set_bool(lt::settings_pack::enable_dht, false);
    pack.set_bool(lt::settings_pack::enable_lsd, false);
    pack.set_bool(lt::settings_pack::enable_upnp, false);
    pack.set_bool(lt::settings_pack::enable_natpmp, false);
    pack.set_int(lt::settings_pack::alert_mask, lt::alert_category::error | lt::alert_category::status);
    return pack;
}

void writePayloadFile(const fs::path& path, std::int64_t size, const std::string& seed)
{
    fs::create_directories(path.parent_path());
    // The same seed string gives the same bytes on every run, so the info-hash made from them is
    // repeatable too.
    std::seed_seq seq(seed.begin(), seed.end());
    std::mt19937_64 random(seq);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    std::vector<std::uint64_t> block(8192);
    std::int64_t left = size;
    while (left > 0) {
        for (auto& word : block)
            word = random();
        // The last block is cut to what is left: 200,000 bytes are written as three blocks of
        // 65,536 and one of 3,392. A size of 0 leaves an empty file.
        const auto chunk = std::min<std::int64_t>(left, static_cast<std::int64_t>(block.size() * 8));
        out.write(reinterpret_cast<const char*>(block.data()), chunk);
        left -= chunk;
    }
}

bool filesEqual(const fs::path& a, const fs::path& b)
{
    std::ifstream fa(a, std::ios::binary);
    std::ifstream fb(b, std::ios::binary);
    if (!fa || !fb)
        return false;
    std::vector<char> ba(1 << 16), bb(1 << 16);
    for (;;) {
        fa.read(ba.data(), static_cast<std::streamsize>(ba.size()));
        fb.read(bb.data(), static_cast<std::streamsize>(bb.size()));
        // Different counts mean different lengths, and checking this first keeps the comparison
        // below within bytes that were really read.
        if (fa.gcount() != fb.gcount())
            return false;
        if (!std::equal(ba.begin(), ba.begin() + fa.gcount(), bb.begin()))
            return false;
        // A short or empty read ends the loop, and the files are equal only if both stopped at
        // their end and not on a read error. When the length is an exact multiple of the buffer,
        // one more round reads 0 bytes and ends here.
        if (fa.gcount() == 0 || !fa)
            return fa.eof() && fb.eof();
    }
}

MadeTorrent makeTorrent(const fs::path& workDir, const TorrentSpec& spec)
{
    const fs::path payloadRoot = workDir / ("payload-" + spec.name);
    if (spec.singleFile) {
        // Only the size of the first entry counts here, as the file takes the torrent's name; at()
        // throws if the spec lists no files.
        writePayloadFile(payloadRoot / spec.name, spec.files.at(0).second, spec.name);
    } else {
        for (const auto& [relative, size] : spec.files)
            writePayloadFile(payloadRoot / spec.name / relative, size, spec.name + "/" + relative);
    }
    return makeTorrentOverFiles(workDir, payloadRoot / spec.name, spec);
}

MadeTorrent makeTorrentOverFiles(const fs::path& workDir, const fs::path& payload, const TorrentSpec& spec)
{
    MadeTorrent made;
    made.name = payload.filename().string();
    // The parent folder is the save folder, because the paths inside the torrent begin with the
    // payload's own name.
    made.payloadRoot = payload.parent_path();

    lt::file_storage storage;
    lt::add_files(storage, payload.string());
    // With no flag set, libtorrent makes a hybrid torrent carrying both v1 and v2 hashes.
    lt::create_flags_t flags = {};
    if (spec.layout == TorrentLayout::v1)
        flags |= lt::create_torrent::v1_only;
    else if (spec.layout == TorrentLayout::v2)
        flags |= lt::create_torrent::v2_only;
    lt::create_torrent creator(storage, spec.pieceSize, flags);
    for (std::size_t index = 0; index < spec.trackers.size(); ++index)
        creator.add_tracker(spec.trackers[index], spec.tierPerTracker ? int(index) : 0);
    creator.set_priv(spec.isPrivate);
    // Reads the payload from disk, so the files must be final by now, and the hashes must be set
    // before generate() is called.
    lt::set_piece_hashes(creator, made.payloadRoot.string());

    std::vector<char> bytes;
    lt::bencode(std::back_inserter(bytes), creator.generate());
    made.torrentFile = workDir / (made.name + ".torrent");
    std::ofstream(made.torrentFile, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));

    // Parsed back from the written file, so the info-hashes below belong to exactly what a reader
    // of that file gets.
    made.info = std::make_shared<lt::torrent_info>(made.torrentFile.string());
    const lt::info_hash_t hashes = made.info->info_hashes();
    if (hashes.has_v1())
        made.v1Hex = hex(hashes.v1.data(), 20);
    if (hashes.has_v2()) {
        // 20 of the 32 bytes of the v2 hash, 40 hex digits, which is the length trackers and peers
        // use for it.
        made.v2TruncatedHex = hex(hashes.v2.data(), 20);
        made.v2FullHex = hex(hashes.v2.data(), 32);
    }
    // The v2 hash wins when there is one, so a hybrid torrent goes by its truncated v2 hash and
    // only a v1 torrent by its v1 hash.
    made.nativeId = made.v2TruncatedHex.empty() ? made.v1Hex : made.v2TruncatedHex;
    return made;
}

std::string MadeTorrent::magnetLink() const
{
    return lt::make_magnet_uri(*info);
}

std::vector<std::string> MadeTorrent::realFiles() const
{
    std::vector<std::string> paths;
    const lt::file_storage& files = info->files();
    for (const lt::file_index_t index : files.file_range()) {
        // Pad files only align pieces and have no file on disk to look for.
        if (!files.pad_file_at(index))
            paths.push_back(files.file_path(index));
    }
    return paths;
}

LoopbackSeeder::LoopbackSeeder()
    : LoopbackSeeder(loopbackSettings())
{
}

LoopbackSeeder LoopbackSeeder::onLoopbackIPv6()
{
    lt::settings_pack settings = loopbackSettings();
    settings.set_str(lt::settings_pack::listen_interfaces, "[::1]:0");
    return LoopbackSeeder(settings);
}

LoopbackSeeder::LoopbackSeeder(const lt::settings_pack& settings)
    : session_(settings)
{
}

int LoopbackSeeder::listenPort() const
{
    return session_.listen_port();
}

lt::torrent_handle LoopbackSeeder::seed(const MadeTorrent& torrent)
{
    lt::add_torrent_params params;
    // The session needs a torrent_info it may change, while the one in MadeTorrent is const and
    // shared, so it gets a copy.
    params.ti = std::make_shared<lt::torrent_info>(*torrent.info);
    params.save_path = torrent.payloadRoot.string();
    // Both flags are set by default; without clearing them the torrent would wait for a resume
    // call or for libtorrent's queue.
    params.flags &= ~(lt::torrent_flags::paused | lt::torrent_flags::auto_managed);
    lt::torrent_handle handle = session_.add_torrent(params);
    if (!pollUntil([&] { return handle.status().is_seeding; }))
        throw std::runtime_error("seeder did not reach seeding for " + torrent.name);
    return handle;
}

int LoopbackSeeder::quotaTickMilliseconds(int bytesPerSecond)
{
    // Without a cap the interval is read from a fresh settings pack, so lifting a cap also undoes
    // the short tick.
    return bytesPerSecond > 0 ? kCappedTickMilliseconds : lt::settings_pack().get_int(lt::settings_pack::tick_interval);
}

void LoopbackSeeder::setUploadRateLimit(int bytesPerSecond)
{
    lt::settings_pack pack;
    pack.set_int(lt::settings_pack::upload_rate_limit, bytesPerSecond);
    pack.set_int(lt::settings_pack::tick_interval, quotaTickMilliseconds(bytesPerSecond));
    session_.apply_settings(pack);
    // Peers on 127.0.0.1 are in libtorrent's local class, which the global
    // limit leaves out.
    lt::peer_class_info local = session_.get_peer_class(lt::session::local_peer_class_id);
    // Only this field of the class as read back is changed, so its other settings survive.
    local.upload_limit = bytesPerSecond;
    session_.set_peer_class(lt::session::local_peer_class_id, local);
}

lt::torrent_handle LoopbackSeeder::seedWithCorruptedPiece(
    const MadeTorrent& torrent, int piece, const fs::path& copyRoot)
{
    fs::create_directories(copyRoot);
    // Overwriting restores intact bytes first; otherwise a second call on the same folder would
    // invert the piece back to its right content.
    fs::copy(torrent.payloadRoot, copyRoot, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    const lt::file_storage& files = torrent.info->files();
    const lt::piece_index_t index { piece };
    // A piece can span several files. With 64 KiB pieces and no padding, piece 3 of a 200,000-byte
    // file followed by another takes the file's last 3,392 bytes and the next file's first 62,144.
    for (const lt::file_slice& slice : torrent.info->map_block(index, 0, torrent.info->piece_size(index))) {
        if (files.pad_file_at(slice.file_index))
            continue;
        // Opening for both reading and writing keeps the rest of the file; opening for writing
        // alone would empty it.
        std::fstream file(
            files.file_path(slice.file_index, copyRoot.string()), std::ios::binary | std::ios::in | std::ios::out);
        std::vector<char> bytes(static_cast<std::size_t>(slice.size));
        file.seekg(slice.offset);
        file.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        for (char& byte : bytes)
            byte = static_cast<char>(~byte);
        // The read moved the position past the slice, and a file stream also needs a seek between
        // reading and writing.
        file.seekp(slice.offset);
        file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    // Resume data of the intact payload: libtorrent trusts its piece list and
    // never hashes the copy (seed mode would, on the first request).
    lt::add_torrent_params params = lt::read_resume_data(resumeDataForCompletePayload(torrent, torrent.payloadRoot));
    // The resume data was made over the intact payload, so it has to be pointed at the altered
    // copy before it is added.
    params.save_path = copyRoot.string();
    params.flags &= ~(lt::torrent_flags::paused | lt::torrent_flags::auto_managed);
    lt::torrent_handle handle = session_.add_torrent(params);
    if (!pollUntil([&] { return handle.status().is_seeding; }))
        throw std::runtime_error("corrupted seeder did not reach seeding for " + torrent.name);
    return handle;
}

std::vector<char> resumeDataForCompletePayload(const MadeTorrent& torrent, const fs::path& savePath)
{
    lt::settings_pack pack = loopbackSettings();
    // The alert that carries the resume data is in the storage category, which loopbackSettings()
    // leaves out.
    pack.set_int(lt::settings_pack::alert_mask,
        lt::alert_category::error | lt::alert_category::storage | lt::alert_category::status);
    lt::session session(pack);
    lt::add_torrent_params params;
    auto info = std::make_shared<lt::torrent_info>(*torrent.info);
    info->clear_trackers(); // it only checks the files; it must not join the swarm
    params.ti = std::move(info);
    params.save_path = savePath.string();
    params.flags &= ~(lt::torrent_flags::paused | lt::torrent_flags::auto_managed);
    lt::torrent_handle handle = session.add_torrent(params);
    if (!pollUntil([&] { return handle.status().is_seeding; }))
        throw std::runtime_error("resume data: payload did not check complete");
    // Puts the metadata into the resume data, so it can be added later without the .torrent file.
    handle.save_resume_data(lt::torrent_handle::save_info_dict);
    std::vector<char> data;
    pollUntil([&] {
        session.wait_for_alert(std::chrono::milliseconds(100));
        std::vector<lt::alert*> alerts;
        session.pop_alerts(&alerts);
        for (lt::alert* alert : alerts) {
            // Serialized at once, because the alert pointers are valid only until the next
            // pop_alerts call.
            if (const auto* saved = lt::alert_cast<lt::save_resume_data_alert>(alert))
                data = lt::write_resume_data_buf(saved->params);
        }
        return !data.empty();
    });
    // Still empty if no resume data came before the time-out; only an incomplete payload throws.
    return data;
}

bool pollUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        // Asks once more after the deadline, so a condition that came true in the meantime still
        // counts. The condition is thus tested at least once, even with a zero time-out.
        if (std::chrono::steady_clock::now() > deadline)
            return done();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

} // namespace vx::test
