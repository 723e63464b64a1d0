/*
 * Holds the rules of the edit-download draft: how it is seeded from a task and how its edits are
 * detected. Seeding fills each original field and its editable twin from the same task, and the
 * change checks later compare the two, so the originals must stay untouched while the user edits.
 * changedFieldNames is the single place where differences are gathered, and hasChanges merely asks
 * whether it found one. Paths and file lists are compared in a normalised form, not as raw values.
 */
#include "Features/Torrents/Model/TorrentEditDownloadDraft.h"

#include "Features/Torrents/Model/TorrentImportDraft.h"

#include <QDir>

#include <algorithm>
#include <cstdlib>
#include <limits>

namespace vx {

QString normalizedDirectoryPath(const QString& path)
{
    const QString trimmed = path.trimmed();
    if (trimmed.isEmpty())
        return {};
    // Made absolute before cleaning, so that a relative path and its absolute spelling compare
    // equal; the result therefore depends on the process's current folder.
    const QString absolute = QDir::isRelativePath(trimmed) ? QDir::current().absoluteFilePath(trimmed) : trimmed;
    return QDir::cleanPath(absolute);
}

QStringList fileSelectionKeys(const TorrentImportFileEntries& entries)
{
    QStringList keys;
    keys.reserve(entries.size());
    // Order counts: the same files with the same selection in another order give a different key
    // list. Sizes and downloaded bytes are left out, so progress alone is not an edit.
    for (const TorrentImportFileEntry& entry : entries)
        keys.append(entry.path + QChar(0x1F) + (entry.isSelected ? QLatin1Char('1') : QLatin1Char('0')));
    return keys;
}

TorrentEditDownloadDraft TorrentEditDownloadDraft::fromViewState(const TorrentTaskViewState& task,
    std::optional<qint64> availableSpaceBytes, const QDateTime& now, const QTimeZone& zone)
{
    TorrentEditDownloadDraft draft;
    draft.id = TorrentTaskID(task.id);
    draft.name = task.name;
    draft.state = task.state;
    draft.totalSize = task.totalSize;
    draft.totalDownloaded = task.totalDownloaded;
    draft.availableSpaceBytes = availableSpaceBytes;
    draft.originalSavePath = task.savePath;
    draft.savePath = task.savePath;
    draft.originalFiles = task.files;
    draft.files = task.files;
    // The schedule is tested before the paused state, so a task that is both opens as
    // ScheduleDownload.
    if (task.isScheduled())
        draft.originalStartMode = TorrentImportStartMode::ScheduleDownload;
    else if (task.state == TorrentState::Paused)
        draft.originalStartMode = TorrentImportStartMode::AddPaused;
    else
        draft.originalStartMode = TorrentImportStartMode::StartNow;
    draft.startMode = draft.originalStartMode;
    // The original date stays empty for an unscheduled task although the editable one gets a
    // default, which lets scheduledStartDateChanged tell a suggested date from one the task
    // already had.
    draft.originalScheduledStartDate = task.scheduledStartDate;
    draft.scheduledStartDate
        = task.scheduledStartDate.value_or(TorrentImportDraft::defaultScheduledStartDate(now, zone));
    return draft;
}

bool TorrentEditDownloadDraft::scheduledStartDateChanged() const
{
    // The date matters only in schedule mode; in other modes the prefilled default must not show
    // up as a change.
    if (startMode != TorrentImportStartMode::ScheduleDownload)
        return false;
    if (originalStartMode != TorrentImportStartMode::ScheduleDownload || !originalScheduledStartDate)
        return true;
    // Differences of up to half a second are ignored: 500 ms apart counts as unchanged, 501 ms as
    // changed.
    return std::abs(originalScheduledStartDate->msecsTo(scheduledStartDate)) > 500;
}

QStringList TorrentEditDownloadDraft::changedFieldNames() const
{
    QStringList names;
    if (fileSelectionKeys(files) != fileSelectionKeys(originalFiles))
        names.append(QStringLiteral("files"));
    if (normalizedDirectoryPath(savePath) != normalizedDirectoryPath(originalSavePath))
        names.append(QStringLiteral("save_path"));
    if (startMode != originalStartMode)
        names.append(QStringLiteral("start_mode"));
    // Switching an unscheduled task to ScheduleDownload reports both "start_mode" and
    // "scheduled_start_date", even if the suggested date was kept.
    if (scheduledStartDateChanged())
        names.append(QStringLiteral("scheduled_start_date"));
    return names;
}

bool TorrentEditDownloadDraft::hasChanges() const
{
    return !changedFieldNames().isEmpty();
}

bool TorrentEditDownloadDraft::hasSelectedFile() const
{
    // An empty list means that no file details are held, not that everything is deselected, so it
    // passes.
    return files.isEmpty()
        || std::any_of(files.begin(), files.end(), [](const TorrentImportFileEntry& f) { return f.isSelected; });
}

qint64 TorrentEditDownloadDraft::selectedSize() const
{
    if (files.isEmpty())
        return totalSize;
    qint64 sum = 0;
    // Entries with a zero or negative size add nothing, and a sum beyond the qint64 range
    // saturates at the maximum instead of wrapping.
    for (const TorrentImportFileEntry& file : files)
        if (file.isSelected && file.size > 0 && qAddOverflow(sum, file.size, &sum))
            return std::numeric_limits<qint64>::max();
    return sum;
}

bool TorrentEditDownloadDraft::isDownloadComplete() const
{
    return state == TorrentState::Seeding || state == TorrentState::Completed;
}

} // namespace vx
