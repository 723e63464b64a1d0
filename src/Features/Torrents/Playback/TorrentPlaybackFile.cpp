/*
 * Decides from a path's extension whether a file can be played and by which player, lists the
 * playable files of a task, and formats times for the player. The path functions build on
 * playbackPathExtension(), whose lower-cased result matches the lower-case sets. The time texts
 * share wholeSeconds(), which filters out values that cannot be shown.
 */
#include "Features/Torrents/Playback/TorrentPlaybackFile.h"

#include <cmath>

namespace vx {

const QSet<QString>& nativePlaybackExtensions()
{
    static const QSet<QString> extensions { QStringLiteral("m4v"), QStringLiteral("mov"), QStringLiteral("mp4") };
    return extensions;
}

const QSet<QString>& vlcPlaybackExtensions()
{
    static const QSet<QString> extensions { QStringLiteral("avi"), QStringLiteral("flv"), QStringLiteral("mkv"),
        QStringLiteral("mpeg"), QStringLiteral("mpg"), QStringLiteral("ts"), QStringLiteral("webm"),
        QStringLiteral("wmv") };
    return extensions;
}

const QSet<QString>& containerIndexPlaybackExtensions()
{
    static const QSet<QString> extensions { QStringLiteral("mkv"), QStringLiteral("webm") };
    return extensions;
}

QString playbackPathExtension(const QString& path)
{
    // Trailing separators do not make a component of their own.
    qsizetype end = path.size();
    while (end > 0 && path[end - 1] == QLatin1Char('/'))
        --end;
    if (end == 0) // a negative start would make the searches below count from the end
        return {};
    // For "a/b.tar.GZ/" the end moves from 11 to 10, the component starts at 2 and the last dot is
    // at 7, so two characters from 8 give "gz".
    const qsizetype componentStart = path.lastIndexOf(QLatin1Char('/'), end - 1) + 1;
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'), end - 1);
    // Covers no dot at all (-1) and a dot in a folder name: in "a.b/c" the dot at 1 lies before
    // the component start at 4.
    if (dot < componentStart)
        return {};
    return path.mid(dot + 1, end - dot - 1).toLower();
}

std::optional<TorrentPlaybackEngineKind> playbackEngineKind(const QString& path)
{
    const QString extension = playbackPathExtension(path);
    // A name that ends in a dot lands here too, while ".mkv" has the extension "mkv" and is
    // playable.
    if (extension.isEmpty())
        return std::nullopt;
    if (nativePlaybackExtensions().contains(extension))
        return TorrentPlaybackEngineKind::Native;
    if (vlcPlaybackExtensions().contains(extension))
        return TorrentPlaybackEngineKind::Vlc;
    return std::nullopt;
}

QString TorrentPlaybackFile::analyticsPlayableState() const
{
    if (!playbackEngineKind(relativePath))
        return QStringLiteral("unsupported");
    if (isComplete())
        return QStringLiteral("downloaded");
    if (downloadedBytes > 0)
        return QStringLiteral("streaming");
    return QStringLiteral("not_buffered");
}

QList<TorrentPlaybackFile> TorrentPlaybackFile::playableFiles(
    const TorrentImportFileEntries& entries, const QSet<QString>& availablePaths)
{
    QList<TorrentPlaybackFile> files;
    for (const TorrentImportFileEntry& entry : entries) {
        if (!entry.isSelected || !isPlayablePath(entry.path))
            continue;
        // Unlike in isComplete(), an entry of size 0 counts as complete here, so it is available
        // only if its path was found on disk.
        const bool complete = entry.downloadedBytes >= entry.size;
        files.append(TorrentPlaybackFile { entry.path, entry.name, entry.size, entry.downloadedBytes,
            !complete || availablePaths.contains(entry.path) });
    }
    return files;
}

namespace {

    // 2^63: beyond it the whole seconds no longer fit a signed 64-bit count.
    constexpr double wholeSecondsLimit = 9223372036854775808.0;

    // The whole seconds of a time that has some, none for what is no time.
    std::optional<qint64> wholeSeconds(double seconds)
    {
        // Tested before the cast, because converting a double outside the range of qint64 is
        // undefined.
        if (!std::isfinite(seconds) || seconds < 0 || seconds >= wholeSecondsLimit)
            return std::nullopt;
        return qint64(std::floor(seconds));
    }

    QString twoDigits(qint64 value)
    {
        // Two is a minimum width: 5 becomes "05", and 100 hours stay "100".
        return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
    }

    QString hoursMinutesSeconds(qint64 total)
    {
        // 3725 s gives 1 hour, 125 / 60 = 2 minutes and 5 seconds: "01:02:05".
        return twoDigits(total / 3600) + QLatin1Char(':') + twoDigits(total % 3600 / 60) + QLatin1Char(':')
            + twoDigits(total % 60);
    }

} // namespace

QString playbackDurationText(std::optional<double> seconds)
{
    // Zero means an unknown duration here, but 0.4 s is a duration and reads "00:00:00".
    if (!seconds || *seconds <= 0 || !wholeSeconds(*seconds))
        return QStringLiteral("--:--:--");
    return hoursMinutesSeconds(*wholeSeconds(*seconds));
}

QString playbackPositionText(double seconds)
{
    return hoursMinutesSeconds(wholeSeconds(seconds).value_or(0));
}

QString playbackHoverTimeText(double seconds)
{
    const qint64 total = wholeSeconds(seconds).value_or(0);
    // Tested on the rounded-down value: 3599.9 s still reads "59:59", and 3600 s reads "01:00:00".
    if (total >= 3600)
        return hoursMinutesSeconds(total);
    return twoDigits(total / 60) + QLatin1Char(':') + twoDigits(total % 60);
}

} // namespace vx
