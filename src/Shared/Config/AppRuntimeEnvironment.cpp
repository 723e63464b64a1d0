/*
 * Decides where a process keeps its data, logs and settings, and which services it leaves off.
 * make() looks for a test data root, then for a test host, and otherwise builds a normal run; both
 * test branches meet in testEnvironment(), while the normal one checks the bundle identifier
 * before using it in paths. shared() runs make() once and hands out the result.
 * dataRootPathBeforeStart() repeats the same decisions without opening a settings store, so the
 * two must be changed together.
 */
#include "Shared/Config/AppRuntimeEnvironment.h"

#include "Shared/Config/ConfigurationFault.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QUuid>

namespace vx {

namespace {

    const QString kTestDataRootVariable = QStringLiteral("VENDREL_TEST_DATA_ROOT");
    const QString kTestSuiteVariable = QStringLiteral("VENDREL_TEST_USER_DEFAULTS_SUITE");
    const QString kUiTestingVariable = QStringLiteral("VENDREL_UI_TESTING");
    const QString kIsolatedSuiteVariable = QStringLiteral("VENDREL_ISOLATED_USER_DEFAULTS_SUITE");
    const QString kDisableExternalServicesVariable = QStringLiteral("VENDREL_DISABLE_EXTERNAL_SERVICES");

    QString trimmedValue(const QProcessEnvironment& environment, const QString& name)
    {
        // An unset variable reads as empty, so unset, empty and blank all look the same to
        // callers.
        return environment.value(name).trimmed();
    }

    QString standardizedFolder(const QString& path)
    {
        // A relative path is resolved against the current directory, then cleaned:
        // "/tmp/run/../qiv/" becomes "/tmp/qiv". The folder need not exist, and symbolic links are
        // not resolved.
        return QDir::cleanPath(QDir(path).absolutePath());
    }

    QString join(const QString& folder, const QString& child)
    {
        // Cleaning drops a doubled slash, so "/" and "Logs" give "/Logs". It also resolves "..",
        // so a child of that name would climb out of the folder; bundleIdentifierFault() refuses
        // such identifiers.
        return QDir::cleanPath(folder + QLatin1Char('/') + child);
    }

    // The user's folder of a kind, or the temporary folder when the system names none.
    QString userFolder(QStandardPaths::StandardLocation location)
    {
        const QString path = QStandardPaths::writableLocation(location);
        return standardizedFolder(path.isEmpty() ? QDir::tempPath() : path);
    }

    std::shared_ptr<UserDefaults> openSuite(const QString& filePath, const QString& suiteName, bool emptied)
    {
        auto defaults = std::make_shared<UserDefaults>(filePath);
        // Emptying comes before the usability check, so the check sees the store in the state the
        // caller receives.
        if (emptied)
            defaults->clear();
        if (!defaults->isUsable())
            stopOnConfigurationFault(
                QStringLiteral("the settings suite \"%1\" cannot be opened at %2").arg(suiteName, filePath));
        return defaults;
    }

    AppRuntimeEnvironment testEnvironment(const QString& dataRoot, const QString& suiteName)
    {
        AppRuntimeEnvironment env;
        const QString root = standardizedFolder(dataRoot);
        env.dataRootPath = root;
        env.coreDataDirectoryPath = join(root, QStringLiteral("CoreData"));
        // With no legacy folder set, a test run is not pointed at the user's own data folder.
        env.legacyCoreDataDirectoryPath = std::nullopt;
        env.taskLogDirectoryPath = join(root, QStringLiteral("TaskLogs"));
        env.logDirectoryPath = join(root, QStringLiteral("Logs"));
        const QString suiteFile
            = join(join(root, QStringLiteral("Preferences")), UserDefaults::fileNameForSuite(suiteName));
        // Emptied because a fixed test root may be used again, and settings of an earlier run
        // would otherwise carry over. Only the settings are cleared, not the data folders.
        env.userDefaults = openSuite(suiteFile, suiteName, /*emptied=*/true);
        env.isTesting = true;
        env.disablesExternalServices = true;
        env.disablesTorrentSession = true;
        return env;
    }

