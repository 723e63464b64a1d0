/*
 * Replaces an installation folder as a whole with an unpacked newer one, by exchanging the names
 * of two folders that stand side by side. detect() gathers what speaks against installing,
 * makeStagingFolder() creates the sibling that the caller fills, and install() checks both trees
 * before the exchange. After it the staging name holds the former installation, which
 * removeLeftoverTrees() or removeStagingFolder() deletes. Since that tree goes with everything in
 * it, install() first uses unlistedEntry() to see whether it holds anything its install.json does
 * not record.
 */
#include "Shared/Updates/UpdateInstaller.h"

#include "Shared/Logging/LogManager.h"
#include "Shared/Persistence/DatabaseAppVersion.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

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

    // The added slash keeps a mere common beginning from counting: "/opt/x" is under "/opt",
    // "/optional" is not.
    bool isUnder(const QString& path, const QString& folder)
    {
        return path == folder || path.startsWith(folder + QLatin1Char('/'));
    }

    // The record's own path inside its prefix.
    QString manifestRelativePath(const QString& bundleIdentifier)
    {
        return QStringLiteral("share/") + bundleIdentifier + QStringLiteral("/install.json");
    }

    // A path the record may list: relative, plain names, nothing that leaves the prefix.
    bool isListablePath(const QString& path)
    {
        if (path.isEmpty() || path.startsWith(QLatin1Char('/')) || path.endsWith(QLatin1Char('/')))
            return false;
        const QStringList parts = path.split(QLatin1Char('/'));
        // An empty part comes from a doubled slash, as in "bin//app". One spelling per path is
        // needed because unlistedEntry() compares paths as plain strings.
        for (const QString& part : parts) {
            if (part.isEmpty() || part == QLatin1String(".") || part == QLatin1String(".."))
                return false;
        }
        return true;
    }

    // lstat: a link is never taken for what it points to.
    bool isRealFolder(const QString& path)
    {
        struct stat status { };
        return ::lstat(QFile::encodeName(path).constData(), &status) == 0 && S_ISDIR(status.st_mode);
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
    // A record over 65536 bytes is cut here; without its closing brace it no longer parses and
    // counts as unreadable, so the file list has to fit into this.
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
    UpdateInstallManifest manifest { bundle.toString(), build.toString(), {} };
    const QJsonValue files = object.value(QStringLiteral("files"));
    // A missing list is accepted and leaves `files` empty, so callers must test for that
    // themselves. A single bad entry, by contrast, rejects the whole record.
    if (!files.isUndefined()) {
        if (!files.isArray())
            return std::nullopt;
        for (const QJsonValue& file : files.toArray()) {
            if (!file.isString() || !isListablePath(file.toString()))
                return std::nullopt;
            manifest.files.append(file.toString());
        }
    }
    return manifest;
}

QByteArray UpdateInstallManifest::toJson() const
{
    QJsonObject object;
    object.insert(QStringLiteral("bundleIdentifier"), bundleIdentifier);
    object.insert(QStringLiteral("build"), build);
    if (!files.isEmpty())
        object.insert(QStringLiteral("files"), QJsonArray::fromStringList(files));
    return QJsonDocument(object).toJson(QJsonDocument::Indented);
}

