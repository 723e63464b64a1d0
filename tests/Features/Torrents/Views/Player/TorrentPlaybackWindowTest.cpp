/*
 * Tests a player window by driving real Qt windows: which widget gets the Space key, what Escape
 * and closing do, and how full screen changes are reported. The fixture builds a fresh window for
 * each of its tests, counts playback toggles through the handler and spies on the window's
 * signals. Keys are simulated either at the platform window, which routes them to the focus
 * widget, or straight at a chosen widget. Full screen changes finish later than the call that
 * starts them, so the tests check the state right after the call, then wait for the end and check
 * again.
 */
#include "Features/Torrents/Views/Player/TorrentPlaybackWindow.h"

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindow>

#include <gtest/gtest.h>

#include <memory>

namespace vx {
namespace {

    // Upper bound for a wait, in milliseconds. Waits return as soon as their condition holds, so
    // the full time is only spent when a test is about to fail.
    constexpr int waitMs = 10000;

    // A focusable view that keeps the keys it is given; like a video view it
    // leaves Escape to its window.
    class KeyRecorder : public QWidget {
    public:
        // A plain QWidget has no focus policy and could not take the focus by Tab or click.
        KeyRecorder() { setFocusPolicy(Qt::StrongFocus); }
        // Presses in order of arrival. Releases are not recorded, so one press and release of a
        // key leaves one entry.
        QList<int> pressed;

    protected:
        void keyPressEvent(QKeyEvent* event) override
        {
            // The base handler ignores the event, which makes Qt offer it to the parent widgets up
            // to the window. Accepting Escape here would keep the window from ever seeing it.
            if (event->key() == Qt::Key_Escape)
                return QWidget::keyPressEvent(event);
            pressed.append(event->key());
            event->accept();
        }
    };

    // Every signal of the window, counted.
    struct WindowSignals {
        // A spy counts from its construction on, so this has to exist before the window does
        // anything a test wants counted. The fixture creates it before the first show.
        explicit WindowSignals(TorrentPlaybackWindow* window)
            : willEnter(window, &TorrentPlaybackWindow::willEnterFullScreen)
            , didEnter(window, &TorrentPlaybackWindow::didEnterFullScreen)
            , failEnter(window, &TorrentPlaybackWindow::didFailToEnterFullScreen)
            , willExit(window, &TorrentPlaybackWindow::willExitFullScreen)
            , didExit(window, &TorrentPlaybackWindow::didExitFullScreen)
            , failExit(window, &TorrentPlaybackWindow::didFailToExitFullScreen)
            , willClose(window, &TorrentPlaybackWindow::willClose)
        {
        }
        QSignalSpy willEnter, didEnter, failEnter, willExit, didExit, failExit, willClose;
    };

    // A shown, active player window whose content is a key recorder, a line
    // edit and two buttons; Space toggles a counter.
    class PlayerWindow : public ::testing::Test {
    protected:
        // Builds the window, then the spies, then shows it. The layout sits on the view, so
        // addWidget makes the view the parent of the four widgets; the raw pointers kept here are
        // valid only as long as that view lives.
        void SetUp() override
        {
            window = std::make_unique<TorrentPlaybackWindow>();
            auto* view = new QWidget;
            auto* column = new QVBoxLayout(view);
            recorder = new KeyRecorder;
            field = new QLineEdit;
            button = new QPushButton(QStringLiteral("Button"));
            toolButton = new QToolButton;
            column->addWidget(recorder, 1);
            column->addWidget(field);
            column->addWidget(button);
            column->addWidget(toolButton);
            window->setContentWidget(view);
            window->onTogglePlayback = [this] { ++toggles; };
            // The monitor is off until asked for; with the handler alone, Space would go to the
            // focus widget.
            window->installPlaybackKeyMonitor();
            spies = std::make_unique<WindowSignals>(window.get());
            showActive();
            // Keys sent to the platform window end up at the focus widget, so every test starts
            // with the recorder as their receiver.
            recorder->setFocus();
        }

