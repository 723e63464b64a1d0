#pragma once

#include "Features/Torrents/Model/TorrentStreamValues.h"
#include "Features/Torrents/Playback/TorrentPlaybackBufferedRange.h"
#include "Shared/Concurrency/Core/Cancellation.h"

#include <QList>
#include <QString>
#include <QtGlobal>

#include <QCoro/QCoroTask>

#include <memory>

namespace vx {

class SerialQueue;

enum class TorrentPlaybackMatroskaIndexStatus {
    // Final for the verified bytes given: `playableRanges` holds what they
    // support, possibly nothing (too few bytes yet, no Cues, one cue point).
    analyzed,
    // The index cannot be read until `neededRanges` are verified.
    needsIndexBytes,
    // The file cannot be opened or read, or the analysis was cancelled; the
    // same input may succeed later.
    unavailable,
    // Not a Matroska or WebM file this analysis can use.
    unsupported,
};
QString toString(TorrentPlaybackMatroskaIndexStatus status);

// The result of one analysis. Only `analyzed` carries playable ranges
// (ascending, disjoint, not touching, at most 50000); only `needsIndexBytes`
// carries needed ranges (1 … 8, at most 4 MiB together, ascending, none
// verified as a whole yet), ready for the session's prefetch.
struct TorrentPlaybackMatroskaIndexAnalysis {
    TorrentPlaybackMatroskaIndexStatus status = TorrentPlaybackMatroskaIndexStatus::analyzed;
    QList<TorrentPlaybackBufferedRange> playableRanges;
    QList<TorrentStreamByteRange> neededRanges;
};

// Works out, from verified bytes only, which time ranges of a partly
// downloaded Matroska or WebM file can be played and which index bytes to
// fetch first. One per playback session of such a file on the libVLC path.
//
// Each analysis runs on the analyzer's own serial queue
// ("com.vendrel.playback.matroska-index"), so calls run one after another and
// the file is never read on the caller's thread. Nothing is kept between
// analyses: each one takes a fresh snapshot of the ranges given, opens the
// file, reads its index again and closes it.
class TorrentPlaybackMatroskaIndexAnalyzer {
public:
    TorrentPlaybackMatroskaIndexAnalyzer(QString filePath, qint64 fileSize);
    virtual ~TorrentPlaybackMatroskaIndexAnalyzer();

    // The media file on disk and its full size.
    const QString& filePath() const { return filePath_; }
    qint64 fileSize() const { return fileSize_; }

    // One analysis over the ranges the engine reports verified for the file
    // (end excluded, any order, overlaps allowed). Never throws. Cancellation
    // is observed before every read and header decode; a cancelled analysis
    // is `unavailable`. Must be awaited on a thread with a Qt event loop.
    virtual QCoro::Task<TorrentPlaybackMatroskaIndexAnalysis> analyze(
        QList<TorrentStreamByteRange> verifiedRanges, CancellationToken cancellation = {});

private:
    QString filePath_;
    qint64 fileSize_ = 0;
    // Shared with running analyses so that the queue outlives their waits.
    std::shared_ptr<SerialQueue> queue_;
};

} // namespace vx