// Compares one way only: it returns the first entry on disk that the record does not account for,
// while a listed file that is missing goes unreported. With "bin/app" as the only listed file,
// "bin" is entered, but "notes.txt" or an empty folder "cache" beside it is returned.
std::optional<QString> UpdateInstallManifest::unlistedEntry(const QString& root) const
{
    QSet<QString> listed(files.cbegin(), files.cend());
    listed.insert(manifestRelativePath(bundleIdentifier));
    QSet<QString> folders;
    for (const QString& file : std::as_const(listed)) {
        // Collects each parent folder of a listed file: "share/icons/a.png" adds "share" and then
        // "share/icons". The loop ends when indexOf() gives -1.
        for (qsizetype slash = file.indexOf(QLatin1Char('/')); slash > 0;
             slash = file.indexOf(QLatin1Char('/'), slash + 1))
            folders.insert(file.left(slash));
    }
    // Breadth first through the listed folders only.
    QStringList pending { QString() };
    while (!pending.isEmpty()) {
        const QString folder = pending.takeFirst();
        const QString absolute = folder.isEmpty() ? root : root + QLatin1Char('/') + folder;
        // Hidden and System bring in dot files, broken links and special files, which would
        // otherwise go unnoticed and be deleted with the tree.
        const QStringList names
            = QDir(absolute).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        for (const QString& name : names) {
            const QString relative = folder.isEmpty() ? name : folder + QLatin1Char('/') + name;
            // The kind must fit as well as the name: a folder where a file is listed is foreign,
            // and so is a link where a folder is expected. The walk thus follows no link out of
            // `root`.
            const bool realFolder = isRealFolder(root + QLatin1Char('/') + relative);
            if (listed.contains(relative) && !realFolder)
                continue;
            if (folders.contains(relative) && realFolder) {
                pending.append(relative);
                continue;
            }
            return relative;
        }
    }
    return std::nullopt;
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
    // The first reason that holds wins, so the order matters: without a manifest `listsFiles` is
    // false too, and the earlier test gives the more exact text. An empty result means no reason
    // was found.
    if (prefix.isEmpty())
        return QStringLiteral("the executable is not in a bin folder");
    if (systemPrefix)
        return QStringLiteral("the installation is managed by the system's packages");
    if (!hasManifest)
        return QStringLiteral("no install.json of this application in the installation");
    if (!listsFiles)
        return QStringLiteral("the install.json of the installation lists no files");
    if (!unlistedEntry.isEmpty())
        return QStringLiteral("the installation folder %1 is not the application's own: it holds %2, which the "
                              "install did not put there")
            .arg(prefix, unlistedEntry);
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
    // Links are resolved for the folder only; the executable keeps the name it was given. The
    // result is empty for a folder that does not exist, and returning early leaves `prefix` empty,
    // which refusalReason() reports.
    const QString binPath = QFileInfo(executable.absolutePath()).canonicalFilePath();
    if (binPath.isEmpty() || QFileInfo(binPath).fileName() != QLatin1String("bin"))
        return location;
    const QString prefix = QFileInfo(binPath).absolutePath();
    // "/home/a/app/bin/app" gives the prefix "/home/a/app", but "/bin/app" gives "/", which has no
    // parent to hold a second tree and is treated like no prefix.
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
    location.listsFiles = location.hasManifest && !manifest->files.isEmpty();
    // Walks the whole installation, which a system prefix is spared because refusalReason() turns
    // it down earlier anyway.
    if (location.listsFiles && !location.systemPrefix)
        location.unlistedEntry = manifest->unlistedEntry(prefix).value_or(QString());
    const QString parent = QFileInfo(prefix).absolutePath();
    // The parent must be writable because the staging folder is created and the names are
    // exchanged there, the prefix because its contents are deleted once it has been swapped out.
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

// "/home/a/app" gives ".app.update-". Creation, checks and clean-up all know staging folders by
// this beginning, so changing it would strand trees named the old way.
QString UpdateInstaller::stagingPrefix() const
{
    return QLatin1Char('.') + QFileInfo(location_.prefix).fileName() + QStringLiteral(".update-");
}

// The folder stands beside the installation because a rename cannot cross file systems. It belongs
// to the caller, who fills it and then passes it to install() or removeStagingFolder().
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
    // isDir() follows links, hence the separate test for one: the exchange would put the link
    // itself in place of the installation.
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
    if (manifest->files.isEmpty())
        return installationError(QStringLiteral("The update's install.json lists no files"));
    // Otherwise a file missing from the record would be installed and then make the next update
    // refuse the installation as holding something foreign.
    if (const auto unlisted = manifest->unlistedEntry(stagingPath))
        return installationError(
            QStringLiteral("The update holds %1, which its install.json does not list").arg(*unlisted));
    // An empty `expectedBuild` skips this comparison, whereas an empty `installedBuild` below
    // refuses the update, as nothing shows that it is newer.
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
    // The prefix goes away whole: once more, right before, nothing in it but the install.
    const auto installed = UpdateInstallManifest::read(location_.manifestPath());
    if (!installed || installed->bundleIdentifier != location_.bundleIdentifier || installed->files.isEmpty())
        return installationError(QStringLiteral("Cannot install here: the installation's install.json is gone"));
    // `location_` may have been detected long ago. A file added since then would move away with
    // the old tree and be deleted with it.
    if (const auto unlisted = installed->unlistedEntry(location_.prefix))
        return installationError(
            QStringLiteral("Cannot install here: the installation holds %1, which the install did not put there")
                .arg(*unlisted));
    const QByteArray from = QFile::encodeName(stagingPath);
    const QByteArray to = QFile::encodeName(location_.prefix);
    // RENAME_EXCHANGE swaps the two names in one atomic step, so the prefix is not missing at any
    // moment and a failure leaves both trees where they were. On success `stagingPath` names the
    // former installation.
    if (::syscall(SYS_renameat2, AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_EXCHANGE) != 0)
        return installationError(QStringLiteral("Cannot swap in the update"))
            .wrapping(fileError(errno, location_.prefix));
    return {};
}

