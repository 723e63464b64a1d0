#pragma once

#include "Features/Torrents/Application/Import/RemoteTorrentDownloader.h"
#include "Features/Torrents/Application/UseCases/TorrentAddFailure.h"

#include <optional>

namespace vx {

// What an add from a web link gives back: either the download's own error
// (the link never became a local `.torrent` file, nothing else was tried), or
// the outcome of adding the downloaded file.
struct TorrentRemoteAddResult {
    std::optional<RemoteTorrentImportError> downloadError;
    TorrentAddResult add = TorrentAddFailure::sessionUnavailable();

    static TorrentRemoteAddResult failedDownload(RemoteTorrentImportError error) { return { error, {} }; }
    static TorrentRemoteAddResult added(TorrentAddResult result) { return { std::nullopt, std::move(result) }; }
};

} // namespace vx
