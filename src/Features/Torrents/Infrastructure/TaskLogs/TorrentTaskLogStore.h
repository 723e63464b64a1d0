#pragma once

#include "Features/Torrents/Infrastructure/Files/StorageLogSink.h"
#include "Features/Torrents/Infrastructure/TaskLogs/TorrentTaskLogEntry.h"
#include "Features/Torrents/Infrastructure/TaskLogs/TorrentTaskLogWriter.h"
#include "Features/Torrents/Model/TorrentTaskID.h"
#include "Features/Torrents/Model/TorrentTaskViewState.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace vx {

// A short event log per task: time-stamped English messages ("Task created",
// "Task stopped", "Connection retry failed", …), at most 100 per task, state
// messages never repeated back to back. All logs live in memory; each task's
// log is also one JSON file "<task id>.json" in the storage folder (see
// TaskLogFileFormat.h), written by a coalescing background writer. The folder
// is read once, at construction; afterwards memory is the truth.
//
// Loading is per file: a file that cannot be read or is not a valid log is
// moved aside as "<name>.corrupt" (and logged) while the other tasks' logs
// still load; when it cannot be moved aside, that task's file is never
// written, so its stored entries are not lost. Files whose name is not a task
// id ("<40 or 64 lower-case hex digits>.json") are left alone.
//
// Every change of a task's entries is announced, so that a shown log follows
// entries written outside the task list's publications (a retry's answer from
// the engine, a verification's end).
//
// Main thread only. Created once by the composition root.
class TorrentTaskLogStore : public QObject {
    Q_OBJECT
public:
    using Clock = std::function<QDateTime()>;
    static constexpr qsizetype maximumEntryCount = 100;

    // The store of the running system: the runtime environment's "TaskLogs"
    // folder, or under test a new subfolder of it named by a random UUID.
    static std::unique_ptr<TorrentTaskLogStore> makeDefault();

    // Without a folder the store keeps its logs in memory only.
    explicit TorrentTaskLogStore(std::optional<QString> storageDirectoryPath,
        std::shared_ptr<SerialQueue> writerQueue = nullptr, TorrentTaskLogWriter::WriteData writeData = {},
        StorageLogSink logSink = {}, Clock clock = {});
    ~TorrentTaskLogStore();

    void append(const QString& message, const TorrentTaskID& id, const QDateTime& timestamp);
    // The task's entries, newest first; empty when it has none.
    TorrentTaskLogEntries entries(const TorrentTaskID& id) const;
    // Drops the task's log and its file.
    void removeEntries(const TorrentTaskID& id);
    // Returns once every write and removal scheduled before the call has been
    // attempted. The caller needs an event loop.
    QCoro::Task<void> flush();

    // Turns changes of the tasks' displayed states between two publications of
    // the task list into entries stamped with the clock's time: a new task with
    // no log gets "Task created"; a changed state gets its message, except a
    // change out of checking, which the end of the verification logs itself.
    void recordStateTransitions(
        const QList<TorrentTaskViewState>& previous, const QList<TorrentTaskViewState>& current);

    std::optional<QString> storageDirectoryPath() const { return storageDirectoryPath_; }

    // Sorted oldest first (stable), retired messages dropped, "Connection retry
    // requested" read as "Connection retry started", only the first "Task
    // created" kept, and a state message equal to the one before it dropped.
    static TorrentTaskLogEntries normalizedEntries(TorrentTaskLogEntries entries);
    static const QSet<QString>& stateMessages();

Q_SIGNALS:
    // The task's entries changed: one was added, or its log was dropped.
    void entriesChanged(const vx::TorrentTaskID& id);

private:
    void load();
    void schedule(TorrentTaskLogWriter::Mutation mutation, const TorrentTaskID& id);
    void logPersistenceError(const QString& text) const;

    QHash<TorrentTaskID, TorrentTaskLogEntries> entriesByTaskID_;
    std::optional<QString> storageDirectoryPath_;
    StorageLogSink logSink_;
    Clock clock_;
    bool canPersist_ = false;
    QSet<QString> unwritableKeys_; // files that failed to load and could not be moved aside
    std::unique_ptr<TorrentTaskLogWriter> writer_;
};

} // namespace vx
