#include "Features/Sidebar/Views/SidebarSettingsRow.h"
#include "Features/Sidebar/Views/SidebarHelpMenu.h"
#include "Features/Sidebar/Views/SidebarHelpMenuDismissal.h"
#include "Features/Sidebar/Views/SidebarIconButton.h"
#include "support/LogCapture.h"
#include "support/TestSandbox.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDesktopServices>
#include <QEnterEvent>
#include <QMouseEvent>
#include <QShortcut>
#include <QTest>
#include <QUrl>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <optional>

using namespace vx;
using vx::test::waitUntil;

namespace {

// Stands in for the desktop's browser.
class Browser : public QObject {
    Q_OBJECT
public:
    QList<QUrl> opened;
public Q_SLOTS:
    // QDesktopServices calls this slot by its name, given as a string in SetUp, so a rename here
    // has to be made there too.
    void open(const QUrl& url) { opened.append(url); }
};

// The logging category of the last line that contained `needle`, passing every line on.
struct CategoryOfLine {
    // Static because a Qt message handler is a plain function without an object. Two instances
    // alive at once would therefore overwrite each other's state.
    static inline QString needle;
    static inline QString category;
    static inline QtMessageHandler previous = nullptr;
    explicit CategoryOfLine(const QString& text)
    {
        needle = text;
        category.clear();
        // Installed last, once the needle is set and the old category cleared, so the first line
        // handled is already matched correctly.
        previous = qInstallMessageHandler(&handle);
    }
    // The category stays readable afterwards; only the handler is put back.
    ~CategoryOfLine() { qInstallMessageHandler(previous); }
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& message)
    {
        if (message.contains(needle))
            category = QString::fromUtf8(context.category);
        // Passing the line on keeps the handler installed before this one working while this one
        // is in place.
        if (previous)
            previous(type, context, message);
    }
};

// Whatever lies above the row in the window: records the presses that reach it.
class PressRecorder : public QWidget {
public:
    using QWidget::QWidget;
    QList<Qt::MouseButton> presses;

protected:
    void mousePressEvent(QMouseEvent* event) override
    {
        presses.append(event->button());
        // Accepting the press keeps it from travelling on to the parent widget.
        event->accept();
    }
};

class SidebarSettingsRowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Keeps https links from reaching the real browser. The handler points at browser_, so
        // TearDown removes it before the fixture's members are destroyed.
        QDesktopServices::setUrlHandler(QStringLiteral("https"), &browser_, "open");
        window_.resize(320, 400);
        auto* layout = new QVBoxLayout(&window_);
        layout->setContentsMargins(0, 0, 0, 0);
        below_ = new PressRecorder(&window_);
        // The stretch gives the recorder all the spare height, which keeps the row at the bottom
        // with room for the menu above it.
        layout->addWidget(below_, 1);
        row_ = new SidebarSettingsRow([this] { ++settingsOpened_; }, &window_);
        layout->addWidget(row_);
        // Fires if the menu lets an Escape through; its count is how the Escape test notices.
        escapeShortcut_ = new QShortcut(QKeySequence(Qt::Key_Escape), &window_);
        QObject::connect(escapeShortcut_, &QShortcut::activated, [this] { ++escapeShortcuts_; });
        window_.show();
        window_.activateWindow();
        // Keyboard focus and window shortcuts need an active window, and activation arrives
        // through the event loop. The assertion keeps the test body from running without it.
        ASSERT_TRUE(waitUntil([&] { return window_.isActiveWindow(); }));
    }
    void TearDown() override { QDesktopServices::unsetUrlHandler(QStringLiteral("https")); }

    // Uses EXPECT because the ASSERT macros return without a value and so cannot stand in a
    // function that returns one. The wait for focus makes sure the menu is ready for keys.
    SidebarHelpMenu* openMenu()
    {
        QTest::mouseClick(row_->helpButton(), Qt::LeftButton);
        EXPECT_TRUE(row_->isHelpMenuPresented());
        SidebarHelpMenu* menu = row_->helpMenu();
        EXPECT_NE(menu, nullptr);
        EXPECT_TRUE(waitUntil([&] { return menu->hasFocus(); }));
        return menu;
    }
    // Both conditions matter: the row must report the menu as closed and must no longer hand out a
    // menu widget.
    bool closed() const { return !row_->isHelpMenuPresented() && !row_->helpMenu(); }
    // The events are sent straight to the entry, so the result does not depend on where the real
    // pointer is. An enter event carries the same point in entry, window and screen coordinates.
    static void hover(SidebarHelpMenu* menu, HelpLink link, bool inside)
    {
        QWidget* entry = menu->entryButton(link);
        if (inside) {
            QEnterEvent enter(
                QPointF(5, 5), entry->mapTo(entry->window(), QPointF(5, 5)), entry->mapToGlobal(QPointF(5, 5)));
            QApplication::sendEvent(entry, &enter);
        } else {
            QEvent leave(QEvent::Leave);
            QApplication::sendEvent(entry, &leave);
        }
    }
    // Puts widgets with different parents into the window's coordinates, so their rectangles can
    // be compared.
    QPoint inWindow(QWidget* widget, QPoint point) const { return widget->mapTo(&window_, point); }

    Browser browser_;
    // Declared after browser_ and so destroyed before it. The row, the recorder and the shortcut
    // below are its children and are deleted with it.
    QWidget window_;
    PressRecorder* below_ = nullptr;
    SidebarSettingsRow* row_ = nullptr;
    QShortcut* escapeShortcut_ = nullptr;
    int settingsOpened_ = 0;
    int escapeShortcuts_ = 0;
};

