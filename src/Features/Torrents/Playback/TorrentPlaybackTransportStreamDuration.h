#pragma once

#include "Features/Torrents/Playback/Parsers/TransportStreamClock.h"
#include "Features/Torrents/Playback/TorrentPlaybackVerifiedRangeSource.h"
#include "Shared/Concurrency/Core/Cancellation.h"

#include <QCoro/QCoroTask>
#include <QtGlobal>

#include <chrono>
#include <optional>

namespace vx::TorrentPlaybackTransportStreamDuration {

// How long a transport stream (188-, 192- or 204-byte packets) runs, from
// the clock samples of its first and last 512 KiB, read through `source` so
// that only verified bytes count. Both reads share one deadline, `timeout`
// from now on the steady clock.
//
// Absent when the file gives no duration: a size below 1, a time-out that is
// not a positive finite number (both without any read), no packet sync, clock
// samples on several streams or with a discontinuity, an unsteady series, a
// damaged packet, or a result outside (0, 24 h]. When the head already rules
// the file out, the tail is not read.
//
// The source's failures pass through unchanged (TimedOutWaitingForData,
// InvalidByteRange, FileMissing, LocalFileUnavailable, std::system_error,
// TorrentPlaybackCancelled); cancellation is checked once more after the last
// read. `source` must outlive the returned task.
QCoro::Task<std::optional<double>> duration(TorrentPlaybackVerifiedRangeSource& source, qint64 fileSize,
    std::chrono::duration<double> timeout, CancellationToken cancellation = {});

} // namespace vx::TorrentPlaybackTransportStreamDuration