    QString validBundleIdentifier(const InfoBundle& bundle)
    {
        const std::optional<QString> identifier = bundle.bundleIdentifier();
        if (const auto fault = AppRuntimeEnvironment::bundleIdentifierFault(identifier))
            stopOnConfigurationFault(*fault);
        // The identifier has a value here: a missing one is reported as a fault, and
        // stopOnConfigurationFault() does not return.
        return *identifier;
    }

    QString normalDataRoot(const QString& bundleIdentifier)
    {
        // make() and dataRootPathBeforeStart() both take the normal root from here, which keeps
        // their answers equal.
        return join(userFolder(QStandardPaths::GenericDataLocation), bundleIdentifier);
    }

} // namespace

const AppRuntimeEnvironment& AppRuntimeEnvironment::shared()
{
    // Function-local statics are initialised once; concurrent first readers wait.
    static const AppRuntimeEnvironment environment = make(QProcessEnvironment::systemEnvironment());
    return environment;
}

std::optional<QString> AppRuntimeEnvironment::dataRootPathBeforeStart(
    const QProcessEnvironment& environment, const InfoBundle& bundle)
{
    const QString testRoot = trimmedValue(environment, kTestDataRootVariable);
    if (!testRoot.isEmpty())
        return standardizedFolder(testRoot);
    // Asked before the bundle identifier is checked, so a test host with an unfit identifier gets
    // none and is not stopped.
    if (isRunningTests(environment))
        return std::nullopt;
    return normalDataRoot(validBundleIdentifier(bundle));
}

AppRuntimeEnvironment AppRuntimeEnvironment::make(const QProcessEnvironment& environment)
{
    return make(environment, InfoBundle::main());
}

AppRuntimeEnvironment AppRuntimeEnvironment::make(const QProcessEnvironment& environment, const InfoBundle& bundle)
{
    const QString testRoot = trimmedValue(environment, kTestDataRootVariable);
    if (!testRoot.isEmpty()) {
        QString suite = trimmedValue(environment, kTestSuiteVariable);
        // Standardizing removes a trailing slash, after which fileName() would be empty:
        // "/tmp/qiv/run7/" gives "run7", and the suite is named after that.
        if (suite.isEmpty())
            suite = testUserDefaultsSuiteName(QFileInfo(standardizedFolder(testRoot)).fileName());
        return testEnvironment(testRoot, suite);
    }

    if (isRunningTests(environment)) {
        // The system reuses process IDs over time, so the UUID is what keeps two runs from sharing
        // a folder. The same name then serves for the folder and the suite.
        const QString name = QString::number(QCoreApplication::applicationPid()) + QLatin1Char('-')
            + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
        const QString root = join(join(QDir::tempPath(), QStringLiteral("VendrelQivTests")), name);
        return testEnvironment(root, testUserDefaultsSuiteName(name));
    }

    // Checked before any path is built, because the identifier becomes a folder name under the
    // data, cache and config folders.
    const QString bundleIdentifier = validBundleIdentifier(bundle);
    const QString applicationSupport = userFolder(QStandardPaths::GenericDataLocation);
    const QString caches = userFolder(QStandardPaths::GenericCacheLocation);

    AppRuntimeEnvironment env;
    const QString root = normalDataRoot(bundleIdentifier);
    env.dataRootPath = root;
    env.coreDataDirectoryPath = join(root, QStringLiteral("CoreData"));
    env.legacyCoreDataDirectoryPath = applicationSupport;
    env.taskLogDirectoryPath = join(root, QStringLiteral("TaskLogs"));
    env.logDirectoryPath = join(join(caches, bundleIdentifier), QStringLiteral("Logs"));
    env.userDefaults = isolatedUserDefaults(environment, bundle);
    env.isTesting = false;
    env.disablesExternalServices = externalServicesDisabled(environment);
    // Only the test modes turn the torrent session off; a normal run with external services
    // disabled still has it.
    env.disablesTorrentSession = false;
    return env;
}

std::optional<QString> AppRuntimeEnvironment::launchImportTorrentPath(
    const QStringList& arguments, const QProcessEnvironment& environment)
{
    // This reads the variable itself, not the disablesExternalServices field: a test data root
    // sets that field but does not by itself allow the import.
    if (!externalServicesDisabled(environment))
        return std::nullopt;
    qsizetype index = 0;
    for (; index < arguments.size(); ++index) {
        if (arguments.at(index) == QLatin1String(kLaunchImportTorrentArgument))
            break;
        // Checked at each argument before the option is found, so an option placed after the
        // marker is never reached.
        if (arguments.at(index) == QLatin1String(kEndOfOptionsArgument))
            return std::nullopt;
    }
    // Covers both an option that was not found, where index equals the size, and one that stands
    // last. With two arguments and the option second, 1 + 1 reaches the size and there is no value
    // to read.
    if (index + 1 >= arguments.size())
        return std::nullopt;
    // Only the first occurrence counts: if its value is refused below, a later one is not tried.
    const QString path = arguments.at(index + 1).trimmed();
    if (path.isEmpty() || !path.startsWith(QLatin1Char('/')))
        return std::nullopt;
    // Cleaned before the suffix is tested, so "/a/b.torrent/../c.txt" is judged as "/a/c.txt" and
    // refused. Whether the file exists is not checked.
    const QString standardized = QDir::cleanPath(path);
    if (QFileInfo(standardized).suffix().compare(QLatin1String("torrent"), Qt::CaseInsensitive) != 0)
        return std::nullopt;
    return standardized;
}

QString AppRuntimeEnvironment::testUserDefaultsSuiteName(const QString& name)
{
    // The fixed prefix keeps test suites apart from the standard store, which is named after the
    // bare bundle identifier.
    return QStringLiteral("com.vendrel.client-macOS.tests.") + UserDefaults::sanitizedSuiteName(name);
}

bool AppRuntimeEnvironment::isRunningTests(const QProcessEnvironment& environment)
{
    // Compared without trimming, so " 1" does not count, while externalServicesDisabled() accepts
    // it.
    return environment.value(kUiTestingVariable) == QLatin1String("1");
}

std::shared_ptr<UserDefaults> AppRuntimeEnvironment::isolatedUserDefaults(const QProcessEnvironment& environment)
{
    return isolatedUserDefaults(environment, InfoBundle::main());
}

std::shared_ptr<UserDefaults> AppRuntimeEnvironment::isolatedUserDefaults(
    const QProcessEnvironment& environment, const InfoBundle& bundle)
{
    const QString bundleIdentifier = validBundleIdentifier(bundle);
    const QString folder = settingsDirectoryPath(bundleIdentifier);
    const QString suite = trimmedValue(environment, kIsolatedSuiteVariable);
    // A named suite keeps its contents between runs, unlike a test suite, and stops the process
    // when it cannot be opened. The standard store below is returned without that check. Each call
    // creates a new store object.
    if (!suite.isEmpty())
        return openSuite(join(folder, UserDefaults::fileNameForSuite(suite)), suite, /*emptied=*/false);
    return std::make_shared<UserDefaults>(join(folder, UserDefaults::fileNameForSuite(bundleIdentifier)));
}

QString AppRuntimeEnvironment::settingsDirectoryPath(const QString& bundleIdentifier)
{
    return join(userFolder(QStandardPaths::GenericConfigLocation), bundleIdentifier);
}

std::optional<QString> AppRuntimeEnvironment::bundleIdentifierFault(const std::optional<QString>& bundleIdentifier)
{
    if (!bundleIdentifier)
        return QStringLiteral("the Info entry \"CFBundleIdentifier\" is missing");
    const QString& id = *bundleIdentifier;
    // Each refused form would break the one-folder rule: a slash nests folders, "." is the parent
    // folder itself, ".." leaves it, and "$(" is a build setting that was never filled in.
    if (id.isEmpty() || id.contains(QLatin1Char('/')) || id.contains(QLatin1String("$(")) || id == QLatin1String(".")
        || id == QLatin1String(".."))
        return QStringLiteral("the bundle identifier \"%1\" cannot name a folder").arg(id);
    return std::nullopt;
}

bool AppRuntimeEnvironment::externalServicesDisabled(const QProcessEnvironment& environment)
{
    return trimmedValue(environment, kDisableExternalServicesVariable) == QLatin1String("1");
}

} // namespace vx
