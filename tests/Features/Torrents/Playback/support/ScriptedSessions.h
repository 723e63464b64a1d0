#pragma once

#include "Features/Torrents/Playback/TorrentPlaybackFailure.h"
#include "Features/Torrents/Playback/TorrentPlaybackSession.h"
#include "Features/Torrents/Playback/TorrentPlaybackSessionProvider.h"
#include "Shared/Concurrency/CancellableSleep.h"

#include "ScriptedSystemPlayer.h"

#include <QStringList>

#include <chrono>
#include <memory>
#include <optional>

namespace vx::test {

// A playback coordinator as the player's tests drive it: records every call,
// prepares a session per request once the test releases it (or at once when
// not gated), and a stop, whoever asks for it (the presenter or the store's
// playback port), ends the active session with its reason.
class GatedSessions final : public TorrentPlaybackSessionProvider {
public:
    QStringList calls;
    std::shared_ptr<TorrentPlaybackSession> active;
    int released = 0;
    bool gated = true; // false: prepared at once
    bool failsUnavailable = false;
    bool feedsTheSystemPlayer = false; // sessions carry a resource loader
    std::optional<TorrentPlaybackStopReason> stopsBeforeHandingOver; // the session stops before it is returned

    QCoro::Task<std::shared_ptr<TorrentPlaybackSession>> prepare(
        TorrentTaskID taskID, QString relativePath, CancellationToken cancellation) override
    {
        calls.append(QStringLiteral("prepare ") + relativePath);
        const int ticket = ++asked_;
        while (gated && released < ticket && !cancellation.isCancelled())
            co_await sleepFor(std::chrono::milliseconds(5), cancellation);
        if (cancellation.isCancelled())
            throw TorrentPlaybackCancelled();
        if (failsUnavailable)
            throw TorrentPlaybackException(TorrentPlaybackError::StreamFileUnavailable);
        TorrentPlaybackSession::Parts parts;
        parts.taskID = taskID;
        parts.descriptor = { 0, relativePath, QStringLiteral("/nowhere/") + relativePath, 100 };
        if (feedsTheSystemPlayer)
            parts.source.resourceLoader = std::make_shared<RecordedFailureLoader>();
        auto session = std::make_shared<TorrentPlaybackSession>(std::move(parts));
        if (stopsBeforeHandingOver)
            co_await session->stop(*stopsBeforeHandingOver);
        active = session;
        co_return session;
    }
    QCoro::Task<bool> stop(std::optional<TorrentTaskID>, TorrentPlaybackStopReason reason) override
    {
        calls.append(QStringLiteral("stop ") + toString(reason));
        const auto session = std::exchange(active, nullptr);
        if (session)
            co_await session->stop(reason);
        co_return session != nullptr;
    }
    void release() { ++released; }

private:
    int asked_ = 0;
};

} // namespace vx::test
