#pragma once

#include "Features/Torrents/Model/TorrentImportFileEntry.h"
#include "Shared/Concurrency/Core/Cancellation.h"
#include "Shared/Concurrency/SharedTask.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QSet>
#include <QStringList>
#include <QUuid>

#include <functional>
#include <optional>

namespace vx {

// Which of a task's files have to be on disk to be played: the selected,
// complete, playable ones. Files still downloading are streamed and need no
// check.
struct TorrentPlaybackFileAvailabilityRequest {
    QString savePath;
    QStringList completedPaths; // relative paths, in the task's file order

    TorrentPlaybackFileAvailabilityRequest() = default;
    TorrentPlaybackFileAvailabilityRequest(QString savePath, QStringList completedPaths)
        : savePath(std::move(savePath))
        , completedPaths(std::move(completedPaths))
    {
    }
    TorrentPlaybackFileAvailabilityRequest(QString savePath, const TorrentImportFileEntries& files);

    friend bool operator==(const TorrentPlaybackFileAvailabilityRequest&, const TorrentPlaybackFileAvailabilityRequest&)
        = default;
};

// Per task row: which of the request's complete files exist on disk. The
// answer is kept for exactly the request it was checked for; the disk is read
// off the main thread, one read at a time. The object itself lives on the
// main thread.
class TorrentPlaybackFileAvailability : public QObject {
    Q_OBJECT
public:
    using Request = TorrentPlaybackFileAvailabilityRequest;
    // The check; runs on a worker thread with the request by value.
    using Read = std::function<QSet<QString>(const Request&)>;

    struct Snapshot {
        Request request;
        QSet<QString> paths; // the entries of request.completedPaths found

        friend bool operator==(const Snapshot&, const Snapshot&) = default;
    };

    explicit TorrentPlaybackFileAvailability(QObject* parent = nullptr);
    explicit TorrentPlaybackFileAvailability(Read read, QObject* parent = nullptr);
    ~TorrentPlaybackFileAvailability() override;

    const std::optional<Snapshot>& snapshot() const { return snapshot_; }
    bool hasPendingRead() const { return pendingRead_.has_value(); }

    // The paths found for exactly this request (same save path, same list in
    // the same order); empty until a check of it has ended. Never a stale
    // answer for a changed request.
    QSet<QString> availablePaths(const Request& request) const;

    // Checks the request on disk and publishes the answer when it differs from
    // the last one. Waits first for a check in flight, so only one runs at a
    // time. A cancelled caller publishes nothing; a check already running
    // still ends and clears its record.
    QCoro::Task<> refresh(Request request, CancellationToken token = {});

    // The default check, safe on any thread: each entry is tested below the
    // save path with "." and ".." resolved. Anything there, file or folder,
    // counts; the result holds the entries as written. An entry beginning with
    // "/", one that resolves to the save folder itself or outside it, and
    // every entry of an empty save path count as not found.
    static QSet<QString> readExistingPaths(const Request& request);

Q_SIGNALS:
    void snapshotChanged();

private:
    struct PendingRead {
        QUuid id;
        SharedTask<QSet<QString>> task;
    };

    std::optional<Snapshot> snapshot_;
    std::optional<PendingRead> pendingRead_;
    Read read_;
};

} // namespace vx
