#pragma once

#include "Features/Torrents/Model/TorrentTaskID.h"
#include "Shared/Concurrency/Core/Cancellation.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

namespace vx {

class TorrentEngineClient;
class TorrentTaskLogStore;

// Starts the engine's check of a task's files against its piece hashes,
// optionally after pointing the torrent at a folder where its files were found
// again, and resumes the torrent so that the check proceeds. The verification
// session around it (pausing afterwards, the completion line, analytics) is
// the task store's.
//
// Main thread only; stateless.
class VerifyDownloadedFilesUseCase {
public:
    VerifyDownloadedFilesUseCase(TorrentEngineClient& engine, TorrentTaskLogStore& taskLogStore);

    // True when the check was started and the torrent resumed. `cancellation`
    // is looked at once, after the check was requested.
    QCoro::Task<bool> run(
        TorrentTaskID id, std::optional<QString> relocatedSavePath, CancellationToken cancellation = {});

private:
    TorrentEngineClient& engine_;
    TorrentTaskLogStore& taskLogStore_;
};

} // namespace vx
