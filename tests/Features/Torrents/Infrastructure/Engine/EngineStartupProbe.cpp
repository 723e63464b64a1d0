// Configures the engine the way the application's main does and prints what
// the shared bridge got, as one JSON object on stdout.
//
//   vx_engine_startup_probe [--info FILE] profile
//       the shared wrapper's profile after the start-up call
//   vx_engine_startup_probe [--info FILE] start
//       also starts the shared session, reads its settings, writes one bridge
//       line per level (debug before and after debug logging is turned on),
//       stops the session and flushes the log
//
// --info replaces the application's own Info entries with a JSON file's.
#include "EngineBridge/BridgeLog.h"
#include "EngineBridge/LibtorrentWrapper.h"
#include "Features/Torrents/Infrastructure/Engine/EngineStartup.h"
#include "Shared/Config/InfoBundle.h"
#include "Shared/Logging/LogManager.h"

#include "WrapperTestAccess.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdio>

namespace {

QJsonObject describe(const vx::LibtorrentSessionProfile& profile)
{
    QJsonArray routers;
    for (const auto& router : profile.dhtBootstrapRouters)
        routers.append(QString::fromStdString(router.host + ":" + std::to_string(router.port)));
    return {
        { QStringLiteral("routers"), routers },
        { QStringLiteral("listenInterfaces"), QString::fromStdString(profile.listenInterfaces) },
    };
}

int print(const QJsonObject& object)
{
    const QByteArray json = QJsonDocument(object).toJson(QJsonDocument::Compact);
    std::fwrite(json.constData(), 1, size_t(json.size()), stdout);
    std::fputc('\n', stdout);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    vx::InfoBundle bundle = vx::InfoBundle::main();
    if (args.value(0) == QLatin1String("--info")) {
        const auto loaded = vx::InfoBundle::fromJsonFile(args.value(1));
        if (!loaded) {
            std::fprintf(stderr, "probe: cannot read %s\n", qPrintable(args.value(1)));
            return 2;
        }
        bundle = *loaded;
        args = args.mid(2);
    }

    // As main: logging configured, then the engine's start-up call.
    vx::LogManager& log = vx::LogManager::shared();
    log.configure(vx::LogConfig {});
    vx::configureSharedEngine(bundle);
    vx::LibtorrentWrapper& wrapper = vx::LibtorrentWrapper::shared();
    QJsonObject output = describe(wrapper.sessionProfile());

    const QString command = args.value(0);
    if (command == QLatin1String("profile"))
        return print(output);
    if (command != QLatin1String("start")) {
        std::fprintf(stderr, "probe: unknown command\n");
        return 2;
    }

    const bool started = wrapper.startSession();
    const auto settings = vx::LibtorrentWrapperTestAccess::onSessionQueue(
        wrapper, [](vx::bridge_detail::WrapperState& state) { return state.session->get_settings(); });
    output.insert(QStringLiteral("started"), started);
    output.insert(
        QStringLiteral("sessionUserAgent"), QString::fromStdString(settings.get_str(lt::settings_pack::user_agent)));
    output.insert(QStringLiteral("sessionListenInterfaces"),
        QString::fromStdString(settings.get_str(lt::settings_pack::listen_interfaces)));
    output.insert(QStringLiteral("sessionDht"), settings.get_bool(lt::settings_pack::enable_dht));

    // One line of the application's own, which goes to the files too.
    vx::LogManager::info(QStringLiteral("[Probe] application line"), vx::LogCategory::App);
    vx::bridgeLog(vx::BridgeLogLevel::Debug, "probe debug line while debug logging is off");
    vx::bridgeLog(vx::BridgeLogLevel::Default, "probe default line");
    vx::bridgeLog(vx::BridgeLogLevel::Error, "probe error line");
    vx::LogConfig debugging;
    debugging.minimumLogLevel = vx::LogLevel::Debug;
    debugging.disableDebugInRelease = false;
    log.configure(debugging);
    vx::bridgeLog(vx::BridgeLogLevel::Debug, "probe debug line while debug logging is on");

    wrapper.stopSession();
    log.flush();
    output.insert(QStringLiteral("logDirectory"), log.logDirectory());
    return print(output);
}
