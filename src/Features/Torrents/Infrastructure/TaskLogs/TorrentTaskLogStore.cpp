/*
 * Keeps each task's event log in memory and mirrors it to one file per task through a background
 * writer. Construction reads the folder once; from then on append() and removeEntries() change the
 * map first, then pass the change to schedule(), then emit the signal. schedule() is the one gate
 * to the writer and drops changes that must not reach the disk, while the change in memory stands.
 * normalizedEntries() is applied on loading, appending and reading, so the rules on order and
 * repeats hold for old files too.
 */
#include "Features/Torrents/Infrastructure/TaskLogs/TorrentTaskLogStore.h"

#include "Features/Torrents/Infrastructure/Files/DownloadTargetPaths.h"
#include "Features/Torrents/Infrastructure/TaskLogs/TaskLogFileFormat.h"
#include "Shared/Config/AppRuntimeEnvironment.h"

#include <QCoreApplication>
#include <QCoro/QCoroFuture>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPromise>
#include <QUuid>

#include <algorithm>

namespace vx {

namespace {

    const QString kLoadFailure
        = QStringLiteral("[Persistence][TorrentStore] Failed to load persisted task event logs error=");
    const QString kPersistFailure
        = QStringLiteral("[Persistence][TorrentStore] Failed to persist task event logs error=");
    const QString kTaskCreated = QStringLiteral("Task created");

    // Checking maps to a verification message, which is why stateMessages() lists that one as
    // well. A value outside the enumerators gives none, and the caller then logs nothing.
    std::optional<QString> stateMessage(TorrentState state)
    {
        switch (state) {
        case TorrentState::Downloading:
            return QStringLiteral("Task state changed to downloading");
        case TorrentState::Checking:
            return QStringLiteral("File verification started");
        case TorrentState::Seeding:
            return QStringLiteral("Task state changed to seeding");
        case TorrentState::Paused:
            return QStringLiteral("Task stopped");
        case TorrentState::Completed:
            return QStringLiteral("Task completed");
        case TorrentState::Unknown:
            return QStringLiteral("Task state changed to unknown");
        }
        return std::nullopt;
    }

