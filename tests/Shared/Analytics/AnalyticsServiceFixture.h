#pragma once

#include "AnalyticsTestSupport.h"
#include "Shared/Analytics/AnalyticsService.h"
#include "support/TestSandbox.h"

#include <gtest/gtest.h>

#include <memory>

namespace vx::test {

inline QDateTime utc(int y, int m, int d, int h = 0, int mi = 0, int s = 0, int ms = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, mi, s, ms), Qt::UTC);
}

// An analytics service over a real settings file in a temporary folder, a
// recording client and a clock the test moves by hand.
class AnalyticsServiceFixture : public ::testing::Test {
protected:
    TestSandbox sandbox;
    QString settingsPath = sandbox.path("Preferences/analytics.ini");
    std::shared_ptr<UserDefaults> defaults = std::make_shared<UserDefaults>(settingsPath);
    std::shared_ptr<RecordingAnalyticsClient> client = std::make_shared<RecordingAnalyticsClient>();
    QDateTime now = utc(2025, 3, 5, 10, 0, 0);
    std::optional<QTimeZone> calendarZone = QTimeZone::utc();
    QVariantMap info {
        { "CFBundleIdentifier", "com.vendrel.client-macOS" },
        { "CFBundleShortVersionString", "2.1.0" },
        { "CFBundleVersion", "77" },
    };
    QString storeFilePath = sandbox.path("CoreData/VendrelStore.sqlite");

    std::unique_ptr<AnalyticsService> makeService(bool enabled = true)
    {
        AnalyticsServiceEnvironment environment;
        environment.client = client;
        environment.bundle = InfoBundle(info);
        environment.now = [this] { return now; };
        environment.calendarTimeZone = calendarZone;
        environment.taskStoreFilePaths = { storeFilePath };
        return std::make_unique<AnalyticsService>(defaults, enabled, std::move(environment));
    }

    // Drops the settings object and opens the file again, as a new process would.
    void reopenSettings()
    {
        defaults.reset();
        defaults = std::make_shared<UserDefaults>(settingsPath);
    }

    const AnalyticsParameters& lastParameters() const { return client->events.back().parameters; }
};

} // namespace vx::test