        void TearDown() override
        {
            // The spies go first, so nothing the window might emit while being destroyed is
            // counted.
            spies.reset();
            window.reset();
        }

        // Also used to show the window again after a close. A failed assertion marks the test as
        // failed but returns only from this helper, not from its caller.
        void showActive()
        {
            window->show();
            window->activateWindow();
            // Showing and activating are requests to the window system. Without the wait, a key
            // could be sent before the window is active.
            ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        }

        // Space as the window system delivers it: to the platform window,
        // shortcut check first, then to the focus widget.
        void pressSpace(Qt::KeyboardModifiers modifiers = {}, bool autoRepeat = false)
        {
            // The first call is the press, the second the release. Both are needed: a button
            // clicked by Space fires on the release, and a toggle counted on both would show up as
            // 2.
            QTest::simulateEvent(
                window->windowHandle(), true, Qt::Key_Space, modifiers, QStringLiteral(" "), autoRepeat);
            QTest::simulateEvent(
                window->windowHandle(), false, Qt::Key_Space, modifiers, QStringLiteral(" "), autoRepeat);
        }

        void enterFullScreen()
        {
            window->toggleFullScreen();
            // Idle alone does not prove success, since a transition can also end without full
            // screen, as closing the window shows. The state is therefore checked separately.
            ASSERT_TRUE(
                QTest::qWaitFor([&] { return window->fullScreenTransition() == FullScreenTransition::Idle; }, waitMs));
            ASSERT_TRUE(window->isInFullScreen());
        }

        // Declared before the spies, so the window would outlive them even if members were
        // destroyed without TearDown.
        std::unique_ptr<TorrentPlaybackWindow> window;
        std::unique_ptr<WindowSignals> spies;
        KeyRecorder* recorder = nullptr;
        QLineEdit* field = nullptr;
        QPushButton* button = nullptr;
        QToolButton* toolButton = nullptr;
        // Raised by the handler set in SetUp. Each test gets a new fixture object, so it starts at
        // 0.
        int toggles = 0;
    };

    TEST_F(PlayerWindow, spaceInTheActiveWindowTogglesPlaybackInsteadOfReachingTheFocusWidget)
    {
        pressSpace();
        EXPECT_EQ(toggles, 1);
        EXPECT_TRUE(recorder->pressed.isEmpty());

        // Keypad and other flags do not count as modifiers.
        pressSpace(Qt::KeypadModifier);
        EXPECT_EQ(toggles, 2);
        EXPECT_TRUE(recorder->pressed.isEmpty());

        // Other keys go on to the focus widget.
        QTest::keyClick(window->windowHandle(), Qt::Key_A);
        // The list holds the A alone, which also proves that neither Space before it was delivered
        // late.
        EXPECT_EQ(recorder->pressed, QList<int> { Qt::Key_A });
        EXPECT_EQ(toggles, 2);
    }

    TEST_F(PlayerWindow, spaceOnAFocusedButtonTogglesWithoutClickingIt)
    {
        QSignalSpy pushClicks(button, &QAbstractButton::clicked);
        QSignalSpy toolClicks(toolButton, &QAbstractButton::clicked);
        for (QAbstractButton* target :
            { static_cast<QAbstractButton*>(button), static_cast<QAbstractButton*>(toolButton) }) {
            // The default policies of the two button types differ, so both are given the same one
            // before taking the focus.
            target->setFocusPolicy(Qt::StrongFocus);
            target->setFocus();
            ASSERT_TRUE(target->hasFocus());
            pressSpace();
            // If the press got through and only the release were held back, the button would stay
            // down without having clicked. The click count alone would miss that.
            EXPECT_FALSE(target->isDown());
        }
        // One press for each of the two buttons.
        EXPECT_EQ(toggles, 2);
        EXPECT_EQ(pushClicks.count(), 0);
        EXPECT_EQ(toolClicks.count(), 0);

        // Straight to the button (as a sent event, the shortcut check included) as well.
        button->setFocus();
        QTest::keyClick(button, Qt::Key_Space);
        EXPECT_EQ(toggles, 3);
        EXPECT_EQ(pushClicks.count(), 0);
    }

