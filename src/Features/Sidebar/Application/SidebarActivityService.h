#pragma once

#include "Shared/ABTest/ABTestService.h"
#include "Shared/Platform/Localization/AppLanguagePreference.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QStringList>
#include <QUrl>

#include <compare>
#include <optional>

namespace vx {

// What a button of the activity card does.
enum class SidebarActivityAction {
    CheckForUpdates, // "check_updates": needs no page
    OpenClientDetails, // "in_app_detail": the page in the in-app details window
    OpenExternalWeb, // "external_web": the page in the web browser
};

// The raw value; the reading accepts exactly the three raw values.
QString toString(SidebarActivityAction action);
std::optional<SidebarActivityAction> sidebarActivityActionFromString(const QString& rawValue);
// "Check for Updates", "Learn More", "View Details" in the locale's language.
QString defaultTitle(SidebarActivityAction action, const AppLocale& locale);

// An application version as its numeric components ("1.4.0" is [1, 4, 0]).
// Ordered component by component with missing ones counting as 0, so 1.4 and
// 1.4.0 are equivalent without being equal.
struct SidebarAppVersion {
    QList<qint64> components; // never empty

    // None for a text without pieces ("", "..."); a piece that does not start
    // with a digit counts as 0 ("1.4.0-beta" is [1, 4, 0], "x" is [0]).
    static std::optional<SidebarAppVersion> fromString(const QString& text);

    friend bool operator==(const SidebarAppVersion&, const SidebarAppVersion&) = default;
    friend std::weak_ordering operator<=>(const SidebarAppVersion& a, const SidebarAppVersion& b);
};

// One activity card, its texts already chosen for a locale.
struct SidebarActivityConfiguration {
    QString activityID;
    QString title;
    QString summary;
    SidebarActivityAction primaryAction = SidebarActivityAction::CheckForUpdates;
    std::optional<QUrl> primaryURL; // present unless the action checks for updates
    std::optional<SidebarActivityAction> secondaryAction; // none: one button
    std::optional<QUrl> secondaryURL;
    std::optional<qint64> minimumUseAgeDays; // inclusive, never negative
    std::optional<qint64> maximumUseAgeDays; // inclusive, never negative
    std::optional<SidebarAppVersion> minimumAppVersion; // inclusive
    std::optional<SidebarAppVersion> maximumAppVersion; // exclusive

    // Whether the card is meant for a user of this use age (none: unknown) and version.
    bool isEligible(std::optional<qint64> useAgeDays, const SidebarAppVersion& appVersion) const;

    friend bool operator==(const SidebarActivityConfiguration&, const SidebarActivityConfiguration&) = default;
};

struct SidebarActivityFetchResult {
    std::optional<ABTestAssignment> assignment;
    // The assignment's time to live; 60 after a failed request, 0 when the
    // answer lacks the assignment.
    qint64 ttlSeconds = 0;

    friend bool operator==(const SidebarActivityFetchResult&, const SidebarActivityFetchResult&) = default;
};

// Fetches the activity card's assignment and reads it, defensively, into a card
// for a locale. Keeps no state between calls.
struct SidebarActivityService {
    static inline const QString contextKey = QStringLiteral("qiv.sidebar.activity_card");

    ABTestService abTestService;

    // Over the process-wide experiment service.
    static SidebarActivityService makeDefault();

    // Main thread; never fails; always asks the service anew.
    QCoro::Task<SidebarActivityFetchResult> fetchPlacement() const;

    // No input or output beyond reading the assignment.
    std::optional<SidebarActivityConfiguration> configuration(
        const ABTestAssignment& assignment, const AppLocale& locale) const;

    // The localization keys tried for a locale, most specific first ("en" is
    // tried after them). Built from the identifier's own subtags.
    static QStringList localizationCandidates(const AppLocale& locale);
};

} // namespace vx
