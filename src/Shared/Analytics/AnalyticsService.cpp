/*
 * Passes usage events to the analytics client and keeps the stored markers that some of them
 * depend on. logEvent() may start a session-identifier fetch, then merges the common parameters
 * over the caller's, filters the result by key and hands it to the client. The fetch reports back
 * through applySessionIDResult(), and an event goes out with whatever identifier is cached at that
 * moment. recordLaunchAndReportUncleanExit() belongs at the start of a run and logAppExit() at its
 * end, since the marker they share is what lets the next run detect a crash.
 */
#include "Shared/Analytics/AnalyticsService.h"

#include "Shared/Analytics/AnalyticsBuckets.h"
#include "Shared/Analytics/AnalyticsKeys.h"
#include "Shared/Analytics/HttpUsageAnalyticsClient.h"
#include "Shared/Config/AppRuntimeEnvironment.h"
#include "Shared/Logging/LogManager.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <array>

namespace vx {

namespace {
    constexpr qint64 kSessionRefreshIntervalMs = 60 * 1000;

    // Keys that name a file, path, link, tracker, title or info-hash never leave the process.
    constexpr std::array<const char*, 23> kBlockedParameterKeys
        = { "announce", "announce_url", "directory_path", "display_name", "download_path", "file_name", "file_path",
              "filename", "folder_path", "info_hash", "link", "magnet", "magnet_link", "name", "path", "save_path",
              "source_url", "title", "torrent_name", "tracker", "tracker_url", "uri", "url" };
    // The same compared without "_" (fileName, savePath ...).
    constexpr std::array<const char*, 13> kBlockedCompactParameterKeys
        = { "announceurl", "directorypath", "displayname", "downloadpath", "filename", "filepath", "folderpath",
              "infohash", "magnetlink", "savepath", "sourceurl", "torrentname", "trackerurl" };
    // Sought anywhere in the key (torrent_display_name, magnet_source ...).
    constexpr std::array<const char*, 11> kBlockedParameterKeyFragments
        = { "announce_url", "directory_path", "display_name", "download_path", "file_name", "file_path", "folder_path",
              "info_hash", "magnet", "source_url", "tracker_url" };

    // Compares exactly and with regard to case, so callers lower-case the key first.
    template <std::size_t N> bool containsKey(const std::array<const char*, N>& table, const QString& key)
    {
        return std::any_of(
            table.begin(), table.end(), [&](const char* blocked) { return key == QLatin1String(blocked); });
    }

