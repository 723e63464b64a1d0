#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>
#include <variant>

namespace vx {

// A half-open byte range of a file: [start, endExclusive).
struct TorrentPlaybackHTTPByteRange {
    qint64 start = 0;
    qint64 endExclusive = 0;

    qint64 length() const { return endExclusive - start; }
    friend bool operator==(const TorrentPlaybackHTTPByteRange&, const TorrentPlaybackHTTPByteRange&) = default;
};

// What a GET asks of the file. Partial (206) whenever a Range field was given
// and accepted, even for the whole file; 200 without one.
struct TorrentPlaybackHTTPRangeResolution {
    TorrentPlaybackHTTPByteRange range;
    bool isPartial = false;

    friend bool operator==(const TorrentPlaybackHTTPRangeResolution&, const TorrentPlaybackHTTPRangeResolution&)
        = default;
};

enum class TorrentPlaybackHTTPRangeError {
    // Not one well-formed "bytes=" range of the forms start-end, start- or -length.
    Invalid,
    // Starts at or after the end of the file, or the file is empty.
    Unsatisfiable,
};

using TorrentPlaybackHTTPRangeResult = std::variant<TorrentPlaybackHTTPRangeResolution, TorrentPlaybackHTTPRangeError>;

// The range a Range field value (none: no such field) asks of a file of
// `fileSize` bytes. One range only; an end past the file is clamped to its
// last byte, a suffix longer than the file gives the whole file. Pure; any thread.
TorrentPlaybackHTTPRangeResult resolveHTTPByteRange(const std::optional<QString>& header, qint64 fileSize);

} // namespace vx
