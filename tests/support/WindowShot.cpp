/*
 * Saves a picture of a window after giving the event loop time to settle. shootWindow picks
 * between the X server's view and the widget's own painting, and both ways report through the same
 * result.
 */
#include "support/WindowShot.h"

#include <QApplication>
#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <QWidget>

#include <cstdio>

namespace vx::test {

void settleForShot()
{
    for (int i = 0; i < 6; ++i) {
        QApplication::processEvents();
        QTest::qWait(30);
    }
}

bool shootWindow(QWidget& window, const QString& folder, const QString& name)
{
    settleForShot();
    const QString path = QDir(folder).filePath(name + QStringLiteral(".png"));
    const QString import = QStandardPaths::findExecutable(QStringLiteral("import"));
    bool ok = false;
    // DISPLAY can be set while Qt runs on another platform such as offscreen, and the window would
    // then not be on the X root.
    if (!qEnvironmentVariableIsEmpty("DISPLAY") && QGuiApplication::platformName() == QLatin1String("xcb")
        && !import.isEmpty()) {
        // What the X server shows, not what the widget believes it painted.
        const QRect frame = window.frameGeometry();
        // The frame is in screen coordinates, as the root picture is: 800 by 600 at (40, 30) gives
        // 800x600+40+30.
        const QString crop
            = QStringLiteral("%1x%2+%3+%4").arg(frame.width()).arg(frame.height()).arg(frame.x()).arg(frame.y());
        ok = QProcess::execute(
                 import, { QStringLiteral("-window"), QStringLiteral("root"), QStringLiteral("-crop"), crop, path })
            == 0;
    } else {
        ok = window.grab().save(path);
    }
    std::printf("%s %s\n", ok ? "wrote" : "FAILED", qPrintable(path));
    return ok;
}

} // namespace vx::test
