/*
 * Drives the empty view with key and mouse events inside a shown window and checks what the user
 * would notice: the submitted link, focus, outline, button visibility, layout and colours. Each
 * test builds its own EmptyWindow, whose callbacks record submitted texts and add requests, so a
 * test acts on the widgets and then compares those records with the view's state. The window must
 * be active before focus can be tested, which the constructor waits for. The appearance is
 * application-wide and outlives a test.
 */
#include "Features/Torrents/Views/TaskList/TorrentEmptyView.h"

#include "Shared/UI/Appearance/AppearanceManager.h"
#include "Shared/UI/Appearance/ColorResource.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace vx {
namespace {

    const QString link = "magnet:?xt=urn:btih:0123456789abcdef0123456789abcdef01234567";

    // A shown, active window: a field before the view, the view, a field after.
    struct EmptyWindow {
        // Owns the three widgets below once the layout has given them to it, so the raw pointers
        // need no delete.
        QWidget window;
        QLineEdit* before = new QLineEdit;
        TorrentEmptyView* view;
        QLineEdit* after = new QLineEdit;
        QStringList submitted;
        int addRequests = 0;

        EmptyWindow()
        {
            // Both callbacks capture this, so the object has to stay where it was built. The first
            // counts add requests, the second keeps submitted texts in order.
            view = new TorrentEmptyView(
                { [this] { ++addRequests; }, [this](const QString& text) { submitted.append(text); } });
            auto* layout = new QVBoxLayout(&window);
            layout->addWidget(before);
            layout->addWidget(view, 1);
            layout->addWidget(after);
            window.resize(800, 600);
            window.show();
            window.activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
        }

        // Found by object name on each call; renaming the widget in the view makes the lookup
        // answer null.
        QLineEdit* field() const { return view->findChild<QLineEdit*>("magnetField"); }
        QAbstractButton* submitButton() const { return view->findChild<QAbstractButton*>("submitMagnetButton"); }
        QAbstractButton* addButton() const { return view->findChild<QAbstractButton*>("addTorrentButton"); }
        // A fully transparent border colour is how the view reports that no outline is drawn.
        bool outlined() const { return view->magnetFieldBorderColor().alpha() > 0; }

        // A click where the user would click: on the frontmost widget there.
        void clickAt(const QPoint& inView) const
        {
            // QTest sends the event straight to the widget it is given, so the child on top has to
            // be looked up first. Where no child lies, childAt answers null and the view itself
            // gets the click.
            QWidget* target = view->childAt(inView);
            if (!target)
                target = view;
            QTest::mouseClick(target, Qt::LeftButton, {}, target->mapFrom(view, inView));
        }
    };

    TEST(TorrentEmptyView, submitsTheTrimmedLinkOnceAndResetsTheField)
    {
        EmptyWindow ui;
        ui.field()->setFocus();
        ASSERT_TRUE(ui.view->isMagnetFieldFocused());
        // Two blanks on either side: the submitted text must equal the bare link, which shows the
        // trimming.
        QTest::keyClicks(ui.field(), "  " + link + "  ");
        EXPECT_TRUE(ui.submitButton()->isVisible());

        QTest::keyClick(ui.field(), Qt::Key_Return);
        EXPECT_EQ(ui.submitted, QStringList { link });
        EXPECT_EQ(ui.view->magnetLink(), QString());
        EXPECT_FALSE(ui.view->isMagnetFieldFocused());
        EXPECT_FALSE(ui.outlined());
        EXPECT_FALSE(ui.submitButton()->isVisible());

        // Return again on the now empty field sends nothing more.
        ui.field()->setFocus();
        QTest::keyClick(ui.field(), Qt::Key_Return);
        EXPECT_EQ(ui.submitted.size(), 1);
    }

    TEST(TorrentEmptyView, submitButtonHandsOverTheTextToo)
    {
        EmptyWindow ui;
        // Set from code this time, with a line break and a tab around the link, to cover white
        // space other than blanks.
        ui.view->setMagnetLink("\n" + link + "\t");
        ASSERT_TRUE(ui.submitButton()->isVisible());
        QTest::mouseClick(ui.submitButton(), Qt::LeftButton);
        EXPECT_EQ(ui.submitted, QStringList { link });
        EXPECT_EQ(ui.view->magnetLink(), QString());
    }

    TEST(TorrentEmptyView, blankTextShowsNoButtonAndReturnKeepsIt)
    {
        EmptyWindow ui;
        ui.field()->setFocus();
        QTest::keyClicks(ui.field(), "   ");
        EXPECT_FALSE(ui.submitButton()->isVisible());
        QTest::keyClick(ui.field(), Qt::Key_Return);
        EXPECT_TRUE(ui.submitted.isEmpty());
        // All three blanks are still there: a refused Return neither trims nor clears the field.
        EXPECT_EQ(ui.view->magnetLink(), "   ");
        EXPECT_TRUE(ui.view->isMagnetFieldFocused());
        // Blank is still text: drawn regular in the text colour.
        EXPECT_EQ(ui.field()->font().weight(), QFont::Normal);
        EXPECT_EQ(ui.field()->palette().color(QPalette::Text), QApplication::palette().color(QPalette::Text));
        // The outline follows focus and the trimmed text.
        EXPECT_TRUE(ui.outlined());
        // With only blanks in the field, focus alone was holding the outline, so moving it away
        // removes the outline.
        ui.after->setFocus();
        EXPECT_FALSE(ui.outlined());

        // The button comes with the first visible character and goes with it.
        ui.field()->setFocus();
        // The field now holds three blanks and an m, which trims to one character. Backspace takes
        // the m away and leaves the blanks, so the button hides although the field is not empty.
        QTest::keyClicks(ui.field(), "m");
        EXPECT_TRUE(ui.submitButton()->isVisible());
        QTest::keyClick(ui.field(), Qt::Key_Backspace);
        EXPECT_FALSE(ui.submitButton()->isVisible());
        // Only a field with no text at all gets the medium weight and the subtitle colour checked
        // below.
        ui.view->setMagnetLink(QString());
        EXPECT_EQ(ui.field()->font().weight(), QFont::Medium);
        EXPECT_EQ(ui.field()->palette().color(QPalette::Text), assetColor(ColorResource::CardSubtitleColor));
    }

