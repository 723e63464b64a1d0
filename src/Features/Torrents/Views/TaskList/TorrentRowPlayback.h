#pragma once

#include "Features/Torrents/Model/TorrentTaskViewState.h"
#include "Features/Torrents/Playback/TorrentPlaybackFile.h"
#include "Features/Torrents/Playback/TorrentPlaybackFileAvailability.h"
#include "Features/Torrents/Views/TaskList/TorrentPlaybackPresenting.h"
#include "Shared/Concurrency/Core/Cancellation.h"
#include "Shared/UI/Appearance/ColorResource.h"

#include <QObject>

#include <optional>

namespace vx {

// The row's play control: whether it shows and what it offers.
struct TorrentPlayNowAvailability {
    enum class Kind {
        Files, // `files` holds what can be played now, never empty
        NoSelectedPlayableFile, // the task has video, none of it playable now: disabled
    };
    Kind kind = Kind::Files;
    TorrentPlaybackFiles files;

    friend bool operator==(const TorrentPlayNowAvailability&, const TorrentPlayNowAvailability&) = default;
};

// What the player shows of one task.
struct TorrentRowPlaybackState {
    enum class Kind {
        Idle,
        Playing,
        Paused,
    };
    Kind kind = Kind::Idle;
    double progress = 0; // 0…1, only while paused

    // Task ids compared as strings; a paused progress clamped to 0…1, a
    // non-finite one read as 0.
    static TorrentRowPlaybackState from(
        const QString& taskID, const std::optional<TorrentPlaybackListActivity>& activity);

    friend bool operator==(const TorrentRowPlaybackState&, const TorrentRowPlaybackState&) = default;
};

// How the control looks and reads in one state.
struct TorrentPlayControlFace {
    bool enabled = true;
    qreal opacity = 1; // 0.5 when disabled
    ColorResource fill = ColorResource::Primary400;
    ColorResource ring = ColorResource::Primary200;
    QString image; // "play_now_triangle" or "play_now_pause"
    std::optional<qreal> arc; // the paused progress drawn over the ring
    QString toolTip;
    QString accessibleLabel;
    QString accessibleHint;
};

namespace TorrentRowPlayback {
    // Some file entry, selected or not, has a playable extension.
    bool hasPlayableEntry(const TorrentImportFileEntries& files);

    // The files the row offers: the playable files that can be played now. A
    // complete file the last disk check did not find is left out, so that the
    // control and the menu never hand a missing file to the player.
    TorrentPlaybackFiles offeredFiles(const TorrentImportFileEntries& files, const QSet<QString>& availablePaths);

    // None in multi-selection, for a task without file entries or without any
    // entry of a playable extension.
    std::optional<TorrentPlayNowAvailability> playNowAvailability(
        const TorrentImportFileEntries& files, const TorrentPlaybackFiles& offered, bool isMultiSelectMode);

    // In multi-selection an invisible control keeps the name's width where a
    // shown one would be.
    bool showsPlaceholder(const TorrentImportFileEntries& files, bool isMultiSelectMode);

    TorrentPlayControlFace face(const TorrentPlayNowAvailability& availability, const TorrentRowPlaybackState& state);
} // namespace TorrentRowPlayback

// The background work of one existing row for its play control: keeps the
// row's availability answer fresh, checking the disk once a second while the
// task has complete playable files and not at all otherwise. Made when the
// row comes into the list's live range and dropped when it leaves it.
class TorrentRowPlaybackWork : public QObject {
    Q_OBJECT
public:
    using Read = TorrentPlaybackFileAvailability::Read;

    explicit TorrentRowPlaybackWork(QObject* parent = nullptr);
    // `read` replaces the disk check (tests).
    TorrentRowPlaybackWork(Read read, QObject* parent = nullptr);
    ~TorrentRowPlaybackWork() override;

    // Follows the task's current request: a changed save path, selection or
    // completion restarts the loop at once; no complete playable file stops it.
    void follow(const TorrentTaskViewState& task);

    TorrentPlaybackFileAvailability& availability() { return *availability_; }
    const TorrentPlaybackFileAvailability& availability() const { return *availability_; }
    bool isLooping() const { return loop_.has_value(); }

Q_SIGNALS:
    // The availability answer changed: the row repaints.
    void changed();

private:
    static QCoro::Task<> runLoop(QPointer<TorrentPlaybackFileAvailability> availability,
        TorrentPlaybackFileAvailabilityRequest request, CancellationToken token);

    TorrentPlaybackFileAvailability* availability_;
    std::optional<TorrentPlaybackFileAvailabilityRequest> request_;
    std::optional<CancellationSource> loop_;
};

} // namespace vx
