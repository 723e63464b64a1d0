/*
 * Decides what a row's play control offers and how it looks, keeps the disk check behind it fresh,
 * and starts playback when the control is used. The functions in TorrentRowPlayback are free of
 * state: offeredFiles() filters the files, playNowAvailability() judges the result and face()
 * turns that into looks. TorrentRowPlaybackWork runs the repeated check as a detached coroutine
 * that ends by cancellation. The TorrentRowController methods look the task up again at the time
 * of the click and once more after waiting, since it can change in between.
 */
#include "Features/Torrents/Views/TaskList/TorrentRowPlayback.h"

#include "Features/Torrents/Application/Store/TorrentStore.h"
#include "Features/Torrents/Views/TaskList/TorrentRowController.h"
#include "Shared/Concurrency/CancellableSleep.h"
#include "Shared/Platform/Localization/LocalizedText.h"

#include <QPointer>

#include <algorithm>
#include <chrono>
#include <cmath>

namespace vx {

TorrentRowPlaybackState TorrentRowPlaybackState::from(
    const QString& taskID, const std::optional<TorrentPlaybackListActivity>& activity)
{
    if (!activity || activity->taskID.rawValue != taskID)
        return {};
    if (activity->kind == TorrentPlaybackListActivity::Kind::Playing)
        return { Kind::Playing, 0 };
    // The finite test has to come first: std::clamp would let NaN through and turn positive
    // infinity into 1, a full arc. A finite 1.2 becomes 1.
    const double progress = std::isfinite(activity->progress) ? std::clamp(activity->progress, 0.0, 1.0) : 0.0;
    return { Kind::Paused, progress };
}

namespace TorrentRowPlayback {

    bool hasPlayableEntry(const TorrentImportFileEntries& files)
    {
        return std::any_of(files.cbegin(), files.cend(),
            [](const TorrentImportFileEntry& entry) { return isPlayablePath(entry.path); });
    }

    TorrentPlaybackFiles offeredFiles(const TorrentImportFileEntries& files, const QSet<QString>& availablePaths)
    {
        TorrentPlaybackFiles offered = TorrentPlaybackFile::playableFiles(files, availablePaths);
        offered.removeIf([](const TorrentPlaybackFile& file) { return !file.isLocallyAvailable; });
        return offered;
    }

    // Expects `offered` to come from offeredFiles() for the same `files`. No value means no
    // control at all, while an empty `offered` means a disabled one: a task whose single video is
    // not offered still shows the control, greyed.
    std::optional<TorrentPlayNowAvailability> playNowAvailability(
        const TorrentImportFileEntries& files, const TorrentPlaybackFiles& offered, bool isMultiSelectMode)
    {
        if (isMultiSelectMode || files.isEmpty() || !hasPlayableEntry(files))
            return std::nullopt;
        if (offered.isEmpty())
            return TorrentPlayNowAvailability { TorrentPlayNowAvailability::Kind::NoSelectedPlayableFile, {} };
        return TorrentPlayNowAvailability { TorrentPlayNowAvailability::Kind::Files, offered };
    }

    bool showsPlaceholder(const TorrentImportFileEntries& files, bool isMultiSelectMode)
    {
        return isMultiSelectMode && hasPlayableEntry(files);
    }