    TEST_F(PlayerWindow, aSpaceShortcutInTheWindowDoesNotTakeThePlaybackKey)
    {
        // A shortcut covers its whole window by default, so this one competes for Space whichever
        // child has the focus.
        auto* shortcut = new QShortcut(QKeySequence(Qt::Key_Space), window.get());
        QSignalSpy activated(shortcut, &QShortcut::activated);
        pressSpace();
        EXPECT_EQ(toggles, 1);
        EXPECT_EQ(activated.count(), 0);

        // Without the handler the shortcut has the key again.
        window->onTogglePlayback = nullptr;
        // The monitor is still installed. The handler is looked at for each press, so clearing it
        // is enough to let the key through.
        pressSpace();
        EXPECT_EQ(activated.count(), 1);
        EXPECT_EQ(toggles, 1);
    }

    TEST_F(PlayerWindow, installingTheMonitorTwiceTogglesOncePerPress)
    {
        // SetUp has already installed it once. If a second monitor were added, the single press
        // below would count 2.
        window->installPlaybackKeyMonitor();
        EXPECT_TRUE(window->isPlaybackKeyMonitorInstalled());
        pressSpace();
        EXPECT_EQ(toggles, 1);
    }

    // Stands outside the fixture because SetUp installs the monitor, and this test needs a window
    // without it first. The other window lives longer than the player, to receive a key after the
    // player is gone.
    TEST(PlayerWindowMonitor, goesWithTheWindowAndIsOffUntilInstalled)
    {
        KeyRecorder other;
        other.show();
        other.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
        // Declared outside the block so that the handler's reference stays valid for the player's
        // whole life.
        int toggles = 0;
        {
            TorrentPlaybackWindow window;
            auto* recorder = new KeyRecorder;
            window.setContentWidget(recorder);
            window.onTogglePlayback = [&] { ++toggles; };
            window.show();
            window.activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
            recorder->setFocus();
            QTest::keyClick(window.windowHandle(), Qt::Key_Space);
            // A handler without the monitor does nothing: the key reaches the recorder like any
            // other.
            EXPECT_EQ(toggles, 0);
            EXPECT_EQ(recorder->pressed, QList<int> { Qt::Key_Space });
            // Installed just before the block ends, so the window is destroyed with the monitor in
            // place. A monitor left behind would then act on a window that no longer exists.
            window.installPlaybackKeyMonitor();
        }
        // The application's key presses still flow once the window is gone.
        other.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
        QTest::keyClick(other.windowHandle(), Qt::Key_Space);
        EXPECT_EQ(other.pressed, QList<int> { Qt::Key_Space });
        EXPECT_EQ(toggles, 0);
    }

    // Cases where Space goes on unchanged to the widget it was meant for.
    struct DeliveredSpace {
        // Also becomes the last part of the test's name, so it must be unique and made of letters
        // and digits.
        const char* name;
        Qt::KeyboardModifiers modifiers = {};
        bool autoRepeat = false;
        // The scene to build before the key is sent. Fields left out of an initializer take their
        // defaults, so a case with only a name and modifiers has no repeat and no extra scene.
        enum Setup { None, FocusedField, AttachedSheet, OtherWindowActive, NoHandler, KeyForOtherWindow } setup = None;
    };

    // GoogleTest finds this by argument type, so it has to stay in the namespace of the struct.
    // Failures then show the case's name instead of its raw bytes.
    void PrintTo(const DeliveredSpace& c, std::ostream* out)
    {
        *out << c.name;
    }

