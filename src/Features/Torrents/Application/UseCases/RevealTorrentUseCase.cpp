/*
 * Looks for something to show in a fixed order: first the existing targets found from the stored
 * record, the engine's file list and the display name, then the bare save folder. A step that
 * settles the answer ends the run, so the later checks matter only when nothing was found on disk.
 */
#include "Features/Torrents/Application/UseCases/RevealTorrentUseCase.h"

#include "Features/Torrents/Infrastructure/Files/TorrentFileSystem.h"
#include "Features/Torrents/Infrastructure/Ports/TorrentEngineClient.h"
#include "Features/Torrents/Infrastructure/Ports/TorrentFileManaging.h"
#include "Features/Torrents/Infrastructure/Ports/TorrentTaskRepository.h"

namespace vx {

RevealTorrentUseCase::RevealTorrentUseCase(
    TorrentEngineClient& engine, TorrentTaskRepository& repository, TorrentFileManaging& fileManager)
    : engine_(engine)
    , repository_(repository)
    , fileManager_(fileManager)
{
}

QCoro::Task<TorrentRevealResult> RevealTorrentUseCase::run(
    TorrentTaskID id, QString displayName, bool isFinished, std::function<bool()> isStillCurrent)
{
    const auto stored = repository_.loadRecord(id.rawValue);
    // Two layers are tested: a failed read and a row that does not exist both end as NoTargetPath.
    if (!stored || !stored->has_value())
        co_return TorrentRevealResult::NoTargetPath;
    const TorrentTaskRecord record = **stored;

    auto listing = engine_.downloadFilePaths(id);
    const QStringList enginePaths = co_await listing;
    auto finding
        = fileManager_.existingDownloadTargetURLs(TorrentFileTargetSnapshot::from(record), enginePaths, displayName);
    const QList<QUrl> targets = co_await finding;
    if (!targets.isEmpty()) {
        auto revealing = fileManager_.revealDownloadTarget(targets.first(), isStillCurrent);
        const bool revealed = co_await revealing;
        co_return revealed ? TorrentRevealResult::Revealed : TorrentRevealResult::NoTargetPath;
    }

    // Tested before the byte count, so a finished task whose record shows 0 bytes is still
    // reported as missing its file.
    if (isFinished)
        co_return TorrentRevealResult::MissingDownloadedFile;
    // With nothing downloaded, the save folder would show nothing of this task.
    if (record.totalDownloaded <= 0)
        co_return TorrentRevealResult::NotAvailableYet;
    auto checking = fileManager_.isDownloadLocationAvailable(record.savePath);
    const bool available = co_await checking;
    if (!available)
        co_return TorrentRevealResult::NotAvailableYet;
    auto revealing = fileManager_.revealDownloadTarget(localFileURL(record.savePath, true), isStillCurrent);
    const bool revealed = co_await revealing;
    co_return revealed ? TorrentRevealResult::Revealed : TorrentRevealResult::NoTargetPath;
}

} // namespace vx
