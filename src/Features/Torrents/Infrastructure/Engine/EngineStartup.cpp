/*
 * Prepares the engine bridge with the application's brand entries and log. The routers and user
 * agent are read from an InfoBundle and laid over a base profile, and a sink carries bridge lines
 * into a LogManager; configureSharedEngine does both for the shared wrapper. Router entries are
 * checked strictly, and a bad one ends in stopOnConfigurationFault, while missing user agent
 * entries are simply passed on as none.
 */
#include "Features/Torrents/Infrastructure/Engine/EngineStartup.h"

#include "EngineBridge/LibtorrentWrapper.h"
#include "Shared/Config/ConfigurationFault.h"

#include <QVariantList>

namespace vx {

namespace {

    const QString kRoutersKey = QStringLiteral("VXDHTBootstrapRouters");

    // Keeps a missing entry apart from an empty one: the first gives none, the second an empty
    // string.
    std::optional<std::string> infoText(const InfoBundle& bundle, const QString& key)
    {
        const auto value = bundle.string(key);
        return value ? std::optional<std::string>(value->toStdString()) : std::nullopt;
    }

} // namespace

std::vector<LibtorrentSessionProfile::DhtRouter> dhtBootstrapRoutersFromInfo(const InfoBundle& bundle)
{
    const QVariant entry = bundle.value(kRoutersKey);
    if (!entry.isValid())
        stopOnConfigurationFault(QStringLiteral("the Info entry \"%1\" is missing").arg(kRoutersKey));
    // Both list types are accepted, since a list made up only of texts may be held as a
    // QStringList; toList below converts either. An empty list passes and gives no routers.
    if (entry.typeId() != QMetaType::QVariantList && entry.typeId() != QMetaType::QStringList)
        stopOnConfigurationFault(QStringLiteral("the Info entry \"%1\" is not a list").arg(kRoutersKey));

    std::vector<LibtorrentSessionProfile::DhtRouter> routers;
    for (const QVariant& item : entry.toList()) {
        if (item.typeId() != QMetaType::QString)
            stopOnConfigurationFault(
                QStringLiteral("the Info entry \"%1\" holds a value that is not a string").arg(kRoutersKey));
        const QString text = item.toString();
        // Tested before parsing, so the message names the unexpanded setting as the cause and not
        // a malformed host:port.
        if (text.contains(QLatin1String("$(")))
            stopOnConfigurationFault(
                QStringLiteral("the Info entry \"%1\" holds an unexpanded build setting: %2").arg(kRoutersKey, text));
        const auto router = LibtorrentSessionProfile::DhtRouter::fromText(text.toStdString());
        if (!router)
            stopOnConfigurationFault(
                QStringLiteral("the Info entry \"%1\" holds no host:port: %2").arg(kRoutersKey, text));
        routers.push_back(*router);
    }
    return routers;
}

LibtorrentSessionProfile brandedSessionProfile(LibtorrentSessionProfile base, const InfoBundle& bundle)
{
    // Read even when unused, so a broken entry stops every build, tests included.
    auto routers = dhtBootstrapRoutersFromInfo(bundle);
    // Without DHT the routers just read are dropped and the base's own list is left as it was.
    if (base.enableDht)
        base.dhtBootstrapRouters = std::move(routers);
    // Both fields are overwritten even when the entry is missing, so a name or version already in
    // the base does not survive.
    base.userAgentName = infoText(bundle, QStringLiteral("VXHTTPUserAgentName"));
    base.userAgentVersion = infoText(bundle, QStringLiteral("CFBundleShortVersionString"));
    return base;
}

LogLevel logLevelForBridgeLine(BridgeLogLevel level)
{
    switch (level) {
    case BridgeLogLevel::Debug:
        return LogLevel::Debug;
    case BridgeLogLevel::Default:
    case BridgeLogLevel::Info:
        return LogLevel::Info;
    case BridgeLogLevel::Error:
        return LogLevel::Error;
    }
    // Reached only by a value outside the cases above; such a line is written as info.
    return LogLevel::Info;
}

void routeBridgeLogInto(LogManager& log)
{
    // The sink holds the log by reference for as long as it is installed.
    setBridgeLogSink([&log](BridgeLogLevel level, const std::string& line) {
        // The bridge writes to the system log alone (journal or stderr), never
        // into the application's files. The line names its origin itself
        // ("[Bridge][LibtorrentWrapper] ..."); the source position is the
        // bridge as a whole.
        log.logToSystem(logLevelForBridgeLine(level), QString::fromStdString(line), LogCategory::Bridge,
            "EngineBridge/LibtorrentWrapper.h", "LibtorrentWrapper", 0);
    });
}

void configureSharedEngine(const InfoBundle& bundle)
{
    // The sink goes in before the wrapper is first touched here, so lines logged while the wrapper
    // is created or takes its profile already reach the log.
    routeBridgeLogInto(LogManager::shared());
    LibtorrentWrapper::shared().setSessionProfile(
        brandedSessionProfile(LibtorrentSessionProfile::fromProcessEnvironment(), bundle));
}

} // namespace vx
