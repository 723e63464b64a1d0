#pragma once

#include <QString>

namespace vx {

// The file of a torrent that is to be streamed, as the engine reports it.
struct TorrentStreamFileDescriptor {
    qint64 fileIndex = -1;
    QString relativePath;
    QString absolutePath;
    qint64 size = 0;
    friend bool operator==(const TorrentStreamFileDescriptor&, const TorrentStreamFileDescriptor&) = default;
};

// One downloaded byte range of a streamed file: [start, end), a whole file
// being 0 to its size.
struct TorrentStreamByteRange {
    qint64 start = 0;
    qint64 end = 0;
    friend bool operator==(const TorrentStreamByteRange&, const TorrentStreamByteRange&) = default;
};

} // namespace vx