    QString key(const char* name)
    {
        return QString::fromLatin1(name);
    }
}

AnalyticsServiceEnvironment AnalyticsServiceEnvironment::standard()
{
    AnalyticsServiceEnvironment environment;
    environment.client = HttpUsageAnalyticsClient::shared();
    environment.bundle = InfoBundle::main();
    environment.now = [] { return QDateTime::currentDateTimeUtc(); };
    const AppRuntimeEnvironment& runtime = AppRuntimeEnvironment::shared();
    const QString storeFileName = QStringLiteral("VendrelStore.sqlite");
    environment.taskStoreFilePaths.append(QDir(runtime.coreDataDirectoryPath).filePath(storeFileName));
    if (runtime.legacyCoreDataDirectoryPath)
        environment.taskStoreFilePaths.append(QDir(*runtime.legacyCoreDataDirectoryPath).filePath(storeFileName));
    return environment;
}

AnalyticsService& AnalyticsService::shared()
{
    // Lives until the process ends, like the application object that uses it.
    static AnalyticsService* const instance = [] {
        const AppRuntimeEnvironment& runtime = AppRuntimeEnvironment::shared();
        return new AnalyticsService(runtime.userDefaults, !runtime.disablesExternalServices);
    }();
    return *instance;
}

AnalyticsService::AnalyticsService(
    std::shared_ptr<UserDefaults> defaults, bool isEnabled, AnalyticsServiceEnvironment environment)
    : defaults_(std::move(defaults))
    , isEnabled_(isEnabled)
    , environment_(std::move(environment))
{
    // currentDate() calls this function unchecked, and the constructor itself needs the time a few
    // lines below, so a missing clock must be replaced first.
    if (!environment_.now)
        environment_.now = [] { return QDateTime::currentDateTimeUtc(); };
    taskHistory_ = loadOrBeginTaskHistory();
    seedingReceipt_ = QivDailySeedingReceipt::fromVariant(defaults_->value(key(AnalyticsKeys::kSeedingReceipt)));
    recordFirstLaunchDateIfNeeded(currentDate());
    persistTaskHistory();
}

AnalyticsService::~AnalyticsService() = default;

void AnalyticsService::logEvent(AnalyticsEvent event, const AnalyticsParameters& parameters)
{
    if (!isEnabled_)
        return;
    // The common values are inserted into this copy after the caller's, so they win when a key
    // occurs in both. "app_version" and "build_number" are even removed when the bundle has no
    // value, whereas a caller's own "session_id" stays while none is cached.
    AnalyticsParameters all = parameters;
    const QDateTime now = currentDate();
    refreshSessionIDIfNeeded(false, now);

    const std::pair<const char*, const char*> bundleParameters[] = {
        { "app_version", "CFBundleShortVersionString" },
        { "build_number", "CFBundleVersion" },
    };
    for (const auto& [parameter, infoKey] : bundleParameters) {
        if (const auto value = environment_.bundle.string(key(infoKey)))
            all.insert(key(parameter), *value);
        else
            all.remove(key(parameter));
    }
    all.insert(QStringLiteral("first_launch_days"), firstLaunchDays(now));
    if (cachedSessionID_)
        all.insert(QStringLiteral("session_id"), *cachedSessionID_);

    // Filtering comes after the merge, so the common parameters pass the same key test as the
    // caller's, and the debug line below lists only what was kept.
    const AnalyticsParameters reported = sanitizedParameters(all);
    const QString name = toString(event);
    if (environment_.client)
        environment_.client->logEvent(name, reported);
    // QVariantMap keeps its keys sorted; values are never logged.
    LogManager::debug(QStringLiteral("[Analytics] Logged analytics event name=") + name
            + QStringLiteral(" parameterKeys=") + reported.keys().join(QLatin1Char(',')),
        LogCategory::Analytics);
}

bool AnalyticsService::isReportableParameterKey(const QString& parameterKey)
{
    const QString lowered = parameterKey.toLower();
    if (containsKey(kBlockedParameterKeys, lowered))
        return false;
    // Works on a copy because remove() changes the string, and the fragment test below still needs
    // the underscores. "savePath" is caught here: lower-cased it is "savepath", which the first
    // table lacks.
    if (containsKey(kBlockedCompactParameterKeys, QString(lowered).remove(QLatin1Char('_'))))
        return false;
    return std::none_of(kBlockedParameterKeyFragments.begin(), kBlockedParameterKeyFragments.end(),
        [&](const char* fragment) { return lowered.contains(QLatin1String(fragment)); });
}

AnalyticsParameters AnalyticsService::sanitizedParameters(const AnalyticsParameters& parameters)
{
    AnalyticsParameters kept;
    for (auto it = parameters.cbegin(); it != parameters.cend(); ++it) {
        if (isReportableParameterKey(it.key()))
            kept.insert(it.key(), it.value());
    }
    return kept;
}

void AnalyticsService::refreshSessionID()
{
    refreshSessionIDIfNeeded(true, currentDate());
}

void AnalyticsService::refreshSessionIDIfNeeded(bool force, const QDateTime& now)
{
    if (!isEnabled_ || isRefreshingSessionID_)
        return;
    // A cached identifier is reused for 60 seconds. Without one the age does not count, so after a
    // failed fetch the next event tries again at once. `force` skips this test but not the
    // in-flight test above.
    if (!force && lastSessionRefreshDate_ && lastSessionRefreshDate_->msecsTo(now) < kSessionRefreshIntervalMs
        && cachedSessionID_)
        return;
    startSessionFetch(now);
}

void AnalyticsService::startSessionFetch(const QDateTime& now)
{
    // Set before the client is called: if the answer arrived during the call, setting the flag
    // afterwards would leave it true and block all later fetches.
    isRefreshingSessionID_ = true;
    lastSessionRefreshDate_ = now;
    if (!environment_.client) {
        applySessionIDResult(std::nullopt);
        return;
    }
    // `this` is the context: the answer is dropped when the service is gone.
    environment_.client->fetchSessionID(this, [this](std::optional<qint64> id) { applySessionIDResult(id); });
}

void AnalyticsService::applySessionIDResult(std::optional<qint64> sessionID)
{
    // An empty answer also clears an earlier identifier, so later events do not carry the old one.
    cachedSessionID_ = sessionID;
    isRefreshingSessionID_ = false;
}

void AnalyticsService::recordLaunchAndReportUncleanExit()
{
    if (!isEnabled_)
        return;
    // The old marker must be read before it is set below. A second call in the same run would find
    // this run's own marker and report a crash.
    if (defaults_->value(key(AnalyticsKeys::kAppExitPending)).toBool())
        logEvent(AnalyticsEvent::AppExit, { { QStringLiteral("exit_type"), QStringLiteral("crash") } });
    defaults_->setValue(key(AnalyticsKeys::kAppExitPending), true);
    // A run that is killed never writes its settings later, so the marker must be on disk now.
    defaults_->sync();
}

void AnalyticsService::logAppExit(const QString& type)
{
    if (!isEnabled_)
        return;
    logEvent(AnalyticsEvent::AppExit, { { QStringLiteral("exit_type"), type } });
    // Cleared only after the event was handed over; if the process dies before this is stored, the
    // next launch reports a crash.
    defaults_->setValue(key(AnalyticsKeys::kAppExitPending), false);
    defaults_->sync();
}

void AnalyticsService::logSessionStop(qint64 torrentCount)
{
    AnalyticsParameters parameters { { QStringLiteral("torrent_count"), torrentCount } };
    if (torrentSessionStartDate_) {
        parameters.insert(
            QStringLiteral("session_duration_sec"), roundedDurationSeconds(*torrentSessionStartDate_, currentDate()));
    }
    // A second stop without a new start therefore carries no duration. This happens even when the
    // service is disabled, as only logEvent() checks for that.
    torrentSessionStartDate_.reset();
    logEvent(AnalyticsEvent::AppSessionStop, parameters);
}

void AnalyticsService::recordFirstLaunchDateIfNeeded(const QDateTime& now)
{
    if (!defaults_->contains(key(AnalyticsKeys::kFirstLaunchDate)))
        defaults_->setValue(key(AnalyticsKeys::kFirstLaunchDate), now);
}

std::optional<QDateTime> AnalyticsService::storedDate(const QString& storedKey) const
{
    const QVariant value = defaults_->value(storedKey);
    // The stored type must be exactly QDateTime; a string that could be converted to a date is
    // rejected too.
    if (value.typeId() != QMetaType::QDateTime || !value.toDateTime().isValid())
        return std::nullopt;
    return value.toDateTime();
}

qint64 AnalyticsService::firstLaunchDays(const QDateTime& now)
{
    recordFirstLaunchDateIfNeeded(now);
    // An unreadable stored date counts as `now` and gives 0 days. It is not replaced, because
    // recording only checks that the key exists.
    const QDateTime first = storedDate(key(AnalyticsKeys::kFirstLaunchDate)).value_or(now);
    const auto calendarDay = [this](const QDateTime& instant) {
        return environment_.calendarTimeZone ? instant.toTimeZone(*environment_.calendarTimeZone).date()
                                             : instant.toLocalTime().date();
    };
    // Counts date changes, not 24-hour spans: 23:50 to 00:10 the next day gives 1.
    const qint64 days = calendarDay(first).daysTo(calendarDay(now));
    return days < 1 ? 0 : days;
}

} // namespace vx
