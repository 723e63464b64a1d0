// Prints, as one JSON object on stdout, what the configuration code computes in
// this process, under whatever environment the test started it with.
//
//   vx_config_probe [--info FILE] runtime
//   vx_config_probe [--info FILE] endpoints production|staging
//   vx_config_probe [--info FILE] required KEY
//   vx_config_probe [--info FILE] brand
//
// --info replaces the application's own Info entries with a JSON file's.
#include "Shared/Config/AppBrand.h"
#include "Shared/Config/AppEnvironment.h"
#include "Shared/Config/AppRuntimeEnvironment.h"
#include "Shared/Config/InfoBundle.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdio>

namespace {

// Absence is written as JSON null, so a test can tell an unset path from an empty one.
QJsonValue optional(const std::optional<QString>& value)
{
    return value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null);
}

// Returns the success exit code, which lets main end a command with a single return. Compact JSON
// keeps the object on one line.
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
    // A copy of the application's entries, so that --info can replace it without touching the
    // shared bundle.
    vx::InfoBundle bundle = vx::InfoBundle::main();
    // value() gives an empty string when an argument is absent, so a bare call falls through to
    // the unknown-command exit instead of indexing out of range.
    if (args.value(0) == QLatin1String("--info")) {
        const auto loaded = vx::InfoBundle::fromJsonFile(args.value(1));
        if (!loaded) {
            std::fprintf(stderr, "probe: cannot read %s\n", qPrintable(args.value(1)));
            // Exit code 2 marks bad usage or an unreadable file, which differs from the abnormal
            // end a broken entry is expected to cause.
            return 2;
        }
        bundle = *loaded;
        // Dropping the option and its file puts the command at index 0 and its parameter at index
        // 1, just as without --info.
        args = args.mid(2);
    }
    const QString command = args.value(0);
    const QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();

    if (command == QLatin1String("runtime")) {
        // The environment is built completely before anything is printed, so if this stops the
        // process, stdout stays empty.
        const auto env = vx::AppRuntimeEnvironment::make(environment, bundle);
        return print({
            { QStringLiteral("pid"), QCoreApplication::applicationPid() },
            { QStringLiteral("dataRootPath"), optional(env.dataRootPath) },
            { QStringLiteral("coreDataDirectoryPath"), env.coreDataDirectoryPath },
            { QStringLiteral("legacyCoreDataDirectoryPath"), optional(env.legacyCoreDataDirectoryPath) },
            { QStringLiteral("taskLogDirectoryPath"), env.taskLogDirectoryPath },
            { QStringLiteral("logDirectoryPath"), env.logDirectoryPath },
            { QStringLiteral("userDefaultsPath"), env.userDefaults->filePath() },
            { QStringLiteral("userDefaultsKeys"), QJsonValue::fromVariant(env.userDefaults->allKeys()) },
            { QStringLiteral("isTesting"), env.isTesting },
            { QStringLiteral("disablesExternalServices"), env.disablesExternalServices },
            { QStringLiteral("disablesTorrentSession"), env.disablesTorrentSession },
        });
    }
    if (command == QLatin1String("endpoints")) {
        // A missing or unknown word selects production. Parsing is exact, so "Staging" would end
        // up there too.
        const auto environmentKind
            = vx::appEnvironmentFromString(args.value(1)).value_or(vx::AppEnvironment::Production);
        const auto endpoints = vx::AppServiceEndpoints::make(bundle, environmentKind);
        return print({
            { QStringLiteral("updateFeedURL"), endpoints.updateFeedURL.toString() },
            { QStringLiteral("abTestContextFetchURL"), endpoints.abTestContextFetchURL.toString() },
        });
    }
    if (command == QLatin1String("required"))
        return print({ { QStringLiteral("value"), vx::AppBrand::requiredInfoString(args.value(1), bundle) } });
    if (command == QLatin1String("brand")) {
        return print({
            { QStringLiteral("family"), vx::toString(vx::AppBrand::productFamily(bundle)) },
            { QStringLiteral("displayName"), vx::AppBrand::displayName(bundle) },
        });
    }
    std::fprintf(stderr, "probe: unknown command\n");
    return 2;
}
