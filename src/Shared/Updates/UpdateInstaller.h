#pragma once

#include "Shared/Updates/UpdateError.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace vx {

// What an installation says of itself in <prefix>/share/<bundle id>/install.json:
// {"bundleIdentifier": "...", "build": "...", "files": ["bin/vendrel", ...]}.
// "files" lists every file the install put into the prefix, relative to it
// (the record itself goes without saying); the folders on their paths follow.
struct UpdateInstallManifest {
    QString bundleIdentifier;
    QString build;
    QStringList files;

    // <prefix>/share/<bundle id>/install.json
    static QString path(const QString& prefix, const QString& bundleIdentifier);
    // None when the file is missing, not a JSON object, either text field is
    // not a non-empty text, or "files" (when present) holds anything but
    // relative paths that stay inside the prefix.
    static std::optional<UpdateInstallManifest> read(const QString& filePath);
    QByteArray toJson() const;

    // The first entry below `root` (relative to it) that is neither a listed
    // file (nor the record) nor a real folder on the path of one; none when the
    // tree holds only what the record lists. A listed path that is a folder
    // counts as unlisted. Stops at the first such entry, so a shared folder
    // such as ~/.local is refused after reading a few entries.
    std::optional<QString> unlistedEntry(const QString& root) const;
};

// Where the running application is installed and whether the updater may
// replace it: a prefix of its own that the user owns, <prefix>/bin/<executable>
// beside <prefix>/share/<bundle id>/install.json, holding nothing the record
// does not list. An update exchanges the whole prefix and deletes the old one,
// so a shared prefix (~/.local, where the data folder and other programs live)
// is never one. A prefix without the manifest (a package's or a build tree),
// a system prefix, or one the user cannot write (or whose parent, where the
// staging folder goes, is not writable) can only be told about updates.
struct UpdateInstallLocation {
    QString prefix; // canonical, absolute; empty when the executable's folder is not "bin"
    QString executableName;
    QString bundleIdentifier;
    bool hasManifest = false; // install.json names this bundle
    bool listsFiles = false; // install.json lists the files of the install
    QString unlistedEntry; // the first entry of the prefix install.json does not list, if any
    bool writable = false; // the prefix and its parent are writable by this user
    bool systemPrefix = false; // under /usr, /opt, /snap or similar: a package's

    bool canInstall() const
    {
        return !prefix.isEmpty() && hasManifest && listsFiles && unlistedEntry.isEmpty() && writable && !systemPrefix;
    }
    QString executablePath() const;
    QString manifestPath() const;
    // Why the location cannot be installed into (for the log); empty when it can.
    QString refusalReason() const;

    // The location of the executable at `executablePath` (bin's parent is the prefix).
    static UpdateInstallLocation detect(const QString& executablePath, const QString& bundleIdentifier);
};

// Replaces an installation by a staged tree in one step: the staging folder
// is a sibling of the prefix (same file system), the two trade places with
// renameat2(RENAME_EXCHANGE), and the old tree is left at the staging path
// for removeLeftoverTrees() at the next start. Blocking file work; any thread.
class UpdateInstaller {
public:
    // Failures are Updater InstallationErrors (a File error underneath when the
    // file system refused), or NotNewer for a staged build that is not higher.
    explicit UpdateInstaller(UpdateInstallLocation location);

    const UpdateInstallLocation& location() const { return location_; }

    // Makes a new, empty staging folder beside the prefix: "<parent>/.<prefix name>.update-XXXXXX".
    UpdateResult<QString> makeStagingFolder() const;

    // Checks a staged tree: bin/<executable> is a regular, executable file;
    // share/<bundle id>/install.json names our bundle, lists the tree's files
    // and nothing else is in the tree; its build equals `expectedBuild` (when
    // not empty) and is higher than `installedBuild`.
    // Errors: Updater InstallationError, or Updater NotNewer for a build that is not higher.
    UpdateResult<QString> checkStagedTree(
        const QString& stagingPath, const QString& expectedBuild, const QString& installedBuild) const;

    // checkStagedTree(), a fresh check that the prefix still holds only what
    // its record lists, then the exchange. Afterwards the prefix holds the new
    // tree and `stagingPath` the old one. On failure the prefix is untouched.
    UpdateResult<void> install(
        const QString& stagingPath, const QString& expectedBuild, const QString& installedBuild) const;

    // Removes a staging folder this process made and filled; false when it
    // is not one of this prefix's staging folders or could not be removed.
    bool removeStagingFolder(const QString& stagingPath) const;
    // Removes the staging folders of this prefix left from earlier runs (old
    // trees from the last install, unfinished stagings): only an empty one or
    // one whose entries its own install.json all lists; any other is left
    // where it is (and logged). Returns how many were removed.
    int removeLeftoverTrees() const;

private:
    QString stagingPrefix() const; // ".<prefix name>.update-"
    QString parentPath() const;

    UpdateInstallLocation location_;
};

} // namespace vx
