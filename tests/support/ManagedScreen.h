#pragma once

#include "support/AppSandbox.h"
#include "support/VirtualScreen.h"

#include <QByteArray>
#include <QImage>
#include <QPoint>
#include <QString>

#include <optional>

namespace vx::test {

// A private X server with openbox managing its windows, as on a desktop: a
// new window comes forward and takes the keyboard, and Alt+F4 asks the
// client to close it. Suites that start the real binary each take displays
// from a number of their own (`firstDisplayNumber`), apart from the others.
struct ManagedScreen : VirtualScreen {
    explicit ManagedScreen(int firstDisplayNumber);

    // Keys as a keyboard types them, to whichever window has the focus.
    void key(const QString& keys);
    void type(const QString& text);
    void activate(const QString& window);
    // The keyboard focus straight to `window`, past the window manager (which
    // hands an activated window's focus to a modal window over it): where a
    // click on a window blocked by a sheet leaves it on some desktops.
    void focus(const QString& window);
    // A click (or double click) at `at` inside `window`: xdotool places the
    // pointer relative to the window itself, whatever frame the window
    // manager put around it.
    void clickIn(const QString& window, QPoint at);
    void doubleClickIn(const QString& window, QPoint at);
    // The first visible window whose title matches `pattern`, empty if none.
    QString windowNamed(const QString& pattern);
    // The first visible window of `pid`, once there is one (empty after 30 s).
    QString firstWindowOf(qint64 pid);
    // The window `window` (or the whole screen) saved beside the test's
    // executable for a person to look at; null without ImageMagick.
    QImage shoot(const QString& name, const QString& window = QStringLiteral("root"));

    std::optional<LaunchedProgram> manager;
    bool managed = false;
    QByteArray failures; // what openbox said when it gave up
};

} // namespace vx::test
