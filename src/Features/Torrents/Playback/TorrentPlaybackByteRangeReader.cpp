#include "Features/Torrents/Playback/TorrentPlaybackByteRangeReader.h"

#include "Features/Torrents/Playback/TorrentPlaybackFailure.h"

namespace vx {

struct TorrentPlaybackByteRangeReader::Wake {
    CancellationSource source;
};

TorrentPlaybackByteRangeReader::TorrentPlaybackByteRangeReader(TorrentStreamFileDescriptor descriptor,
    TorrentEngineClient& engine, TorrentTaskID taskID, TorrentPlaybackReadConfiguration configuration,
    TorrentPlaybackReaderTimings timings, QObject* parent)
    : QObject(parent)
    , descriptor_(std::move(descriptor))
    , engine_(engine)
    , taskID_(std::move(taskID))
    , configuration_(configuration)
    , timings_(timings)
{
}

TorrentPlaybackByteRangeReader::~TorrentPlaybackByteRangeReader() = default;

QCoro::Task<QUuid> TorrentPlaybackByteRangeReader::beginRequest(
    qint64, qint64, std::optional<qint64>, CancellationToken)
{
    throw TorrentPlaybackException(TorrentPlaybackError::PrioritizationFailed);
    co_return QUuid();
}

QCoro::Task<QByteArray> TorrentPlaybackByteRangeReader::read(
    QUuid, qint64, qint64, std::optional<std::chrono::milliseconds>, CancellationToken)
{
    throw TorrentPlaybackCancelled();
    co_return QByteArray();
}

QCoro::Task<> TorrentPlaybackByteRangeReader::endRequest(QUuid, bool)
{
    co_return;
}

QCoro::Task<> TorrentPlaybackByteRangeReader::endAllRequests()
{
    co_return;
}

QCoro::Task<bool> TorrentPlaybackByteRangeReader::prefetch(
    QList<TorrentStreamByteRange>, std::chrono::milliseconds, CancellationToken)
{
    co_return false;
}

QCoro::Task<QByteArray> TorrentPlaybackByteRangeReader::readVerifiedRange(
    TorrentStreamByteRange, std::chrono::steady_clock::time_point, CancellationToken)
{
    throw TorrentPlaybackException(TorrentPlaybackError::TimedOutWaitingForData);
    co_return QByteArray();
}

QCoro::Task<QByteArray> TorrentPlaybackByteRangeReader::readLocalFile(QString, qint64, qint64)
{
    throw TorrentPlaybackException(TorrentPlaybackError::LocalFileUnavailable);
    co_return QByteArray();
}

} // namespace vx
