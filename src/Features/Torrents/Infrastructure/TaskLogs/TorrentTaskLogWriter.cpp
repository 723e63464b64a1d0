/*
 * Saves and deletes one log file per task key on a serial queue. A scheduled mutation is parked in
 * a hash under its key, and a single delayed drain is armed if none is waiting; a flush drains at
 * once, and so does destruction off the queue. Draining hands each parked mutation to the write
 * function or to unlink and parks failed ones again. The queued closures share ownership of the
 * state, so it stays valid for them after the writer itself is gone.
 */
#include "Features/Torrents/Infrastructure/TaskLogs/TorrentTaskLogWriter.h"

#include "Features/Torrents/Infrastructure/TaskLogs/TaskLogFileFormat.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace vx {

TorrentTaskLogWriter::TorrentTaskLogWriter(
    QString directoryPath, std::shared_ptr<SerialQueue> queue, WriteData writeData, FailureHandler onFailure)
    : state_(std::make_shared<State>())
    , queue_(queue ? std::move(queue) : std::make_shared<SerialQueue>("com.vendrel.task-logs.persistence"))
{
    state_->directoryPath = std::move(directoryPath);
    // An empty function falls back to atomicWrite, so apply() can call writeData without testing
    // it.
    state_->writeData = writeData ? std::move(writeData) : WriteData(&atomicWrite);
    state_->onFailure = std::move(onFailure);
}

TorrentTaskLogWriter::~TorrentTaskLogWriter()
{
    // A drain that is still delayed would be dropped with the queue: write now.
    if (!queue_->isCurrent())
        queue_->sync([state = state_] { state->drain(); });
}

void TorrentTaskLogWriter::schedule(Mutation mutation, const QString& key)
{
    // The queue is captured weakly because a block waiting in the queue must not keep that same
    // queue alive.
    queue_->async(
        [state = state_, queue = std::weak_ptr<SerialQueue>(queue_), mutation = std::move(mutation), key]() mutable {
            state->pending.insert(key, std::move(mutation));
            if (state->isScheduled)
                return;
            // Only the delayed block clears this flag; flush() leaves it set. With mutations at 0
            // ms and 200 ms and a flush at 100 ms, the second one is still drained by the timer
            // armed at 0 ms.
            state->isScheduled = true;
            if (const auto q = queue.lock()) {
                q->asyncAfter(coalescingDelay, [state] {
                    state->isScheduled = false;
                    state->drain();
                });
            }
        });
}

void TorrentTaskLogWriter::flush(std::function<void()> completion)
{
    queue_->async([state = state_, completion = std::move(completion)] {
        state->drain();
        if (completion)
            completion();
    });
}

std::optional<QString> TorrentTaskLogWriter::atomicWrite(const QByteArray& data, const QString& filePath)
{
    QSaveFile file(filePath);
    if (!file.open(QIODevice::WriteOnly))
        return file.errorString();
    // A short write counts as a failure, and cancelling keeps the half-written temporary file from
    // replacing the target.
    if (file.write(data) != data.size()) {
        const QString error = file.errorString();
        file.cancelWriting();
        return error;
    }
    if (!file.commit())
        return file.errorString();
    return std::nullopt;
}

std::optional<QString> TorrentTaskLogWriter::State::apply(const QString& key, const Mutation& mutation) const
{
    const auto fileName = tasklogfile::fileNameForKey(key);
    if (!fileName)
        return QStringLiteral("\"%1\" is not a task id.").arg(key.left(80));
    const QString filePath = directoryPath + QLatin1Char('/') + *fileName;
    if (mutation.kind == Mutation::Kind::Remove) {
        // A file that does not exist counts as removed, so a removal may be repeated or may follow
        // a write that never reached the disk.
        if (::unlink(QFile::encodeName(filePath).constData()) != 0 && errno != ENOENT)
            return QString::fromLocal8Bit(std::strerror(errno));
        return std::nullopt;
    }
    if (!QDir().mkpath(directoryPath))
        return QStringLiteral("The folder %1 could not be created.").arg(directoryPath);
    return writeData(tasklogfile::encode(mutation.entries), filePath);
}

void TorrentTaskLogWriter::State::drain()
{
    QHash<QString, Mutation> taken;
    // Swapping leaves pending empty while the taken mutations are walked, so re-adding a failed
    // one neither disturbs the loop nor retries it in the same pass.
    taken.swap(pending);
    for (auto it = taken.cbegin(); it != taken.cend(); ++it) {
        const auto failure = apply(it.key(), it.value());
        if (!failure)
            continue;
        // A key that can never name a file is dropped rather than retried forever.
        if (tasklogfile::isValidKey(it.key()) && !pending.contains(it.key()))
            pending.insert(it.key(), it.value());
        if (onFailure)
            onFailure(*failure);
    }
}

} // namespace vx