    TorrentPlayControlFace face(const TorrentPlayNowAvailability& availability, const TorrentRowPlaybackState& state)
    {
        TorrentPlayControlFace face;
        face.image = QStringLiteral("play_now_triangle");
        // Checked before the player's state, so a task with nothing to offer looks disabled even
        // while it is playing. The tooltip gives the reason, and the accessible label keeps the
        // name of the action.
        if (availability.kind == TorrentPlayNowAvailability::Kind::NoSelectedPlayableFile) {
            face.enabled = false;
            face.opacity = 0.5;
            face.toolTip = localizedText(QStringLiteral("File not selected"));
            face.accessibleLabel = localizedText(QStringLiteral("Play Now"));
            face.accessibleHint = face.toolTip;
            return face;
        }
        switch (state.kind) {
        case TorrentRowPlaybackState::Kind::Idle:
            face.toolTip = localizedText(QStringLiteral("Play Now"));
            break;
        case TorrentRowPlaybackState::Kind::Playing:
            face.fill = ColorResource::Gray30;
            face.ring = ColorResource::Gray20;
            face.image = QStringLiteral("play_now_pause");
            face.toolTip = localizedText(QStringLiteral("Pause video"));
            break;
        case TorrentRowPlaybackState::Kind::Paused:
            // Set even at progress 0, which differs from the empty arc of the other states.
            face.arc = state.progress;
            face.toolTip = localizedText(QStringLiteral("Play video"));
            break;
        }
        face.accessibleLabel = face.toolTip;
        return face;
    }

} // namespace TorrentRowPlayback

TorrentRowPlaybackWork::TorrentRowPlaybackWork(QObject* parent)
    : TorrentRowPlaybackWork(&TorrentPlaybackFileAvailability::readExistingPaths, parent)
{
}

TorrentRowPlaybackWork::TorrentRowPlaybackWork(Read read, QObject* parent)
    : QObject(parent)
    , availability_(new TorrentPlaybackFileAvailability(std::move(read), this))
{
    connect(availability_, &TorrentPlaybackFileAvailability::snapshotChanged, this, &TorrentRowPlaybackWork::changed);
}

TorrentRowPlaybackWork::~TorrentRowPlaybackWork()
{
    // The loop is detached and would otherwise go on by itself. The availability object is a child
    // and is deleted later, by the QObject destructor.
    if (loop_)
        loop_->cancel();
}

void TorrentRowPlaybackWork::follow(const TorrentTaskViewState& task)
{
    TorrentPlaybackFileAvailabilityRequest request(task.savePath, task.files);
    // An unchanged request leaves the running loop alone, so calling this on each task update does
    // not restart the check.
    if (request_ == request)
        return;
    if (loop_) {
        loop_->cancel();
        loop_.reset();
    }
    request_ = request;
    // Rows without complete playable files do no periodic work at all.
    if (request.completedPaths.isEmpty())
        return;
    // Each loop gets its own source, so cancelling the old one cannot stop the new one. The
    // coroutine starts at once and runs to its first suspension within this call.
    loop_.emplace();
    auto loop = runLoop(QPointer(availability_), std::move(request), loop_->token());
    Q_UNUSED(loop); // runs on until cancelled
}

// Static and with parameters by value, because the coroutine can outlive both the caller and the
// work object. Its pointer and token are tested again after the refresh. The one-second pause
// starts when a check ends, so a slow disk stretches the period instead of piling up checks.
QCoro::Task<> TorrentRowPlaybackWork::runLoop(QPointer<TorrentPlaybackFileAvailability> availability,
    TorrentPlaybackFileAvailabilityRequest request, CancellationToken token)
{
    using namespace std::chrono_literals;
    while (availability && !token.isCancelled()) {
        co_await availability->refresh(request, token);
        if (!availability || token.isCancelled())
            co_return;
        if (!co_await sleepFor(1s, token))
            co_return;
    }
}

// Prefers the shared object the environment may supply for this task, and otherwise makes its own
// on first need and keeps it.
TorrentPlaybackFileAvailability* TorrentRowController::playbackAvailability()
{
    if (environment_.playbackAvailability)
        if (TorrentPlaybackFileAvailability* availability = environment_.playbackAvailability(taskID_))
            return availability;
    if (!ownAvailability_)
        ownAvailability_ = new TorrentPlaybackFileAvailability(this);
    return ownAvailability_;
}

void TorrentRowController::startPlayback(const TorrentPlaybackFile& file)
{
    auto start = runStartPlayback(file.relativePath);
    Q_UNUSED(start); // the row returns at once
}

QCoro::Task<> TorrentRowController::runStartPlayback(QString relativePath)
{
    // The row, the store and the availability object can each be gone after the wait below, so
    // they are held weakly and tested before further use.
    QPointer<TorrentRowController> self(this);
    QPointer<TorrentStore> store(environment_.store);
    if (!store || !environment_.playback)
        co_return;
    const TorrentTaskID id(taskID_);
    const std::optional<TorrentTaskViewState> task = store->findTask(id);
    if (!task)
        co_return;
    const auto entry = std::find_if(task->files.cbegin(), task->files.cend(),
        [&](const TorrentImportFileEntry& e) { return e.path == relativePath && e.isSelected; });
    if (entry == task->files.cend())
        co_return;
    const TorrentPlaybackFileAvailabilityRequest request(task->savePath, task->files);
    QPointer<TorrentPlaybackFileAvailability> availability(playbackAvailability());
    // A file still downloading skips the wait and relies on the last known answer. An empty file
    // counts as complete, since 0 >= 0.
    if (entry->downloadedBytes >= entry->size) {
        // A complete file plays from the disk: look before handing it over.
        co_await availability->refresh(request);
        if (!self || !store || !availability)
            co_return;
    }
    // The task may have moved or changed during the check: then it is not played.
    const std::optional<TorrentTaskViewState> current = store->findTask(id);
    if (!current || current->savePath != task->savePath
        || TorrentPlaybackFileAvailabilityRequest(current->savePath, current->files) != request)
        co_return;
    const TorrentPlaybackFiles offered
        = TorrentRowPlayback::offeredFiles(current->files, availability->availablePaths(request));
    const auto chosen = std::find_if(offered.cbegin(), offered.cend(),
        [&](const TorrentPlaybackFile& file) { return file.relativePath == relativePath; });
    // The path must still be among the offered files: a complete file that the check no longer
    // found has dropped out, and nothing is played.
    if (chosen == offered.cend() || !self->environment_.playback)
        co_return;
    self->environment_.playback->present(*chosen, offered, *current, *store);
}

} // namespace vx
