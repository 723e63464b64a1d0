/*
 * Runs one update check at a time, from fetching the feed to replacing the installed build.
 * runCycle is a coroutine that downloads and parses the feed, picks an item, asks the user, then
 * downloads, verifies and unpacks the archive and installs it at once or leaves it staged for
 * installPendingUpdateOnQuit. No check runs until start() has succeeded; after that the
 * single-shot timer and explicit checks both enter through startCycle, and finishCycle closes the
 * session and plans the next check. Answers from the user driver are awaited through PendingReply.
 * The updater may be destroyed while a cycle is suspended, so the cycle tests for that after every
 * wait.
 */
#include "Shared/Updates/AppcastUpdater.h"

#include "Shared/Analytics/AppLaunchSource.h"
#include "Shared/Config/UserDefaults.h"
#include "Shared/Logging/LogManager.h"
#include "Shared/Updates/ArchiveSignature.h"
#include "Shared/Updates/SafeArchiveExtractor.h"
#include "Shared/Updates/UpdateFileDownload.h"
#include "Shared/Updates/UpdateVersion.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QUrlQuery>

#include <QCoro/QCoroFuture>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <coroutine>
#include <limits>
#include <memory>
#include <utility>

namespace vx {

namespace {

    // The feed is held in memory as a whole by readAndRemove, so this limit bounds that buffer
    // too: 4 * 1024 * 1024 = 4,194,304 bytes.
    constexpr qint64 kFeedMaximumBytes = 4ll * 1024 * 1024;
    constexpr qint64 kArchiveMaximumBytes = 256ll * 1024 * 1024;

    // The answer of a user-driver reply, awaited by the cycle. The first call
    // of the callback counts; the cycle resumes from the event loop, never
    // inside the driver's call. A driver that lets go of every copy of the
    // callback without calling it (its window or the driver itself gone)
    // answers `unanswered`, so a cycle never stays suspended for good: one
    // whose updater is gone then ends.
    template <typename T> class PendingReply {
    public:
        explicit PendingReply(T unanswered)
            : state_(std::make_shared<State>())
            , answer_(std::make_shared<Answer>(state_, std::move(unanswered)))
        {
        }

        // Once per reply: the reply itself keeps no copy of it.
        std::function<void(T)> callback()
        {
            // Moving answer_ out leaves the driver's copies as the sole owners of the Answer. Were
            // one kept here, it would live as long as the suspended cycle, and a driver dropping
            // its callback would never trigger the fallback answer. A second call of callback()
            // would wrap a null pointer.
            return [answer = std::exchange(answer_, nullptr)](T value) { answer->state->give(std::move(value)); };
        }

        // True when the driver answered inside the very call that received the callback; the cycle
        // then goes straight on without suspending, and no waiter is ever stored.
        bool await_ready() const noexcept { return state_->value.has_value(); }
        void await_suspend(std::coroutine_handle<> waiter) { state_->waiter = waiter; }
        T await_resume() { return *state_->value; }

    private:
        struct State {
            std::optional<T> value;
            std::coroutine_handle<> waiter;

            void give(T given)
            {
                // Later answers are ignored, which also covers the one ~Answer gives after a real
                // call. There is no lock, so callbacks have to be called, and released, on the
                // thread that runs the cycle.
                if (value)
                    return;
                value = std::move(given);
                auto* const application = QCoreApplication::instance();
                // Taking the handle out of the state means it can be resumed once at most. The
                // resumption is queued on the application object rather than on the updater,
                // because it must still arrive when the updater has been destroyed. Without an
                // application object the cycle stays suspended.
                if (auto resumed = std::exchange(waiter, {}); resumed && application) {
                    QMetaObject::invokeMethod(
                        application, [resumed] { resumed.resume(); }, Qt::QueuedConnection);
                }
            }
        };
        // Shared by the callback's copies; the last one gone without a call answers.
        struct Answer {
            Answer(std::shared_ptr<State> state, T unanswered)
                : state(std::move(state))
                , unanswered(std::move(unanswered))
            {
            }
            // Runs when the last copy of the callback is gone. After a real answer this changes
            // nothing, as give() keeps the first value.
            ~Answer() { state->give(std::move(unanswered)); }

            std::shared_ptr<State> state;
            T unanswered;
        };
        // Must stay declared before answer_: members are initialised in declaration order, and the
        // Answer is built from this pointer.
        std::shared_ptr<State> state_;
        std::shared_ptr<Answer> answer_;
    };

