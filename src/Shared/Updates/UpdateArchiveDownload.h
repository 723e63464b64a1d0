#pragma once

#include "Shared/Concurrency/Core/Cancellation.h"
#include "Shared/Updates/DownloadedUpdateArchive.h"
#include "Shared/Updates/UpdateError.h"
#include "Shared/Updates/UpdateFileDownload.h"
#include "Shared/Updates/UpdateSettingsState.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <QUuid>

#include <functional>
#include <optional>

namespace vx {

// The application's own background preparation of one update archive: makes
// sure the archive is downloaded and verified in the update cache, publishes
// the progress as update states while it runs and reports the outcome once.
//
// Main thread only. One preparation runs at a time, on a thread of its own
// (low priority, with its own event loop, so the download's network replies
// live there). Its reports may come from any thread; each reaches the main
// thread queued, one by one, and is accepted only when it belongs to the
// running preparation, does not move the received count backwards, and is not
// a late download report after verifying. cancel() forgets the running
// preparation at once: nothing of it is published afterwards. Destroying the
// object does not stop a running preparation; it runs to its end and its
// outcome is dropped.
class UpdateArchiveDownload : public QObject {
public:
    using ReportHandler = DownloadedUpdateArchive::ReportHandler;
    // A preparation: makes sure the archive is there and verified, reporting
    // states through the handler and stopping when the token is cancelled. It
    // starts on the preparation's thread.
    using Operation
        = std::function<QCoro::Task<UpdateResult<void>>(DownloadedUpdateArchive, ReportHandler, CancellationToken)>;
    using StateHandler = std::function<void(const UpdateSettingsState&)>;
    // The archive's file path, or the error that ended the preparation.
    using CompletionHandler = std::function<void(const UpdateResult<QString>&)>;

    explicit UpdateArchiveDownload(QObject* parent = nullptr);
    ~UpdateArchiveDownload() override;

    // DownloadedUpdateArchive::prepare() with this policy.
    static Operation defaultPrepare(UpdateDownloadPolicy policy = {});

    // Every accepted state, on the main thread.
    StateHandler onStateChange;
    // The outcome of a preparation that was not cancelled, after its state
    // (updateAvailable or unable), on the main thread.
    CompletionHandler onCompletion;

    // The archive of the running preparation; none while none runs.
    const std::optional<DownloadedUpdateArchive>& archive() const { return archive_; }
    // The last accepted state; idle at first.
    const UpdateSettingsState& state() const { return state_; }
    // The last accepted download progress; zero at first and at every start.
    UpdateDownloadProgress progress() const { return progress_; }
    bool isRunning() const { return operationID_.has_value(); }

    // The preparation used when start() is given none (defaultPrepare() at first).
    void setPrepare(Operation prepare);

    // Starts preparing `archive` with `prepare`, or the stored operation when
    // none is given: publishes downloading (0 of 0) and returns true. False,
    // changing nothing, while a preparation runs.
    bool start(DownloadedUpdateArchive archive, Operation prepare = {});
    // Forgets and cancels the running preparation, if any, and publishes idle.
    // The progress keeps its value.
    void cancel();

private:
    void apply(QUuid operation, const UpdateSettingsState& reported);
    void finish(QUuid operation, const UpdateResult<QString>& outcome);
    void publish(const UpdateSettingsState& state);

    std::optional<DownloadedUpdateArchive> archive_;
    UpdateSettingsState state_ = UpdateSettingsState::idle();
    UpdateDownloadProgress progress_;
    std::optional<QUuid> operationID_;
    CancellationSource cancellation_;
    Operation prepare_;
};

} // namespace vx
