/*
 * Drives one file check from request to resumed torrent, as a coroutine that waits for the engine
 * at each step. It asks for a recheck, at a new folder if one is given, then tests for
 * cancellation, for a failed start and for a storage error that won't clear. Each of these ends
 * the run with false and a line in the task log.
 */
#include "Features/Torrents/Application/UseCases/VerifyDownloadedFilesUseCase.h"

#include "Features/Torrents/Application/UseCases/UseCaseSupport.h"
#include "Features/Torrents/Infrastructure/Ports/TorrentEngineClient.h"
#include "Features/Torrents/Infrastructure/TaskLogs/TorrentTaskLogStore.h"
#include "Shared/Logging/LogManager.h"

namespace vx {

using namespace usecases;

VerifyDownloadedFilesUseCase::VerifyDownloadedFilesUseCase(
    TorrentEngineClient& engine, TorrentTaskLogStore& taskLogStore)
    : engine_(engine)
    , taskLogStore_(taskLogStore)
{
}

QCoro::Task<bool> VerifyDownloadedFilesUseCase::run(
    TorrentTaskID id, std::optional<QString> relocatedSavePath, CancellationToken cancellation)
{
    // Written before the first wait, so the task log shows the attempt even if the engine refuses
    // it.
    taskLogStore_.append(QStringLiteral("File verification started"), id, QDateTime::currentDateTimeUtc());

    bool started = false;
    // An empty path counts as no relocation and leads to a plain recheck in the current folder.
    if (relocatedSavePath && !relocatedSavePath->isEmpty()) {
        auto resetting = engine_.resetSavePathForRecheck(id, *relocatedSavePath, cancellation);
        started = co_await resetting;
    } else {
        auto rechecking = engine_.forceRecheck(id);
        started = co_await rechecking;
    }

    // Tested before the result, so a cancelled run is logged as cancelled and not as failed, even
    // when the engine reported a start. The torrent is not resumed here.
    if (cancellation.isCancelled()) {
        taskLogStore_.append(QStringLiteral("File verification cancelled"), id, QDateTime::currentDateTimeUtc());
        LogManager::info(
            kStoreTag + QStringLiteral(" File verification preparation was cancelled infoHash=") + id.rawValue,
            LogCategory::Torrent);
        co_return false;
    }
    if (!started) {
        taskLogStore_.append(QStringLiteral("File verification failed"), id, QDateTime::currentDateTimeUtc());
        LogManager::warning(kStoreTag + QStringLiteral(" File verification could not start infoHash=") + id.rawValue,
            LogCategory::Torrent);
        co_return false;
    }
    // Must succeed before the resume: a torrent whose storage error remains is reported as failed,
    // although its recheck was already requested.
    if (!engine_.clearRecoverableStorageError(id)) {
        taskLogStore_.append(QStringLiteral("File verification failed"), id, QDateTime::currentDateTimeUtc());
        LogManager::warning(kStoreTag
                + QStringLiteral(" File verification could not recover the current storage error infoHash=")
                + id.rawValue,
            LogCategory::Torrent);
        co_return false;
    }
    auto resuming = engine_.resumeTorrent(id);
    // The resume is waited for but its outcome is not examined, so true means the steps ran
    // through.
    co_await resuming;
    co_return true;
}

} // namespace vx
