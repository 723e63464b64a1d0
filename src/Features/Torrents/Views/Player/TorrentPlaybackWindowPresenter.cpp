/*
 * Runs the player window from request to close. A request passes a risk check, is stored and shown
 * in a reused window, and then a coroutine stops earlier sessions, prepares a new one and hands it
 * to the model. Each preparation carries a fresh requestToken_; work that comes back with an older
 * token is dropped, so a late answer cannot disturb a newer request. Model failures come back
 * through handleModelFailure, session stops through handleStop, and closing the window ends in
 * endPlayback. The activity for the list is derived from the model's phase while publishing is
 * switched on.
 */
#include "Features/Torrents/Views/Player/TorrentPlaybackWindowPresenter.h"

#include "Features/Torrents/Application/Store/TorrentStore.h"
#include "Features/Torrents/Infrastructure/Security/TorrentSecurityScanResultStore.h"
#include "Features/Torrents/Playback/Player/TorrentPlaybackAnalytics.h"
#include "Features/Torrents/Playback/TorrentPlaybackCoordinator.h"
#include "Features/Torrents/Playback/TorrentPlaybackFailure.h"
#include "Features/Torrents/Playback/TorrentPlaybackSession.h"
#include "Features/Torrents/Playback/TorrentPlaybackSessionProvider.h"
#include "Features/Torrents/Views/Player/TorrentPlaybackWindow.h"
#include "Features/Torrents/Views/Player/TorrentPlaybackWindowRootView.h"
#include "Shared/Analytics/AnalyticsService.h"
#include "Shared/Config/AppBrand.h"
#include "Shared/Logging/LogManager.h"
#include "Shared/Platform/Localization/LocalizedText.h"
#include "Shared/UI/Windows/AppWindowHosting.h"

#include <QApplication>
#include <QSet>

#include <cmath>

namespace vx {

namespace {

    // 900 x 676 equals the window's own initial content size; present picks the height of 813 for
    // two or more files.
    constexpr int kContentWidth = 900;
    constexpr int kSingleFileContentHeight = 676;
    constexpr int kFileListContentHeight = 813;