    // Matches the literal address alone; "localhost" and "[::1]" do not count. A match is not
    // enough to allow plain HTTP, since the callers also need the delegate's isTrustedLoopbackURL.
    bool isLoopbackHTTP(const QUrl& url)
    {
        return url.scheme() == QLatin1String("http") && url.host() == QLatin1String("127.0.0.1");
    }

    bool isSuccessStatus(int status)
    {
        return status >= 200 && status < 300;
    }

    // The file is gone afterwards whether or not it could be read. A file that cannot be opened
    // gives empty bytes, which the feed parser then refuses as malformed. It is closed before
    // removal because Windows does not delete a file that is still open.
    QByteArray readAndRemove(const QString& path)
    {
        QFile file(path);
        QByteArray bytes;
        if (file.open(QIODevice::ReadOnly))
            bytes = file.readAll();
        file.close();
        QFile::remove(path);
        return bytes;
    }

    // Compares the highest build in the feed with the host's. With feed builds 210, 230 and 220
    // the latest is 230: host 230 gives OnLatestVersion, host 240 gives OnNewerThanLatestVersion,
    // and host 220 gives Unknown, because a newer build exists but was not offered. Unknown also
    // covers a feed without any build and a host without one.
    UpdateError::NoUpdateFoundReason noUpdateReason(const Appcast& appcast, const QString& hostBuild)
    {
        std::optional<QString> latest;
        for (const AppcastItem& item : appcast.items) {
            if (item.versionString.isEmpty())
                continue;
            if (!latest || compareVersionStrings(*latest, item.versionString) < 0)
                latest = item.versionString;
        }
        if (!latest || hostBuild.isEmpty())
            return UpdateError::NoUpdateFoundReason::Unknown;
        const int order = compareVersionStrings(*latest, hostBuild);
        if (order == 0)
            return UpdateError::NoUpdateFoundReason::OnLatestVersion;
        if (order < 0)
            return UpdateError::NoUpdateFoundReason::OnNewerThanLatestVersion;
        return UpdateError::NoUpdateFoundReason::Unknown;
    }

