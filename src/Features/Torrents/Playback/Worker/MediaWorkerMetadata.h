#pragma once

#include "MediaWorker/Protocol/MediaWorkerProtocol.h"
#include "Shared/Concurrency/Core/Cancellation.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QImage>
#include <QObject>
#include <QTimer>
#include <QUrl>

#include <chrono>
#include <memory>
#include <optional>

namespace vx {

class MediaWorkerProcess;

// What the system player read of one media: its duration and a still.
struct MediaWorkerMediaReading {
    std::optional<double> duration;
    std::optional<QImage> still;
};

// Durations and stills of media, read in a media worker of their own (not a
// player's): libVLC's parse for a duration, Qt's player for a duration and a
// still. The worker starts with the first request and ends after a while
// without one; one that dies, or does not answer within a request's time-out
// and a grace after it, is ended, every request it held gets nothing, and the
// next request starts a fresh one. Main thread only.
class MediaWorkerMetadata final : public QObject {
public:
    // How long an idle worker is kept.
    static constexpr std::chrono::milliseconds idleLimit { 30000 };
    // What a worker may take beyond a request's own time-out.
    static constexpr std::chrono::milliseconds answerGrace { 10000 };

    static MediaWorkerMetadata& shared();

    MediaWorkerMetadata();
    ~MediaWorkerMetadata() override;

    // libVLC's length of the media at `location`; none when it finds none.
    QCoro::Task<std::optional<double>> probeDuration(QUrl location, std::chrono::milliseconds timeout);
    // The system player's reading of the media at `location`, the still
    // fitted into `thumbnailSide` pixels square. A cancellation ends the
    // worker's reading and gives nothing.
    QCoro::Task<MediaWorkerMediaReading> read(
        QUrl location, std::chrono::milliseconds timeout, int thumbnailSide, CancellationToken cancellation = {});

    // The worker's process id while one runs, for tests; 0 without one.
    qint64 workerPid() const;

private:
    struct Pending;
    std::shared_ptr<Pending> begin(std::chrono::milliseconds timeout);
    QCoro::Task<> wait(std::shared_ptr<Pending> pending);
    bool ensureWorker();
    void handleEvent(const mediaworker::Event& event);
    void finishAll();
    void settle(std::uint64_t request);
    void scheduleIdleEnd();

    std::unique_ptr<MediaWorkerProcess> worker_;
    QHash<std::uint64_t, std::shared_ptr<Pending>> pending_;
    std::uint64_t nextRequest_ = 1;
    QTimer idle_;
};

} // namespace vx