    TEST(TorrentEmptyView, focusShowsTheOutlineAndAClickAroundTheCardRemovesIt)
    {
        EmptyWindow ui;
        EXPECT_FALSE(ui.outlined());
        ui.field()->setFocus();
        EXPECT_TRUE(ui.outlined());
        EXPECT_EQ(ui.view->magnetFieldBorderColor(), assetColor(ColorResource::Primary100));

        // A press on the card itself keeps the focus; one beside it takes it.
        const QPoint onCard = ui.view->cardRect().topLeft().toPoint() + QPoint(30, 12);
        ui.clickAt(onCard);
        EXPECT_TRUE(ui.view->isMagnetFieldFocused());
        // The card is 300 wide and centred in a view nearly 800 wide, so it starts more than 200
        // from the left edge and this point lies well outside it.
        ui.clickAt(QPoint(5, 5));
        EXPECT_FALSE(ui.view->isMagnetFieldFocused());
        EXPECT_FALSE(ui.outlined());

        // A text that is not blank keeps the outline without focus.
        ui.view->setMagnetLink(link);
        EXPECT_TRUE(ui.outlined());
    }

    TEST(TorrentEmptyView, tabSkipsBothButtons)
    {
        EmptyWindow ui;
        // A hidden button would be passed over by Tab anyway, so it has to be visible for the test
        // to mean something.
        ui.view->setMagnetLink(link); // the submit button is shown
        ui.before->setFocus();
        QTest::keyClick(ui.before, Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), ui.field());
        QTest::keyClick(ui.field(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), ui.after);
        QTest::keyClick(ui.after, Qt::Key_Backtab);
        EXPECT_EQ(QApplication::focusWidget(), ui.field());
        // Clicking a button leaves the focus where it was.
        QTest::mouseClick(ui.addButton(), Qt::LeftButton);
        EXPECT_EQ(QApplication::focusWidget(), ui.field());
    }

    TEST(TorrentEmptyView, addButtonAsksForTheSheetOnly)
    {
        EmptyWindow ui;
        // With a link waiting in the field, an add button that also submitted or cleared it would
        // be caught.
        ui.view->setMagnetLink(link);
        QTest::mouseClick(ui.addButton(), Qt::LeftButton);
        EXPECT_EQ(ui.addRequests, 1);
        EXPECT_TRUE(ui.submitted.isEmpty());
        EXPECT_EQ(ui.view->magnetLink(), link);
    }

    TEST(TorrentEmptyView, cardAndTilesStayCentredAndWhole)
    {
        EmptyWindow ui;
        for (const QSize size : { QSize(800, 600), QSize(1200, 900), QSize(420, 380) }) {
            ui.window.resize(size);
            // Lets the layout place the widgets for the new size before their positions are read.
            QApplication::processEvents();
            // QRectF gives the exact middle, while QRect rounds to a pixel: for a width of 780 the
            // centres are 390 and 389.
            const QRectF view = QRectF(ui.view->rect());
            EXPECT_EQ(ui.view->cardRect().size(), QSizeF(300, 270));
            EXPECT_EQ(ui.view->cardRect().center(), view.center());
            EXPECT_EQ(ui.view->illustrationRect().size(), QSizeF(350, 350));
            EXPECT_EQ(ui.view->illustrationRect().center(), view.center());
            // Every control lies inside the card.
            const QRect card = ui.view->cardRect().toRect();
            for (QWidget* part : { static_cast<QWidget*>(ui.addButton()), static_cast<QWidget*>(ui.field()),
                     ui.view->findChild<QWidget*>("magnetFieldFrame") }) {
                // Mapped into the view's coordinates, because a widget's own position is relative
                // to its direct parent.
                const QRect placed(part->mapTo(ui.view, QPoint(0, 0)), part->size());
                EXPECT_TRUE(card.contains(placed)) << placed.x() << "," << placed.y();
            }
        }
    }

    TEST(TorrentEmptyView, textsFollowTheAppearance)
    {
        EmptyWindow ui;
        auto* title = ui.view->findChild<QLabel*>("emptyStateTitle");
        auto* subtitle = ui.view->findChild<QLabel*>("emptyStateSubtitle");
        // An empty field would show the subtitle colour instead of the text colour compared below.
        ui.view->setMagnetLink(link);
        // The widgets already exist when the appearance changes, so they have to recolour
        // themselves. Light comes last, which leaves the application light for tests that run
        // afterwards.
        for (const bool dark : { true, false }) {
            SCOPED_TRACE(dark ? "dark" : "light");
            AppearanceManager::apply(dark ? "dark" : "light");
            // The title stays readable on the card: the palette's text, not the
            // near-black named grey, in the dark appearance.
            const QColor text = AppearanceManager::palette(dark).color(QPalette::Text);
            EXPECT_EQ(title->palette().color(QPalette::WindowText), text);
            EXPECT_EQ(ui.field()->palette().color(QPalette::Text), text);
            EXPECT_EQ(
                subtitle->palette().color(QPalette::WindowText), colorValue(ColorResource::CardSubtitleColor, dark));
        }
    }

} // namespace
} // namespace vx
