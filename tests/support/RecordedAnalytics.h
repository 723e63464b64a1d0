/*
 * Records analytics events in memory in place of sending them, and builds a real AnalyticsService
 * on top of that recorder. The test shares ownership of the client with the service, so it can
 * read the events after exercising the service.
 */
#pragma once

#include "Shared/Analytics/AnalyticsService.h"
#include "Shared/Analytics/UsageAnalyticsClient.h"
#include "Shared/Config/InfoBundle.h"
#include "Shared/Config/UserDefaults.h"

#include <QTimeZone>

#include <memory>
#include <vector>

namespace vx::test {

// The usage-analytics client as the tests see it: every event the service
// sends, in order.
class RecordedAnalytics final : public UsageAnalyticsClient {
public:
    struct Event {
        QString name;
        AnalyticsParameters parameters;
    };
    std::vector<Event> events;

    void logEvent(const QString& name, const AnalyticsParameters& parameters) override
    {
        events.push_back({ name, parameters });
    }
    // The completion is dropped uncalled, so a caller waiting for a session id gets no answer.
    void fetchSessionID(QObject*, SessionIDCompletion) override { }

    std::vector<Event> named(const QString& name) const
    {
        // Returns copies in sending order; events logged later do not show up in them.
        std::vector<Event> out;
        for (const Event& event : events) {
            if (event.name == name)
                out.push_back(event);
        }
        return out;
    }
};

// An enabled analytics service of this application over `client`, its
// settings in `settingsFile`, on UTC.
inline std::unique_ptr<AnalyticsService> makeRecordedAnalyticsService(
    std::shared_ptr<RecordedAnalytics> client, const QString& settingsFile, std::function<QDateTime()> now)
{
    AnalyticsServiceEnvironment environment;
    environment.client = std::move(client);
    environment.bundle = InfoBundle(QVariantMap { { "CFBundleIdentifier", "com.vendrel.client-macOS" },
        { "CFBundleShortVersionString", "1.0" }, { "CFBundleVersion", "1" } });
    // The test supplies the clock, and the fixed UTC zone keeps calendar days independent of the
    // machine's own.
    environment.now = std::move(now);
    environment.calendarTimeZone = QTimeZone::utc();
    return std::make_unique<AnalyticsService>(
        std::make_shared<UserDefaults>(settingsFile), true, std::move(environment));
}

} // namespace vx::test