TEST_F(SidebarSettingsRowTest, MenuStandsAboveTheHelpButtonWithItsEntriesInOrder)
{
    SidebarHelpMenu* menu = openMenu();
    const QRect button(inWindow(row_->helpButton(), {}), row_->helpButton()->size());
    const QRect frame(inWindow(menu, {}), menu->size());
    EXPECT_EQ(frame.size(), QSize(160, 82));
    EXPECT_EQ(frame.left(), button.left());
    // QRect::bottom() is the last row inside the rectangle, hence the + 1 before the gap of 8. A
    // menu at y 50 with height 82 has bottom() 131, so the button starts at 140.
    EXPECT_EQ(frame.bottom() + 1 + 8, button.top());
    EXPECT_TRUE(row_->helpButton()->isHighlighted());
    EXPECT_EQ(row_->helpButton()->size(), QSize(28, 28));
    EXPECT_EQ(row_->helpButton()->objectName(), QStringLiteral("sidebarHelp"));
    EXPECT_EQ(menu->objectName(), QStringLiteral("sidebarHelpMenu"));
    EXPECT_EQ(row_->helpButton()->toolTip(), QStringLiteral("Help"));
    EXPECT_EQ(row_->settingsButton()->toolTip(), QStringLiteral("Settings"));
    int previousTop = -1;
    for (const auto& item : SidebarHelpMenu::items()) {
        QWidget* entry = menu->entryButton(item.link);
        EXPECT_EQ(entry->size(), QSize(140, 24));
        EXPECT_GT(entry->y(), previousTop);
        // Entries that took the focus would draw it away from the menu, which is where the tests
        // send the arrow keys.
        EXPECT_EQ(entry->focusPolicy(), Qt::NoFocus);
        previousTop = entry->y();
    }
    EXPECT_FALSE(menu->highlightedLink().has_value()) << "a new menu starts without a highlight";
}

TEST_F(SidebarSettingsRowTest, ArrowsWrapAroundAndTheHoverWins)
{
    // Each case replays its keys on a freshly opened menu. Up from nothing lands on the last
    // entry, so a following Down has to wrap to the first.
    struct Case {
        const char* name;
        std::vector<Qt::Key> keys;
        HelpLink expected;
    };
    const Case cases[] = {
        { "down from nothing", { Qt::Key_Down }, HelpLink::Faq },
        { "up from nothing", { Qt::Key_Up }, HelpLink::ShareFeedback },
        { "down past the last", { Qt::Key_Up, Qt::Key_Down }, HelpLink::Faq },
        { "up past the first", { Qt::Key_Down, Qt::Key_Up }, HelpLink::ShareFeedback },
        { "down twice", { Qt::Key_Down, Qt::Key_Down }, HelpLink::ReleaseNotes },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SidebarHelpMenu* menu = openMenu();
        for (Qt::Key key : c.keys)
            QTest::keyClick(menu, key);
        EXPECT_EQ(menu->keyboardSelection(), c.expected);
        EXPECT_EQ(menu->highlightedLink(), c.expected);
        QTest::mouseClick(row_->helpButton(), Qt::LeftButton);
        // An assertion, because openMenu() in the next case would close a menu that was still
        // open.
        ASSERT_TRUE(closed());
    }

    SidebarHelpMenu* menu = openMenu();
    EXPECT_FALSE(menu->keyboardSelection().has_value()) << "reopening starts afresh";
    QTest::keyClick(menu, Qt::Key_Down); // FAQ
    hover(menu, HelpLink::ShareFeedback, true);
    EXPECT_EQ(menu->highlightedLink(), HelpLink::ShareFeedback) << "the pointer wins over the keyboard";
    // Entering the next entry before leaving the first keeps the newer hover.
    hover(menu, HelpLink::ReleaseNotes, true);
    hover(menu, HelpLink::ShareFeedback, false);
    EXPECT_EQ(menu->hoveredLink(), HelpLink::ReleaseNotes);
    // Down moves on from the keyboard selection, not the hovered entry, and clears the hover.
    QTest::keyClick(menu, Qt::Key_Down);
    // The keyboard stood on Faq, so one step gives ReleaseNotes. The pointer was on ReleaseNotes
    // already, and a step from there would have ended on another entry.
    EXPECT_EQ(menu->keyboardSelection(), HelpLink::ReleaseNotes);
    EXPECT_FALSE(menu->hoveredLink().has_value());
    EXPECT_EQ(menu->highlightedLink(), HelpLink::ReleaseNotes);
}

