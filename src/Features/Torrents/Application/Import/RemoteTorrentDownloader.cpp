/*
 * Answers each web link with the same failure and supplies the text for it. The coroutine awaits
 * nothing, so its task is already finished when the call returns.
 */
#include "Features/Torrents/Application/Import/RemoteTorrentDownloader.h"

#include "Shared/Logging/LogManager.h"
#include "Shared/Platform/Localization/LocalizedText.h"

namespace vx {

QString localizedDescription(RemoteTorrentImportError error)
{
    switch (error) {
    case RemoteTorrentImportError::UnsupportedLink:
        break;
    }
    return localizedText(QStringLiteral("Only .torrent files can be added. Choose a valid torrent file and try again."));
}

QCoro::Task<RemoteTorrentDownload> RemoteTorrentDownloader::download(QUrl url) const
{
    const QString host = url.host();
    LogManager::warning(QStringLiteral("[AddTorrent][Store] Remote torrent import rejected host=")
            + (host.isEmpty() ? QStringLiteral("unknown") : host),
        LogCategory::Torrent);
    co_return RemoteTorrentDownload::failure(RemoteTorrentImportError::UnsupportedLink);
}

} // namespace vx
