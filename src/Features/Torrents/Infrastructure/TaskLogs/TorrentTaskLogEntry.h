#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

namespace vx {

// One line of a task's event log: when it happened and the English message
// ("Task created", "File verification started", …). `id` tells entries apart in
// lists; it is made new whenever an entry is created or read and never stored.
struct TorrentTaskLogEntry {
    QUuid id;
    QDateTime timestamp;
    QString message;

    static TorrentTaskLogEntry make(QDateTime timestamp, QString message)
    {
        return { newID(), std::move(timestamp), std::move(message) };
    }
    // A random (version 4) id from the process's seeded generator. The
    // system's source costs about 2 µs an id, and a start-up with 10,000
    // tasks makes an entry for each of them on the main thread.
    static QUuid newID();

    friend bool operator==(const TorrentTaskLogEntry&, const TorrentTaskLogEntry&) = default;

    // The key of the message in the "Localizable" table for the sixteen messages
    // that are shown translated; none for every other message, which is shown
    // as stored ("File verification cancelled", "Downloaded file not found", …).
    std::optional<QString> localizedMessageKey() const;
    // The text the task-info window shows: the translation when there is a key,
    // else the stored message.
    QString displayMessage() const;
    // "yyyy-MM-dd HH:mm:ss" in the system's time zone, the same in every locale.
    QString displayTimestamp() const;
    static QString displayText(const QDateTime& timestamp);
};

using TorrentTaskLogEntries = QList<TorrentTaskLogEntry>;

// The element of a task-log file.
struct PersistedTorrentTaskLogEntry {
    QDateTime timestamp;
    QString message;
    friend bool operator==(const PersistedTorrentTaskLogEntry&, const PersistedTorrentTaskLogEntry&) = default;
};

} // namespace vx
