/*
 * Builds small installation trees on disk and captures their state, so a test can tell whether an
 * operation altered them. writeInstallTree creates a tree whose manifest matches its files,
 * treeFingerprint compares it before and after, and entriesOf shows what one folder holds.
 */
#pragma once

#include "Shared/Updates/UpdateInstaller.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>

namespace vx::test {

inline constexpr const char* kTestBundleIdentifier = "example.vendrel.updatetest";
inline constexpr const char* kTestExecutableName = "vendrel-test";

// Writes an installation tree: bin/<executable> (with `permissions`) and
// share/<bundle id>/install.json naming `bundleIdentifier` and `build` and
// listing the executable.
inline bool writeInstallTree(const QString& root, const QString& build, const QByteArray& executable = "#!/bin/sh\n",
    QFileDevice::Permissions permissions = QFileDevice::Permissions(0x7755),
    const QString& bundleIdentifier = QString::fromLatin1(kTestBundleIdentifier))
{
    if (!QDir().mkpath(root + "/bin") || !QDir().mkpath(root + "/share/" + QString::fromLatin1(kTestBundleIdentifier)))
        return false;
    QFile exe(root + "/bin/" + QString::fromLatin1(kTestExecutableName));
    // A short write counts as failure.
    if (!exe.open(QIODevice::WriteOnly) || exe.write(executable) != executable.size())
        return false;
    exe.close();
    // Qt keeps one hex digit per class: the default 0x7755 gives owner and user rwx, group and
    // others r-x.
    if (!exe.setPermissions(permissions))
        return false;
    // The path uses the fixed identifier even when `bundleIdentifier` differs, so a manifest
    // naming another bundle still lies where it is looked up.
    QFile manifest(UpdateInstallManifest::path(root, QString::fromLatin1(kTestBundleIdentifier)));
    return manifest.open(QIODevice::WriteOnly)
        && manifest.write(
               UpdateInstallManifest { bundleIdentifier, build, { "bin/" + QString::fromLatin1(kTestExecutableName) } }
                   .toJson())
        > 0;
}

// Every path below `root` with a digest of each file's bytes and its mode,
// sorted: equal fingerprints mean an untouched tree.
inline QStringList treeFingerprint(const QString& root)
{
    QStringList lines;
    QDirIterator it(
        root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        const QFileInfo info = it.fileInfo();
        QString line
            = QDir(root).relativeFilePath(info.filePath()) + " " + QString::number(int(info.permissions()), 16);
        // A link gets no digest, since reading it would hash its target.
        if (info.isFile() && !info.isSymLink()) {
            QFile file(info.filePath());
            if (file.open(QIODevice::ReadOnly))
                line += " " + QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256).toHex();
        }
        lines << line;
    }
    // QDirIterator guarantees no order, so unsorted lists of equal trees could differ.
    lines.sort();
    return lines;
}

// The entries of `folder` (hidden ones too), sorted.
inline QStringList entriesOf(const QString& folder)
{
    QStringList names
        = QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name);
    return names;
}

} // namespace vx::test
