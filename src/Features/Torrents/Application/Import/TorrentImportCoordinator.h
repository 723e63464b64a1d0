#pragma once

#include "Features/Torrents/Application/Import/RemoteTorrentDownloader.h"
#include "Features/Torrents/Application/Import/TorrentImportDraftBuilder.h"

namespace vx {

// The draft builder and the remote downloader behind one object, so the add
// use case, the task store and the import flow reach both the same way. One
// instance for the whole run, built by the use-case container. Main thread only.
class TorrentImportCoordinator {
public:
    TorrentImportCoordinator(TorrentEngineClient& engine, TorrentFileManaging& fileManager,
        TorrentImportDraftBuilder::Clock clock = {})
        : draftBuilder_(engine, fileManager, std::move(clock))
    {
    }
    TorrentImportCoordinator(const TorrentImportCoordinator&) = delete;
    TorrentImportCoordinator& operator=(const TorrentImportCoordinator&) = delete;

    TorrentImportDraftBuilder& draftBuilder() { return draftBuilder_; }
    const TorrentImportDraftBuilder& draftBuilder() const { return draftBuilder_; }
    const RemoteTorrentDownloader& remoteDownloader() const { return remoteDownloader_; }

private:
    TorrentImportDraftBuilder draftBuilder_;
    RemoteTorrentDownloader remoteDownloader_;
};

} // namespace vx
