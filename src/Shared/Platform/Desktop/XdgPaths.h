#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

namespace vx {

// The freedesktop base directories of one environment ($XDG_CONFIG_HOME, ...),
// with the XDG Base Directory defaults for unset or relative values.
struct XdgPaths {
    QString home; // $HOME
    QString configHome; // ~/.config
    QStringList configDirs; // /etc/xdg
    QString dataHome; // ~/.local/share
    QStringList dataDirs; // /usr/local/share, /usr/share
    QStringList currentDesktops; // $XDG_CURRENT_DESKTOP, lower-cased

    static XdgPaths fromEnvironment(const QProcessEnvironment& environment);
    static XdgPaths system(); // of this process
};

} // namespace vx
