#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>

namespace vx::test {

// A private X server (Xvfb, 1280×800, no TCP) for one test; `display` is
// empty when Xvfb is not installed or no server came up. Suites that run at
// the same time pass different first display numbers so they never race for
// one. Stopped when destroyed.
struct VirtualScreen {
    explicit VirtualScreen(int firstDisplayNumber = 60);
    ~VirtualScreen();
    VirtualScreen(const VirtualScreen&) = delete;
    VirtualScreen& operator=(const VirtualScreen&) = delete;

    // Runs an X client on this screen and returns its standard output.
    QByteArray run(const QString& program, const QStringList& arguments);
    // xdotool on this screen; its standard output.
    QByteArray xdotool(const QStringList& arguments);
    // The ids of the visible windows of the process `pid`.
    QStringList windowsOf(qint64 pid);

    QProcess server;
    QString display;
};

} // namespace vx::test
