// Installation-level history: task creations, the acquisition link and the
// once-a-day download and seeding activity.
#include "Shared/Analytics/AnalyticsBuckets.h"
#include "Shared/Analytics/AnalyticsKeys.h"
#include "Shared/Analytics/AnalyticsService.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QUrlQuery>

namespace vx {

namespace {
    QString key(const char* name)
    {
        return QString::fromLatin1(name);
    }

    constexpr qint64 kAcquisitionWindowMs = 900 * 1000;
}

QString AnalyticsService::sourceKindParameter(TorrentTaskSource::Kind kind)
{
    switch (kind) {
    case TorrentTaskSource::Kind::TorrentFile:
        return QStringLiteral("torrent_file");
    case TorrentTaskSource::Kind::Magnet:
        return QStringLiteral("magnet");
    case TorrentTaskSource::Kind::RemoteURL:
        return QStringLiteral("remote_url");
    }
    return QStringLiteral("magnet");
}

bool AnalyticsService::taskStoreFileExists() const
{
    for (const QString& path : environment_.taskStoreFilePaths) {
        if (QFileInfo::exists(path))
            return true;
    }
    return false;
}

QivTaskHistory AnalyticsService::loadOrBeginTaskHistory() const
{
    const QVariant stored = defaults_->value(key(AnalyticsKeys::kTaskHistory));
    if (stored.typeId() == QMetaType::QByteArray) {
        if (auto history = QivTaskHistory::fromJson(stored.toByteArray()))
            return *history;
    }
    QivTaskHistory history;
    // An earlier run or an existing task store means tasks may predate observation.
    const bool seenBefore = defaults_->contains(key(AnalyticsKeys::kFirstLaunchDate)) || taskStoreFileExists();
    history.coverage = seenBefore ? QivTaskHistory::Coverage::UnknownEarlierHistory
                                  : QivTaskHistory::Coverage::ContinuousInstallation;
    history.coverageStartedAt = currentDate();
    return history;
}

void AnalyticsService::persistTaskHistory()
{
    if (!isEnabled_)
        return;
    defaults_->setValue(key(AnalyticsKeys::kTaskHistory), taskHistory_.toJson());
}

AnalyticsParameters AnalyticsService::taskHistoryParameters() const
{
    const QivTaskHistory& history = taskHistory_;
    AnalyticsParameters parameters {
        { QStringLiteral("history_coverage"), toString(history.coverage) },
        { QStringLiteral("coverage_started_at_s"), secondsSince1970(history.coverageStartedAt) },
    };
    if (history.earliestSurvivingTask)
        parameters.insert(QStringLiteral("earliest_surviving_at_s"), secondsSince1970(*history.earliestSurvivingTask));
    if (history.firstObservedCreation) {
        const qint64 first = secondsSince1970(*history.firstObservedCreation);
        parameters.insert(QStringLiteral("first_observed_create_at_s"), first);
        if (history.coverage == QivTaskHistory::Coverage::ContinuousInstallation)
            parameters.insert(QStringLiteral("confirmed_first_create_at_s"), first);
    }
    if (const auto lastKnown = history.lastKnownCreation())
        parameters.insert(QStringLiteral("last_known_create_at_s"), secondsSince1970(*lastKnown));
    const QVariant downloadID = defaults_->value(key(AnalyticsKeys::kDownloadID));
    if (downloadID.typeId() == QMetaType::QString)
        parameters.insert(QStringLiteral("download_id"), downloadID.toString());
    return parameters;
}

AnalyticsParameters AnalyticsService::acquisitionParameters() const
{
    AnalyticsParameters parameters {
        { QStringLiteral("acquisition_source"), QStringLiteral("unknown") },
        { QStringLiteral("launch_history"), toString(taskHistory_.coverage) },
    };
    const QVariant downloadID = defaults_->value(key(AnalyticsKeys::kDownloadID));
    if (downloadID.typeId() == QMetaType::QString)
        parameters.insert(QStringLiteral("download_id"), downloadID.toString());
    if (const auto firstLaunch = storedDate(key(AnalyticsKeys::kFirstLaunchDate)))
        parameters.insert(QStringLiteral("first_launch_at_s"), secondsSince1970(*firstLaunch));
    return parameters;
}

void AnalyticsService::logDownloadTaskCreated(
    const QString& taskID, TorrentTaskSource::Kind source, TorrentImportStartMode startMode, const QDateTime& createdAt)
{
    if (!isEnabled_)
        return;
    const std::optional<QDateTime> previous = taskHistory_.lastKnownCreation();
    taskHistory_.recordTaskCreation(createdAt);
    persistTaskHistory();

    AnalyticsParameters parameters = taskHistoryParameters();
    if (previous)
        parameters.insert(QStringLiteral("previous_creation_at_s"), secondsSince1970(*previous));
    parameters.insert(QStringLiteral("created_at_s"), secondsSince1970(createdAt));
    parameters.insert(QStringLiteral("task_id"), taskID);
    parameters.insert(QStringLiteral("source"), sourceKindParameter(source));
    parameters.insert(QStringLiteral("start_mode"), toString(startMode));
    logEvent(AnalyticsEvent::DownloadTaskCreated, parameters);
}

void AnalyticsService::logSeedingDailyActivity(const QStringList& taskIDs, const QDateTime& now)
{
    if (!isEnabled_ || taskIDs.isEmpty())
        return;
    const QString day = activityDateString(now);
    const QStringList newIDs = seedingReceipt_.newTaskIDs(taskIDs, day);
    if (newIDs.isEmpty())
        return;
    defaults_->setValue(key(AnalyticsKeys::kSeedingReceipt), seedingReceipt_.toVariantMap());
    for (const QString& id : newIDs) {
        logEvent(AnalyticsEvent::SeedingDailyActivity,
            { { QStringLiteral("task_id"), id }, { QStringLiteral("activity_date"), day } });
    }
}

void AnalyticsService::logDownloadPayloadActivity(const QString& taskID, const QDateTime& now)
{
    if (!isEnabled_)
        return;
    const QString day = activityDateString(now);
    const QVariant storedDay = defaults_->value(key(AnalyticsKeys::kDownloadActivityDay));
    if (storedDay.typeId() == QMetaType::QString && storedDay.toString() == day)
        return;
    // Read before today's day is stored, or every report would count as a later one.
    const bool hadEarlierDay = defaults_->contains(key(AnalyticsKeys::kDownloadActivityDay));
    defaults_->setValue(key(AnalyticsKeys::kDownloadActivityDay), day);

    const bool hadPayload = defaults_->contains(key(AnalyticsKeys::kFirstObservedPayloadAt));
    const bool firstObserved = !hadPayload && !hadEarlierDay;
    if (!hadPayload)
        defaults_->setValue(key(AnalyticsKeys::kFirstObservedPayloadAt), now);

    AnalyticsParameters parameters = acquisitionParameters();
    parameters.insert(QStringLiteral("task_id"), taskID);
    parameters.insert(QStringLiteral("activity_date"), day);
    parameters.insert(QStringLiteral("first_observed_payload"), qint64(firstObserved ? 1 : 0));
    logEvent(AnalyticsEvent::DownloadPayloadActivity, parameters);
}

std::optional<QUuid> AnalyticsService::acquisitionDownloadID(const QUrl& url, const QString& scheme)
{
    static const QRegularExpression uuidPattern(
        QStringLiteral("^[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}$"));
    if (!url.isValid() || url.scheme().compare(scheme, Qt::CaseInsensitive) != 0)
        return std::nullopt;
    if (url.host() != QLatin1String("acquisition") || url.path(QUrl::FullyEncoded) != QLatin1String("/v1"))
        return std::nullopt;
    if (!url.userName().isEmpty() || !url.password().isEmpty() || url.port() != -1 || url.hasFragment())
        return std::nullopt;
    if (!url.hasQuery())
        return std::nullopt;
    const auto items = QUrlQuery(url).queryItems(QUrl::FullyDecoded);
    if (items.size() != 1 || items.first().first != QLatin1String("download_id"))
        return std::nullopt;
    const QString value = items.first().second;
    if (value.size() != 36 || !uuidPattern.match(value).hasMatch())
        return std::nullopt;
    return QUuid::fromString(value);
}

bool AnalyticsService::linkAcquisitionIfNeeded(const QUrl& url, const QDateTime& now)
{
    if (!isEnabled_)
        return false;
    const std::optional<QString> bundleIdentifier = environment_.bundle.bundleIdentifier();
    if (!bundleIdentifier || bundleIdentifier->isEmpty())
        return false;
    const std::optional<QUuid> downloadID = acquisitionDownloadID(url, *bundleIdentifier);
    if (!downloadID)
        return false;
    const std::optional<QDateTime> firstLaunch = storedDate(key(AnalyticsKeys::kFirstLaunchDate));
    if (!firstLaunch || defaults_->contains(key(AnalyticsKeys::kFirstObservedPayloadAt))
        || taskHistory_.coverage != QivTaskHistory::Coverage::ContinuousInstallation
        || defaults_->contains(key(AnalyticsKeys::kDownloadID)))
        return false;
    const qint64 sinceFirstLaunchMs = firstLaunch->msecsTo(now);
    if (sinceFirstLaunchMs < 0 || sinceFirstLaunchMs > kAcquisitionWindowMs)
        return false;

    defaults_->setValue(key(AnalyticsKeys::kDownloadID), downloadID->toString(QUuid::WithoutBraces).toLower());
    logEvent(AnalyticsEvent::QivAcquisitionLinked, acquisitionParameters());
    return true;
}

} // namespace vx