// Tells whether the path is free afterwards. The record is not consulted, so a tree goes with all
// it holds; only the match of parent and name confines the deletion to staging folders.
bool UpdateInstaller::removeStagingFolder(const QString& stagingPath) const
{
    const QFileInfo staging(stagingPath);
    if (location_.prefix.isEmpty() || staging.absolutePath() != parentPath()
        || !staging.fileName().startsWith(stagingPrefix()))
        return false;
    // Tested before exists(), which follows links and would report a dangling one as already gone.
    if (staging.isSymLink())
        return QFile::remove(stagingPath);
    if (!staging.exists())
        return true;
    return QDir(stagingPath).removeRecursively();
}

// Clears abandoned staging folders and former installations that install() swapped out. It must
// not run while an update is being staged: a folder that is still empty, or a tree complete with
// its record, would be deleted.
int UpdateInstaller::removeLeftoverTrees() const
{
    if (location_.prefix.isEmpty())
        return 0;
    int removed = 0;
    const QDir parent(parentPath());
    const QStringList names = parent.entryList({ stagingPrefix() + QLatin1Char('*') },
        QDir::Dirs | QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& name : names) {
        const QString path = parent.filePath(name);
        const QFileInfo entry(path);
        // Only what an install put there goes: an empty staging folder, a link
        // (itself, not what it points to), or a tree its own record lists all of.
        const auto leave = [&path](const QString& why) {
            LogManager::warning(QStringLiteral("[Updates] Left %1 in place: %2").arg(path, why), LogCategory::App);
        };
        if (!entry.isSymLink() && !entry.isDir()) {
            leave(QStringLiteral("it is no folder an update made"));
            continue;
        }
        if (!entry.isSymLink()
            && !QDir(path).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
            const auto manifest
                = UpdateInstallManifest::read(UpdateInstallManifest::path(path, location_.bundleIdentifier));
            // A staging folder filled only in part, without its record yet, ends up here and stays
            // on disk.
            if (!manifest || manifest->files.isEmpty()) {
                leave(QStringLiteral("it has no install record listing its files"));
                continue;
            }
            if (const auto unlisted = manifest->unlistedEntry(path)) {
                leave(QStringLiteral("it holds %1, which its install record does not list").arg(*unlisted));
                continue;
            }
        }
        // Counts only what really went; a tree that could not be removed keeps its name, so a
        // later call tries again.
        if (removeStagingFolder(path))
            ++removed;
    }
    return removed;
}

} // namespace vx
