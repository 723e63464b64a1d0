/*
 * Asks the engine to retry one task's connection, passes its yes or no back to the caller, and
 * records the attempt in the task log and analytics.
 */
#include "Features/Torrents/Application/UseCases/RetryTorrentConnectionUseCase.h"

#include "Features/Torrents/Application/UseCases/UseCaseSupport.h"
#include "Features/Torrents/Infrastructure/Ports/TorrentAnalyticsTracking.h"
#include "Features/Torrents/Infrastructure/Ports/TorrentEngineClient.h"
#include "Features/Torrents/Infrastructure/TaskLogs/TorrentTaskLogStore.h"
#include "Shared/Logging/LogManager.h"

namespace vx {

using namespace usecases;

// Keeps references only, so all three objects must outlive any run still waiting on the engine.
RetryTorrentConnectionUseCase::RetryTorrentConnectionUseCase(
    TorrentEngineClient& engine, TorrentTaskLogStore& taskLogStore, TorrentAnalyticsTracking& analytics)
    : engine_(engine)
    , taskLogStore_(taskLogStore)
    , analytics_(analytics)
{
}

// The arguments are taken by value because they are read again after the coroutine resumes.
QCoro::Task<bool> RetryTorrentConnectionUseCase::run(TorrentTaskID id, TorrentState taskState, QString healthState)
{
    taskLogStore_.append(QStringLiteral("Connection retry started"), id, QDateTime::currentDateTimeUtc());
    auto retrying = engine_.retryConnection(id);
    const bool retried = co_await retrying;
    // Counted whether or not the retry succeeded, with the state and health the caller passed in,
    // not values read afterwards.
    analytics_.trackRetryConnectionClicked(taskState, healthState);
    if (retried) {
        // A successful retry leaves three task log entries, a failed one two.
        taskLogStore_.append(QStringLiteral("Trackers refreshed"), id, QDateTime::currentDateTimeUtc());
        taskLogStore_.append(QStringLiteral("Tracker re-announced"), id, QDateTime::currentDateTimeUtc());
        co_return true;
    }
    taskLogStore_.append(QStringLiteral("Connection retry failed"), id, QDateTime::currentDateTimeUtc());
    LogManager::warning(
        kStoreTag + QStringLiteral(" Connection retry could not start infoHash=") + id.rawValue, LogCategory::Torrent);
    co_return false;
}

} // namespace vx
