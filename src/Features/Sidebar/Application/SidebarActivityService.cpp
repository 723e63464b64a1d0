#include "Features/Sidebar/Application/SidebarActivityService.h"

#include "Shared/Logging/LogManager.h"
#include "Shared/Platform/Localization/LocalizedText.h"

// The reading of an assignment into a card, the versions and the audience rule
// are in SidebarActivityConfiguration.cpp, which needs nothing beyond Qt Core
// (the fuzz target builds it alone).

namespace vx {

namespace {

    constexpr qint64 kFailedRequestRetrySeconds = 60;

    QCoro::Task<SidebarActivityFetchResult> fetchActivityPlacement(SidebarActivityService service)
    {
        // Always a request: a card that was withdrawn must disappear at the next refresh.
        // (The key list is a variable: g++ 12 cannot keep a braced list alive across co_await.)
        QStringList keys { SidebarActivityService::contextKey };
        const ABTestFetchResult fetched = co_await service.abTestService.fetchAssignmentsWithResult(keys, true);
        if (!fetched.succeeded) {
            // What the cache still holds is not shown: it may be the withdrawn card.
            LogManager::warning(
                QStringLiteral("[Sidebar] Sidebar activity refresh failed; hiding activity for this launch"),
                LogCategory::Ui);
            co_return SidebarActivityFetchResult { std::nullopt, kFailedRequestRetrySeconds };
        }
        const auto found = fetched.assignments.constFind(SidebarActivityService::contextKey);
        if (found == fetched.assignments.cend()) {
            LogManager::debug(QStringLiteral("[Sidebar] Sidebar activity assignment missing"), LogCategory::Ui);
            co_return SidebarActivityFetchResult { std::nullopt, 0 };
        }
        SidebarActivityFetchResult result;
        result.assignment = *found;
        result.ttlSeconds = found->ttlSeconds;
        co_return result;
    }

} // namespace

QString defaultTitle(SidebarActivityAction action, const AppLocale& locale)
{
    switch (action) {
    case SidebarActivityAction::CheckForUpdates:
        return localizedText(QStringLiteral("Check for Updates"), locale);
    case SidebarActivityAction::OpenClientDetails:
        return localizedText(QStringLiteral("Learn More"), locale);
    case SidebarActivityAction::OpenExternalWeb:
        return localizedText(QStringLiteral("View Details"), locale);
    }
    return {};
}

SidebarActivityService SidebarActivityService::makeDefault()
{
    return SidebarActivityService { ABTestService::shared() };
}

QCoro::Task<SidebarActivityFetchResult> SidebarActivityService::fetchPlacement() const
{
    // The coroutine works on a copy, so the caller may drop this value while it waits.
    return fetchActivityPlacement(*this);
}

} // namespace vx
