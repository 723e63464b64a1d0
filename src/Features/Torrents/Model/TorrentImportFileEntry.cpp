/*
 * Finds a path's last component by skipping trailing slashes first: for "a/b//", `end` is 3 and
 * `slash` 1, which leaves "b".
 */
#include "Features/Torrents/Model/TorrentImportFileEntry.h"

namespace vx {

QString TorrentImportFileEntry::nameForPath(const QString& path)
{
    qsizetype end = path.size();
    while (end > 0 && path.at(end - 1) == QLatin1Char('/'))
        --end;
    if (end == 0)
        return path.startsWith(QLatin1Char('/')) ? QStringLiteral("/") : QString();
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'), end - 1);
    return path.mid(slash + 1, end - slash - 1);
}

} // namespace vx
