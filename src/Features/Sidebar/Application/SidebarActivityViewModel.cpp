/*
 * Decides which activity card is shown, if any, and keeps that choice current. activate() starts a
 * fetch whose assignment is held, and applyConfiguration() derives the card from it together with
 * the locale, the stored closed ids, the use age and the app version. One timed wait drops the
 * assignment when its time to live ends and activates again; another re-evaluates the card at
 * local midnight without fetching. The coroutines run detached, so after each wait they check
 * their token and the weak pointer before touching the model.
 */
#include "Features/Sidebar/Application/SidebarActivityViewModel.h"

#include "Shared/Analytics/AnalyticsKeys.h"
#include "Shared/Analytics/AnalyticsService.h"
#include "Shared/Logging/LogManager.h"
#include "Shared/Persistence/PersistenceController.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <utility>

namespace vx {

namespace {

    constexpr qint64 kMillisecondsPerDay = 86'400'000;

    QString key(const char* name)
    {
        return QString::fromLatin1(name);
    }

} // namespace

// Members initialise in the order the class declares them: locale_ reads *defaults_, so defaults_
// must stay declared ahead of it.
SidebarActivityViewModel::SidebarActivityViewModel(std::optional<SidebarActivityService> service,
    std::shared_ptr<UserDefaults> defaults, std::function<QDateTime()> now, std::optional<SidebarAppVersion> appVersion,
    SidebarCardSleepOperation sleep, AnalyticsService* analytics, QObject* parent)
    : QObject(parent)
    , service_(service ? std::move(*service) : SidebarActivityService::makeDefault())
    , defaults_(defaults ? std::move(defaults) : AppRuntimeEnvironment::shared().userDefaults)
    , now_(now ? std::move(now) : std::function<QDateTime()>([] { return QDateTime::currentDateTime(); }))
    , appVersion_(appVersion ? std::move(*appVersion) : bundleAppVersion(InfoBundle::main()))
    , sleep_(std::move(sleep))
    , analytics_(analytics)
    , locale_(AppLanguagePreference::current(*defaults_).locale())
{
    if (!sleep_)
        sleep_ = [](quint64 seconds, CancellationToken token) { return sidebarCardSleep(seconds, token); };
    useAgeDays_ = useAgeDays(*defaults_, now_());
    scheduleDayBoundaryRefresh();
}

SidebarActivityViewModel::~SidebarActivityViewModel()
{
    for (std::optional<CancellationSource>* task : { &loadTask_, &refreshTask_, &ageBoundaryTask_ }) {
        if (*task)
            (*task)->cancel();
    }
}

// ---- Fetching ---------------------------------------------------------------------------

void SidebarActivityViewModel::activate(const AppLocale& locale)
{
    locale_ = locale;
    // Runs before the early return, so a new locale re-reads the held assignment without a fetch.
    // With no assignment held, it clears the card.
    applyConfiguration();
    if (isLoading_ || fetchedAssignment_)
        return;
    // Set before runLoad(), which starts at once and clears the flag itself; setting it afterwards
    // could leave it true after a fetch that finished without suspending.
    isLoading_ = true;
    if (loadTask_)
        loadTask_->cancel();
    loadTask_.emplace();
    auto task = runLoad(QPointer(this), service_, loadTask_->token());
    Q_UNUSED(task);
}

QCoro::Task<> SidebarActivityViewModel::runLoad(
    QPointer<SidebarActivityViewModel> self, SidebarActivityService service, CancellationToken token)
{
    if (!self)
        co_return;
    // The service travels in this frame: the model may be gone when the fetch ends.
    const SidebarActivityFetchResult result = co_await service.fetchPlacement();
    if (token.isCancelled() || !self)
        co_return;
    self->isLoading_ = false;
    // A failed request brings no assignment and a time to live of 60, so no card shows and a new
    // try follows a minute later. An answer without the assignment brings 0, which arms nothing;
    // the next fetch then needs another activate().
    self->fetchedAssignment_ = result.assignment;
    self->recomputeUseAgeDays();
    self->applyConfiguration();
    self->scheduleRefresh(result.ttlSeconds);
}

void SidebarActivityViewModel::scheduleRefresh(qint64 afterSeconds)
{
    // Cancelling comes first, so a value of 0 or less also disarms a refresh that is waiting.
    if (refreshTask_) {
        refreshTask_->cancel();
        refreshTask_.reset();
    }
    if (afterSeconds <= 0)
        return;
    refreshTask_.emplace();
    auto task = runRefresh(QPointer(this), sleep_, quint64(afterSeconds), refreshTask_->token());
    Q_UNUSED(task);
}

QCoro::Task<> SidebarActivityViewModel::runRefresh(
    QPointer<SidebarActivityViewModel> self, SidebarCardSleepOperation sleep, quint64 seconds, CancellationToken token)
{
    // Whether the wait ran out or failed, only a cancellation or the model's end stops the refresh.
    co_await sleep(seconds, token);
    if (token.isCancelled() || !self)
        co_return;
    // The card disappears now; a fetch still running delivers the next assignment.
    self->fetchedAssignment_.reset();
    // The reset above is what lets activate() fetch, since it returns early while an assignment is
    // held; its applyConfiguration() call hides the card at once.
    self->activate(self->locale_);
}

void SidebarActivityViewModel::scheduleDayBoundaryRefresh()
{
    // When runDayBoundary() calls this, the source cancelled here belongs to that very run, which
    // has already passed its token check and is not affected.
    if (ageBoundaryTask_) {
        ageBoundaryTask_->cancel();
        ageBoundaryTask_.reset();
    }
    const quint64 seconds = secondsUntilNextDay(now_());
    ageBoundaryTask_.emplace();
    auto task = runDayBoundary(QPointer(this), sleep_, seconds, ageBoundaryTask_->token());
    Q_UNUSED(task);
}

QCoro::Task<> SidebarActivityViewModel::runDayBoundary(
    QPointer<SidebarActivityViewModel> self, SidebarCardSleepOperation sleep, quint64 seconds, CancellationToken token)
{
    co_await sleep(seconds, token);
    if (token.isCancelled() || !self)
        co_return;
    // A new day may move the user into or out of the audience; nothing is fetched.
    self->recomputeUseAgeDays();
    self->applyConfiguration();
    self->scheduleDayBoundaryRefresh();
}

// ---- What the card shows ----------------------------------------------------------------

void SidebarActivityViewModel::applyConfiguration()
{
    // The filters work on a local value and setConfiguration() is called once at the end, so a
    // rejected card never appears briefly through configurationChanged.
    std::optional<SidebarActivityConfiguration> parsed;
    if (fetchedAssignment_)
        parsed = service_.configuration(*fetchedAssignment_, locale_);
    if (parsed && dismissedIDs().contains(parsed->activityID))
        parsed.reset();
    if (parsed && !parsed->isEligible(useAgeDays_, appVersion_))
        parsed.reset();
    setConfiguration(std::move(parsed));
}

QStringList SidebarActivityViewModel::dismissedIDs() const
{
    return defaults_->value(key(dismissedIDsKey)).toStringList();
}

void SidebarActivityViewModel::recomputeUseAgeDays()
{
    const std::optional<qint64> days = useAgeDays(*defaults_, now_());
    if (days == useAgeDays_)
        return;
    useAgeDays_ = days;
    Q_EMIT useAgeDaysChanged();
}

void SidebarActivityViewModel::setConfiguration(std::optional<SidebarActivityConfiguration> configuration)
{
    if (configuration_ == configuration)
        return;
    configuration_ = std::move(configuration);
    Q_EMIT configurationChanged();
}

// ---- What the user does -------------------------------------------------------------------

QVariantMap SidebarActivityViewModel::eventParameters() const
{
    // Dereferences configuration_ unchecked: callers must first make sure that a card is shown.
    QVariantMap parameters { { QStringLiteral("activity_id"), configuration_->activityID } };
    if (useAgeDays_)
        parameters.insert(QStringLiteral("use_age_days"), std::max<qint64>(0, *useAgeDays_));
    return parameters;
}

void SidebarActivityViewModel::recordViewed()
{
    if (!configuration_)
        return;
    if (viewedActivityIDs_.contains(configuration_->activityID))
        return;
    // The ids are remembered per model and not stored, so a refresh that brings the same activity
    // back logs no second view, while a new model logs it again.
    viewedActivityIDs_.insert(configuration_->activityID);
    if (analytics_)
        analytics_->logEvent(AnalyticsEvent::SidebarActivityViewed, eventParameters());
}

void SidebarActivityViewModel::recordClick(SidebarActivityAction action, const QString& buttonPosition)
{
    if (!configuration_)
        return;
    QVariantMap parameters = eventParameters();
    parameters.insert(QStringLiteral("button_position"), buttonPosition);
    parameters.insert(QStringLiteral("action_type"), toString(action));
    if (analytics_)
        analytics_->logEvent(AnalyticsEvent::SidebarActivityClicked, parameters);
}

void SidebarActivityViewModel::dismiss()
{
    if (!configuration_)
        return;
    QStringList ids = dismissedIDs();
    ids.append(configuration_->activityID);
    ids.sort(Qt::CaseSensitive);
    // std::unique removes only neighbouring duplicates, hence the sort: a, b plus a becomes a, a,
    // b and then a, b.
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    defaults_->setValue(key(dismissedIDsKey), ids);
    if (analytics_)
        analytics_->logEvent(AnalyticsEvent::SidebarActivityDismissed, eventParameters());
    // Follows the event because eventParameters() needs the card, and follows the store so that a
    // listener calling applyConfiguration() already finds the id closed. The assignment stays
    // held; the stored id keeps its card hidden.
    setConfiguration(std::nullopt);
    LogManager::info(QStringLiteral("[Sidebar] Sidebar activity dismissed"), LogCategory::Ui);
}

// ---- Time -----------------------------------------------------------------------------------

std::optional<qint64> SidebarActivityViewModel::useAgeDays(const UserDefaults& defaults, const QDateTime& now)
{
    // Stored the way the analytics service stores its first-launch date: a QDateTime.
    const QVariant value = defaults.value(key(firstUseDateKey));
    // The exact type is required because QVariant would also convert a text to a QDateTime.
    if (value.typeId() != QMetaType::QDateTime || !value.toDateTime().isValid())
        return std::nullopt;
    const qint64 elapsed = value.toDateTime().msecsTo(now);
    // Counts full 24-hour spans, not calendar dates: 47 hours are 169,200,000 ms and give 1. A
    // first-use date in the future gives a negative span, which the first branch turns into 0.
    return elapsed < kMillisecondsPerDay ? 0 : elapsed / kMillisecondsPerDay;
}

quint64 SidebarActivityViewModel::secondsUntilNextDay(const QDateTime& from)
{
    // The start of a day exists even when midnight falls into a clock change.
    QDateTime next = from.toLocalTime().date().addDays(1).startOfDay(Qt::LocalTime);
    if (!next.isValid())
        next = from;
    // Rounding up keeps the wait from being shorter than the time to midnight: at 22:30:00.250
    // there are 5399.75 s left, which gives 5400. The minimum of 1 stops the midnight loop from
    // asking for zero-length waits.
    const double seconds = std::ceil(double(from.msecsTo(next)) / 1000.0);
    return quint64(std::max(1.0, seconds));
}

SidebarAppVersion SidebarActivityViewModel::bundleAppVersion(const InfoBundle& bundle)
{
    const QString text = bundle.string(QStringLiteral("CFBundleShortVersionString")).value_or(QStringLiteral("0"));
    return SidebarAppVersion::fromString(text).value_or(SidebarAppVersion { { 0 } });
}

void SidebarActivityViewModel::recordFirstUseDateIfNeeded(
    UserDefaults& defaults, const AppRuntimeEnvironment& environment, const QDateTime& now)
{
    // An existing first-use date is not overwritten, so calling this at each start keeps the
    // original day. A user skipped for one of the other reasons gets no date, and useAgeDays()
    // then reports none.
    if (defaults.contains(QString::fromLatin1(AnalyticsKeys::kFirstLaunchDate))
        || defaults.contains(key(firstUseDateKey)))
        return;
    const QString storeFile = PersistenceController::storeFileName;
    if (QFileInfo::exists(QDir(environment.coreDataDirectoryPath).filePath(storeFile)))
        return;
    if (environment.legacyCoreDataDirectoryPath
        && QFileInfo::exists(QDir(*environment.legacyCoreDataDirectoryPath).filePath(storeFile)))
        return;
    defaults.setValue(key(firstUseDateKey), now);
}

} // namespace vx
