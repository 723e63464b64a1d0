/*
 * Stands between a use case and the engine client and keeps a record of what passes through.
 * Control calls are noted as text in the order they arrive and then forwarded; resume-data
 * requests are counted, with the highest number open at once kept beside the current one. Tests
 * compare the recorded lists exactly, so they clear them after their setup. Settings made here can
 * replace an answer, which lets a test play out a failure without breaking the engine.
 */
#pragma once

#include "support/ForwardingEngineClient.h"

#include <QStringList>

#include <algorithm>
#include <optional>

namespace vx::test {

// The real engine client behind a thin layer that records the control calls,
// counts resume-data requests in flight and can make a removal fail or a
// resume-data request come back with a given answer.
class ControlForwardingEngineClient final : public ForwardingEngineClient {
public:
    using ForwardingEngineClient::ForwardingEngineClient;

    // "pause:<id>", "resume:<id>", "remove:<id>", "paths:<id>" in call order.
    QStringList calls;
    // The attempt is still noted in the calls, but the engine does not see it and keeps the
    // torrent.
    bool failRemoval = false;
    int resumeDataRequests = 0;
    int resumeDataInFlight = 0;
    int maxResumeDataInFlight = 0;
    QStringList resumeDataOrder;
    // When set, resume-data requests get this answer without reaching the engine.
    std::optional<std::optional<QByteArray>> resumeDataAnswer;

    QCoro::Task<bool> removeTorrent(TorrentTaskID task, bool deleteFiles) override
    {
        calls << QStringLiteral("remove:") + task.rawValue;
        if (failRemoval)
            co_return false;
        co_return co_await inner_.removeTorrent(task, deleteFiles);
    }

    // Not a coroutine itself: the call is noted at once and the engine's own task is returned to
    // the caller.
    QCoro::Task<> pauseTorrent(TorrentTaskID task) override
    {
        calls << QStringLiteral("pause:") + task.rawValue;
        return inner_.pauseTorrent(task);
    }
    QCoro::Task<> resumeTorrent(TorrentTaskID task) override
    {
        calls << QStringLiteral("resume:") + task.rawValue;
        return inner_.resumeTorrent(task);
    }
    QCoro::Task<> resumeTorrentUntilChecked(TorrentTaskID task) override
    {
        // Has a prefix of its own so that a test can tell it from a plain resume.
        calls << QStringLiteral("resumeUntilChecked:") + task.rawValue;
        return inner_.resumeTorrentUntilChecked(task);
    }
    QCoro::Task<bool> clearStorageErrorAfterVolumeReconnect(TorrentTaskID task) override
    {
        calls << QStringLiteral("clearStorageError:") + task.rawValue;
        return inner_.clearStorageErrorAfterVolumeReconnect(task);
    }
    void setGlobalDownloadRateLimit(qint64 bytesPerSecond) override
    {
        // Carries the limit in place of a task id; a limit of 1024 is noted as
        // "globalDownload:1024".
        calls << QStringLiteral("globalDownload:") + QString::number(bytesPerSecond);
        inner_.setGlobalDownloadRateLimit(bytesPerSecond);
    }
    void setGlobalUploadRateLimit(qint64 bytesPerSecond) override
    {
        calls << QStringLiteral("globalUpload:") + QString::number(bytesPerSecond);
        inner_.setGlobalUploadRateLimit(bytesPerSecond);
    }
    QCoro::Task<QStringList> downloadFilePaths(TorrentTaskID task) override
    {
        calls << QStringLiteral("paths:") + task.rawValue;
        return inner_.downloadFilePaths(task);
    }
    QCoro::Task<std::optional<QByteArray>> resumeData(TorrentTaskID task, CancellationToken cancellation) override
    {
        ++resumeDataRequests;
        ++resumeDataInFlight;
        // Taken before the wait below, while this request is open, so requests that overlap are
        // seen together.
        maxResumeDataInFlight = std::max(maxResumeDataInFlight, resumeDataInFlight);
        resumeDataOrder << task.rawValue;
        std::optional<QByteArray> answer;
        // Tests whether a preset answer exists, not whether it holds data: a preset that is empty
        // inside is returned as no data.
        if (resumeDataAnswer)
            answer = *resumeDataAnswer;
        else
            answer = co_await inner_.resumeData(task, cancellation);
        --resumeDataInFlight;
        co_return answer;
    }
    // Counted as the single requests are; answered by the engine's own batch.
    QCoro::Task<QList<std::optional<QByteArray>>> resumeDataForTasks(
        QList<TorrentTaskID> tasks, CancellationToken cancellation) override
    {
        // The qualified name picks the interface's version and not the engine's batch. Returning
        // here also keeps this path out of the counting below.
        if (resumeDataAnswer)
            co_return co_await TorrentEngineClient::resumeDataForTasks(std::move(tasks), std::move(cancellation));
        resumeDataRequests += int(tasks.size());
        // The whole batch counts as open at once, so a batch of 32 followed by a single task gives
        // a highest count of 32.
        resumeDataInFlight += int(tasks.size());
        maxResumeDataInFlight = std::max(maxResumeDataInFlight, resumeDataInFlight);
        for (const TorrentTaskID& task : tasks)
            resumeDataOrder << task.rawValue;
        // The size is saved first because the list is moved away in the next line and can no
        // longer be counted.
        const int count = int(tasks.size());
        auto answers = co_await inner_.resumeDataForTasks(std::move(tasks), std::move(cancellation));
        resumeDataInFlight -= count;
        co_return answers;
    }
};

} // namespace vx::test
