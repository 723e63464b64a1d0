#pragma once

#include "Features/Sidebar/Application/SidebarActivityService.h"
#include "Features/Sidebar/Application/SidebarCardSleep.h"
#include "Shared/ABTest/ABTestAssignment.h"
#include "Shared/Concurrency/Core/Cancellation.h"
#include "Shared/Config/AppRuntimeEnvironment.h"
#include "Shared/Config/InfoBundle.h"
#include "Shared/Config/UserDefaults.h"
#include "Shared/Platform/Localization/AppLanguagePreference.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace vx {

class AnalyticsService;

// The state of the sidebar's activity card: fetches the activity assignment,
// reads it for the display locale, hides activities the user closed (for good,
// across launches) and those whose audience excludes this user, fetches again
// after each time to live and re-checks the audience at every local midnight.
// It also reports the card's views, clicks and closes. Draws nothing.
//
// Main thread only. Holds at most one fetch, one refresh and one midnight
// task; arming one cancels its predecessor. The tasks hold the model weakly and
// destroying it cancels them.
class SidebarActivityViewModel final : public QObject {
    Q_OBJECT
    Q_PROPERTY(std::optional<SidebarActivityConfiguration> configuration READ configuration NOTIFY configurationChanged)
    Q_PROPERTY(std::optional<qint64> useAgeDays READ useAgeDays NOTIFY useAgeDaysChanged)

public:
    static constexpr const char* firstUseDateKey = "sidebar.activity.firstUseDate";
    static constexpr const char* dismissedIDsKey = "sidebar.activity.dismissedIDs";

    // `service` defaults to one over the process-wide experiment service,
    // `defaults` to the runtime environment's settings store, `now` to the system
    // clock, `appVersion` to the bundle's (bundleAppVersion), `sleep` to
    // sidebarCardSleep. Events go to `analytics` (none: no events). Computes the
    // use age and arms the midnight task; does not fetch.
    explicit SidebarActivityViewModel(std::optional<SidebarActivityService> service = std::nullopt,
        std::shared_ptr<UserDefaults> defaults = nullptr, std::function<QDateTime()> now = {},
        std::optional<SidebarAppVersion> appVersion = std::nullopt, SidebarCardSleepOperation sleep = {},
        AnalyticsService* analytics = nullptr, QObject* parent = nullptr);
    ~SidebarActivityViewModel() override;

    // The card to show; none = no card.
    const std::optional<SidebarActivityConfiguration>& configuration() const { return configuration_; }
    // Whole days since the first-use date; none without one.
    std::optional<qint64> useAgeDays() const { return useAgeDays_; }
    const SidebarAppVersion& appVersion() const { return appVersion_; }
    bool isLoading() const { return isLoading_; }

    // Stores the locale, re-reads the held assignment and starts the first
    // fetch unless one is running or an assignment is held.
    void activate(const AppLocale& locale);
    // The locale the card's texts are chosen in; after assigning a new one call applyConfiguration().
    const AppLocale& locale() const { return locale_; }
    void setLocale(const AppLocale& locale) { locale_ = locale; }
    // Reads the held assignment for the locale; the card shows only when it
    // parses, was not closed before and its audience includes this user.
    void applyConfiguration();

    // "sidebar_activity_viewed", the first time this model shows an activity.
    void recordViewed();
    // "sidebar_activity_clicked" for every press; `buttonPosition` is "primary" or "secondary".
    void recordClick(SidebarActivityAction action, const QString& buttonPosition);
    // Closes the current activity for good: its id joins the stored dismissed ids.
    void dismiss();

    // Arms the refresh after a time to live (0 or less arms nothing): the card
    // disappears and the next fetch brings it back.
    void scheduleRefresh(qint64 afterSeconds);
    // Arms the re-check of the audience at the next local midnight, and again after it.
    void scheduleDayBoundaryRefresh();

    // Whole days from the stored first-use date to `now` (0 for less than a day
    // or a date in the future); none when no date is stored.
    static std::optional<qint64> useAgeDays(const UserDefaults& defaults, const QDateTime& now);
    // Whole seconds, rounded up, from `from` to the start of the next local day
    // (a day may last 23 or 25 hours); at least 1.
    static quint64 secondsUntilNextDay(const QDateTime& from);
    // The bundle's "CFBundleShortVersionString" ("0" when missing or not text)
    // as a version; a text without any piece counts as [0].
    static SidebarAppVersion bundleAppVersion(const InfoBundle& bundle);

    // Stores `now` as the first-use date unless a first-use or first-launch date
    // is already stored or a task database exists in the current or the legacy
    // database folder: such a user has been here before, since an unknown date.
    // The analytics service writes its own first-launch date, so this runs at
    // start-up before anything creates it.
    static void recordFirstUseDateIfNeeded(
        UserDefaults& defaults, const AppRuntimeEnvironment& environment, const QDateTime& now);

Q_SIGNALS:
    void configurationChanged();
    void useAgeDaysChanged();

private:
    static QCoro::Task<> runLoad(
        QPointer<SidebarActivityViewModel> self, SidebarActivityService service, CancellationToken token);
    static QCoro::Task<> runRefresh(QPointer<SidebarActivityViewModel> self, SidebarCardSleepOperation sleep,
        quint64 seconds, CancellationToken token);
    static QCoro::Task<> runDayBoundary(QPointer<SidebarActivityViewModel> self, SidebarCardSleepOperation sleep,
        quint64 seconds, CancellationToken token);

    QStringList dismissedIDs() const;
    void recomputeUseAgeDays();
    void setConfiguration(std::optional<SidebarActivityConfiguration> configuration);
    // "activity_id" and, when known, "use_age_days" of the shown activity.
    QVariantMap eventParameters() const;

    SidebarActivityService service_;
    std::shared_ptr<UserDefaults> defaults_;
    std::function<QDateTime()> now_;
    SidebarAppVersion appVersion_;
    SidebarCardSleepOperation sleep_;
    QPointer<AnalyticsService> analytics_;

    std::optional<SidebarActivityConfiguration> configuration_;
    std::optional<qint64> useAgeDays_;
    std::optional<ABTestAssignment> fetchedAssignment_;
    AppLocale locale_;
    bool isLoading_ = false;
    QSet<QString> viewedActivityIDs_;
    std::optional<CancellationSource> loadTask_;
    std::optional<CancellationSource> refreshTask_;
    std::optional<CancellationSource> ageBoundaryTask_;
};

} // namespace vx
