#pragma once

#include "Features/Torrents/Model/TorrentRateLimits.h"
#include "Features/Torrents/Model/TorrentTaskID.h"

#include <QString>

#include <optional>

namespace vx {

// One request from a view to the task store; the store decides how each is
// carried out. Built through the factories, so fields a case does not carry
// stay at their defaults and equality is by case and payload.
class TorrentAction {
public:
    enum class Kind {
        Pause, // task: pause it by hand
        Resume, // task: resume it
        StopSeeding, // task: stop seeding it
        SetRateLimit, // rateLimitKind, bytesPerSecond: the global limit; below 1 = none
        SetTorrentRateLimit, // task, rateLimitKind, bytesPerSecond: the task's limit; below 1 = none
        SetStopSeedingRatio, // task, ratio: none or not positive clears it
        RevealInFinder, // task: show its download target
        InitializeSession, // start the engine session and restore the stored tasks
        PrepareForTermination,
        SaveResumeData, // an explicit checkpoint of the current task list
        RefreshStatuses,
        StartAll,
        StopAll,
        ToggleDebugInsufficientDiskSpaceBanner, // a debugging aid
    };

    static TorrentAction pause(TorrentTaskID task) { return withTask(Kind::Pause, std::move(task)); }
    static TorrentAction resume(TorrentTaskID task) { return withTask(Kind::Resume, std::move(task)); }
    static TorrentAction stopSeeding(TorrentTaskID task) { return withTask(Kind::StopSeeding, std::move(task)); }
    static TorrentAction setRateLimit(TorrentRateLimitKind kind, qint64 bytesPerSecond)
    {
        TorrentAction action(Kind::SetRateLimit);
        action.rateLimitKind_ = kind;
        action.bytesPerSecond_ = bytesPerSecond;
        return action;
    }
    static TorrentAction setTorrentRateLimit(TorrentTaskID task, TorrentRateLimitKind kind, qint64 bytesPerSecond)
    {
        TorrentAction action = withTask(Kind::SetTorrentRateLimit, std::move(task));
        action.rateLimitKind_ = kind;
        action.bytesPerSecond_ = bytesPerSecond;
        return action;
    }
    static TorrentAction setStopSeedingRatio(TorrentTaskID task, std::optional<double> ratio)
    {
        TorrentAction action = withTask(Kind::SetStopSeedingRatio, std::move(task));
        action.ratio_ = ratio;
        return action;
    }
    static TorrentAction revealInFinder(TorrentTaskID task) { return withTask(Kind::RevealInFinder, std::move(task)); }
    static TorrentAction initializeSession() { return TorrentAction(Kind::InitializeSession); }
    static TorrentAction prepareForTermination() { return TorrentAction(Kind::PrepareForTermination); }
    static TorrentAction saveResumeData() { return TorrentAction(Kind::SaveResumeData); }
    static TorrentAction refreshStatuses() { return TorrentAction(Kind::RefreshStatuses); }
    static TorrentAction startAll() { return TorrentAction(Kind::StartAll); }
    static TorrentAction stopAll() { return TorrentAction(Kind::StopAll); }
    static TorrentAction toggleDebugInsufficientDiskSpaceBanner()
    {
        return TorrentAction(Kind::ToggleDebugInsufficientDiskSpaceBanner);
    }

    Kind kind() const { return kind_; }
    // Empty for the cases without a task.
    const TorrentTaskID& task() const { return task_; }
    // Download for the cases without a limit.
    TorrentRateLimitKind rateLimitKind() const { return rateLimitKind_; }
    qint64 bytesPerSecond() const { return bytesPerSecond_; }
    const std::optional<double>& ratio() const { return ratio_; }

    // The case name and its payload, e.g. "setTorrentRateLimit(id: ab…, kind: upload, bytesPerSecond: 1024)".
    QString description() const;

    // A NaN ratio equals a NaN ratio: both mean "clear it".
    friend bool operator==(const TorrentAction& a, const TorrentAction& b);

private:
    explicit TorrentAction(Kind kind)
        : kind_(kind)
    {
    }
    static TorrentAction withTask(Kind kind, TorrentTaskID task)
    {
        TorrentAction action(kind);
        action.task_ = std::move(task);
        return action;
    }

    Kind kind_;
    TorrentTaskID task_;
    TorrentRateLimitKind rateLimitKind_ = TorrentRateLimitKind::Download;
    qint64 bytesPerSecond_ = 0;
    std::optional<double> ratio_;
};

} // namespace vx
