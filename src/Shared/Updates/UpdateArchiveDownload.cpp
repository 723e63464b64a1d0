#include "Shared/Updates/UpdateArchiveDownload.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThread>

#include <exception>
#include <utility>

namespace vx {

namespace {

    using Delivery = std::function<void(UpdateResult<QString>)>;

    // Runs one preparation to its end and hands its outcome on. A success
    // after a cancellation still counts as cancelled.
    QCoro::Task<> runPreparation(UpdateArchiveDownload::Operation operation, DownloadedUpdateArchive archive,
        UpdateArchiveDownload::ReportHandler report, CancellationToken token, Delivery deliver)
    {
        std::optional<UpdateError> failure;
        try {
            auto running = operation(archive, std::move(report), token);
            auto result = co_await std::move(running);
            if (!result)
                failure = result.error();
        } catch (const std::exception& error) {
            failure = UpdateError::updater(UpdateError::DownloadError, QString::fromLocal8Bit(error.what()));
        } catch (...) {
            failure = UpdateError::updater(UpdateError::DownloadError, QStringLiteral("the preparation failed"));
        }
        if (!failure && token.isCancelled())
            failure = UpdateError::cancellation();
        if (failure)
            deliver(*failure);
        else
            deliver(archive.file);
    }

    // Runs `work` on the main thread, after what was queued there before.
    template <class Work> void postToMainThread(Work work)
    {
        QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(work), Qt::QueuedConnection);
    }

} // namespace

UpdateArchiveDownload::UpdateArchiveDownload(QObject* parent)
    : QObject(parent)
    , prepare_(defaultPrepare())
{
}

// A running preparation is left to end on its own; its outcome finds no one.
UpdateArchiveDownload::~UpdateArchiveDownload() = default;

UpdateArchiveDownload::Operation UpdateArchiveDownload::defaultPrepare(UpdateDownloadPolicy policy)
{
    return [policy](DownloadedUpdateArchive archive, ReportHandler report, CancellationToken token) {
        return archive.prepare(std::move(report), std::move(token), policy);
    };
}

void UpdateArchiveDownload::setPrepare(Operation prepare)
{
    prepare_ = prepare ? std::move(prepare) : defaultPrepare();
}

bool UpdateArchiveDownload::start(DownloadedUpdateArchive archive, Operation prepare)
{
    if (operationID_)
        return false;
    const QUuid operation = QUuid::createUuid();
    operationID_ = operation;
    archive_ = archive;
    cancellation_ = CancellationSource();
    const CancellationToken token = cancellation_.token();
    progress_ = {};
    publish(UpdateSettingsState::downloading({}));

    Operation chosen = prepare ? std::move(prepare) : prepare_;
    // The preparation holds this object weakly; the pointer is only tested on
    // the main thread, where the object lives and dies.
    const QPointer<UpdateArchiveDownload> self(this);
    ReportHandler report = [self, operation](const UpdateSettingsState& state) {
        postToMainThread([self, operation, state] {
            if (self)
                self->apply(operation, state);
        });
    };

    auto* thread = new QThread;
    thread->setObjectName(QStringLiteral("Update archive download"));
    // Lives on the preparation's thread: the coroutine starts there, so the
    // network replies it creates belong to that thread's event loop.
    auto* context = new QObject;
    context->moveToThread(thread);
    Delivery deliver = [self, operation, thread, context](UpdateResult<QString> outcome) {
        postToMainThread([self, operation, outcome = std::move(outcome)] {
            if (self)
                self->finish(operation, outcome);
        });
        context->deleteLater();
        thread->quit();
    };
    QObject::connect(thread, &QThread::started, context,
        [chosen = std::move(chosen), archive = std::move(archive), report, token, deliver]() {
            runPreparation(chosen, archive, report, token, deliver);
        });
    QObject::connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    thread->start(QThread::LowPriority);
    return true;
}

void UpdateArchiveDownload::cancel()
{
    operationID_.reset();
    cancellation_.cancel();
    archive_.reset();
    publish(UpdateSettingsState::idle());
}

void UpdateArchiveDownload::apply(QUuid operation, const UpdateSettingsState& reported)
{
    if (operationID_ != operation)
        return;
    const bool downloading = reported.is(UpdateSettingsState::Kind::Downloading);
    if (state_.is(UpdateSettingsState::Kind::Verifying)) {
        // A late progress report never replaces verifying.
        if (downloading)
            return;
    } else if (downloading) {
        // Reports may arrive out of order: the count never goes back.
        if (reported.progress().received < progress_.received)
            return;
        progress_ = reported.progress();
    }
    publish(reported);
}

void UpdateArchiveDownload::finish(QUuid operation, const UpdateResult<QString>& outcome)
{
    if (operationID_ != operation)
        return;
    operationID_.reset();
    archive_.reset();
    publish(outcome.ok() ? UpdateSettingsState::updateAvailable() : UpdateSettingsState::unable());
    // A copy: the handler may replace itself.
    if (const CompletionHandler completion = onCompletion)
        completion(outcome);
}

void UpdateArchiveDownload::publish(const UpdateSettingsState& state)
{
    state_ = state;
    if (const StateHandler handler = onStateChange)
        handler(state);
}

} // namespace vx
