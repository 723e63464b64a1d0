#pragma once

#include "Features/Torrents/Playback/TorrentPlaybackVerifiedRangeSource.h"

#include <QString>
#include <QtGlobal>

#include <QCoro/QCoroTask>

#include <chrono>

namespace vx {

// Whether a media file may reach a demuxer in this process. Demuxers read a
// Matroska file's Chapters and Tags by recursion on their own thread's stack,
// and the format lets those nest without end: one nested thousands deep ends
// the whole client. A file whose Chapters or Tags nest deeper than any real
// file does (or that cannot be read to tell) is refused; anything that is not
// Matroska passes.

// Over verified bytes: reads the file's head, then the Chapters and Tags a
// demuxer would parse before the media, each through `source` (which waits
// for them and asks the engine for them first). False for a file to refuse.
// Throws what the source throws: TimedOutWaitingForData once `deadline`
// passes, a file error, TorrentPlaybackCancelled.
QCoro::Task<bool> demuxerMayRead(TorrentPlaybackVerifiedRangeSource& source, qint64 fileSize,
    std::chrono::steady_clock::time_point deadline, CancellationToken cancellation = {});

} // namespace vx