TEST_F(SidebarSettingsRowTest, ReturnWithoutSelectionIsIgnoredAndAChoiceClosesThenOpensAndLogs)
{
    vx::test::LogCapture log;
    // Declared after the log capture, so its handler is removed before the capture ends.
    const CategoryOfLine category(QStringLiteral("[Sidebar] Help link opened link=faq"));
    SidebarHelpMenu* menu = openMenu();
    QTest::keyClick(menu, Qt::Key_Return);
    QTest::keyClick(menu, Qt::Key_Space);
    EXPECT_TRUE(row_->isHelpMenuPresented());
    EXPECT_TRUE(browser_.opened.isEmpty());

    bool closedBeforeOpening = false;
    // Connected once the menu is open, so the first signal it sees is the closing. At that moment
    // no link may have been opened yet, which proves the order.
    QObject::connect(row_, &SidebarSettingsRow::helpMenuPresentedChanged,
        [&](bool shown) { closedBeforeOpening = !shown && browser_.opened.isEmpty(); });
    QTest::keyClick(menu, Qt::Key_Down);
    QTest::keyClick(menu, Qt::Key_Return);
    EXPECT_TRUE(closedBeforeOpening);
    EXPECT_FALSE(row_->isHelpMenuPresented());
    ASSERT_EQ(browser_.opened.size(), 1);
    EXPECT_EQ(browser_.opened.front(), *HelpLink(HelpLink::Faq).url());
    EXPECT_EQ(log.count(QStringLiteral("[Sidebar] Help link opened link=faq")), 1);
    EXPECT_TRUE(CategoryOfLine::category.endsWith(QStringLiteral(".ui"))) << CategoryOfLine::category.toStdString();

    // A click on an entry chooses it the same way.
    menu = openMenu();
    // The point is the middle of an entry of 140 by 24.
    QTest::mouseClick(menu->entryButton(HelpLink::ShareFeedback), Qt::LeftButton, {}, QPoint(70, 12));
    EXPECT_TRUE(waitUntil([&] { return closed(); }));
    EXPECT_EQ(log.count(QStringLiteral("[Sidebar] Help link opened link=shareFeedback")), 1);
}

TEST_F(SidebarSettingsRowTest, EscapeClosesIsSwallowedAndFocusesTheHelpButton)
{
    SidebarHelpMenu* menu = openMenu();
    // The menu has to consume the key: it closes, hands the focus back to the help button, and the
    // shortcut's count stays at 0.
    QTest::keyClick(menu, Qt::Key_Escape);
    EXPECT_TRUE(closed());
    EXPECT_TRUE(row_->helpButton()->hasFocus());
    EXPECT_EQ(escapeShortcuts_, 0) << "the window's Escape shortcut must not see the key";

    // With the menu closed the shortcut works as before.
    QTest::keyClick(row_->helpButton(), Qt::Key_Escape);
    EXPECT_EQ(escapeShortcuts_, 1);

    // Other keys pass on to the menu's window unchanged while it shows.
    menu = openMenu();
    QTest::keyClick(menu, Qt::Key_A);
    EXPECT_TRUE(row_->isHelpMenuPresented());
}

TEST_F(SidebarSettingsRowTest, ReturnAndSpaceOnTheFocusedHelpButtonToggleTheMenu)
{
    row_->helpButton()->setFocus();
    ASSERT_TRUE(waitUntil([&] { return row_->helpButton()->hasFocus(); }));
    QTest::keyClick(row_->helpButton(), Qt::Key_Return);
    EXPECT_TRUE(row_->isHelpMenuPresented());
    // Opening moved the focus into the menu, so the button needs it back before Space is sent.
    row_->helpButton()->setFocus();
    QTest::keyClick(row_->helpButton(), Qt::Key_Space);
    // keyClick sends a press and a release. If both toggled, the menu would close and open again,
    // and this check would fail.
    EXPECT_FALSE(row_->isHelpMenuPresented()) << "Space acts once, on the press";
}

