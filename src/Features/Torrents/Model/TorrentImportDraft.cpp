/*
 * Holds the rules for editing an import draft and for deciding when it can be added. Unset
 * optionals mean "not known yet" and do not block adding: unknown files count as selected, and an
 * unknown size or free space counts as fitting. Once files are set, hasSelectedFile() and
 * selectedSize() work from their selection flags, and isReadyToAddAt() combines both with the
 * source, path and schedule.
 */
#include "Features/Torrents/Model/TorrentImportDraft.h"

#include <QHash>

#include <algorithm>
#include <limits>

namespace vx {

TorrentImportDraft TorrentImportDraft::makeEmpty(
    const QString& downloadPath, const QDateTime& now, const QTimeZone& zone)
{
    TorrentImportDraft draft;
    draft.downloadPath = downloadPath;
    draft.scheduledStartDate = defaultScheduledStartDate(now, zone);
    return draft;
}

QDateTime TorrentImportDraft::defaultScheduledStartDate(const QDateTime& date, const QTimeZone& zone)
{
    const QDateTime local = date.toTimeZone(zone);
    QDateTime start(local.date(), QTime(local.time().hour(), 0), zone);
    if (!start.isValid()) {
        // The hour's start does not exist in this zone (a clock change):
        // clear the minutes and seconds of the date itself instead.
        const QTime t = local.time();
        start = local.addMSecs(-qint64((t.minute() * 60 + t.second()) * 1000 + t.msec()));
    }
    // If both attempts fail, the result is simply one hour after the given date, not a whole hour.
    if (!start.isValid())
        start = date;
    return start.addSecs(3600);
}

QStringList TorrentImportDraft::allInfoHashes() const
{
    QStringList hashes;
    const auto add = [&](const QString& hash) {
        // The comparison is exact, so a repeat in different letter case would stay;
        // mergeInfoHashAliases() lower-cases what it adds for that reason.
        if (!hash.isEmpty() && !hashes.contains(hash))
            hashes.append(hash);
    };
    if (infoHash)
        add(*infoHash);
    for (const QString& alias : infoHashAliases)
        add(alias);
    return hashes;
}

void TorrentImportDraft::mergeInfoHashAliases(const QStringList& hashes)
{
    for (const QString& hash : hashes) {
        const QString normalized = hash.trimmed().toLower();
        if (!normalized.isEmpty() && !infoHashAliases.contains(normalized))
            infoHashAliases.append(normalized);
    }
}

void TorrentImportDraft::mergeResolvedFiles(const TorrentImportFileEntries& entries)
{
    QHash<QString, bool> previousSelection;
    if (files) {
        for (const TorrentImportFileEntry& file : *files)
            previousSelection.insert(file.path, file.isSelected); // a later duplicate wins
    }
    // The new entries supply everything but the selection. If "a" was deselected before and "a"
    // and "b" now arrive selected, "a" stays deselected and "b" keeps its own flag.
    TorrentImportFileEntries merged = entries;
    for (TorrentImportFileEntry& entry : merged) {
        const auto previous = previousSelection.constFind(entry.path);
        if (previous != previousSelection.constEnd())
            entry.isSelected = *previous;
    }
    // An empty list still sets `files`, after which hasSelectedFile() is false and the draft is
    // not ready.
    files = std::move(merged);
}

bool TorrentImportDraft::hasSelectedFile() const
{
    if (!files)
        return true;
    return std::any_of(files->begin(), files->end(), [](const TorrentImportFileEntry& f) { return f.isSelected; });
}

std::optional<qint64> TorrentImportDraft::selectedSize() const
{
    if (!files)
        return totalSize;
    qint64 sum = 0;
    // Sizes of zero or less are skipped. On overflow the sum saturates, since a wrapped negative
    // value would pass the `<= 0` test in isReadyToAddAt() as if it fitted.
    for (const TorrentImportFileEntry& file : *files)
        if (file.isSelected && file.size > 0 && qAddOverflow(sum, file.size, &sum))
            return std::numeric_limits<qint64>::max();
    return sum;
}

bool TorrentImportDraft::isReadyToAddAt(const QDateTime& date) const
{
    if (source.kind() == TorrentImportSource::Kind::None || downloadPath.isEmpty() || !hasSelectedFile())
        return false;
    const auto selected = selectedSize();
    // A selection exactly as large as the free space fits.
    const bool fits = !selected || *selected <= 0 || !availableSpaceBytes || *availableSpaceBytes >= *selected;
    if (!fits)
        return false;
    if (startMode == TorrentImportStartMode::ScheduleDownload && !(scheduledStartDate > date))
        return false;
    return true;
}

void TorrentImportDraft::toggleFinderLabel(TorrentFinderLabel label)
{
    if (label == TorrentFinderLabel::None) {
        finderLabels.clear();
        return;
    }
    if (finderLabels.contains(label))
        finderLabels.removeAll(label);
    else
        finderLabels.append(label);
    // Appending puts the label last, so the order must be restored: adding Red to Blue gives Red,
    // Blue.
    finderLabels = normalizedFinderLabels(finderLabels);
}

QString TorrentImportDraft::finderLabelsSummary(const TorrentFinderLabelWorkspace& workspace) const
{
    if (finderLabels.isEmpty())
        return finderLabelSystemName(0, workspace).value_or(localizedName(TorrentFinderLabel::None));
    QStringList names;
    for (const TorrentFinderLabel label : finderLabels)
        names.append(finderLabelSystemName(rawValue(label), workspace).value_or(localizedName(label)));
    return names.join(QStringLiteral(", "));
}

} // namespace vx
