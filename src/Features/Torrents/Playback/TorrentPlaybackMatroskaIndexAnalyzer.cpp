/*
 * Runs the Matroska index walk away from the caller's thread and translates its result into the
 * playback types. analyze() copies the path, size and verified ranges into a work item, waits for
 * it on the analyzer's serial queue, then maps status and ranges through the helpers below. A
 * missing result or a cancellation becomes `unavailable`, so neither passes for a final answer.
 */
#include "Features/Torrents/Playback/TorrentPlaybackMatroskaIndexAnalyzer.h"

#include "Features/Torrents/Playback/Parsers/MatroskaIndexWalk.h"
#include "Shared/Concurrency/Core/SerialQueue.h"
#include "Shared/Concurrency/QueueAwait.h"

#include <QFile>

namespace vx {

namespace Index = TorrentPlaybackMatroskaIndex;

namespace {

    // `unsupported` leaves the switch and shares the last return, so a value outside the enum also
    // ends as `unsupported`.
    TorrentPlaybackMatroskaIndexStatus statusOf(Index::IndexStatus status)
    {
        switch (status) {
        case Index::IndexStatus::analyzed:
            return TorrentPlaybackMatroskaIndexStatus::analyzed;
        case Index::IndexStatus::needsIndexBytes:
            return TorrentPlaybackMatroskaIndexStatus::needsIndexBytes;
        case Index::IndexStatus::unavailable:
            return TorrentPlaybackMatroskaIndexStatus::unavailable;
        case Index::IndexStatus::unsupported:
            break;
        }
        return TorrentPlaybackMatroskaIndexStatus::unsupported;
    }

    // Both lists are copied whatever the status is. The rule that each list comes with one status
    // only must therefore already hold in the walk's result.
    TorrentPlaybackMatroskaIndexAnalysis analysisOf(const Index::IndexResult& result)
    {
        TorrentPlaybackMatroskaIndexAnalysis analysis;
        analysis.status = statusOf(result.status);
        for (const Index::TimeRange& range : result.playableRanges)
            analysis.playableRanges.append({ range.start, range.end });
        for (const Index::ByteRange& range : result.neededRanges)
            analysis.neededRanges.append({ range.start, range.end });
        return analysis;
    }

} // namespace

QString toString(TorrentPlaybackMatroskaIndexStatus status)
{
    switch (status) {
    case TorrentPlaybackMatroskaIndexStatus::analyzed:
        return QStringLiteral("analyzed");
    case TorrentPlaybackMatroskaIndexStatus::needsIndexBytes:
        return QStringLiteral("needsIndexBytes");
    case TorrentPlaybackMatroskaIndexStatus::unavailable:
        return QStringLiteral("unavailable");
    case TorrentPlaybackMatroskaIndexStatus::unsupported:
        break;
    }
    return QStringLiteral("unsupported");
}

TorrentPlaybackMatroskaIndexAnalyzer::TorrentPlaybackMatroskaIndexAnalyzer(QString filePath, qint64 fileSize)
    : filePath_(std::move(filePath))
    , fileSize_(fileSize)
    , queue_(std::make_shared<SerialQueue>("com.vendrel.playback.matroska-index"))
{
}

TorrentPlaybackMatroskaIndexAnalyzer::~TorrentPlaybackMatroskaIndexAnalyzer() = default;

QCoro::Task<TorrentPlaybackMatroskaIndexAnalysis> TorrentPlaybackMatroskaIndexAnalyzer::analyze(
    QList<TorrentStreamByteRange> verifiedRanges, CancellationToken cancellation)
{
    std::vector<Index::ByteRange> ranges;
    ranges.reserve(std::size_t(verifiedRanges.size()));
    for (const TorrentStreamByteRange& range : verifiedRanges)
        ranges.push_back({ range.start, range.end });

    // The work holds values only: the analyzer may be gone when it runs.
    std::shared_ptr<SerialQueue> queue = queue_;
    // The members are read here, before the co_await, because `this` may be gone once the
    // coroutine resumes.
    const std::string path = QFile::encodeName(filePath_).toStdString();
    const std::int64_t size = fileSize_;
    std::stop_token stop = cancellation.stopToken();
    auto work = [path, size, ranges = std::move(ranges), stop] {
        // The opener refers to the work item's own copy of the path and the span to its own copy
        // of the ranges, so both are valid only while this call runs.
        const Index::ByteSourceOpener open
            = [&path]() -> std::unique_ptr<Index::ByteSource> { return Index::FileByteSource::open(path); };
        return Index::analyzeIndex(open, size, std::span<const Index::ByteRange>(ranges), stop);
    };
    std::optional<Index::IndexResult> result = co_await runOn(*queue, work, cancellation);
    // The token is tested again because cancellation can come after the walk has finished; a
    // complete result is then dropped too.
    if (!result || cancellation.isCancelled()) {
        TorrentPlaybackMatroskaIndexAnalysis unavailable;
        // Has to be set: the default status is `analyzed`, which with empty lists would say for
        // good that nothing is playable yet.
        unavailable.status = TorrentPlaybackMatroskaIndexStatus::unavailable;
        co_return unavailable;
    }
    co_return analysisOf(*result);
}

} // namespace vx