TEST_F(SidebarSettingsRowTest, PressesOutsideCloseAndStillReachWhatTheyHit)
{
    for (Qt::MouseButton button : { Qt::LeftButton, Qt::RightButton, Qt::MiddleButton }) {
        SCOPED_TRACE(int(button));
        below_->presses.clear();
        openMenu();
        QTest::mouseClick(below_, button, {}, QPoint(10, 10));
        EXPECT_TRUE(closed());
        // Exactly one press of the same button shows that closing neither swallowed nor repeated
        // it.
        EXPECT_EQ(below_->presses, QList<Qt::MouseButton> { button });
    }

    // A press in the menu's padding, beside the entries, leaves it open.
    SidebarHelpMenu* menu = openMenu();
    // The entries are 140 wide in a menu of 160, so points this close to opposite corners miss
    // them.
    QTest::mouseClick(menu, Qt::LeftButton, {}, QPoint(4, 3));
    QTest::mouseClick(menu, Qt::RightButton, {}, QPoint(155, 78));
    EXPECT_TRUE(row_->isHelpMenuPresented());
}

TEST_F(SidebarSettingsRowTest, TheHelpButtonClosesTheMenuOnce)
{
    openMenu();
    int changes = 0;
    QObject::connect(row_, &SidebarSettingsRow::helpMenuPresentedChanged, [&] { ++changes; });
    QTest::mouseClick(row_->helpButton(), Qt::LeftButton);
    EXPECT_TRUE(closed());
    // The press lies outside the menu and also on the button that toggles it. Acting on both would
    // close and reopen the menu, giving more than one change.
    EXPECT_EQ(changes, 1);
}

TEST_F(SidebarSettingsRowTest, RightToLeftTakesTheSquareAtTheMenusRightEdge)
{
    const QRect menu(100, 50, 160, 82);
    // The square's top is 50 + 82 + 8 = 140 either way. Left to right it starts at the menu's left
    // edge, 100; right to left it ends at the right edge, so it starts at 100 + 160 - 28 = 232.
    EXPECT_EQ(SidebarHelpMenuDismissal::helpButtonSquare(menu, Qt::LeftToRight), QRect(100, 140, 28, 28));
    EXPECT_EQ(SidebarHelpMenuDismissal::helpButtonSquare(menu, Qt::RightToLeft), QRect(232, 140, 28, 28));

    window_.setLayoutDirection(Qt::RightToLeft);
    // Lets the layout mirror the row before positions are read.
    QApplication::processEvents();
    SidebarHelpMenu* shown = openMenu();
    const QRect button(inWindow(row_->helpButton(), {}), row_->helpButton()->size());
    const QRect frame(inWindow(shown, {}), shown->size());
    EXPECT_EQ(frame.right(), button.right()) << "the menu stands at the button's leading (right) edge";
    int changes = 0;
    QObject::connect(row_, &SidebarSettingsRow::helpMenuPresentedChanged, [&] { ++changes; });
    QTest::mouseClick(row_->helpButton(), Qt::RightButton); // inside the square: passes on, no dismissal
    EXPECT_TRUE(row_->isHelpMenuPresented());
    QTest::mouseClick(row_->helpButton(), Qt::LeftButton);
    EXPECT_TRUE(closed());
    EXPECT_EQ(changes, 1);
}

TEST_F(SidebarSettingsRowTest, AnotherWindowBecomingActiveClosesTheMenu)
{
    openMenu();
    QWidget other;
    other.resize(100, 100);
    other.show();
    other.activateWindow();
    // Waits because the change of active window reaches the application through the event loop.
    EXPECT_TRUE(waitUntil([&] { return closed(); }));
}

TEST_F(SidebarSettingsRowTest, HidingTheRowTakesTheMenuAway)
{
    openMenu();
    row_->hide();
    // Checked without a wait, so hiding the row has to remove the menu before hide() returns.
    EXPECT_TRUE(closed());
    EXPECT_FALSE(row_->helpButton()->isHighlighted());
}

TEST_F(SidebarSettingsRowTest, TheSettingsButtonOpensTheSettingsOnly)
{
    QTest::mouseClick(row_->settingsButton(), Qt::LeftButton);
    EXPECT_EQ(settingsOpened_, 1);
    EXPECT_FALSE(row_->isHelpMenuPresented());
    // The settings button must not keep a highlight after the click, unlike the help button, which
    // stays highlighted while its menu is open.
    EXPECT_FALSE(row_->settingsButton()->isHighlighted());
}

} // namespace

#include "SidebarSettingsRowTest.moc"
