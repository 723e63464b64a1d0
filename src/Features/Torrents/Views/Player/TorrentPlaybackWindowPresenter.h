#pragma once

#include "Features/Torrents/Model/TorrentPlaybackStopReason.h"
#include "Features/Torrents/Model/TorrentTaskID.h"
#include "Features/Torrents/Model/TorrentTaskViewState.h"
#include "Features/Torrents/Playback/Player/TorrentPlaybackWindowModel.h"
#include "Features/Torrents/Playback/TorrentPlaybackFile.h"
#include "Features/Torrents/Views/Player/TorrentPlaybackSafetyAlerts.h"
#include "Features/Torrents/Views/Player/TorrentPlaybackWindow.h"
#include "Features/Torrents/Views/TaskList/TorrentPlaybackPresenting.h"
#include "Shared/Concurrency/Core/Cancellation.h"
#include "Shared/Concurrency/SharedTask.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>

namespace vx {

class AnalyticsService;
class DesktopMotionPreference;
class TorrentPlaybackSession;
class TorrentPlaybackSessionProvider;
class TorrentStore;

// The one way into media playback: the task list hands it the file the user
// wants to play, and it keeps that request, drives the preparation of a
// playback session through the playback coordinator, refuses files of tasks
// whose scan found them high risk, and owns the one player window and its
// model. Playing another file, or a file of another task, reuses the window;
// closing it keeps the window for the next request.
//
// Main thread only. Asynchronous work (preparations, session stops) checks
// the request token after every wait, so an outdated continuation never
// touches the presenter or the model.
class TorrentPlaybackWindowPresenter final : public TorrentPlaybackPresenting {
    Q_OBJECT
public:
    struct Dependencies {
        std::shared_ptr<TorrentPlaybackSessionProvider> playback;
        // Where the player's usage events go; none: the shared service.
        AnalyticsService* analytics = nullptr;
        // The safety alerts' risk lookup and seams (the window parts are filled
        // in by the presenter); empty fields take the shared services.
        TorrentPlaybackSafetyAlerts::Environment alerts;
        // What the window shows; empty: the player's root view.
        std::function<QWidget*(TorrentPlaybackWindowModel&)> makeRootView;
        // The desktop's Reduce Motion choice for the chrome's fade; none: fade.
        DesktopMotionPreference* motionPreference = nullptr;
        // Makes the libVLC player of a session; none: libVLC files cannot play.
        VLCPlaybackControllerFactory vlcControllers;
        // Finds a libVLC file's duration for the file list; none: no duration.
        TorrentPlaybackWindowModel::DurationProbe durationProbe;
        // Starts a player's worker while its playback is prepared; none: the
        // player starts it when it is made.
        std::function<void(TorrentPlaybackEngineKind)> playerWarmUp;
    };

    // What a presentation plays: the file, the files offered beside it, and
    // the task as it was when playback was asked for (shown until the store
    // publishes a newer one).
    struct PlaybackRequest {
        TorrentTaskID taskID;
        TorrentPlaybackFile file;
        TorrentPlaybackFiles files;
        TorrentTaskViewState fallbackTask;
    };

    explicit TorrentPlaybackWindowPresenter(Dependencies dependencies, QObject* parent = nullptr);
    ~TorrentPlaybackWindowPresenter() override;

    // --- TorrentPlaybackPresenting ----------------------------------------------------------
    std::optional<TorrentPlaybackListActivity> listActivity() const override { return listActivity_; }
    void present(const TorrentPlaybackFile& file, const TorrentPlaybackFiles& files, const TorrentTaskViewState& task,
        TorrentStore& store) override;
    void togglePlayback(const TorrentTaskID& taskID) override;

    // --- the window's actions ----------------------------------------------------------------
    void togglePlayback();
    void retry();
    void selectFile(const TorrentPlaybackFile& file);
    void toggleFullScreen();

    TorrentPlaybackWindowModel& model() { return model_; }
    TorrentPlaybackWindow* window() const { return window_; }
    const std::optional<PlaybackRequest>& currentRequest() const { return currentRequest_; }
    bool publishesListActivity() const { return publishesListActivity_; }
    TorrentPlaybackSafetyAlerts& safetyAlerts() { return *alerts_; }
    // Resolves once the latest session stop has finished (at once without one).
    QCoro::Task<> waitForSessionStops();

    // "<brand> Player" in the chosen language.
    static QString playerWindowTitle();
    // Titles the player window; the window manager draws it centred in its
    // title bar. Called at every presentation and language change.
    static void applyCenteredTitle(QWidget* window);
    // The first occurrence of each relative path, and the requested file last
    // when the list lacks it.
    static TorrentPlaybackFiles requestFiles(const TorrentPlaybackFiles& files, const TorrentPlaybackFile& file);

private:
    TorrentPlaybackWindow& makeWindow();
    void startPreparation(const PlaybackRequest& request, TorrentStore& store);
    static QCoro::Task<> runPreparation(QPointer<TorrentPlaybackWindowPresenter> self, QPointer<TorrentStore> store,
        QUuid token, PlaybackRequest request, std::optional<SharedTask<void>> previousStop,
        CancellationToken cancellation);
    void handlePreparationHighRisk(const PlaybackRequest& request, const QUuid& token);
    void sessionDidStop(TorrentPlaybackStopReason reason, const QUuid& token, const QUuid& sessionID);
    void handleStop(TorrentPlaybackStopReason reason);
    void handleModelFailure();
    void endPlayback();
    void updateListActivity();
    void setListActivity(std::optional<TorrentPlaybackListActivity> activity);
    void stopListActivity();
    bool isHighRisk(const TorrentTaskID& taskID) const;
    AnalyticsService& analytics() const;
    // "player_status_shown" for the phases the user is told about.
    void reportStatusShown(const TorrentPlaybackWindowModel::Phase& phase);
    SharedTask<void> stopSessions(TorrentPlaybackStopReason reason, std::optional<SharedTask<void>> after);
    void closeWindow();

    Dependencies dependencies_;
    TorrentPlaybackWindowModel model_;
    std::unique_ptr<TorrentPlaybackSafetyAlerts> alerts_;
    QPointer<TorrentPlaybackWindow> window_;
    std::optional<CancellationSource> preparationCancellation_;
    std::optional<SharedTask<void>> sessionStopTask_;
    QPointer<TorrentStore> activeStore_;
    QUuid requestToken_ = QUuid::createUuid();
    std::optional<PlaybackRequest> currentRequest_;
    bool publishesListActivity_ = false;
    std::optional<TorrentPlaybackListActivity> listActivity_;
};

} // namespace vx
