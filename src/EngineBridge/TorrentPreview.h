#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vx {

// One file of a torrent as the bridge reports it, in previews and in status
// snapshots with file details.
//
// `fileIndex` is libtorrent's own index of the file. Lists of file priorities
// and renames handed to the bridge are indexed by it (one entry per file of
// the metadata, pad files included), so a caller maps an entry back to its
// position with `fileIndex`, never with its place in a filtered list.
struct TorrentPreviewFile {
    bool isSelected = true; // the file's priority is not 0; previews leave it true
    std::string path; // inside the torrent, "/"-separated, the torrent's folder first for multi-file torrents
    std::int64_t size = 0;
    std::int64_t downloadedBytes = 0; // bytes in completely downloaded pieces; 0 in previews
    std::int64_t fileIndex = -1;
    bool isPadFile = false; // alignment filler of v2 and hybrid torrents; never written to disk

    friend bool operator==(const TorrentPreviewFile&, const TorrentPreviewFile&) = default;
};

// What a `.torrent` file or a magnet link contains, with the swarm counts of a
// swarm preview (0 for a file preview).
struct TorrentPreview {
    std::string name;
    std::string infoHash; // native identifier: 40 lower-case hexadecimal digits
    std::vector<std::string> infoHashes; // version-1 hash, then the first 20 bytes of the version-2 hash
    std::int64_t fileCount = 0; // pad files included
    std::int64_t totalSize = 0;
    std::int64_t numPeers = 0;
    std::int64_t numSeeds = 0;
    std::vector<TorrentPreviewFile> files; // every file of the metadata in index order, pad files included

    friend bool operator==(const TorrentPreview&, const TorrentPreview&) = default;
};

} // namespace vx