    // "<name>.corrupt", or "<name>.corrupt-<n>" when that is taken.
    QString asideName(const QDir& folder, const QString& fileName)
    {
        // The new name no longer ends in .json, so later loads pass over it. If both .corrupt and
        // .corrupt-1 exist, the result is .corrupt-2.
        QString candidate = fileName + QStringLiteral(".corrupt");
        for (int n = 1; QFileInfo::exists(folder.filePath(candidate)); ++n)
            candidate = fileName + QStringLiteral(".corrupt-") + QString::number(n);
        return candidate;
    }

} // namespace

std::unique_ptr<TorrentTaskLogStore> TorrentTaskLogStore::makeDefault()
{
    const AppRuntimeEnvironment& environment = AppRuntimeEnvironment::shared();
    QString folder = environment.taskLogDirectoryPath;
    // Under test every store starts empty in a folder of its own.
    if (environment.isTesting)
        folder += QLatin1Char('/') + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    return std::make_unique<TorrentTaskLogStore>(folder);
}

TorrentTaskLogStore::TorrentTaskLogStore(std::optional<QString> storageDirectoryPath,
    std::shared_ptr<SerialQueue> writerQueue, TorrentTaskLogWriter::WriteData writeData, StorageLogSink logSink,
    Clock clock)
    : logSink_(logSink ? std::move(logSink) : logManagerSink(__FILE__))
    , clock_(clock ? std::move(clock) : Clock(&QDateTime::currentDateTimeUtc))
{
    // Without a path writer_ stays null, which schedule() and flush() take as memory only. The
    // failure callback captures a copy of the sink rather than the store, so it does not depend on
    // the store's lifetime.
    if (storageDirectoryPath) {
        storageDirectoryPath_ = downloadtargets::standardizedPath(*storageDirectoryPath);
        writer_ = std::make_unique<TorrentTaskLogWriter>(*storageDirectoryPath_, std::move(writerQueue),
            std::move(writeData), [sink = logSink_](const QString& description) {
                // Failures surface on the main thread, after whatever it is doing now.
                const auto write = [sink, description] {
                    sink(LogLevel::Error, LogCategory::Persistence, kPersistFailure + description, "drain()");
                };
                // With no application object there is no main event loop to post to, so the error
                // is logged directly on the calling thread.
                if (auto* app = QCoreApplication::instance())
                    QMetaObject::invokeMethod(app, write, Qt::QueuedConnection);
                else
                    write();
            });
    }
    // Comes last because loading needs the standardized path and the log sink.
    load();
}

TorrentTaskLogStore::~TorrentTaskLogStore() = default;

// The messages that may not follow themselves. Others, such as "Connection retry failed", may
// repeat, since each one stands for a separate event.
const QSet<QString>& TorrentTaskLogStore::stateMessages()
{
    static const QSet<QString> messages {
        QStringLiteral("Task created"),
        QStringLiteral("Task state changed to downloading"),
        QStringLiteral("Task stopped"),
        QStringLiteral("Task state changed to seeding"),
        QStringLiteral("Task completed"),
        QStringLiteral("Task state changed to unknown"),
        QStringLiteral("File verification started"),
    };
    return messages;
}

TorrentTaskLogEntries TorrentTaskLogStore::normalizedEntries(TorrentTaskLogEntries entries)
{
    // Sorting comes first because the repeat check below compares neighbours in time. It must be
    // stable: files hold whole seconds, so several entries can share a timestamp and only their
    // order tells which came first.
    std::stable_sort(entries.begin(), entries.end(),
        [](const TorrentTaskLogEntry& a, const TorrentTaskLogEntry& b) { return a.timestamp < b.timestamp; });
    static const QSet<QString> retired { QStringLiteral("Download location updated"),
        QStringLiteral("Batch task created"), QStringLiteral("Batch action applied") };
    TorrentTaskLogEntries result;
    result.reserve(entries.size());
    bool hasTaskCreated = false;
    // Iterates by value because an entry may be replaced or moved from below.
    for (TorrentTaskLogEntry entry : entries) {
        if (retired.contains(entry.message))
            continue;
        // The replacement keeps the timestamp but gets a new id.
        if (entry.message == QLatin1String("Connection retry requested"))
            entry = TorrentTaskLogEntry::make(entry.timestamp, QStringLiteral("Connection retry started"));
        if (entry.message == kTaskCreated) {
            // Drops every later "Task created", even with other entries in between.
            if (hasTaskCreated)
                continue;
            hasTaskCreated = true;
        }
        // Compares with the last entry kept, not the last one read: "Task stopped", "Batch action
        // applied", "Task stopped" leaves a single "Task stopped", because the retired message
        // between them is already gone.
        if (stateMessages().contains(entry.message) && !result.isEmpty() && result.last().message == entry.message)
            continue;
        result.append(std::move(entry));
    }
    return result;
}

void TorrentTaskLogStore::logPersistenceError(const QString& text) const
{
    logSink_(LogLevel::Error, LogCategory::Persistence, text, "load()");
}

// The early returns leave canPersist_ false, so schedule() then writes nothing for the rest of the
// store's life. What normalizing or the cap changes here stays in memory until the next append to
// that task writes its list.
void TorrentTaskLogStore::load()
{
    if (!storageDirectoryPath_)
        return;
    const QDir folder(*storageDirectoryPath_);
    if (!QDir().mkpath(*storageDirectoryPath_)) {
        logPersistenceError(kLoadFailure + QStringLiteral("The folder ") + *storageDirectoryPath_
            + QStringLiteral(" could not be created."));
        return;
    }
    if (!QFileInfo(*storageDirectoryPath_).isReadable()) {
        // Without a listing, a write could replace a log that was never read.
        logPersistenceError(kLoadFailure + QStringLiteral("The folder ") + *storageDirectoryPath_
            + QStringLiteral(" could not be read; task logs are kept in memory only."));
        return;
    }
    // From here on a failure concerns a single task's file, not the whole folder.
    canPersist_ = true;

    const QStringList names = folder.entryList(QDir::Files, QDir::Name);
    QHash<TorrentTaskID, TorrentTaskLogEntries> loaded;
    for (const QString& name : names) {
        const QFileInfo info(folder.filePath(name));
        if (info.suffix() != QLatin1String("json"))
            continue;
        // Takes everything before the last dot, so a name like "x.y.json" yields "x.y", which
        // fails the key check and is skipped.
        const QString key = info.completeBaseName();
        if (!tasklogfile::isValidKey(key))
            continue;
        QString failure;
        std::optional<TorrentTaskLogEntries> decoded;
        QFile file(info.filePath());
        if (file.open(QIODevice::ReadOnly)) {
            decoded = tasklogfile::decode(file.readAll(), &failure);
            // readAll() returns what it got before a read error, so even a result that decodes is
            // discarded here.
            if (file.error() != QFileDevice::NoError) {
                decoded.reset();
                failure = file.errorString();
            }
        } else {
            failure = file.errorString();
        }
        if (decoded) {
            // The cap holds for files written by anyone, not only by append():
            // the newest entries are kept, as append() keeps them.
            TorrentTaskLogEntries entries = normalizedEntries(std::move(*decoded));
            // The list is oldest first, so cutting from the front keeps the newest: of 130 entries
            // the first 30 go.
            if (entries.size() > maximumEntryCount)
                entries.remove(0, entries.size() - maximumEntryCount);
            loaded.insert(TorrentTaskID(key), std::move(entries));
            continue;
        }
        // Closed before the rename because Windows may refuse to rename an open file.
        file.close();
        const QString aside = asideName(folder, name);
        // QFile::rename() does not overwrite an existing file, so an earlier copy set aside is
        // kept.
        if (QFile::rename(info.filePath(), folder.filePath(aside))) {
            logPersistenceError(kLoadFailure + QStringLiteral("The task log ") + name
                + QStringLiteral(" is not valid and was moved aside to ") + aside + QStringLiteral(": ") + failure);
        } else {
            // schedule() looks the key up here and skips both writes and removals, so the file
            // stays as it was found while the task's log goes on in memory.
            unwritableKeys_.insert(key);
            logPersistenceError(kLoadFailure + QStringLiteral("The task log ") + name
                + QStringLiteral(" is not valid and is kept unchanged: ") + failure);
        }
    }
    entriesByTaskID_ = std::move(loaded);
}

void TorrentTaskLogStore::schedule(TorrentTaskLogWriter::Mutation mutation, const TorrentTaskID& id)
{
    if (!writer_ || !canPersist_ || unwritableKeys_.contains(id.rawValue))
        return;
    // The key becomes a file name, so anything but an info-hash is refused. The text is cut to 80
    // characters to keep the log line short.
    if (!tasklogfile::isValidKey(id.rawValue)) {
        logSink_(LogLevel::Error, LogCategory::Persistence,
            kPersistFailure + QStringLiteral("\"") + id.rawValue.left(80) + QStringLiteral("\" is not a task id."),
            "schedule()");
        return;
    }
    writer_->schedule(std::move(mutation), id.rawValue);
}

// An unknown task starts from an empty list. The whole list is handed to the writer each time, not
// just the new entry.
void TorrentTaskLogStore::append(const QString& message, const TorrentTaskID& id, const QDateTime& timestamp)
{
    TorrentTaskLogEntries list = normalizedEntries(entriesByTaskID_.value(id));
    // A repeated state message changes nothing visible, so the normalized list is stored back
    // without a write or a signal.
    if (stateMessages().contains(message) && !list.isEmpty() && list.last().message == message) {
        entriesByTaskID_.insert(id, std::move(list));
        return;
    }
    const qsizetype countBefore = list.size();
    list.append(TorrentTaskLogEntry::make(timestamp, message));
    // Computed from the count before the append, leaving room for the new entry: at 100 it removes
    // 100 - 99 = 1, and at 250 it removes 151, so 100 remain either way.
    if (countBefore >= maximumEntryCount)
        list.remove(0, countBefore - (maximumEntryCount - 1));
    // Copied out before the list is moved into the map below. The ids are left behind, as they are
    // not stored.
    QList<PersistedTorrentTaskLogEntry> persisted;
    persisted.reserve(list.size());
    for (const TorrentTaskLogEntry& entry : list)
        persisted.append({ entry.timestamp, entry.message });
    entriesByTaskID_.insert(id, std::move(list));
    schedule(TorrentTaskLogWriter::Mutation::write(std::move(persisted)), id);
    // Emitted after the map is updated, so a slot that calls entries() already sees the new entry.
    Q_EMIT entriesChanged(id);
}

TorrentTaskLogEntries TorrentTaskLogStore::entries(const TorrentTaskID& id) const
{
    // Normalizing needs the oldest-first order, so the list is turned round only afterwards.
    // Entries with equal timestamps keep their order from the normalized list.
    TorrentTaskLogEntries list = normalizedEntries(entriesByTaskID_.value(id));
    std::stable_sort(list.begin(), list.end(),
        [](const TorrentTaskLogEntry& a, const TorrentTaskLogEntry& b) { return a.timestamp > b.timestamp; });
    return list;
}

void TorrentTaskLogStore::removeEntries(const TorrentTaskID& id)
{
    // An unknown task causes neither a removal nor a signal. A log loaded from an empty array does
    // have a map entry, so its file is removed too.
    if (entriesByTaskID_.remove(id) > 0) {
        schedule(TorrentTaskLogWriter::Mutation::remove(), id);
        Q_EMIT entriesChanged(id);
    }
}

QCoro::Task<void> TorrentTaskLogStore::flush()
{
    if (!writer_)
        co_return;
    // QPromise can't be copied, so a shared pointer makes the completion copyable and keeps the
    // promise alive until the writer calls it.
    auto promise = std::make_shared<QPromise<void>>();
    QFuture<void> done = promise->future();
    promise->start();
    writer_->flush([promise] { promise->finish(); });
    // Suspends instead of blocking the thread. If the writer has finished by now, the future is
    // already complete and the wait ends at once.
    co_await done;
}

// Tasks found only in `previous` are ignored, so a vanished task keeps its log until
// removeEntries() is called.
void TorrentTaskLogStore::recordStateTransitions(
    const QList<TorrentTaskViewState>& previous, const QList<TorrentTaskViewState>& current)
{
    QHash<QString, TorrentState> previousStates;
    for (const TorrentTaskViewState& task : previous)
        previousStates.insert(task.id, task.state);
    for (const TorrentTaskViewState& task : current) {
        const TorrentTaskID id(task.id);
        const auto before = previousStates.constFind(task.id);
        if (before != previousStates.constEnd()) {
            // Downloading to Seeding logs "Task state changed to seeding", while Checking to
            // Seeding and Seeding to Seeding log nothing.
            if (*before == TorrentState::Checking || *before == task.state)
                continue;
            if (const auto message = stateMessage(task.state))
                append(*message, id, clock_());
            continue;
        }
        // A task can be new to the list and still have a log loaded from disk, for instance when
        // `previous` is empty after a start; it must not be logged as created again.
        if (!entriesByTaskID_.value(id).isEmpty())
            continue;
        // The first sighting logs just the creation, whatever the state: a task that first appears
        // as Checking gets no verification entry here.
        append(kTaskCreated, id, clock_());
    }
}

} // namespace vx
