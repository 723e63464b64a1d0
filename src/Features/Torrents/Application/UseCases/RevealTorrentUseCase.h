#pragma once

#include "Features/Torrents/Application/UseCases/TorrentRevealResult.h"
#include "Features/Torrents/Model/TorrentTaskID.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <functional>

namespace vx {

class TorrentEngineClient;
class TorrentFileManaging;
class TorrentTaskRepository;

// Shows where a task's data lies: its top file or folder when that exists
// (a folder is opened, a file only selected in its folder, never opened), else
// its download folder when something was downloaded into it. Writes nothing.
//
// Main thread only; stateless.
class RevealTorrentUseCase {
public:
    RevealTorrentUseCase(
        TorrentEngineClient& engine, TorrentTaskRepository& repository, TorrentFileManaging& fileManager);

    // `isStillCurrent` is asked on the main thread right before anything is
    // shown; a stale request shows nothing (noTargetPath).
    QCoro::Task<TorrentRevealResult> run(
        TorrentTaskID id, QString displayName, bool isFinished, std::function<bool()> isStillCurrent);

private:
    TorrentEngineClient& engine_;
    TorrentTaskRepository& repository_;
    TorrentFileManaging& fileManager_;
};

} // namespace vx
