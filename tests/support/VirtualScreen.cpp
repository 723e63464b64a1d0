/*
 * Starts an Xvfb server on a free display number and runs X tools against it. The constructor sets
 * display only once the server's socket exists and the process is still running, so an empty
 * display means there is no screen to use. The other methods pass that value to their tools, and
 * the destructor stops the server.
 */
#include "support/VirtualScreen.h"

#include "support/TestSandbox.h"

#include <QFile>
#include <QProcessEnvironment>
#include <QStandardPaths>

#include <unistd.h>

using namespace std::chrono_literals;

namespace vx::test {

VirtualScreen::VirtualScreen(int firstDisplayNumber)
{
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    if (xvfb.isEmpty())
        return;
    // The process id spreads the starting points of programs given the same first number: with 60
    // and pid 12345 the search starts at 205 and ends at 399.
    for (int number = firstDisplayNumber + int(::getpid() % 200); number < firstDisplayNumber + 340; ++number) {
        if (QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(number))
            || QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(number)))
            continue;
        server.start(xvfb,
            { QStringLiteral(":%1").arg(number), QStringLiteral("-screen"), QStringLiteral("0"),
                QStringLiteral("1280x800x24"), QStringLiteral("-nolisten"), QStringLiteral("tcp") });
        const QString socket = QStringLiteral("/tmp/.X11-unix/X%1").arg(number);
        // The wait also ends when the server dies, for instance because another took the number
        // first, so its state is checked again before the display is accepted.
        if (waitUntil([&] { return QFile::exists(socket) || server.state() == QProcess::NotRunning; }, 10s)
            && server.state() == QProcess::Running) {
            display = QStringLiteral(":%1").arg(number);
            return;
        }
        // A QProcess cannot be started again while it is still running, so this one must end
        // before the next number is tried.
        server.kill();
        server.waitForFinished(5'000);
    }
}

VirtualScreen::~VirtualScreen()
{
    // Asking politely first lets the server remove its socket and lock file, which would otherwise
    // make later searches skip this number.
    if (server.state() != QProcess::NotRunning) {
        server.terminate();
        if (!server.waitForFinished(5'000)) {
            server.kill();
            server.waitForFinished(5'000);
        }
    }
}

QByteArray VirtualScreen::run(const QString& program, const QStringList& arguments)
{
    QProcess tool;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Only the tool's environment changes; the test program keeps its own DISPLAY.
    env.insert(QStringLiteral("DISPLAY"), display);
    tool.setProcessEnvironment(env);
    tool.start(program, arguments);
    tool.waitForFinished(20'000);
    return tool.readAllStandardOutput();
}

QByteArray VirtualScreen::xdotool(const QStringList& arguments)
{
    return run(QStandardPaths::findExecutable(QStringLiteral("xdotool")), arguments);
}

QStringList VirtualScreen::windowsOf(qint64 pid)
{
    const QByteArray found = xdotool(
        { QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"), QString::number(pid) });
    QStringList ids;
    for (const QByteArray& line : found.split('\n')) {
        // Output ending in a newline splits into a last empty piece, which is not an id.
        if (!line.trimmed().isEmpty())
            ids.append(QString::fromLatin1(line.trimmed()));
    }
    return ids;
}

} // namespace vx::test
