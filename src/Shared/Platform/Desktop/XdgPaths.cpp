/*
 * Turns environment variables into the set of base folders that other code searches and writes to.
 * Each variable is checked on its own, so one bad value falls back to its default without
 * affecting the rest. The result is a plain value and does not follow later changes of the
 * environment.
 */
#include "Shared/Platform/Desktop/XdgPaths.h"

#include <QDir>

namespace vx {

namespace {
    // An unset or empty HOME falls back to the home folder Qt finds for this process, even when
    // another environment was passed in.
    QString homeOf(const QProcessEnvironment& environment)
    {
        const QString home = environment.value(QStringLiteral("HOME"));
        return home.isEmpty() ? QDir::homePath() : home;
    }

    // Relative entries are invalid and must be ignored.
    QString absoluteOr(const QString& value, const QString& fallback)
    {
        // An empty string is not an absolute path, so unset, empty and relative values all end in
        // the fallback.
        return QDir::isAbsolutePath(value) ? QDir::cleanPath(value) : fallback;
    }

    // Drops bad entries one by one and uses the fallback only when none is left: "/a/:b::/c" gives
    // "/a" and "/c".
    QStringList absoluteListOr(const QString& value, const QStringList& fallback)
    {
        QStringList result;
        for (const QString& entry : value.split(u':', Qt::SkipEmptyParts)) {
            if (QDir::isAbsolutePath(entry))
                result.append(QDir::cleanPath(entry));
        }
        return result.isEmpty() ? fallback : result;
    }
} // namespace

XdgPaths XdgPaths::fromEnvironment(const QProcessEnvironment& environment)
{
    const QString home = homeOf(environment);
    XdgPaths paths;
    paths.home = QDir::cleanPath(home);
    paths.configHome = absoluteOr(environment.value(QStringLiteral("XDG_CONFIG_HOME")), home + u"/.config");
    paths.configDirs
        = absoluteListOr(environment.value(QStringLiteral("XDG_CONFIG_DIRS")), { QStringLiteral("/etc/xdg") });
    paths.dataHome = absoluteOr(environment.value(QStringLiteral("XDG_DATA_HOME")), home + u"/.local/share");
    paths.dataDirs = absoluteListOr(environment.value(QStringLiteral("XDG_DATA_DIRS")),
        { QStringLiteral("/usr/local/share"), QStringLiteral("/usr/share") });
    // Order is kept, as it ranks the per-desktop files: "ubuntu:GNOME" becomes "ubuntu", "gnome".
    for (const QString& desktop :
        environment.value(QStringLiteral("XDG_CURRENT_DESKTOP")).split(u':', Qt::SkipEmptyParts))
        paths.currentDesktops.append(desktop.toLower());
    return paths;
}

XdgPaths XdgPaths::system()
{
    return fromEnvironment(QProcessEnvironment::systemEnvironment());
}

} // namespace vx
