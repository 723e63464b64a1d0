/*
 * Starts openbox on the display set up by the base class and drives the windows there through
 * xdotool. Input can be sent once the constructor has seen the window manager announce itself,
 * which `managed` records. The window search methods return ids as strings, and these go back into
 * the focus, click and screenshot methods.
 */
#include "support/ManagedScreen.h"

#include "support/TestSandbox.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QStringList>

using namespace std::chrono_literals;

namespace vx::test {

ManagedScreen::ManagedScreen(int firstDisplayNumber)
    : VirtualScreen(firstDisplayNumber)
{
    // Without a display there is nothing to start: `managed` stays false and `failures` empty.
    if (display.isEmpty())
        return;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display);
    const QString xprop = QStandardPaths::findExecutable(QStringLiteral("xprop"));
    // Another try when it gives up at once (seen now and then on a busy machine).
    for (int attempt = 0; attempt < 3 && !managed; ++attempt) {
        // A further try replaces the previous LaunchedProgram, which `emplace` destroys before it
        // constructs the new one.
        manager.emplace(QStandardPaths::findExecutable(QStringLiteral("openbox")), env,
            QStringList { QStringLiteral("--sm-disable") });
        // Ends on success or as soon as openbox exits, so a quick failure does not use up the 40
        // s. The root window property appears once a window manager runs; only then does xprop
        // print "window id". Text from a failed try stays in `failures` even when a later one
        // succeeds.
        waitUntil(
            [&] {
                managed = run(xprop, { QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK") })
                              .contains("window id");
                return managed || manager->process.state() == QProcess::NotRunning;
            },
            40s);
        if (!managed)
            failures += manager->errors() + manager->process.readAllStandardOutput() + "status "
                + QByteArray::number(manager->process.exitCode()) + '\n';
    }
}

void ManagedScreen::key(const QString& keys)
{
    xdotool({ QStringLiteral("key"), QStringLiteral("--clearmodifiers"), keys });
}

void ManagedScreen::type(const QString& text)
{
    xdotool({ QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("30"), text });
}

void ManagedScreen::activate(const QString& window)
{
    xdotool({ QStringLiteral("windowactivate"), QStringLiteral("--sync"), window });
}

void ManagedScreen::focus(const QString& window)
{
    xdotool({ QStringLiteral("windowfocus"), QStringLiteral("--sync"), window });
}

void ManagedScreen::clickIn(const QString& window, QPoint at)
{
    xdotool({ QStringLiteral("mousemove"), QStringLiteral("--window"), window, QString::number(at.x()),
        QString::number(at.y()) });
    // Gives the window time to notice the pointer before the button goes down.
    spinEventLoop(300ms);
    xdotool({ QStringLiteral("click"), QStringLiteral("1") });
}

void ManagedScreen::doubleClickIn(const QString& window, QPoint at)
{
    xdotool({ QStringLiteral("mousemove"), QStringLiteral("--window"), window, QString::number(at.x()),
        QString::number(at.y()) });
    spinEventLoop(300ms);
    // The two clicks come 80 ms apart, close enough to count as one double click.
    xdotool({ QStringLiteral("click"), QStringLiteral("--repeat"), QStringLiteral("2"), QStringLiteral("--delay"),
        QStringLiteral("80"), QStringLiteral("1") });
}

QString ManagedScreen::windowNamed(const QString& pattern)
{
    // xdotool prints one id per line; with no match the output is empty, and so is the first
    // piece.
    return QString::fromLatin1(
        xdotool({ QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"), pattern })
            .split('\n')
            .value(0)
            .trimmed());
}

QString ManagedScreen::firstWindowOf(qint64 pid)
{
    QString found;
    // On a timeout `found` still holds the empty result of the last poll.
    waitUntil(
        [&] {
            found = windowsOf(pid).value(0);
            return !found.isEmpty();
        },
        30s);
    return found;
}

QImage ManagedScreen::shoot(const QString& name, const QString& window)
{
    const QString import = QStandardPaths::findExecutable(QStringLiteral("import"));
    if (import.isEmpty())
        return {};
    const QString shot = QCoreApplication::applicationDirPath() + QLatin1Char('/') + name;
    // An image left by an earlier run would otherwise be returned if `import` failed now.
    QFile::remove(shot);
    run(import, { QStringLiteral("-window"), window, shot });
    return QImage(shot);
}

} // namespace vx::test
