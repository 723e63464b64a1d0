#include "Shared/Updates/UpdateInstaller.h"

#include "Shared/Persistence/DatabaseAppVersion.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace vx {

namespace {

    UpdateError installationError(const QString& description)
    {
        return UpdateError::updater(UpdateError::InstallationError, description);
    }

    UpdateError fileError(int errorNumber, const QString& what)
    {
        return UpdateError { UpdateError::Domain::File, errorNumber,
            what + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(errorNumber)), {}, {} };
    }

    bool isUnder(const QString& path, const QString& folder)
    {
        return path == folder || path.startsWith(folder + QLatin1Char('/'));
    }

} // namespace

QString UpdateInstallManifest::path(const QString& prefix, const QString& bundleIdentifier)
{
    return prefix + QStringLiteral("/share/") + bundleIdentifier + QStringLiteral("/install.json");
}

std::optional<UpdateInstallManifest> UpdateInstallManifest::read(const QString& filePath)
{
    QFile file(filePath);
    if (!QFileInfo(filePath).isFile() || !file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = file.read(64 * 1024);
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    const QJsonValue bundle = object.value(QStringLiteral("bundleIdentifier"));
    const QJsonValue build = object.value(QStringLiteral("build"));
    if (!bundle.isString() || !build.isString() || bundle.toString().isEmpty() || build.toString().isEmpty())
        return std::nullopt;
    return UpdateInstallManifest { bundle.toString(), build.toString() };
}

QByteArray UpdateInstallManifest::toJson() const
{
    QJsonObject object;
    object.insert(QStringLiteral("bundleIdentifier"), bundleIdentifier);
    object.insert(QStringLiteral("build"), build);
    return QJsonDocument(object).toJson(QJsonDocument::Indented);
}

QString UpdateInstallLocation::executablePath() const
{
    return prefix + QStringLiteral("/bin/") + executableName;
}

QString UpdateInstallLocation::manifestPath() const
{
    return UpdateInstallManifest::path(prefix, bundleIdentifier);
}

QString UpdateInstallLocation::refusalReason() const
{
    if (prefix.isEmpty())
        return QStringLiteral("the executable is not in a bin folder");
    if (systemPrefix)
        return QStringLiteral("the installation is managed by the system's packages");
    if (!hasManifest)
        return QStringLiteral("no install.json of this application in the installation");
    if (!writable)
        return QStringLiteral("the installation or its folder is not writable");
    return {};
}

UpdateInstallLocation UpdateInstallLocation::detect(const QString& executablePath, const QString& bundleIdentifier)
{
    UpdateInstallLocation location;
    location.bundleIdentifier = bundleIdentifier;
    const QFileInfo executable(executablePath);
    location.executableName = executable.fileName();
    const QString binPath = QFileInfo(executable.absolutePath()).canonicalFilePath();
    if (binPath.isEmpty() || QFileInfo(binPath).fileName() != QLatin1String("bin"))
        return location;
    const QString prefix = QFileInfo(binPath).absolutePath();
    if (prefix == QLatin1String("/"))
        return location;
    location.prefix = prefix;

    static const char* const systemFolders[] = { "/usr", "/bin", "/sbin", "/lib", "/opt", "/snap", "/nix", "/app" };
    for (const char* folder : systemFolders) {
        if (isUnder(prefix, QString::fromLatin1(folder)))
            location.systemPrefix = true;
    }
    const auto manifest = UpdateInstallManifest::read(location.manifestPath());
    location.hasManifest = manifest && manifest->bundleIdentifier == bundleIdentifier;
    const QString parent = QFileInfo(prefix).absolutePath();
    location.writable = ::access(QFile::encodeName(prefix).constData(), W_OK | X_OK) == 0
        && ::access(QFile::encodeName(parent).constData(), W_OK | X_OK) == 0;
    return location;
}

UpdateInstaller::UpdateInstaller(UpdateInstallLocation location)
    : location_(std::move(location))
{
}

QString UpdateInstaller::parentPath() const
{
    return QFileInfo(location_.prefix).absolutePath();
}

QString UpdateInstaller::stagingPrefix() const
{
    return QLatin1Char('.') + QFileInfo(location_.prefix).fileName() + QStringLiteral(".update-");
}

UpdateResult<QString> UpdateInstaller::makeStagingFolder() const
{
    if (location_.prefix.isEmpty())
        return installationError(QStringLiteral("no installation prefix"));
    QByteArray pattern
        = QFile::encodeName(parentPath() + QLatin1Char('/') + stagingPrefix() + QStringLiteral("XXXXXX"));
    if (::mkdtemp(pattern.data()) == nullptr)
        return installationError(QStringLiteral("Cannot create the staging folder"))
            .wrapping(fileError(errno, QFile::decodeName(pattern)));
    // mkdtemp makes it private; the tree becomes the installation, which is not.
    ::chmod(pattern.constData(), 0755);
    return QFile::decodeName(pattern);
}

UpdateResult<QString> UpdateInstaller::checkStagedTree(
    const QString& stagingPath, const QString& expectedBuild, const QString& installedBuild) const
{
    const QFileInfo staging(stagingPath);
    if (!staging.isDir() || staging.isSymLink() || staging.absolutePath() != parentPath()
        || !staging.fileName().startsWith(stagingPrefix()))
        return installationError(QStringLiteral("The staged update is not a staging folder of the installation"));

    const QString executablePath = stagingPath + QStringLiteral("/bin/") + location_.executableName;
    struct stat executableStatus { };
    if (::lstat(QFile::encodeName(executablePath).constData(), &executableStatus) != 0
        || !S_ISREG(executableStatus.st_mode) || (executableStatus.st_mode & S_IXUSR) == 0)
        return installationError(QStringLiteral("The update holds no executable bin/") + location_.executableName);

    const auto manifest
        = UpdateInstallManifest::read(UpdateInstallManifest::path(stagingPath, location_.bundleIdentifier));
    if (!manifest)
        return installationError(QStringLiteral("The update holds no readable install.json"));
    if (manifest->bundleIdentifier != location_.bundleIdentifier)
        return installationError(
            QStringLiteral("The update is for another application: ") + manifest->bundleIdentifier);
    if (!expectedBuild.isEmpty() && manifest->build != expectedBuild)
        return installationError(
            QStringLiteral("The update's build %1 is not the offered build %2").arg(manifest->build, expectedBuild));
    if (installedBuild.isEmpty() || compareVersionStrings(manifest->build, installedBuild) <= 0)
        return UpdateError::updater(UpdateError::NotNewer,
            QStringLiteral("The update's build %1 is not newer than %2").arg(manifest->build, installedBuild));
    return manifest->build;
}

UpdateResult<void> UpdateInstaller::install(
    const QString& stagingPath, const QString& expectedBuild, const QString& installedBuild) const
{
    if (!location_.canInstall())
        return installationError(QStringLiteral("Cannot install here: ") + location_.refusalReason());
    auto checked = checkStagedTree(stagingPath, expectedBuild, installedBuild);
    if (!checked)
        return checked.error();
    const QByteArray from = QFile::encodeName(stagingPath);
    const QByteArray to = QFile::encodeName(location_.prefix);
    if (::syscall(SYS_renameat2, AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_EXCHANGE) != 0)
        return installationError(QStringLiteral("Cannot swap in the update"))
            .wrapping(fileError(errno, location_.prefix));
    return {};
}

bool UpdateInstaller::removeStagingFolder(const QString& stagingPath) const
{
    const QFileInfo staging(stagingPath);
    if (location_.prefix.isEmpty() || staging.absolutePath() != parentPath()
        || !staging.fileName().startsWith(stagingPrefix()))
        return false;
    if (staging.isSymLink())
        return QFile::remove(stagingPath);
    if (!staging.exists())
        return true;
    return QDir(stagingPath).removeRecursively();
}

int UpdateInstaller::removeLeftoverTrees() const
{
    if (location_.prefix.isEmpty())
        return 0;
    int removed = 0;
    const QDir parent(parentPath());
    const QStringList names = parent.entryList({ stagingPrefix() + QLatin1Char('*') },
        QDir::Dirs | QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& name : names) {
        if (removeStagingFolder(parent.filePath(name)))
            ++removed;
    }
    return removed;
}

} // namespace vx
