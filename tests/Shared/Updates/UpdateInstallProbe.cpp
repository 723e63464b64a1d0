// A stand-in for the application in the install test: copied into a sandbox
// prefix as <prefix>/bin/<name>, it replaces its own installation the way the
// application does after an update, then becomes the new build.
//
//   update_install_probe swap <bundle id> <staging folder> <marker file>
//       swaps the staged tree in with UpdateInstaller and execv's the new
//       <prefix>/bin/<name> with "installed <bundle id> <marker file>"
//   update_install_probe installed <bundle id> <marker file>
//       writes "<build of its own install.json> <its executable path>" to the marker
//
// Exit codes: 0 done, 2 usage, 3 the install failed (message on stderr), 4 execv failed.

#include "Shared/Updates/UpdateInstaller.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <cstdio>
#include <unistd.h>

namespace {

QString ownExecutablePath()
{
    return QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 4)
        return 2;
    const QString mode = QString::fromLocal8Bit(argv[1]);
    const QString bundleIdentifier = QString::fromLocal8Bit(argv[2]);

    if (mode == QLatin1String("installed")) {
        const QString executable = ownExecutablePath();
        const QString prefix = QFileInfo(QFileInfo(executable).absolutePath()).absolutePath();
        const auto manifest
            = vx::UpdateInstallManifest::read(vx::UpdateInstallManifest::path(prefix, bundleIdentifier));
        QFile marker(QString::fromLocal8Bit(argv[3]));
        if (!manifest || !marker.open(QIODevice::WriteOnly))
            return 3;
        marker.write((manifest->build + QLatin1Char(' ') + executable).toUtf8());
        return 0;
    }
    if (mode != QLatin1String("swap") || argc < 5)
        return 2;

    const vx::UpdateInstallLocation location = vx::UpdateInstallLocation::detect(ownExecutablePath(), bundleIdentifier);
    const auto installed = vx::UpdateInstallManifest::read(location.manifestPath());
    if (!installed) {
        std::fprintf(stderr, "no install.json: %s\n", qPrintable(location.refusalReason()));
        return 3;
    }
    const vx::UpdateInstaller installer(location);
    const auto result = installer.install(QString::fromLocal8Bit(argv[3]), {}, installed->build);
    if (!result) {
        std::fprintf(stderr, "%s\n", qPrintable(result.error().logText()));
        return 3;
    }
    const QByteArray executable = QFile::encodeName(location.executablePath());
    char installedMode[] = "installed";
    char* const arguments[] = { const_cast<char*>(executable.constData()), installedMode, argv[2], argv[4], nullptr };
    ::execv(executable.constData(), arguments);
    std::perror("execv");
    return 4;
}