    // Closing only hides the window, so it has to be shown again before it can be raised.
    // Activation matters for the keyboard too: the window takes Space only while it is the active
    // one.
    void bringForward(QWidget& window)
    {
        window.show();
        window.raise();
        window.activateWindow();
    }

} // namespace

TorrentPlaybackWindowPresenter::TorrentPlaybackWindowPresenter(Dependencies dependencies, QObject* parent)
    : TorrentPlaybackPresenting(parent)
    , dependencies_(std::move(dependencies))
{
    // The alerts and the preparation's checkpoints ask the same lookup.
    if (!dependencies_.alerts.riskLevel) {
        // isHighRisk calls this function without testing it, so it has to be set before any
        // request comes in.
        dependencies_.alerts.riskLevel = [](const QString& infoHash) {
            return TorrentSecurityScanResultStore::shared().levelForInfoHash(infoHash);
        };
    }
    // A copy, because dependencies_ must keep riskLevel for isHighRisk while this one is moved
    // into alerts_. The three callbacks set below replace whatever the caller put there.
    TorrentPlaybackSafetyAlerts::Environment alerts = dependencies_.alerts;
    // The callbacks may outlive the presenter; through the guarded pointer they then do nothing or
    // return an empty value.
    QPointer<TorrentPlaybackWindowPresenter> self(this);
    alerts.currentRequestTaskID = [self]() -> std::optional<TorrentTaskID> {
        if (!self || !self->currentRequest_)
            return std::nullopt;
        return self->currentRequest_->taskID;
    };
    alerts.playerWindow = [self]() -> QWidget* { return self ? self->window_.data() : nullptr; };
    alerts.closePlayerWindow = [self] {
        if (self)
            self->closeWindow();
    };
    alerts_ = std::make_unique<TorrentPlaybackSafetyAlerts>(std::move(alerts));

    model_.setFailureHandler([this] { handleModelFailure(); });
    model_.setVLCControllerFactory(dependencies_.vlcControllers);
    model_.setPlayerWarmUp(dependencies_.playerWarmUp);
    if (dependencies_.durationProbe)
        model_.setDurationProbe(dependencies_.durationProbe);
    model_.setAnalytics(dependencies_.analytics);
    connect(
        &model_, &TorrentPlaybackWindowModel::phaseChanged, this, &TorrentPlaybackWindowPresenter::updateListActivity);
    // The activity depends on the paused state and the position as well, so the phase signal alone
    // would leave it out of date.
    connect(&model_, &TorrentPlaybackWindowModel::playbackChanged, this,
        &TorrentPlaybackWindowPresenter::updateListActivity);
    // The model signals a phase only when it changed: each change is told once.
    connect(&model_, &TorrentPlaybackWindowModel::phaseChanged, this, [this] { reportStatusShown(model_.phase()); });
}

TorrentPlaybackWindowPresenter::~TorrentPlaybackWindowPresenter()
{
    // A preparation still waiting holds just a guarded pointer to the presenter and ends at its
    // next checkpoint.
    if (preparationCancellation_)
        preparationCancellation_->cancel();
    // The handler captures a plain this, so it is taken out before the teardown goes on.
    model_.setFailureHandler({});
    // The root view is built on model_, so the window has to go here, while the members still
    // exist. Deleting a null pointer does nothing.
    delete window_.data();
}

QString TorrentPlaybackWindowPresenter::playerWindowTitle()
{
    return localizedFormat(QStringLiteral("%@ Player"), { AppBrand::displayName() });
}

void TorrentPlaybackWindowPresenter::applyCenteredTitle(QWidget* window)
{
    if (window)
        window->setWindowTitle(playerWindowTitle());
}

// Drops entries whose relative path was already seen, keeping the first one and the order, and
// makes sure the requested file is in the list. Files a, b, a with file c give a, b, c; an empty
// list gives just the file.
TorrentPlaybackFiles TorrentPlaybackWindowPresenter::requestFiles(
    const TorrentPlaybackFiles& files, const TorrentPlaybackFile& file)
{
    TorrentPlaybackFiles kept;
    QSet<QString> paths;
    for (const TorrentPlaybackFile& entry : files) {
        if (paths.contains(entry.relativePath))
            continue;
        paths.insert(entry.relativePath);
        kept.append(entry);
    }
    if (!paths.contains(file.relativePath))
        kept.append(file);
    return kept;
}

AnalyticsService& TorrentPlaybackWindowPresenter::analytics() const
{
    return dependencies_.analytics ? *dependencies_.analytics : AnalyticsService::shared();
}

// Buffering and the failures are logged, with the failure's reason picking the text: Failed with
// Unavailable becomes file_unavailable. Preparing and Ready return before the event is sent.
void TorrentPlaybackWindowPresenter::reportStatusShown(const TorrentPlaybackWindowModel::Phase& phase)
{
    using Kind = TorrentPlaybackWindowModel::Phase::Kind;
    QString status;
    switch (phase.kind) {
    case Kind::Buffering:
        status = QStringLiteral("buffering");
        break;
    case Kind::Failed:
        switch (phase.reason) {
        case TorrentPlaybackFailureReason::UnsupportedFormat:
            status = QStringLiteral("unsupported_format");
            break;
        case TorrentPlaybackFailureReason::Unavailable:
            status = QStringLiteral("file_unavailable");
            break;
        case TorrentPlaybackFailureReason::FileMissing:
            status = QStringLiteral("file_missing");
            break;
        }
        break;
    case Kind::Preparing:
    case Kind::Ready:
        return;
    }
    analytics().logEvent(
        AnalyticsEvent::PlayerStatusShown, AnalyticsParameters { { QStringLiteral("status_type"), status } });
}

// --- requests -----------------------------------------------------------------------------

void TorrentPlaybackWindowPresenter::present(const TorrentPlaybackFile& file, const TorrentPlaybackFiles& files,
    const TorrentTaskViewState& task, TorrentStore& store)
{
    PlaybackRequest request { TorrentTaskID(task.id), file, requestFiles(files, file), task };
    // Asked before this method changes any state, so a refused request does not replace the
    // current one.
    if (alerts_->blockPlaybackIfHighRisk(request.taskID, HighRiskPlaybackSource::InitialPlayback, false))
        return;

    // The file being prepared asked for again: only the window comes forward.
    if (model_.phase().kind == TorrentPlaybackWindowModel::Phase::Kind::Preparing && currentRequest_
        && currentRequest_->taskID == request.taskID && currentRequest_->file.relativePath == file.relativePath
        && window_) {
        bringForward(*window_);
        return;
    }

    // Placed after the early return above, so bringing the window forward again does not count as
    // another opening.
    analytics().logPlayerOpened(
        toString(task.state), file.analyticsPlayableState(), analyticsFileType(file.relativePath));

    // Stored before the preparation starts, since the alerts and updateListActivity read the task
    // from here.
    currentRequest_ = request;
    activeStore_ = &store;
    model_.configure(request.taskID, file, request.files, request.fallbackTask, store);

    TorrentPlaybackWindow& window = makeWindow();
    // Counts the list after duplicates are gone: the same path given twice is one file and gets
    // 676, two different paths get 813.
    const QSize content(kContentWidth, request.files.size() >= 2 ? kFileListContentHeight : kSingleFileContentHeight);
    applyCenteredTitle(&window);
    window.resize(content);
    AppWindowHosting::center(&window, nullptr, content);
    bringForward(window);
    AppWindowHosting::scheduleCentering(&window, content);

    startPreparation(request, store);
}

// Ignores a task other than the current one. For the current task the window comes forward in any
// phase, but playback is toggled just in Buffering and Ready.
void TorrentPlaybackWindowPresenter::togglePlayback(const TorrentTaskID& taskID)
{
    if (!currentRequest_ || currentRequest_->taskID != taskID || !window_)
        return;
    bringForward(*window_);
    const auto kind = model_.phase().kind;
    if (kind == TorrentPlaybackWindowModel::Phase::Kind::Buffering
        || kind == TorrentPlaybackWindowModel::Phase::Kind::Ready)
        togglePlayback();
}

void TorrentPlaybackWindowPresenter::togglePlayback()
{
    const auto kind = model_.phase().kind;
    if (kind == TorrentPlaybackWindowModel::Phase::Kind::Preparing
        || kind == TorrentPlaybackWindowModel::Phase::Kind::Failed)
        return;
    // Asks for the risk only when the toggle would resume; pausing goes through without a check.
    if (model_.isEffectivelyPaused() && currentRequest_
        && alerts_->blockPlaybackIfHighRisk(currentRequest_->taskID, HighRiskPlaybackSource::Resume, false))
        return;
    model_.togglePlayPause();
}

void TorrentPlaybackWindowPresenter::selectFile(const TorrentPlaybackFile& file)
{
    // present sets both and endPlayback clears both, so a late click after the window has closed
    // does nothing.
    if (!currentRequest_ || !activeStore_)
        return;
    if (file.relativePath == currentRequest_->file.relativePath)
        return;
    // Files are matched by relative path, and a path outside the request's list is ignored.
    const bool offered = std::any_of(currentRequest_->files.cbegin(), currentRequest_->files.cend(),
        [&](const TorrentPlaybackFile& entry) { return entry.relativePath == file.relativePath; });
    if (!offered)
        return;
    if (alerts_->blockPlaybackIfHighRisk(currentRequest_->taskID, HighRiskPlaybackSource::FileSwitch, false))
        return;
    // Keeps the task and the file list and swaps just the file, so the window stays as it is and
    // further switches have the same choice.
    PlaybackRequest request = *currentRequest_;
    request.file = file;
    currentRequest_ = request;
    startPreparation(request, *activeStore_);
}

// Works after a failure because handleModelFailure leaves the request and the store in place.
// startPreparation gives the attempt a new token, which cuts off leftovers of the failed one.
void TorrentPlaybackWindowPresenter::retry()
{
    if (!currentRequest_ || !activeStore_)
        return;
    if (alerts_->blockPlaybackIfHighRisk(currentRequest_->taskID, HighRiskPlaybackSource::Retry, false))
        return;
    startPreparation(*currentRequest_, *activeStore_);
}

void TorrentPlaybackWindowPresenter::toggleFullScreen()
{
    if (window_)
        window_->toggleFullScreen();
}

QCoro::Task<> TorrentPlaybackWindowPresenter::waitForSessionStops()
{
    // A loop, because another stop may have replaced the member during the wait. The presenter
    // must outlive the wait, as the member is read again afterwards.
    while (sessionStopTask_ && !sessionStopTask_->isFinished()) {
        // A copy keeps the awaited task alive if the member is reassigned meanwhile.
        const SharedTask<void> stop = *sessionStopTask_;
        co_await stop;
    }
}

// --- the window ----------------------------------------------------------------------------

TorrentPlaybackWindow& TorrentPlaybackWindowPresenter::makeWindow()
{
    // A closed window is only hidden, so it is used again with its root view and connections;
    // connecting a second time would run each handler twice.
    if (window_)
        return *window_;
    // Has no parent; the presenter's destructor deletes it.
    auto* window = new TorrentPlaybackWindow();
    applyCenteredTitle(window);
    QPointer<TorrentPlaybackWindowPresenter> self(this);
    QWidget* root = dependencies_.makeRootView ? dependencies_.makeRootView(model_) : nullptr;
    if (!root) {
        // Turns a method into a callback that does nothing once the presenter is gone. The
        // parameter type also selects the togglePlayback overload without arguments.
        const auto act = [self](void (TorrentPlaybackWindowPresenter::*action)()) {
            return [self, action] {
                if (self)
                    (self.data()->*action)();
            };
        };
        root = new TorrentPlaybackWindowRootView(model_,
            { act(&TorrentPlaybackWindowPresenter::togglePlayback), act(&TorrentPlaybackWindowPresenter::retry),
                [self](const TorrentPlaybackFile& file) {
                    if (self)
                        self->selectFile(file);
                },
                act(&TorrentPlaybackWindowPresenter::toggleFullScreen) },
            dependencies_.motionPreference);
    }
    window->setContentWidget(root);

    window->onTogglePlayback = [self] {
        if (self)
            self->togglePlayback();
    };
    window->installPlaybackKeyMonitor();
    // The model counts as full screen from the moment entering is asked for, and is put back if
    // that fails. Leaving is the other way round: the flag stays true until didExitFullScreen. An
    // entry that times out gives true, then false.
    connect(window, &TorrentPlaybackWindow::willEnterFullScreen, this, [this] { model_.setFullScreen(true); });
    connect(window, &TorrentPlaybackWindow::didEnterFullScreen, this, [this] { model_.setFullScreen(true); });
    connect(window, &TorrentPlaybackWindow::didFailToEnterFullScreen, this, [this] { model_.setFullScreen(false); });
    connect(window, &TorrentPlaybackWindow::didExitFullScreen, this, [this] { model_.setFullScreen(false); });
    connect(window, &TorrentPlaybackWindow::didFailToExitFullScreen, this, [this] { model_.setFullScreen(true); });
    connect(window, &TorrentPlaybackWindow::willClose, this, [this] {
        // Closing drops a transition under way without its did signal, so the flag is cleared
        // here.
        model_.setFullScreen(false);
        endPlayback();
    });
    window_ = window;
    return *window;
}

// The close emits willClose, whose handler runs endPlayback, so callers need no teardown of their
// own.
void TorrentPlaybackWindowPresenter::closeWindow()
{
    if (window_)
        window_->close();
}

// --- preparation ---------------------------------------------------------------------------

bool TorrentPlaybackWindowPresenter::isHighRisk(const TorrentTaskID& taskID) const
{
    // A plain lookup that leaves any alert to the caller. Levels other than HighRisk do not stop a
    // preparation.
    return dependencies_.alerts.riskLevel(taskID.rawValue) == TorrentSecurityRiskLevel::HighRisk;
}

void TorrentPlaybackWindowPresenter::startPreparation(const PlaybackRequest& request, TorrentStore& store)
{
    if (alerts_->blockPlaybackIfHighRisk(request.taskID, HighRiskPlaybackSource::PlaybackPreparation, false))
        return;
    const QUuid token = QUuid::createUuid();
    if (!request.file.isLocallyAvailable) {
        // Taking the new token makes an earlier preparation outdated, although none is started for
        // this file.
        requestToken_ = token;
        // From a fresh start, so a failure already shown does not swallow
        // this one and its alert.
        model_.beginPreparing(request.file);
        model_.fail(TorrentPlaybackFailureReason::FileMissing);
        return;
    }
    requestToken_ = token;
    // Copied so the new preparation can wait for a stop still running before it touches the
    // provider.
    std::optional<SharedTask<void>> previousStop = sessionStopTask_;
    if (preparationCancellation_)
        preparationCancellation_->cancel();
    // Withdraws the old file's activity before the phase moves. Publishing is switched on again
    // below, but Preparing yields no activity, so the list shows nothing until Buffering or Ready.
    stopListActivity();
    model_.beginPreparing(request.file);
    publishesListActivity_ = true;
    updateListActivity();
    // Replaces the cancelled source with a fresh one; the old source would end the new preparation
    // at its first checkpoint.
    preparationCancellation_.emplace();
    runPreparation(this, &store, token, request, std::move(previousStop), preparationCancellation_->token());
}

// The task's handle is dropped by the caller and the coroutine goes on by itself, so it takes
// values and guarded pointers: a reference to the caller's request could dangle after the first
// wait.
QCoro::Task<> TorrentPlaybackWindowPresenter::runPreparation(QPointer<TorrentPlaybackWindowPresenter> self,
    QPointer<TorrentStore> store, QUuid token, PlaybackRequest request, std::optional<SharedTask<void>> previousStop,
    CancellationToken cancellation)
{
    // After every wait: a cancellation or an outdated token ends the
    // preparation silently; a scan result that turned high risk ends it with
    // its alert.
    enum class Checkpoint { Go, End };
    const auto checkpoint = [&]() -> Checkpoint {
        // The order matters: self may be gone, and an outdated preparation must not raise an alert
        // for a file no longer asked for.
        if (!self || cancellation.isCancelled() || self->requestToken_ != token)
            return Checkpoint::End;
        if (self->isHighRisk(request.taskID)) {
            self->handlePreparationHighRisk(request, token);
            return Checkpoint::End;
        }
        return Checkpoint::Go;
    };

    if (!self || !store)
        co_return;
    if (checkpoint() == Checkpoint::End)
        co_return;
    // A shared copy keeps the provider alive through the waits even if the presenter goes away.
    const std::shared_ptr<TorrentPlaybackSessionProvider> playback = self->dependencies_.playback;
    if (!playback)
        co_return;
    std::shared_ptr<TorrentPlaybackSession> session;
    try {
        if (previousStop) {
            co_await *previousStop;
            if (checkpoint() == Checkpoint::End)
                co_return;
        }
        // Waited for before prepare is called, so the stop cannot catch the session about to be
        // made.
        co_await playback->stop(std::nullopt, TorrentPlaybackStopReason::Requested);
        if (checkpoint() == Checkpoint::End)
            co_return;
        session = co_await playback->prepare(request.taskID, request.file.relativePath, cancellation);
    } catch (const TorrentPlaybackPreparationStopped& stopped) {
        if (self && self->requestToken_ == token)
            self->handleStop(stopped.reason());
        co_return;
    } catch (const TorrentPlaybackCancelled&) {
        // Whoever cancelled has already set the state that follows, so there is nothing to report.
        co_return;
    } catch (const std::exception& error) {
        LogManager::warning(QStringLiteral("[Playback] Preparation failed error=") + QString::fromUtf8(error.what()),
            LogCategory::Torrent);
        // An outdated error is logged but not shown; it would otherwise mark a newer request as
        // failed.
        if (self && self->requestToken_ == token && !cancellation.isCancelled())
            self->model_.fail(playbackFailureReason(std::current_exception()));
        co_return;
    } catch (...) {
        if (self && self->requestToken_ == token && !cancellation.isCancelled())
            self->model_.fail(playbackFailureReason(std::current_exception()));
        co_return;
    }

    if (!self || cancellation.isCancelled() || self->requestToken_ != token || !session)
        co_return; // an outdated session is left to whoever replaced it
    // The scan result may have changed during prepare. The session just made is then ended by the
    // stop this call starts.
    if (self->isHighRisk(request.taskID)) {
        self->handlePreparationHighRisk(request, token);
        co_return;
    }
    // The session may have stopped before a handler was in place; that stop would otherwise go
    // unnoticed.
    if (const std::optional<TorrentPlaybackStopReason> reason = session->stopReason()) {
        self->sessionDidStop(*reason, token, session->id());
        co_return;
    }
    // The handler captures the id rather than the session, which would otherwise keep itself alive
    // through its own handler.
    const QUuid sessionID = session->id();
    session->setStopHandler([self, token, sessionID](TorrentPlaybackStopReason reason) {
        if (self)
            self->sessionDidStop(reason, token, sessionID);
    });
    // Started after the handler is set, so a stop during the start is reported.
    self->model_.start(session);
}

SharedTask<void> TorrentPlaybackWindowPresenter::stopSessions(
    TorrentPlaybackStopReason reason, std::optional<SharedTask<void>> after)
{
    const std::shared_ptr<TorrentPlaybackSessionProvider> playback = dependencies_.playback;
    // Captures nothing: the lambda object is gone when this function returns, while a coroutine's
    // parameters live on in its frame until the last wait is over.
    auto run = [](std::shared_ptr<TorrentPlaybackSessionProvider> playback, TorrentPlaybackStopReason reason,
                   std::optional<SharedTask<void>> after) -> QCoro::Task<> {
        if (after)
            co_await *after;
        if (playback)
            co_await playback->stop(std::nullopt, reason);
    };
    return SharedTask<void>(run(playback, reason, std::move(after)));
}

void TorrentPlaybackWindowPresenter::handlePreparationHighRisk(const PlaybackRequest& request, const QUuid& token)
{
    if (requestToken_ != token)
        return;
    // The new token belongs to no preparation, so callbacks of the old one are dropped from here
    // on.
    requestToken_ = QUuid::createUuid();
    preparationCancellation_.reset();
    stopListActivity();
    // Chained to the earlier stop, so waiting for the new task covers both.
    sessionStopTask_ = stopSessions(TorrentPlaybackStopReason::Requested, sessionStopTask_);
    // Comes last because the alerts can close the window, which runs endPlayback; the
    // preparation's state is settled by then.
    alerts_->blockPlaybackIfHighRisk(request.taskID, HighRiskPlaybackSource::PlaybackPreparation, true);
}

void TorrentPlaybackWindowPresenter::sessionDidStop(
    TorrentPlaybackStopReason reason, const QUuid& token, const QUuid& sessionID)
{
    // A session that has been replaced may stop late; it must not close the window or fail the
    // model for its successor.
    if (requestToken_ != token)
        return;
    model_.handleSessionStop(sessionID);
    handleStop(reason);
}

void TorrentPlaybackWindowPresenter::handleStop(TorrentPlaybackStopReason reason)
{
    switch (reason) {
    case TorrentPlaybackStopReason::Requested:
    case TorrentPlaybackStopReason::Replaced:
    // handleModelFailure stops sessions with this reason itself, so the model already shows the
    // failure and only the list is updated.
    case TorrentPlaybackStopReason::PlaybackFailed:
        stopListActivity();
        return;
    case TorrentPlaybackStopReason::TaskRemoved:
    case TorrentPlaybackStopReason::TaskUpdated:
    case TorrentPlaybackStopReason::SessionStopped:
    case TorrentPlaybackStopReason::ApplicationTerminating:
        // Nothing is left to play or retry here, and the close ends the playback through
        // endPlayback.
        closeWindow();
        return;
    case TorrentPlaybackStopReason::StorageUnavailable:
        // The window stays open with the failure, so the user can retry.
        model_.fail(TorrentPlaybackFailureReason::Unavailable);
        return;
    }
}

// Ends the preparation and the sessions but keeps currentRequest_ and activeStore_, which retry
// needs.
void TorrentPlaybackWindowPresenter::handleModelFailure()
{
    // A copy taken first, so the alert below goes by the failure that led here even if the phase
    // moves during the stops.
    const TorrentPlaybackWindowModel::Phase phase = model_.phase();
    stopListActivity();
    if (preparationCancellation_) {
        preparationCancellation_->cancel();
        preparationCancellation_.reset();
    }
    if (activeStore_)
        sessionStopTask_ = stopSessions(TorrentPlaybackStopReason::PlaybackFailed, std::nullopt);
    if (phase == TorrentPlaybackWindowModel::Phase::failed(TorrentPlaybackFailureReason::FileMissing))
        alerts_->presentFileMissingAlert();
}

void TorrentPlaybackWindowPresenter::endPlayback()
{
    // Changed before the rest, so a stop or a result arriving during the teardown is already
    // outdated.
    requestToken_ = QUuid::createUuid();
    currentRequest_.reset();
    stopListActivity();
    if (preparationCancellation_) {
        preparationCancellation_->cancel();
        preparationCancellation_.reset();
    }
    model_.reset();
    if (activeStore_) {
        // Also marks that the stop was asked for: a second close finds no store and starts no
        // further stop.
        activeStore_.clear();
        sessionStopTask_ = stopSessions(TorrentPlaybackStopReason::Requested, std::nullopt);
    }
}

// --- list activity -------------------------------------------------------------------------

void TorrentPlaybackWindowPresenter::stopListActivity()
{
    // Cleared along with the activity, so later phase changes do not publish it again.
    publishesListActivity_ = false;
    setListActivity(std::nullopt);
}

void TorrentPlaybackWindowPresenter::updateListActivity()
{
    using Kind = TorrentPlaybackWindowModel::Phase::Kind;
    if (publishesListActivity_ && currentRequest_) {
        const TorrentTaskID& taskID = currentRequest_->taskID;
        const Kind kind = model_.phase().kind;
        // Buffering counts as playing. Progress is fixed at 0 here, so position changes during
        // playback give an equal value and no signal.
        if (kind == Kind::Buffering || (kind == Kind::Ready && !model_.isPlaybackPaused())) {
            setListActivity(TorrentPlaybackListActivity { TorrentPlaybackListActivity::Kind::Playing, taskID, 0 });
            return;
        }
        if (kind == Kind::Ready) {
            const double position = model_.playbackPosition();
            const double duration = model_.playbackDuration();
            // Position 30 of 120 gives 0.25, and 130 of 120 is held at 1. A duration of zero, or a
            // value that is not finite, gives 0 instead of a meaningless division.
            const double progress = std::isfinite(position) && std::isfinite(duration) && duration > 0
                ? std::clamp(position / duration, 0.0, 1.0)
                : 0.0;
            setListActivity(
                TorrentPlaybackListActivity { TorrentPlaybackListActivity::Kind::Paused, taskID, progress });
            return;
        }
    }
    // Reached in Preparing and Failed, without a request, or with publishing switched off.
    setListActivity(std::nullopt);
}

void TorrentPlaybackWindowPresenter::setListActivity(std::optional<TorrentPlaybackListActivity> activity)
{
    // Model signals may arrive often; listeners hear just of real changes, and after the new value
    // is stored.
    if (listActivity_ == activity)
        return;
    listActivity_ = std::move(activity);
    Q_EMIT listActivityChanged();
}

} // namespace vx