    // Passed where the driver expects an acknowledgement callback but the cycle does not wait for
    // the answer.
    void noAcknowledgement() { }

} // namespace

// The installer is built from the member because the parameter has already been moved from, so
// configuration_ has to stay declared before installer_.
AppcastUpdater::AppcastUpdater(AppcastUpdaterConfiguration configuration, QObject* parent)
    : SoftwareUpdater(parent)
    , configuration_(std::move(configuration))
    , installer_(configuration_.installLocation)
{
    // These two are dereferenced without further checks throughout the class. The delegate, the
    // clock and the relaunch function may be left out; each use of them has a fallback.
    Q_ASSERT(configuration_.defaults && configuration_.userDriver);
    scheduleTimer_.setSingleShot(true);
    connect(&scheduleTimer_, &QTimer::timeout, this, &AppcastUpdater::onScheduleTimer);

    // Announce-only mode does not stop checks: cycles still run, and runCycle marks the chosen
    // item as information only, which ends the cycle before any archive is fetched. The key is
    // tested first, so with both problems present only the key is logged.
    if (configuration_.publicKey.size() != ArchiveSignature::kPublicKeySize) {
        notifyOnly_ = true;
        LogManager::warning(QStringLiteral("[Updates] No usable update signing key (%1 bytes): updates are only "
                                           "announced, never downloaded")
                                .arg(configuration_.publicKey.size()),
            LogCategory::App);
    } else if (!configuration_.installLocation.canInstall()) {
        notifyOnly_ = true;
        LogManager::info(
            QStringLiteral("[Updates] Updates are only announced: ") + configuration_.installLocation.refusalReason(),
            LogCategory::App);
    }
}

AppcastUpdater::~AppcastUpdater()
{
    // The coroutine is not destroyed with the updater. Cancelling reaches a download through its
    // token; a cycle waiting for the user or a worker is not woken by it and ends at its next
    // resumption, where its QPointer is null.
    cycleCancellation_.cancel();
}

// Returns an empty array for text that does not decode or decodes to the wrong length; the size
// check in the constructor then turns that into announce-only mode.
QByteArray AppcastUpdater::publicKeyFromInfo(const QString& text)
{
    const auto key = ArchiveSignature::decodeStrictBase64(text);
    if (!key || key->size() != ArchiveSignature::kPublicKeySize)
        return {};
    return *key;
}

QDateTime AppcastUpdater::now() const
{
    return configuration_.now ? configuration_.now() : QDateTime::currentDateTimeUtc();
}

// Calling it again after success does nothing. A refused feed URL leaves started_ false, so a
// later call tries again. The configured URL has to be usable even if the delegate overrides it
// for each cycle.
UpdateResult<void> AppcastUpdater::start()
{
    if (started_)
        return {};
    const QUrl& feed = configuration_.feedURL;
    if (!feed.isValid() || feed.isRelative() || feed.host().isEmpty())
        return UpdateError::updater(UpdateError::AppcastError, QStringLiteral("The updater has no feed URL"));
    // Both clean-ups come before started_ is set: no cycle can run yet, so they cannot remove the
    // staging folder or partial download of a running one.
    if (configuration_.installLocation.canInstall())
        installer_.removeLeftoverTrees();
    // Downloads cut off by the end of an earlier run.
    removeStaleUpdateDownloads(configuration_.cacheDirectory);
    started_ = true;
    if (!sessionInProgress_)
        Q_EMIT canCheckForUpdatesChanged(true);
    scheduleBackgroundCheck();
    return {};
}

bool AppcastUpdater::automaticallyChecksForUpdates() const
{
    // A setting that was never stored counts as enabled.
    return configuration_.defaults->value(QString::fromLatin1(kUpdaterAutomaticChecksKey), true).toBool();
}

void AppcastUpdater::setAutomaticallyChecksForUpdates(bool enabled)
{
    const bool before = automaticallyChecksForUpdates();
    // Stored even when nothing changes, so an implied default becomes an explicit choice. On a
    // real change the rescheduling below either arms the timer or, when disabled, just stops it; a
    // cycle already running goes on.
    configuration_.defaults->setValue(QString::fromLatin1(kUpdaterAutomaticChecksKey), enabled);
    if (before == enabled)
        return;
    scheduleBackgroundCheck();
    Q_EMIT automaticallyChecksForUpdatesChanged(enabled);
}

bool AppcastUpdater::canCheckForUpdates() const
{
    return started_ && !sessionInProgress_;
}

void AppcastUpdater::setSessionInProgress(bool inProgress)
{
    if (sessionInProgress_ == inProgress)
        return;
    // Taken before the flag changes, so that canCheckForUpdatesChanged is emitted only on a real
    // change. Before start() the answer is false on both sides and no such signal goes out.
    const bool couldCheck = canCheckForUpdates();
    sessionInProgress_ = inProgress;
    Q_EMIT sessionInProgressChanged(inProgress);
    if (couldCheck != canCheckForUpdates())
        Q_EMIT canCheckForUpdatesChanged(canCheckForUpdates());
}

void AppcastUpdater::checkForUpdates()
{
    if (!canCheckForUpdates())
        return;
    // The time is stored when the check starts, not when it succeeds, so a check that fails or is
    // cancelled also counts and the next scheduled one waits a full interval.
    configuration_.defaults->setValue(QString::fromLatin1(kUpdaterLastCheckTimeKey), now());
    startCycle(UpdateCheckKind::UserInitiated);
}

void AppcastUpdater::checkForUpdatesInBackground()
{
    if (!canCheckForUpdates())
        return;
    configuration_.defaults->setValue(QString::fromLatin1(kUpdaterLastCheckTimeKey), now());
    startCycle(UpdateCheckKind::Background);
}

// Plans the timer from the last check, in milliseconds. With an interval of 24 h, a check 20 h ago
// gives a delay of 4 h; one 30 h ago gives -6 h, raised to firstCheckDelay; one dated 10 h in the
// future gives 34 h, cut to 24 h. firstCheckDelay must not exceed the interval, because std::clamp
// requires ordered bounds.
void AppcastUpdater::scheduleBackgroundCheck()
{
    scheduleTimer_.stop();
    nextScheduledCheck_.reset();
    if (!started_ || !automaticallyChecksForUpdates())
        return;
    const QDateTime current = now();
    const QDateTime last = configuration_.defaults->value(QString::fromLatin1(kUpdaterLastCheckTimeKey)).toDateTime();
    const qint64 interval = configuration_.checkInterval.count();
    qint64 delay = last.isValid() ? current.msecsTo(last.addMSecs(interval)) : 0;
    // Soon after start when due; never further off than one interval (a clock set back).
    delay = std::clamp<qint64>(delay, configuration_.firstCheckDelay.count(), std::max<qint64>(interval, 1));
    // QTimer takes an int, at most 2,147,483,647 ms or about 24.8 days. With a 30-day interval the
    // timer fires early, onScheduleTimer finds the check not yet due and plans the remaining time.
    delay = std::min<qint64>(delay, std::numeric_limits<int>::max());
    nextScheduledCheck_ = current.addMSecs(delay);
    scheduleTimer_.start(static_cast<int>(delay));
}

// Tests again whether a check is due instead of relying on the timer having fired. If one is due
// while a session runs, replanning yields firstCheckDelay, so it is retried soon, and finishCycle
// replans as well.
void AppcastUpdater::onScheduleTimer()
{
    const QDateTime last = configuration_.defaults->value(QString::fromLatin1(kUpdaterLastCheckTimeKey)).toDateTime();
    const bool due = !last.isValid() || last.addMSecs(configuration_.checkInterval.count()) <= now();
    if (due && canCheckForUpdates()) {
        checkForUpdatesInBackground();
        return;
    }
    // Not due yet (the clock moved, or a check ran meanwhile) or a session is running: plan again.
    scheduleBackgroundCheck();
}

void AppcastUpdater::startCycle(UpdateCheckKind kind)
{
    // A new source for each cycle, as a cancelled one would make the next cycle's downloads end at
    // once. The session flag is set right after, before the driver or the delegate is called, so
    // that a check they request meanwhile is refused.
    cycleCancellation_ = CancellationSource();
    setSessionInProgress(true);
    if (kind == UpdateCheckKind::UserInitiated) {
        // The driver gets a copy of the source and no pointer to the updater, so its cancel action
        // stays valid after the updater is gone. This relies on copies sharing one cancelled state
        // with the token given to runCycle.
        CancellationSource source = cycleCancellation_;
        configuration_.userDriver->showUserInitiatedUpdateCheck([source]() mutable { source.cancel(); });
    }
    runCycle(kind, cycleCancellation_.token());
}

// The common end of every cycle that still has its updater. A missing error means the cycle was
// cancelled, declined or completed. Since the delegate may start a new cycle from
// didFinishUpdateCycle, the caller must not touch cycle state such as cycleCancellation_
// afterwards.
void AppcastUpdater::finishCycle(UpdateCheckKind kind, const std::optional<UpdateError>& error)
{
    if (error)
        LogManager::info(QStringLiteral("[Updates] Update cycle ended: ") + error->logText(), LogCategory::App);
    SoftwareUpdaterDelegate defaults;
    SoftwareUpdaterDelegate& delegate = configuration_.delegate ? *configuration_.delegate : defaults;
    // The session is over before the delegate hears of its end, so that the
    // delegate may start the next check from there (a replay of a cached update).
    configuration_.userDriver->dismissUpdateInstallation();
    setSessionInProgress(false);
    delegate.didFinishUpdateCycle(*this, kind, error);
    // If the delegate has just started another cycle, that one plans the next check when it ends.
    if (!sessionInProgress_)
        scheduleBackgroundCheck();
}

// Reports a failure that follows the user's choice to install, then ends the cycle without waiting
// for an acknowledgement. The download flag adds failedToDownloadUpdate for a missing length, a
// failed transfer or a bad HTTP status; signature, unpacking and installation errors pass false.
void AppcastUpdater::failAfterOffer(
    UpdateCheckKind kind, const AppcastItem& item, const UpdateError& error, bool download)
{
    SoftwareUpdaterDelegate defaults;
    SoftwareUpdaterDelegate& delegate = configuration_.delegate ? *configuration_.delegate : defaults;
    if (download)
        delegate.failedToDownloadUpdate(*this, item, error);
    configuration_.userDriver->showUpdaterError(error, noAcknowledgement);
    delegate.didAbortWithError(*this, error);
    finishCycle(kind, error);
}

// The parameters are taken by value because the coroutine outlives the call in startCycle. After
// each co_await, self has to be tested before any member, the delegate or the driver is used. What
// is needed past that point, such as the paths of files to delete, is kept in locals.
QCoro::Task<> AppcastUpdater::runCycle(UpdateCheckKind kind, CancellationToken token)
{
    QPointer<AppcastUpdater> self(this);
    SoftwareUpdaterDelegate defaultDelegate;
    // Looks the delegate up anew at each use. The fallback object lives in the coroutine frame, so
    // the returned reference stays valid across suspensions.
    auto delegateOf = [&defaultDelegate](AppcastUpdater* updater) -> SoftwareUpdaterDelegate& {
        return updater->configuration_.delegate ? *updater->configuration_.delegate : defaultDelegate;
    };
    UpdateUserDriving* driver = configuration_.userDriver;
    const bool userInitiated = kind == UpdateCheckKind::UserInitiated;
    const QString hostBuild = configuration_.hostVersion.build;

    // The feed.
    QUrl feedURL = configuration_.feedURL;
    if (const auto overridden = delegateOf(this).feedURLString(*this))
        feedURL = QUrl(*overridden);
    const auto parameters = delegateOf(this).feedParameters(*this, false);
    if (!parameters.isEmpty()) {
        // Starting from the URL's existing query keeps what it already holds: "?a=1" with the
        // parameter b=2 becomes "?a=1&b=2".
        QUrlQuery query(feedURL);
        for (const auto& [name, value] : parameters)
            query.addQueryItem(name, value);
        feedURL.setQuery(query);
    }
    QDir().mkpath(configuration_.cacheDirectory);
    QNetworkRequest feedRequest(feedURL);
    feedRequest.setRawHeader("Accept", "application/rss+xml, application/xml;q=0.9, */*;q=0.1");
    UpdateDownloadPolicy feedPolicy;
    feedPolicy.maximumBytes = kFeedMaximumBytes;
    feedPolicy.allowsLoopbackHTTP = isLoopbackHTTP(feedURL) && delegateOf(this).isTrustedLoopbackURL(*this, feedURL);
    feedPolicy.extraCACertificates = configuration_.extraCACertificates;
    const QString cacheDirectory = configuration_.cacheDirectory;
    const UpdateDownloadProgressHandler noProgress;
    auto fetched = co_await downloadUpdateFile(feedRequest, cacheDirectory, feedPolicy, noProgress, token);
    if (!self)
        co_return;

    std::optional<UpdateError> feedError;
    QByteArray feedBytes;
    if (!fetched) {
        // Cancellation is a normal end: no error is shown and the delegate is told of none.
        if (token.isCancelled() || fetched.error().isCancellation()) {
            finishCycle(kind, std::nullopt);
            co_return;
        }
        feedError
            = UpdateError::updater(UpdateError::AppcastError, QStringLiteral("The update feed could not be loaded"))
                  .wrapping(fetched.error());
    } else {
        // An HTTP error still delivers a file, so it is read and removed before the status is
        // looked at; otherwise an error page would stay in the cache directory.
        feedBytes = readAndRemove(fetched.value().path);
        if (!isSuccessStatus(fetched.value().httpStatus)) {
            feedError = UpdateError::updater(UpdateError::AppcastError,
                QStringLiteral("The update feed answered HTTP %1").arg(fetched.value().httpStatus))
                            .wrapping(UpdateError::urlLoading(UpdateError::BadServerResponse,
                                QStringLiteral("HTTP %1").arg(fetched.value().httpStatus)));
        }
    }
    std::optional<Appcast> appcast;
    if (!feedError) {
        // Off the main thread: up to 4 MiB of outside text.
        QFuture<AppcastParse> parsing = Appcast::parseInBackground(feedBytes);
        AppcastParse parsed = co_await parsing;
        if (!self)
            co_return;
        appcast = std::move(parsed.appcast);
        if (!appcast)
            feedError = UpdateError::updater(
                UpdateError::AppcastError, QStringLiteral("The update feed could not be read: ") + parsed.error);
    }
    if (feedError) {
        if (userInitiated) {
            // The cycle ends once the error is acknowledged: the driver may first
            // ask the delegate for a cached update to offer instead.
            PendingReply<bool> acknowledged(true);
            // The lambda holds the only callback, so a driver that drops it unanswered counts as
            // having acknowledged the error, and the cycle ends either way.
            driver->showUpdaterError(
                *feedError, [acknowledge = acknowledged.callback()] { acknowledge(true); });
            co_await acknowledged;
            if (!self)
                co_return;
        }
        delegateOf(this).didAbortWithError(*this, *feedError);
        finishCycle(kind, feedError);
        co_return;
    }
    delegateOf(this).didFinishLoadingAppcast(*this, *appcast);

    // The item to offer.
    std::optional<AppcastItem> best = delegateOf(this).bestValidUpdate(*appcast, *this);
    // No value from the delegate leaves the choice to this loop, whereas an empty item is itself
    // an answer, "no update", and bypasses it. The loop keeps the highest build newer than the
    // host, the first one on a tie: for host 200 and items 190, 210, 230 and 220 it settles on
    // 230.
    if (!best) {
        for (const AppcastItem& item : appcast->items) {
            const auto version = UpdateVersion::version(item);
            if (!version || !UpdateVersion::isNewer(*version, configuration_.hostVersion))
                continue;
            if (!best || compareVersionStrings(best->versionString, item.versionString) < 0)
                best = item;
        }
    }
    // The skip holds for background checks alone and for exactly this build string; a check the
    // user starts offers it again, as does any newer build in the feed. No older item is offered
    // in place of a skipped one.
    const QString skipped = configuration_.defaults->value(QString::fromLatin1(kUpdaterSkippedVersionKey)).toString();
    const bool skippedByUser
        = best && !best->isEmpty() && !userInitiated && !skipped.isEmpty() && best->versionString == skipped;
    if (!best || best->isEmpty() || skippedByUser) {
        UpdateError notFound = UpdateError::updater(UpdateError::NoUpdateFound,
            skippedByUser ? QStringLiteral("The newest update was skipped") : QStringLiteral("No newer update"));
        notFound.noUpdateFoundReason
            = skippedByUser ? UpdateError::NoUpdateFoundReason::OnLatestVersion : noUpdateReason(*appcast, hostBuild);
        delegateOf(this).didNotFindUpdate(*this, notFound);
        if (userInitiated)
            driver->showUpdateNotFound(notFound, noAcknowledgement);
        finishCycle(kind, notFound);
        co_return;
    }
    AppcastItem item = *best;
    // Told as information only from here on, also to the delegate, which then
    // fetches no archive of its own that could never be installed.
    if (notifyOnly_)
        item.isInformationOnlyUpdate = true;
    // Nothing has been offered yet, so the refusal goes to the delegate and the driver shows no
    // error.
    if (const auto refusal = delegateOf(this).shouldProceedWithUpdate(*this, item, kind)) {
        delegateOf(this).didAbortWithError(*this, *refusal);
        finishCycle(kind, refusal);
        co_return;
    }
    delegateOf(this).didFindValidUpdate(*this, item);

    // The offer.
    const UserUpdateState offerState { userInitiated, UserUpdateState::NotDownloaded };
    PendingReply<UpdateUserChoice> offer(UpdateUserChoice::Dismiss);
    driver->showUpdateFound(item, offerState, offer.callback());
    const UpdateUserChoice choice = co_await offer;
    if (!self)
        co_return;
    delegateOf(this).userDidMakeChoice(*this, choice, item, offerState);
    if (choice == UpdateUserChoice::Skip)
        configuration_.defaults->setValue(QString::fromLatin1(kUpdaterSkippedVersionKey), item.versionString);
    // Information-only items end here even when the answer is Install, which is how announce-only
    // mode keeps the archive from being fetched.
    if (choice != UpdateUserChoice::Install || item.isInformationOnlyUpdate) {
        finishCycle(kind, std::nullopt);
        co_return;
    }

    // The archive.
    if (!item.fileURL || item.contentLength <= 0) {
        // contentLength is -1 when the feed gives no usable number. The length is needed because
        // it is passed to the download policy as announcedLength.
        failAfterOffer(kind, item,
            UpdateError::updater(UpdateError::DownloadError, QStringLiteral("The update announces no archive length")),
            true);
        co_return;
    }
    // Checked before the download, so an item whose signature is missing or malformed costs no
    // transfer. An absent field becomes empty text and fails the decoding or the size test below.
    const QString signatureText = item.updaterValue(QStringLiteral("edSignature")).value_or(QString());
    const auto signature = ArchiveSignature::decodeStrictBase64(signatureText);
    if (!signature || signature->size() != ArchiveSignature::kSignatureSize) {
        failAfterOffer(kind, item,
            UpdateError::updater(UpdateError::SignatureError, QStringLiteral("The update carries no valid signature")),
            false);
        co_return;
    }
    // An update left staged by an earlier cycle is given up before the new archive arrives, so at
    // most one staging folder is pending. If this cycle fails from here on, nothing is left to
    // install at quit.
    if (!pendingStaging_.isEmpty()) {
        installer_.removeStagingFolder(pendingStaging_);
        pendingStaging_.clear();
    }

    CancellationSource downloadCancellation = cycleCancellation_;
    driver->showDownloadInitiated([downloadCancellation]() mutable { downloadCancellation.cancel(); });
    QNetworkRequest archiveRequest(*item.fileURL);
    delegateOf(this).willDownloadUpdate(*this, item, archiveRequest);
    UpdateDownloadPolicy archivePolicy;
    archivePolicy.maximumBytes = kArchiveMaximumBytes;
    archivePolicy.announcedLength = item.contentLength;
    // Judges the URL of the request after the delegate has seen it, not item.fileURL, so the
    // exemption applies to the address that is really fetched.
    archivePolicy.allowsLoopbackHTTP
        = isLoopbackHTTP(archiveRequest.url()) && delegateOf(this).isTrustedLoopbackURL(*this, archiveRequest.url());
    archivePolicy.extraCACertificates = configuration_.extraCACertificates;
    // Turns running totals into the increments the driver expects: totals of 1000, 1500 and 1500
    // are passed on as 1000, 500 and nothing. The pair is shared because copies of the handler
    // must count together.
    auto progressState = std::make_shared<std::pair<quint64, quint64>>(0, 0); // received, expected
    UpdateDownloadProgressHandler progress = [self, driver, progressState](quint64 received, quint64 expected) {
        if (!self)
            return;
        if (expected != progressState->second) {
            progressState->second = expected;
            driver->showDownloadDidReceiveExpectedContentLength(expected);
        }
        if (received > progressState->first) {
            driver->showDownloadDidReceiveData(received - progressState->first);
            progressState->first = received;
        }
    };
    auto downloaded = co_await downloadUpdateFile(archiveRequest, cacheDirectory, archivePolicy, progress, token);
    if (!self) {
        // The finished file is known only to this coroutine now, so it has to be removed here.
        if (downloaded)
            QFile::remove(downloaded.value().path);
        co_return;
    }
    if (!downloaded) {
        if (token.isCancelled() || downloaded.error().isCancellation()) {
            finishCycle(kind, std::nullopt);
            co_return;
        }
        failAfterOffer(kind, item,
            UpdateError::updater(UpdateError::DownloadError, QStringLiteral("The update could not be downloaded"))
                .wrapping(downloaded.error()),
            true);
        co_return;
    }
    const QString archivePath = downloaded.value().path;
    if (!isSuccessStatus(downloaded.value().httpStatus)) {
        QFile::remove(archivePath);
        failAfterOffer(kind, item,
            UpdateError::updater(UpdateError::DownloadError,
                QStringLiteral("The update archive answered HTTP %1").arg(downloaded.value().httpStatus))
                .wrapping(UpdateError::urlLoading(UpdateError::BadServerResponse)),
            true);
        co_return;
    }
    // Tells of a completed transfer only; the signature is not verified until the next step.
    delegateOf(this).didDownloadUpdate(*this, item);
    driver->showDownloadDidStartExtractingUpdate();

    // Verified before anything is unpacked.
    const QByteArray publicKey = configuration_.publicKey;
    const QByteArray signatureBytes = *signature;
    // Captures copies and nothing of the updater, which may be destroyed while the worker thread
    // is still reading the archive.
    auto verifyWork = [archivePath, signatureBytes, publicKey] {
        return ArchiveSignature::verifyFile(archivePath, signatureBytes, publicKey);
    };
    QFuture<bool> verifying = QtConcurrent::run(verifyWork);
    const bool verified = co_await verifying;
    if (!self) {
        QFile::remove(archivePath);
        co_return;
    }
    if (!verified) {
        QFile::remove(archivePath);
        failAfterOffer(kind, item,
            UpdateError::updater(UpdateError::SignatureError, QStringLiteral("The update's signature does not verify")),
            false);
        co_return;
    }

    auto staging = installer_.makeStagingFolder();
    if (!staging) {
        QFile::remove(archivePath);
        failAfterOffer(kind, item, staging.error(), false);
        co_return;
    }
    const QString stagingPath = staging.value();
    // The worker deletes the archive itself, after success and failure alike, so later exits have
    // just the staging folder to clean up.
    auto extractWork = [archivePath, stagingPath] {
        const UpdateResult<void> result = SafeArchiveExtractor().extract(archivePath, stagingPath);
        QFile::remove(archivePath);
        return result ? std::optional<UpdateError>() : std::optional<UpdateError>(result.error());
    };
    QFuture<std::optional<UpdateError>> extracting = QtConcurrent::run(extractWork);
    const std::optional<UpdateError> extractionError = co_await extracting;
    if (!self) {
        // installer_ went away with the updater, so the folder is removed directly.
        QDir(stagingPath).removeRecursively();
        co_return;
    }
    if (extractionError) {
        installer_.removeStagingFolder(stagingPath);
        failAfterOffer(kind, item,
            UpdateError::updater(UpdateError::ExtractionError, QStringLiteral("The update could not be unpacked"))
                .wrapping(*extractionError),
            false);
        co_return;
    }
    // Done before the user is asked, so that an unpacked tree that does not pass is never offered
    // as ready to install.
    const auto checked = installer_.checkStagedTree(stagingPath, item.versionString, hostBuild);
    if (!checked) {
        installer_.removeStagingFolder(stagingPath);
        failAfterOffer(kind, item, checked.error(), false);
        co_return;
    }

    // Ready: now, or at the next quit.
    PendingReply<UpdateUserChoice> ready(UpdateUserChoice::Dismiss);
    driver->showReadyToInstallAndRelaunch(ready.callback());
    const UpdateUserChoice readyChoice = co_await ready;
    if (!self) {
        QDir(stagingPath).removeRecursively();
        co_return;
    }
    // Every answer but Install, including a closed window, keeps the staged tree for
    // installPendingUpdateOnQuit. No earlier folder is lost by the assignment, as any pending one
    // was removed before the download.
    if (readyChoice != UpdateUserChoice::Install) {
        pendingStaging_ = stagingPath;
        pendingBuild_ = item.versionString;
        finishCycle(kind, std::nullopt);
        co_return;
    }
    delegateOf(this).willInstallUpdate(*this, item);
    driver->showInstallingUpdate(false, noAcknowledgement);
    // Runs synchronously on this thread, so there is no suspension here and no further test of
    // self.
    const auto installed = installer_.install(stagingPath, item.versionString, hostBuild);
    if (!installed) {
        installer_.removeStagingFolder(stagingPath);
        failAfterOffer(kind, item, installed.error(), false);
        co_return;
    }
    LogManager::info(QStringLiteral("[Updates] Installed build ") + item.versionString, LogCategory::App);
    configuration_.defaults->setValue(QString::fromLatin1(kUpdaterRelaunchMarkerKey), QDateTime::currentDateTimeUtc());
    delegateOf(this).updaterWillRelaunchApplication(*this);
    // The session is closed and the driver dismissed before the relaunch. Without a relaunch
    // function the old process simply runs on beside the newly installed build.
    finishCycle(kind, std::nullopt);
    if (configuration_.relaunch)
        configuration_.relaunch(configuration_.installLocation.executablePath(), configuration_.relaunchArguments);
}

// Installs the tree staged by a cycle that ended without an immediate install, and returns true
// only if that succeeded. It runs synchronously, needing no event loop during shutdown, and
// neither relaunches nor sets the relaunch marker.
bool AppcastUpdater::installPendingUpdateOnQuit()
{
    if (pendingStaging_.isEmpty())
        return false;
    // Both fields are emptied before the attempt, so a second call returns false instead of
    // installing the same tree again. After a failure the tree is removed, and a later cycle has
    // to download the update anew.
    const QString staging = std::exchange(pendingStaging_, QString());
    const QString build = std::exchange(pendingBuild_, QString());
    const auto installed = installer_.install(staging, build, configuration_.hostVersion.build);
    if (!installed) {
        installer_.removeStagingFolder(staging);
        LogManager::warning(
            QStringLiteral("[Updates] Unable to install the update at quit: ") + installed.error().logText(),
            LogCategory::App);
        return false;
    }
    LogManager::info(QStringLiteral("[Updates] Installed build %1 at quit").arg(build), LogCategory::App);
    return true;
}

} // namespace vx
