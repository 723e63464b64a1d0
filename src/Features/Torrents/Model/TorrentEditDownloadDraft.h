#pragma once

#include "Features/Torrents/Model/TorrentImportFileEntry.h"
#include "Features/Torrents/Model/TorrentImportStartMode.h"
#include "Features/Torrents/Model/TorrentState.h"
#include "Features/Torrents/Model/TorrentTaskID.h"
#include "Features/Torrents/Model/TorrentTaskViewState.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QTimeZone>

#include <optional>

namespace vx {

// The outcome of applying an edit-download draft.
enum class TorrentEditDownloadApplyResult { Updated, NoChanges, MissingDownloadedFile, Failed };

// A save path as compared by the edit rules: trimmed, "." and ".." resolved,
// no trailing separator, relative text taken from the current folder; empty
// or blank text gives "".
QString normalizedDirectoryPath(const QString& path);

// One key per entry: path, U+001F, "1" or "0" for the selection. Two lists have
// the same selection when their keys are equal in order.
QStringList fileSelectionKeys(const TorrentImportFileEntries& entries);

// The state of the edit-download window for one task: what it was when the
// window opened and what the user made of it.
struct TorrentEditDownloadDraft {
    TorrentTaskID id;
    QString name;
    TorrentState state = TorrentState::Downloading;
    qint64 totalSize = 0;
    qint64 totalDownloaded = 0;
    std::optional<qint64> availableSpaceBytes;
    QString originalSavePath;
    TorrentImportFileEntries originalFiles;
    TorrentImportStartMode originalStartMode = TorrentImportStartMode::StartNow;
    std::optional<QDateTime> originalScheduledStartDate;
    QString savePath;
    TorrentImportFileEntries files;
    TorrentImportStartMode startMode = TorrentImportStartMode::StartNow;
    QDateTime scheduledStartDate;

    friend bool operator==(const TorrentEditDownloadDraft&, const TorrentEditDownloadDraft&) = default;

    // The draft the store seeds from a task: start mode scheduleDownload when
    // scheduled, addPaused when paused, else startNow; the scheduled date the
    // task's or the next whole hour after `now`.
    static TorrentEditDownloadDraft fromViewState(const TorrentTaskViewState& task,
        std::optional<qint64> availableSpaceBytes, const QDateTime& now,
        const QTimeZone& zone = QTimeZone::systemTimeZone());

    bool scheduledStartDateChanged() const;
    bool hasChanges() const;
    // "files", "save_path", "start_mode", "scheduled_start_date", in that order, as changed.
    QStringList changedFieldNames() const;
    bool hasSelectedFile() const;
    qint64 selectedSize() const;
    bool isDownloadComplete() const; // seeding or completed
    bool isDownloadIncomplete() const { return !isDownloadComplete(); }
};

} // namespace vx
