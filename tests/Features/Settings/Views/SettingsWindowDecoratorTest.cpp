#include "Features/Settings/Views/SettingsWindowDecorator.h"
#include "Features/Settings/Views/SettingsToggleRow.h"
#include "support/TestSandbox.h"

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QPointer>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace vx;

namespace {

// Sees the key presses that reach the window after the decorator let them go.
class KeyRecorder : public QObject {
public:
    QList<int> keys;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress)
            keys << static_cast<QKeyEvent*>(event)->key();
        return false;
    }
};

// A settings-like window: a switch has the focus, a recorder watches behind
// the decorator, and every activation is counted.
struct DecoratedWindow {
    QWidget window;
    SettingsToggleRow* row;
    KeyRecorder recorder;
    int activations = 0;
    SettingsWindowDecorator* decorator;

    DecoratedWindow()
        : row(new SettingsToggleRow(QStringLiteral("Automatically check for updates")))
    {
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(row);
        window.resize(300, 100);
        // Filters run newest first: installed before the decorator, the
        // recorder sees only what the decorator passes on.
        window.installEventFilter(&recorder);
        decorator = new SettingsWindowDecorator(&window, QStringLiteral("Settings"), [this] { ++activations; });
    }

    bool showActive()
    {
        window.show();
        QApplication::setActiveWindow(&window);
        row->toggle()->setFocus();
        return test::waitUntil([&] { return window.isActiveWindow(); });
    }
};

} // namespace

TEST(SettingsWindowDecorator, TitlesTheWindowWithoutMinimiseOrMaximise)
{
    DecoratedWindow w;
    EXPECT_EQ(w.window.windowTitle(), QStringLiteral("Settings"));
    const Qt::WindowFlags flags = w.window.windowFlags();
    EXPECT_TRUE(flags.testFlag(Qt::Window));
    EXPECT_TRUE(flags.testFlag(Qt::WindowCloseButtonHint));
    EXPECT_TRUE(flags.testFlag(Qt::CustomizeWindowHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowMaximizeButtonHint));

    // A title someone else sets is put back on the next turn; a new title of
    // the decorator's own shows at once.
    ASSERT_TRUE(w.showActive());
    w.window.setWindowTitle(QStringLiteral("Something else"));
    EXPECT_TRUE(test::waitUntil([&] { return w.window.windowTitle() == QStringLiteral("Settings"); }));
    w.decorator->setWindowTitle(QStringLiteral("Einstellungen"));
    EXPECT_EQ(w.window.windowTitle(), QStringLiteral("Einstellungen"));
    test::spinEventLoop(std::chrono::milliseconds(20));
    EXPECT_EQ(w.window.windowTitle(), QStringLiteral("Einstellungen"));
    // Decorating a shown window keeps it shown.
    EXPECT_TRUE(w.window.isVisible());
}

TEST(SettingsWindowDecorator, EscapeClosesTheActiveWindowWithoutSheetAndGoesNoFurther)
{
    DecoratedWindow w;
    ASSERT_TRUE(w.showActive());

    // Another key goes on as usual.
    QTest::keyClick(w.row->toggle(), Qt::Key_A);
    EXPECT_TRUE(w.window.isVisible());
    EXPECT_EQ(w.recorder.keys, QList<int>({ Qt::Key_A }));

    // Escape from the focused switch reaches the window and closes it; nothing
    // behind the decorator sees it.
    w.recorder.keys.clear();
    QTest::keyClick(w.row->toggle(), Qt::Key_Escape);
    EXPECT_FALSE(w.window.isVisible());
    EXPECT_TRUE(w.recorder.keys.isEmpty());
}

TEST(SettingsWindowDecorator, EscapeIsPassedOnWithASheetOrWhileAnotherWindowIsActive)
{
    {
        SCOPED_TRACE("a sheet hangs off the window");
        DecoratedWindow w;
        ASSERT_TRUE(w.showActive());
        QDialog sheet(&w.window);
        sheet.setWindowModality(Qt::WindowModal);
        sheet.show();
        // The window itself is still the one the key reaches here (as when the
        // sheet does not take it); it stays open.
        QApplication::setActiveWindow(&w.window);
        ASSERT_TRUE(test::waitUntil([&] { return w.window.isActiveWindow(); }));
        QTest::keyClick(&w.window, Qt::Key_Escape);
        EXPECT_TRUE(w.window.isVisible());
        EXPECT_EQ(w.recorder.keys, QList<int>({ Qt::Key_Escape }));
        sheet.close();
    }
    {
        SCOPED_TRACE("another window is active");
        DecoratedWindow w;
        ASSERT_TRUE(w.showActive());
        QWidget other;
        other.show();
        QApplication::setActiveWindow(&other);
        ASSERT_TRUE(test::waitUntil([&] { return !w.window.isActiveWindow(); }));
        QTest::keyClick(&w.window, Qt::Key_Escape);
        EXPECT_TRUE(w.window.isVisible());
        EXPECT_EQ(w.recorder.keys, QList<int>({ Qt::Key_Escape }));
    }
}

TEST(SettingsWindowDecorator, EachActivationCallsBackAndTheNewestCallbackRuns)
{
    DecoratedWindow w;
    ASSERT_TRUE(w.showActive());
    EXPECT_EQ(w.activations, 1);

    QWidget other;
    other.show();
    QApplication::setActiveWindow(&other);
    ASSERT_TRUE(test::waitUntil([&] { return other.isActiveWindow(); }));
    EXPECT_EQ(w.activations, 1) << "losing the focus calls nothing";
    QApplication::setActiveWindow(&w.window);
    ASSERT_TRUE(test::waitUntil([&] { return w.window.isActiveWindow(); }));
    EXPECT_EQ(w.activations, 2);

    int newer = 0;
    w.decorator->setOnWindowDidBecomeKey([&] { ++newer; });
    QApplication::setActiveWindow(&other);
    ASSERT_TRUE(test::waitUntil([&] { return other.isActiveWindow(); }));
    QApplication::setActiveWindow(&w.window);
    ASSERT_TRUE(test::waitUntil([&] { return w.window.isActiveWindow(); }));
    EXPECT_EQ(w.activations, 2);
    EXPECT_EQ(newer, 1);
}

TEST(SettingsWindowDecorator, MovedToAnotherWindowWatchesOnlyThatOne)
{
    DecoratedWindow w;
    QWidget second;
    second.resize(200, 100);
    w.decorator->attach(&second);
    EXPECT_EQ(second.windowTitle(), QStringLiteral("Settings"));
    EXPECT_FALSE(second.windowFlags().testFlag(Qt::WindowMinimizeButtonHint));

    second.show();
    QApplication::setActiveWindow(&second);
    ASSERT_TRUE(test::waitUntil([&] { return second.isActiveWindow(); }));
    const int activations = w.activations;
    // The first window is no longer watched: Escape there is not ours.
    w.window.show();
    QApplication::setActiveWindow(&w.window);
    ASSERT_TRUE(test::waitUntil([&] { return w.window.isActiveWindow(); }));
    EXPECT_EQ(w.activations, activations);
    QTest::keyClick(&w.window, Qt::Key_Escape);
    EXPECT_TRUE(w.window.isVisible());

    QApplication::setActiveWindow(&second);
    ASSERT_TRUE(test::waitUntil([&] { return second.isActiveWindow(); }));
    EXPECT_EQ(w.activations, activations + 1);
    QTest::keyClick(&second, Qt::Key_Escape);
    EXPECT_FALSE(second.isVisible());
}
