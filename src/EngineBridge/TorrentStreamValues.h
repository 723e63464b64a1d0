#pragma once

#include <cstdint>
#include <string>

namespace vx::bridge {

// In a namespace of their own: the task model has value types of the same
// names, and the engine client converts between the two.

// The file of a torrent chosen for streaming.
struct TorrentStreamFileDescriptor {
    std::int64_t fileIndex = -1; // libtorrent's index; -1 = none
    std::string relativePath; // inside the torrent
    std::string absolutePath; // save folder joined with the relative path
    std::int64_t size = 0;

    friend bool operator==(const TorrentStreamFileDescriptor&, const TorrentStreamFileDescriptor&) = default;
};

// A downloaded byte range of the streaming file, as file offsets.
struct TorrentStreamByteRange {
    std::int64_t start = 0;
    std::int64_t end = 0; // one past the last byte

    friend bool operator==(const TorrentStreamByteRange&, const TorrentStreamByteRange&) = default;
};

} // namespace vx::bridge
