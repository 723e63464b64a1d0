#pragma once

#include "Features/Torrents/Infrastructure/TaskLogs/TorrentTaskLogEntry.h"
#include "Shared/Concurrency/Core/SerialQueue.h"

#include <QHash>
#include <QList>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace vx {

// Writes and removes task-log files off the main thread, coalesced per task:
// a mutation schedules one drain 250 ms later, and later mutations of the same
// task until then replace the pending one (a removal after a write removes, a
// write after a removal writes). A mutation that fails stays pending for the
// next drain, which the next mutation or flush starts.
//
// schedule() and flush() may be called from any thread; pending state is only
// touched on the writer's serial queue ("com.vendrel.task-logs.persistence"
// unless one is given), so it needs no lock.
class TorrentTaskLogWriter {
public:
    struct Mutation {
        enum class Kind { Write, Remove };
        Kind kind = Kind::Write;
        QList<PersistedTorrentTaskLogEntry> entries; // the task's whole log, for Write
        static Mutation write(QList<PersistedTorrentTaskLogEntry> entries)
        {
            return { Kind::Write, std::move(entries) };
        }
        static Mutation remove() { return { Kind::Remove, {} }; }
    };
    // Writes the data to the file (replacing it); the failure's description, or none.
    using WriteData = std::function<std::optional<QString>(const QByteArray& data, const QString& filePath)>;
    // Told about each failed mutation, on the writer's queue.
    using FailureHandler = std::function<void(const QString& description)>;

    static constexpr std::chrono::milliseconds coalescingDelay { 250 };

    TorrentTaskLogWriter(
        QString directoryPath, std::shared_ptr<SerialQueue> queue, WriteData writeData, FailureHandler onFailure);
    ~TorrentTaskLogWriter();

    // `key` is the task id's raw text; only a valid task-log key names a file.
    void schedule(Mutation mutation, const QString& key);
    // `completion` runs on the writer's queue after every mutation scheduled
    // before this call has been attempted.
    void flush(std::function<void()> completion);

    // Replaces the file atomically (a temporary file that then takes its place).
    static std::optional<QString> atomicWrite(const QByteArray& data, const QString& filePath);

private:
    struct State {
        QString directoryPath;
        WriteData writeData;
        FailureHandler onFailure;
        QHash<QString, Mutation> pending;
        bool isScheduled = false;
        void drain();
        std::optional<QString> apply(const QString& key, const Mutation& mutation) const;
    };

    std::shared_ptr<State> state_;
    std::shared_ptr<SerialQueue> queue_;
};

} // namespace vx
