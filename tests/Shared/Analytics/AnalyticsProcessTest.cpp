/*
 * Runs the probe program as a separate process to check behaviour that depends on process
 * boundaries: a killed run is reported by the next launch, and day counts follow the time zone of
 * the process. State passes from run to run through a settings file in the sandbox, and results
 * come back as lines on standard output.
 */
#include "AnalyticsTestSupport.h"
#include "support/TestSandbox.h"

#include "Shared/Config/UserDefaults.h"

#include <QDateTime>
#include <QProcess>
#include <QTimeZone>

#include <gtest/gtest.h>

using namespace vx;

namespace {

// Starts from the environment of the test process, moves the data root into the sandbox, and sets
// TZ if a zone is given, so that the probe has it from its start.
QProcessEnvironment probeEnvironment(const test::TestSandbox& sandbox, const QString& timeZone = {})
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("VENDREL_TEST_DATA_ROOT", sandbox.makeDir("probe-root"));
    if (!timeZone.isEmpty())
        environment.insert("TZ", timeZone);
    return environment;
}

// Runs the probe to its end and gives its output.
QString runProbe(const QStringList& arguments, const QProcessEnvironment& environment)
{
    QProcess probe;
    probe.setProcessEnvironment(environment);
    probe.start(QStringLiteral(VX_ANALYTICS_PROBE), arguments);
    // A function that returns a value cannot use ASSERT, so a timeout is recorded here and the
    // caller still gets whatever output there is.
    EXPECT_TRUE(probe.waitForFinished(20'000)) << arguments.join(' ').toStdString();
    EXPECT_EQ(probe.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(probe.exitCode(), 0) << probe.readAllStandardError().toStdString();
    return QString::fromUtf8(probe.readAllStandardOutput());
}

} // namespace

TEST(UncleanExitAcrossProcesses, ARunKilledWithSigkillIsReportedOnceByTheNextLaunch)
{
    test::TestSandbox sandbox;
    const QString settings = sandbox.path("Preferences/analytics.ini");
    const QProcessEnvironment environment = probeEnvironment(sandbox);

    QProcess first;
    first.setProcessEnvironment(environment);
    first.start(QStringLiteral(VX_ANALYTICS_PROBE), { "launch", settings });
    QString output;
    // The probe prints READY after it has recorded the launch, so a kill before that could leave
    // nothing for the next run to find. Output is collected across reads because a line may arrive
    // in pieces.
    ASSERT_TRUE(test::waitUntil(
        [&] {
            first.waitForReadyRead(50);
            output += QString::fromUtf8(first.readAllStandardOutput());
            return output.contains("READY");
        },
        std::chrono::seconds(20)));
    EXPECT_FALSE(output.contains("app_exit"));
    first.kill(); // SIGKILL: no chance to record an orderly exit
    ASSERT_TRUE(first.waitForFinished(10'000));
    EXPECT_EQ(first.exitStatus(), QProcess::CrashExit);

    const QString second = runProbe({ "launch", settings, "--exit" }, environment);
    // The crash line precedes READY because it is sent while the launch is being recorded. The
    // orderly exit at the end is what keeps the third run from reporting again.
    EXPECT_EQ(second, "EVENT app_exit exit_type=crash\nREADY\nEVENT app_exit exit_type=normal\n");

    const QString third = runProbe({ "launch", settings, "--exit" }, environment);
    EXPECT_EQ(third, "READY\nEVENT app_exit exit_type=normal\n");
}

TEST(FirstLaunchDaysAcrossProcesses, CountsDaysInTheSessionsTimeZoneAcrossLocalMidnight)
{
    struct Case {
        const char* zone;
        int nowDay; // of March 2025
        QTime nowTime;
        int expected;
    };
    // First launch on 4 March 2025 at 22:30 local time in each zone.
    const Case cases[] = {
        { "America/New_York", 4, { 23, 59 }, 0 },
        { "America/New_York", 5, { 0, 1 }, 1 },
        { "Asia/Tokyo", 4, { 23, 59 }, 0 },
        { "Asia/Tokyo", 5, { 0, 1 }, 1 },
        { "Australia/Adelaide", 4, { 23, 59 }, 0 },
        { "Australia/Adelaide", 5, { 0, 1 }, 1 },
        { "UTC", 5, { 0, 1 }, 1 },
        { "Asia/Tokyo", 7, { 12, 0 }, 3 },
    };
    for (const Case& c : cases) {
        test::TestSandbox sandbox;
        const QString settings = sandbox.path("Preferences/analytics.ini");
        const QTimeZone zone(c.zone);
        ASSERT_TRUE(zone.isValid()) << c.zone;
        {
            UserDefaults defaults(settings);
            // Stored as a UTC instant, so the zone can come from TZ alone. In Tokyo, 22:30 on 4
            // March is 13:30 UTC and 00:01 on 5 March is 15:01 UTC, both on 4 March: counting in
            // UTC would give 0 where 1 is expected.
            defaults.setValue("analytics.firstLaunchDate", QDateTime(QDate(2025, 3, 4), QTime(22, 30), zone).toUTC());
        }
        const qint64 nowMs = QDateTime(QDate(2025, 3, c.nowDay), c.nowTime, zone).toMSecsSinceEpoch();
        const QString output = runProbe({ "first-launch-days", settings, QString::number(nowMs) },
            probeEnvironment(sandbox, QString::fromLatin1(c.zone)));
        // Takes the last line because the probe's client prints an EVENT line before the DAYS
        // line.
        EXPECT_EQ(output.trimmed().split('\n').last(), QStringLiteral("DAYS %1").arg(c.expected))
            << c.zone << " day " << c.nowDay << " " << c.nowTime.toString().toStdString();
    }
}
