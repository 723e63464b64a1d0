#pragma once

#include "Features/Torrents/Model/TorrentStreamValues.h"
#include "Shared/Concurrency/Core/Cancellation.h"

#include <QByteArray>
#include <QCoro/QCoroTask>

#include <chrono>

namespace vx {

// Whatever hands out whole byte ranges of a streamed file once every byte of
// them was downloaded and checked against its piece hash. The byte-range
// reader is the one real source; the transport-stream duration probe reads
// through this so it can be driven by a plain buffer too.
class TorrentPlaybackVerifiedRangeSource {
public:
    virtual ~TorrentPlaybackVerifiedRangeSource() = default;

    // Exactly range.end - range.start bytes from range.start. Throws
    // TorrentPlaybackException (TimedOutWaitingForData when `deadline` passes
    // first, InvalidByteRange, FileMissing, LocalFileUnavailable), a
    // std::system_error for other file errors, and TorrentPlaybackCancelled
    // once `cancellation` is cancelled (checked after every wait).
    virtual QCoro::Task<QByteArray> readVerifiedRange(
        TorrentStreamByteRange range, std::chrono::steady_clock::time_point deadline, CancellationToken cancellation)
        = 0;
};

} // namespace vx
