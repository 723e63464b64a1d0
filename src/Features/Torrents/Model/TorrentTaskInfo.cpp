#include "Features/Torrents/Model/TorrentTaskInfo.h"

#include "Features/Torrents/Model/ModelSupport.h"
#include "Features/Torrents/Model/TorrentDisplayFormat.h"

#include <QLocale>
#include <QUrl>

namespace vx {

namespace {

    const QString dash = QStringLiteral("-");

    QString bytesOrDash(qint64 bytes)
    {
        return bytes < 1 ? dash : formatByteCount(bytes);
    }
    QString countOrDash(qint64 count)
    {
        return count < 1 ? dash : QString::number(count);
    }

} // namespace

std::optional<QString> TorrentTaskInfo::magnetLinkFor(const TorrentTaskViewState& task)
{
    if (const auto own = task.source.link()) {
        const QString link = own->trimmed();
        if (!link.isEmpty())
            return link;
    }
    if (task.id.isEmpty())
        return std::nullopt;
    // A version-2 id is a SHA-256 hash: as a btih it would be an invalid link;
    // the multihash form is the one the import flow and the engine accept.
    QString link = task.id.size() == 64 ? QStringLiteral("magnet:?xt=urn:btmh:1220") + task.id
                                        : QStringLiteral("magnet:?xt=urn:btih:") + task.id;
    if (!task.name.isEmpty() && task.name != QLatin1String("Loading...")) {
        // Only unreserved characters stay as they are: a name with "&", "=",
        // "+" or "?" must not add or change parameters of the link.
        link += QStringLiteral("&dn=") + QString::fromLatin1(QUrl::toPercentEncoding(task.name));
    }
    return link;
}

TorrentTaskInfo TorrentTaskInfo::fromViewState(const TorrentTaskViewState& task, const QDateTime& now)
{
    TorrentTaskInfo info;
    info.id = task.id;
    info.name = task.name;
    info.state = task.state;
    info.savePath = task.savePath.trimmed().isEmpty() ? model::localizedText("Not available") : task.savePath;
    info.totalSizeText = bytesOrDash(task.totalSize);
    info.startDateText = QLocale::c().toString(task.addedDate.toLocalTime(), QStringLiteral("yyyy/MM/dd"));
    info.downloadedText = bytesOrDash(task.totalDownloaded);
    info.downloadSpeedText = formatTransferRate(task.downloadRate).value_or(dash);
    info.uploadedText = bytesOrDash(task.totalUploaded);
    info.uploadSpeedText = formatTransferRate(task.uploadRate).value_or(dash);
    info.seedsText = countOrDash(task.numSeeds);
    info.peersText = countOrDash(task.numPeers);
    info.remainingTimeText = task.remainingTimeText().value_or(QString());
    const qint64 elapsed = task.addedDate.isValid() ? task.addedDate.msecsTo(now) / 1000 : 0;
    info.elapsedTimeText = formatRemainingTime(qMax<qint64>(elapsed, 0));
    info.magnetLink = magnetLinkFor(task);
    return info;
}

} // namespace vx