    class SpaceDeliveredNormally : public PlayerWindow, public ::testing::WithParamInterface<DeliveredSpace> { };

    TEST_P(SpaceDeliveredNormally, reachesItsWidgetAndDoesNotToggle)
    {
        const DeliveredSpace& c = GetParam();
        // Destroyed at the end of the test body, before TearDown. The dialog thereby leaves the
        // player's children in time and is not deleted a second time with the player.
        std::unique_ptr<QDialog> sheet;
        std::unique_ptr<KeyRecorder> otherWindow;
        // The widget that must receive the Space. Only the line edit and the key for another
        // window change it.
        QWidget* target = recorder;
        switch (c.setup) {
        case DeliveredSpace::None:
            break;
        case DeliveredSpace::FocusedField:
            field->setFocus();
            target = field;
            break;
        case DeliveredSpace::AttachedSheet:
            sheet = std::make_unique<QDialog>(window.get());
            // Blocks input to the parent window only, not to the whole application.
            sheet->setWindowModality(Qt::WindowModal);
            sheet->show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(sheet.get()));
            // The player is the active window again: only the sheet keeps the key.
            QApplication::setActiveWindow(window.get());
            ASSERT_EQ(QApplication::activeWindow(), window.get());
            break;
        // The target stays the recorder, which now sits in an inactive window, so the toggle has
        // to depend on the player being active.
        case DeliveredSpace::OtherWindowActive:
            otherWindow = std::make_unique<KeyRecorder>();
            otherWindow->show();
            otherWindow->activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(otherWindow.get()));
            break;
        case DeliveredSpace::NoHandler:
            window->onTogglePlayback = nullptr;
            break;
        case DeliveredSpace::KeyForOtherWindow:
            // The player is active, the key is for a widget of another window.
            otherWindow = std::make_unique<KeyRecorder>();
            otherWindow->show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(otherWindow.get()));
            QApplication::setActiveWindow(window.get());
            ASSERT_EQ(QApplication::activeWindow(), window.get());
            target = otherWindow.get();
            break;
        }

        // These cases differ only in modifiers or repeat. The player is active with the recorder
        // focused, so the normal route through the platform window works.
        if (c.setup == DeliveredSpace::None) {
            pressSpace(c.modifiers, c.autoRepeat);
        } else {
            // Sent to the widget itself: the window system would not deliver
            // a key to a window behind a sheet or to an inactive window, but
            // the application can.
            QTest::simulateEvent(target, true, Qt::Key_Space, c.modifiers, QStringLiteral(" "), c.autoRepeat);
            QTest::simulateEvent(target, false, Qt::Key_Space, c.modifiers, QStringLiteral(" "), c.autoRepeat);
        }

        EXPECT_EQ(toggles, 0);
        // The line edit keeps no list of keys; the inserted text is its proof. Any other target is
        // a KeyRecorder, which makes the cast valid.
        if (target == field)
            EXPECT_EQ(field->text(), QStringLiteral(" "));
        else
            EXPECT_EQ(static_cast<KeyRecorder*>(target)->pressed, QList<int> { Qt::Key_Space });
    }

    // The first six cases take the platform route, the other five each name a scene. Shift with
    // Keypad shows that ignoring the Keypad flag does not hide a real modifier. A full name reads
    // PlayerWindow/SpaceDeliveredNormally.reachesItsWidgetAndDoesNotToggle/shift.
    INSTANTIATE_TEST_SUITE_P(PlayerWindow, SpaceDeliveredNormally,
        ::testing::Values(DeliveredSpace { "shift", Qt::ShiftModifier },
            DeliveredSpace { "control", Qt::ControlModifier }, DeliveredSpace { "alt", Qt::AltModifier },
            DeliveredSpace { "meta", Qt::MetaModifier },
            DeliveredSpace { "shiftWithKeypad", Qt::ShiftModifier | Qt::KeypadModifier },
            DeliveredSpace { "autoRepeat", {}, true },
            DeliveredSpace { "focusedLineEdit", {}, false, DeliveredSpace::FocusedField },
            DeliveredSpace { "attachedSheet", {}, false, DeliveredSpace::AttachedSheet },
            DeliveredSpace { "otherWindowActive", {}, false, DeliveredSpace::OtherWindowActive },
            DeliveredSpace { "noHandler", {}, false, DeliveredSpace::NoHandler },
            DeliveredSpace { "keyForAnotherWindow", {}, false, DeliveredSpace::KeyForOtherWindow }),
        [](const auto& info) { return std::string(info.param.name); });

    TEST_F(PlayerWindow, startsAtItsContentSizeAndKeepsItsMinimum)
    {
        EXPECT_EQ(window->size(), QSize(900, 676));
        // The fixture owns the window through a unique_ptr, so closing must only hide it.
        EXPECT_FALSE(window->testAttribute(Qt::WA_DeleteOnClose));
        const Qt::WindowFlags flags = window->windowFlags();
        EXPECT_TRUE(flags.testFlag(Qt::WindowTitleHint));
        EXPECT_TRUE(flags.testFlag(Qt::WindowCloseButtonHint));
        EXPECT_TRUE(flags.testFlag(Qt::WindowMinimizeButtonHint));

        window->resize(100, 100);
        // Both sides asked for are below the minimum, so 100 by 100 becomes 600 by 537. The next
        // size, 1000 by 700, is above it and is taken as it is.
        EXPECT_EQ(window->size(), QSize(600, 537));
        window->resize(1000, 700);
        QTest::qWait(0);
        ASSERT_TRUE(QTest::qWaitFor([&] { return window->contentWidget()->size() == QSize(1000, 700); }, waitMs));

        // A new view takes the place of the old one, which goes later.
        QPointer<QWidget> old = window->contentWidget();
        auto* next = new QWidget;
        window->setContentWidget(next);
        EXPECT_TRUE(QTest::qWaitFor([&] { return old.isNull(); }, waitMs));
        // The new view has to reach the window's present size without another resize of the
        // window.
        EXPECT_TRUE(QTest::qWaitFor([&] { return next->size() == QSize(1000, 700); }, waitMs));
    }

    TEST_F(PlayerWindow, escapeInANormalWindowClosesItWithoutDeletingIt)
    {
        QTest::keyClick(window.get(), Qt::Key_Escape);
        EXPECT_EQ(spies->willClose.count(), 1);
        EXPECT_FALSE(window->isVisible());
        QPointer<TorrentPlaybackWindow> alive = window.get();
        // Runs any pending deleteLater now; otherwise a deletion scheduled by the close would go
        // unnoticed.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(alive.isNull());
        // Counts cannot be negative, so a sum of 0 means that both are 0.
        EXPECT_EQ(spies->willEnter.count() + spies->willExit.count(), 0);
    }

    TEST_F(PlayerWindow, escapeInFullScreenLeavesFullScreenAndKeepsTheWindowOpen)
    {
        window->toggleFullScreen();
        // The toggle returns with the transition begun and willEnter already sent; only the end
        // comes later.
        EXPECT_EQ(window->fullScreenTransition(), FullScreenTransition::Entering);
        EXPECT_EQ(spies->willEnter.count(), 1);
        // A spy's wait only reports signals that arrive after it is called. If didEnter had
        // already come, waiting alone would run into the timeout, so the count is looked at first.
        ASSERT_TRUE(spies->didEnter.count() == 1 || spies->didEnter.wait(waitMs));
        EXPECT_EQ(window->fullScreenTransition(), FullScreenTransition::Idle);
        EXPECT_TRUE(window->isInFullScreen());

        // To the focus widget, which leaves it to the window.
        QTest::keyClick(recorder, Qt::Key_Escape);
        EXPECT_EQ(spies->willExit.count(), 1);
        EXPECT_EQ(window->fullScreenTransition(), FullScreenTransition::Exiting);
        ASSERT_TRUE(spies->didExit.count() == 1 || spies->didExit.wait(waitMs));
        EXPECT_EQ(window->fullScreenTransition(), FullScreenTransition::Idle);
        EXPECT_FALSE(window->isInFullScreen());
        EXPECT_TRUE(window->isVisible());
        EXPECT_EQ(spies->willClose.count(), 0);
        EXPECT_EQ(spies->failEnter.count() + spies->failExit.count(), 0);
        // Back at the size it had.
        EXPECT_TRUE(QTest::qWaitFor([&] { return window->size() == QSize(900, 676); }, waitMs));
    }

    TEST_F(PlayerWindow, escapeDuringATransitionDoesNothing)
    {
        window->toggleFullScreen();
        ASSERT_EQ(window->fullScreenTransition(), FullScreenTransition::Entering);
        // Sent before the window system's answer is taken in.
        QTest::keyClick(window.get(), Qt::Key_Escape);
        // Escape is reported as handled although nothing is started, and the transition stays at
        // Entering.
        EXPECT_TRUE(window->exitFullScreenOnEscape());
        EXPECT_EQ(window->fullScreenTransition(), FullScreenTransition::Entering);
        EXPECT_TRUE(window->isVisible());
        EXPECT_EQ(spies->willClose.count(), 0);
        EXPECT_EQ(spies->willExit.count(), 0);

        // A plain wait is enough, because the checks above show the transition still running, so
        // didEnter cannot have come yet.
        ASSERT_TRUE(spies->didEnter.wait(waitMs));
        EXPECT_TRUE(window->isInFullScreen());
        // The Escape was dropped, not kept for when the transition ended.
        EXPECT_EQ(spies->willExit.count(), 0);
    }

    TEST_F(PlayerWindow, aSecondToggleDuringATransitionStartsNothing)
    {
        window->toggleFullScreen();
        window->toggleFullScreen();
        EXPECT_EQ(spies->willEnter.count(), 1);
        EXPECT_EQ(spies->willExit.count(), 0);
        ASSERT_TRUE(spies->didEnter.wait(waitMs));
        // Gives a wrongly queued second toggle time to take effect before the counts are checked.
        QTest::qWait(50);
        EXPECT_TRUE(window->isInFullScreen());
        EXPECT_EQ(spies->didEnter.count(), 1);
        EXPECT_EQ(spies->willExit.count(), 0);

        // Idle again: the next toggle leaves.
        window->toggleFullScreen();
        // Falls into the exit transition and is ignored in the same way, so willExit stays at 1
        // and no new entry follows.
        window->toggleFullScreen();
        EXPECT_EQ(spies->willExit.count(), 1);
        ASSERT_TRUE(spies->didExit.wait(waitMs));
        EXPECT_FALSE(window->isInFullScreen());
        EXPECT_EQ(spies->willEnter.count(), 1);
    }

    TEST_F(PlayerWindow, closedInFullScreenComesBackAsANormalWindow)
    {
        enterFullScreen();
        window->close();
        EXPECT_EQ(spies->willClose.count(), 1);
        EXPECT_FALSE(window->isVisible());
        EXPECT_EQ(window->fullScreenTransition(), FullScreenTransition::Idle);
        // Lets late state changes from the window system arrive while the window is hidden, so
        // they are covered by the checks after it is shown again.
        QTest::qWait(50);

        showActive();
        EXPECT_FALSE(window->isInFullScreen());
        EXPECT_EQ(window->fullScreenTransition(), FullScreenTransition::Idle);
        QTest::qWait(50);
        EXPECT_FALSE(window->isInFullScreen());
        EXPECT_EQ(window->size(), QSize(900, 676));
        // Still the one entry from the start: showing the window again must not enter full screen
        // anew.
        EXPECT_EQ(spies->willEnter.count(), 1);

        QTest::keyClick(window.get(), Qt::Key_Escape);
        // One close from above and one from this Escape, which proves that the window treats
        // itself as a normal one.
        EXPECT_EQ(spies->willClose.count(), 2);
        EXPECT_FALSE(window->isVisible());
    }

    TEST_F(PlayerWindow, closingDuringATransitionEndsIt)
    {
        window->toggleFullScreen();
        window->close();
        // Checked without waiting: the close itself has to end the transition, not a later answer
        // from the window system.
        EXPECT_EQ(window->fullScreenTransition(), FullScreenTransition::Idle);
        EXPECT_EQ(spies->willClose.count(), 1);
    }

    TEST_F(PlayerWindow, aChangeTheWindowSystemMakesByItselfReportsWillAndDidTogether)
    {
        // The handlers run directly inside the emission, so each list entry is the state at the
        // very moment of the signal.
        QList<FullScreenTransition> seenAtWill;
        QObject::connect(window.get(), &TorrentPlaybackWindow::willEnterFullScreen,
            [&] { seenAtWill.append(window->fullScreenTransition()); });
        QObject::connect(window.get(), &TorrentPlaybackWindow::willExitFullScreen,
            [&] { seenAtWill.append(window->fullScreenTransition()); });
        // By the time of a did signal the window must already report its new state: true after
        // entering, false after leaving.
        QList<bool> fullScreenAtDid;
        QObject::connect(window.get(), &TorrentPlaybackWindow::didEnterFullScreen,
            [&] { fullScreenAtDid.append(window->isInFullScreen()); });
        QObject::connect(window.get(), &TorrentPlaybackWindow::didExitFullScreen,
            [&] { fullScreenAtDid.append(window->isInFullScreen()); });

        // The platform window changes, not asked by the widget (a window manager key).
        window->windowHandle()->setWindowStates(Qt::WindowFullScreen);
        ASSERT_TRUE(spies->didEnter.count() == 1 || spies->didEnter.wait(waitMs));
        EXPECT_EQ(spies->willEnter.count(), 1);
        EXPECT_TRUE(window->isInFullScreen());
        EXPECT_EQ(window->fullScreenTransition(), FullScreenTransition::Idle);

        window->windowHandle()->setWindowStates(Qt::WindowNoState);
        ASSERT_TRUE(spies->didExit.count() == 1 || spies->didExit.wait(waitMs));
        EXPECT_EQ(spies->willExit.count(), 1);
        EXPECT_FALSE(window->isInFullScreen());
        // Even for a change it did not start, the window is in the matching transition while the
        // will signal is sent, and Idle again after the did signal.
        EXPECT_EQ(seenAtWill,
            (QList<FullScreenTransition> { FullScreenTransition::Entering, FullScreenTransition::Exiting }));
        EXPECT_EQ(fullScreenAtDid, (QList<bool> { true, false }));
        EXPECT_EQ(spies->didEnter.count(), 1);
        EXPECT_EQ(spies->failEnter.count() + spies->failExit.count(), 0);

        // Escape now closes, as in any normal window.
        QTest::keyClick(window.get(), Qt::Key_Escape);
        EXPECT_EQ(spies->willClose.count(), 1);
    }

    TEST_F(PlayerWindow, fromMaximizedFullScreenGoesBackToMaximized)
    {
        window->showMaximized();
        ASSERT_TRUE(QTest::qWaitFor([&] { return window->isMaximized(); }, waitMs));
        enterFullScreen();
        window->toggleFullScreen();
        ASSERT_TRUE(spies->didExit.wait(waitMs));
        // The state held before full screen has to come back, not simply the normal one.
        EXPECT_TRUE(window->isMaximized());
        EXPECT_FALSE(window->isInFullScreen());
    }

} // namespace
} // namespace vx
