#pragma once

// Stored tasks as a user's library holds them: small single-file torrents made
// in a folder of the caller's, each stored with the real resume data a first
// loopback engine session gives, half of them finished with their payload on
// disk. For benchmarks that start a store (or the whole application) over a
// library of a given size.

#include "EngineBridge/LibtorrentWrapper.h"
#include "Features/Torrents/Infrastructure/Engine/LibtorrentEngineClient.h"
#include "Features/Torrents/Infrastructure/Persistence/CoreDataTorrentTaskRepository.h"

#include "LoopbackSwarm.h"

#include <QCoroTask>
#include <QCoroTimer>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>

#include <filesystem>
#include <string>
#include <vector>

namespace vx::bench {

// Each task's payload.
inline constexpr qint64 storedTaskPayloadBytes = 16 * 1024;

// Makes `taskCount` torrents under `folder` (torrents/, downloads/), seeds the
// finished half from disk in a first engine session, and stores every task in
// `repository` with the resume data that session gives. The unfinished half
// is stored downloading, or paused by the user with `pauseUnfinished`. False
// when a step fails.
inline QCoro::Task<bool> storeTasksWithResumeData(
    const QString& folder, int taskCount, CoreDataTorrentTaskRepository& repository, bool pauseUnfinished = false)
{
    namespace fs = std::filesystem;
    const fs::path work = QString(folder + QStringLiteral("/torrents")).toStdString();
    const QString save = folder + QStringLiteral("/downloads");
    QDir().mkpath(save);

    LibtorrentWrapper wrapper(LibtorrentSessionProfile::loopbackTesting());
    LibtorrentEngineClient engineClient(wrapper);
    TorrentEngineClient& engine = engineClient;
    auto started = engine.startSession();
    if (!co_await started)
        co_return false;

    struct Made {
        TorrentTaskRecord record;
        bool finished;
    };
    std::vector<Made> made;
    made.reserve(size_t(taskCount));
    const QDateTime now = QDateTime::currentDateTimeUtc();
    for (int n = 0; n < taskCount; ++n) {
        const std::string name = "s" + std::to_string(n);
        const auto torrent = vx::test::makeTorrent(work,
            { .name = name,
                .files = { { name, storedTaskPayloadBytes } },
                .singleFile = true,
                .layout = vx::test::TorrentLayout::v1 });
        const bool finished = n % 2 == 0;
        if (finished)
            fs::copy_file(
                torrent.payloadRoot / name, fs::path(save.toStdString()) / name, fs::copy_options::overwrite_existing);
        auto add = engine.addTorrentFromFile(QString::fromStdString(torrent.torrentFile.string()), save);
        const auto added = co_await add;
        if (!added)
            co_return false;
        auto resume = engine.resumeTorrent(added->id);
        co_await resume;
        TorrentTaskRecord record;
        record.id = added->id;
        record.guid = QStringLiteral("00000000-0000-4000-8000-%1").arg(n, 12, 10, QLatin1Char('0'));
        record.name = QString::fromStdString(name);
        record.source = TorrentTaskSource::torrentFile(QString::fromStdString(torrent.torrentFile.string()));
        record.savePath = save;
        record.addedDate = now.addSecs(n - taskCount);
        record.totalSize = storedTaskPayloadBytes;
        if (finished) {
            record.completedDate = now.addSecs(-10);
            record.seedingDate = now.addSecs(-10);
            record.totalDownloaded = storedTaskPayloadBytes;
        }
        made.push_back({ record, finished });
    }
    // Every finished one has checked its payload before its resume data is taken.
    QElapsedTimer waited;
    waited.start();
    for (Made& entry : made) {
        while (entry.finished) {
            auto status = engine.status(entry.record.id);
            const auto current = co_await status;
            if (current && current->isFinished && !current->isChecking)
                break;
            if (waited.elapsed() > 600'000)
                co_return false;
            co_await QCoro::sleepFor(std::chrono::milliseconds(20));
        }
        const bool paused = pauseUnfinished && !entry.finished;
        if (paused) {
            auto pause = engine.pauseTorrent(entry.record.id);
            co_await pause;
        }
        auto fetch = engine.resumeData(entry.record.id);
        const std::optional<QByteArray> data = co_await fetch;
        if (!data)
            co_return false;
        entry.record.resumeData = *data;
        TorrentTaskControlState control;
        control.id = entry.record.id;
        if (paused)
            control.pauseReason = TorrentPauseReason::Manual;
        if (!repository.upsert(entry.record, control))
            co_return false;
    }
    auto stopped = engine.stopSession();
    co_await stopped;
    co_return true;
}

} // namespace vx::bench
