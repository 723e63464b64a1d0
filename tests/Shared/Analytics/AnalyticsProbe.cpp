// A stand-in for the application process in tests that need real process
// boundaries: a run that is killed, or a session in another time zone.
//
//   analytics_probe launch <settings.ini> [--exit]
//       records the launch (reporting an unclean previous exit), prints READY,
//       then exits in order with --exit or runs until killed
//   analytics_probe first-launch-days <settings.ini> <now ms since 1970>
//       prints DAYS <first_launch_days> as seen in the process's own time zone
#include "Shared/Analytics/AnalyticsService.h"

#include <QCoreApplication>
#include <QTextStream>

#include <cstdio>

namespace {

class PrintingClient final : public vx::UsageAnalyticsClient {
public:
    vx::AnalyticsParameters last;

    void logEvent(const QString& name, const vx::AnalyticsParameters& parameters) override
    {
        last = parameters;
        std::printf("EVENT %s exit_type=%s\n", qPrintable(name),
            qPrintable(parameters.value(QStringLiteral("exit_type")).toString()));
        std::fflush(stdout);
    }
    void fetchSessionID(QObject*, SessionIDCompletion) override { }
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() < 3)
        return 2;
    const QString mode = arguments.at(1);
    auto defaults = std::make_shared<vx::UserDefaults>(arguments.at(2));
    auto client = std::make_shared<PrintingClient>();

    vx::AnalyticsServiceEnvironment environment;
    environment.client = client;
    environment.bundle
        = vx::InfoBundle(QVariantMap { { QStringLiteral("CFBundleShortVersionString"), QStringLiteral("1.0") } });
    environment.calendarTimeZone = std::nullopt; // the process's local time
    QDateTime now = QDateTime::currentDateTimeUtc();
    if (mode == QLatin1String("first-launch-days") && arguments.size() >= 4)
        now = QDateTime::fromMSecsSinceEpoch(arguments.at(3).toLongLong(), Qt::UTC);
    environment.now = [now] { return now; };
    vx::AnalyticsService service(defaults, true, environment);

    if (mode == QLatin1String("first-launch-days")) {
        service.logEvent(vx::AnalyticsEvent::SettingsOpen);
        std::printf("DAYS %lld\n",
            static_cast<long long>(client->last.value(QStringLiteral("first_launch_days")).toLongLong()));
        return 0;
    }
    if (mode != QLatin1String("launch"))
        return 2;
    service.recordLaunchAndReportUncleanExit();
    std::printf("READY\n");
    std::fflush(stdout);
    if (arguments.contains(QStringLiteral("--exit"))) {
        service.logAppExit(QStringLiteral("normal"));
        return 0;
    }
    return app.exec();
}
