/*
 * Checks the controls of the settings kit one by one: the switch row, the selection field, the
 * default client row, the wrapping title, the filled button and the card that holds them. The
 * interactive ones are put in a real window by Shown and driven with synthetic clicks and keys,
 * while a signal spy counts what they report. A rule shared by the switch and the field is that
 * values set by code change the display in silence and only the user's own changes emit a signal.
 * Layout is checked through widget geometry, and painting through pixels of rendered images.
 */
#include "Features/Settings/Views/SettingsCard.h"
#include "Features/Settings/Views/SettingsDefaultTorrentClientRow.h"
#include "Features/Settings/Views/SettingsFilledButton.h"
#include "Features/Settings/Views/SettingsKitPainting.h"
#include "Features/Settings/Views/SettingsRowTitle.h"
#include "Features/Settings/Views/SettingsSelectionField.h"
#include "Features/Settings/Views/SettingsToggleRow.h"
#include "SettingsKitTestSupport.h"
#include "support/TestSandbox.h"

#include <QMenu>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace vx;

namespace {

// A window holding one control, shown, so that clicks and keys reach it as
// they would on screen.
template <typename Control> struct Shown {
    // Must stay ahead of control: members are built in this order, and the control takes the
    // address of the window as its parent. The window also deletes the control.
    QWidget window;
    Control* control;

    // The window goes in right after the given arguments, so Shown<SettingsSelectionField>(180)
    // calls the constructor with 180 and &window. A control used here must accept its parent in
    // that place.
    template <typename... Args>
    explicit Shown(Args&&... args)
        : control(new Control(std::forward<Args>(args)..., &window))
    {
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(control);
        window.resize(420, 80);
        window.show();
        // An EXPECT, because the ASSERT macros return from the function and cannot be used in a
        // constructor.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
};

} // namespace

TEST(SettingsToggleRow, OnlyTheUsersFlipsAreReported)
{
    Shown<SettingsToggleRow> shown(QStringLiteral("Automatically check for updates"));
    SettingsToggleRow& row = *shown.control;
    QSignalSpy flips(&row, &SettingsToggleRow::userToggled);

    // A stored value or a sync shows itself without a report.
    row.setOn(true);
    // Off and on again, so that changes in both directions are seen to stay silent. The row is
    // left on for the click below.
    row.setOn(false);
    row.setOn(true);
    EXPECT_TRUE(row.isOn());
    EXPECT_EQ(flips.count(), 0);

    // A click flips it and reports the new value once.
    QTest::mouseClick(row.toggle(), Qt::LeftButton);
    // Stops here on a wrong count, since takeFirst() needs an entry. Taking it also empties the
    // spy, so the next count starts from 0 again.
    ASSERT_EQ(flips.count(), 1);
    EXPECT_FALSE(flips.takeFirst().at(0).toBool());
    EXPECT_FALSE(row.isOn());

    // So does Space on the focused switch.
    row.toggle()->setFocus();
    QTest::keyClick(row.toggle(), Qt::Key_Space);
    ASSERT_EQ(flips.count(), 1);
    EXPECT_TRUE(flips.takeFirst().at(0).toBool());

    // A disabled row does not react; its value stays.
    row.setEnabled(false);
    QTest::mouseClick(row.toggle(), Qt::LeftButton);
    EXPECT_EQ(flips.count(), 0);
    EXPECT_TRUE(row.isOn());
    // Only the row was disabled; the switch follows as its child.
    EXPECT_FALSE(row.toggle()->isEnabled());
}

TEST(SettingsToggleRow, TheSwitchCarriesTheTitleForAccessibility)
{
    SettingsToggleRow row(QStringLiteral("Automatically download updates"));
    EXPECT_EQ(row.title(), QStringLiteral("Automatically download updates"));
    EXPECT_EQ(row.titleLabel()->text(), row.title());
    // The switch alone carries the name; the label leaves its own empty, although it shows the
    // same text.
    EXPECT_EQ(row.toggle()->accessibleName(), row.title());
    EXPECT_TRUE(row.titleLabel()->accessibleName().isEmpty());

    // A format key with its argument, as the rows that name the application use.
    SettingsToggleRow named(QStringLiteral("%@ Player"));
    named.setTitleArguments({ QStringLiteral("Vendrel") });
    // title() gives the text with the argument filled in, not the key, and the switch takes the
    // same finished text as its name.
    EXPECT_EQ(named.title(), QStringLiteral("Vendrel Player"));
    EXPECT_EQ(named.toggle()->accessibleName(), QStringLiteral("Vendrel Player"));
}

TEST(SettingsSelectionField, OnlyAPickOfAnotherChoiceIsReported)
{
    Shown<SettingsSelectionField> shown(180);
    SettingsSelectionField& field = *shown.control;
    // The layout of the 420 wide window does not stretch the field: it keeps the width it was
    // built with.
    EXPECT_EQ(field.size(), QSize(180, 24));
    QSignalSpy picks(&field, &SettingsSelectionField::userSelected);

    const QStringList choices { QStringLiteral("System"), QStringLiteral("Light"), QStringLiteral("Dark") };
    field.setChoices(choices, 0);
    field.setCurrentIndex(2);
    EXPECT_EQ(field.title(), QStringLiteral("Dark"));
    EXPECT_EQ(picks.count(), 0) << "values set by the caller are not reported";

    // A click opens the menu with the current choice checked.
    QTest::mouseClick(&field, Qt::LeftButton);
    // The menu may not exist yet, so the pointer is tested before its visibility.
    ASSERT_TRUE(test::waitUntil([&] { return field.menu() && field.menu()->isVisible(); }));
    QMenu* menu = field.menu();
    ASSERT_EQ(menu->actions().size(), 3);
    EXPECT_TRUE(menu->actions().at(2)->isChecked());
    EXPECT_FALSE(menu->actions().at(0)->isChecked());

    // Picking the current choice again reports nothing.
    menu->actions().at(2)->trigger();
    // trigger() runs the action without closing the menu, so it is closed by hand.
    menu->close();
    // Waits until the field has let go of this menu. Otherwise the wait after the Down key could
    // be met by the old one, and the keys would go to it.
    ASSERT_TRUE(test::waitUntil([&] { return field.menu() == nullptr; }));
    EXPECT_EQ(picks.count(), 0);

    // Another choice, by keyboard: Down opens the menu on the current
    // choice, Up moves to "Light", Return picks it.
    field.setFocus();
    QTest::keyClick(&field, Qt::Key_Down);
    ASSERT_TRUE(test::waitUntil([&] { return field.menu() && field.menu()->isVisible(); }));
    QTest::keyClick(field.menu(), Qt::Key_Up);
    QTest::keyClick(field.menu(), Qt::Key_Return);
    ASSERT_TRUE(test::waitUntil([&] { return picks.count() == 1; }));
    // The signal carries the index of the choice: from 2 one step up is 1, which is "Light".
    EXPECT_EQ(picks.takeFirst().at(0).toInt(), 1);
    EXPECT_EQ(field.currentIndex(), 1);
    EXPECT_EQ(field.title(), QStringLiteral("Light"));
}

TEST(SettingsSelectionField, ShowsTheGivenTitleWhileNoChoiceIsCurrent)
{
    SettingsSelectionField field(120);
    field.setTitle(QStringLiteral("Follow System"));
    // An index of -1 means that no choice is current. The title set before the choices survives
    // their arrival.
    field.setChoices({ QStringLiteral("English"), QStringLiteral("Deutsch") }, -1);
    EXPECT_EQ(field.title(), QStringLiteral("Follow System"));
    // With two choices the valid indexes are 0 and 1, so 5 selects nothing: the index is still -1
    // and the given title still shows.
    field.setCurrentIndex(5);
    EXPECT_EQ(field.currentIndex(), -1);
    EXPECT_EQ(field.title(), QStringLiteral("Follow System"));
    // A valid index puts the text of the choice in place of the given title.
    field.setCurrentIndex(1);
    EXPECT_EQ(field.title(), QStringLiteral("Deutsch"));
}

TEST(SettingsDefaultTorrentClientRow, ShowsTheBadgeOrTheButtonNeverBoth)
{
    Shown<SettingsDefaultTorrentClientRow> shown(QStringLiteral("Make Vendrel your default torrent client"));
    SettingsDefaultTorrentClientRow& row = *shown.control;
    QSignalSpy requests(&row, &SettingsDefaultTorrentClientRow::makeDefaultRequested);
    EXPECT_GE(row.height(), 24);

    // isVisible() is true only when the parents are shown as well, which is why this row sits in a
    // shown window.
    row.setDefault(true);
    EXPECT_TRUE(row.badge()->isVisible());
    EXPECT_FALSE(row.makeDefaultButton()->isVisible());
    EXPECT_EQ(row.badge()->text(), QStringLiteral("Default"));
    EXPECT_EQ(row.badge()->accessibleName(), QStringLiteral("Default torrent client"));
    EXPECT_EQ(row.badge()->height(), 24);

    row.setDefault(false);
    EXPECT_FALSE(row.badge()->isVisible());
    ASSERT_TRUE(row.makeDefaultButton()->isVisible());
    EXPECT_EQ(row.makeDefaultButton()->text(), QStringLiteral("Make default"));
    // The parentheses keep the comma inside the braces from splitting the macro's arguments.
    EXPECT_EQ(row.makeDefaultButton()->buttonStyle(),
        (SettingsFilledButtonStyle { ColorResource::Primary400, ColorResource::White100 }));
    QTest::mouseClick(row.makeDefaultButton(), Qt::LeftButton);
    EXPECT_EQ(requests.count(), 1);
}

TEST(SettingsRowTitle, WrapsToTwoLinesAndCutsTheRest)
{
    const QFont font = SettingsRowTitle::titleFont();
    const QString word = QStringLiteral("clipboard ");
    struct Row {
        const char* name;
        QString text;
        int lines;
        bool elided;
    };
    const Row rows[] = {
        { "fits on one line", QStringLiteral("Allow notifications"), 1, false },
        { "needs two lines", word.repeated(4).trimmed(), 2, false },
        { "needs more than two", word.repeated(12).trimmed(), 2, true },
    };
    // Room for three words, measured in the title's own font so that the test does not depend on
    // which font is installed. Four words then take two lines, three and one, while twelve would
    // take four and are cut after the second.
    const int width = QFontMetrics(font).horizontalAdvance(word.repeated(3));
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const QStringList lines = SettingsRowTitle::lines(row.text, font, width);
        // Must hold before lines.last() is read, as an empty list has no last line.
        ASSERT_EQ(lines.size(), row.lines);
        // The cut is marked by a single ellipsis character at the end of the last line. The width
        // check below includes that line, so the ellipsis has to fit too.
        EXPECT_EQ(lines.last().endsWith(QChar(0x2026)), row.elided);
        for (const QString& line : lines)
            EXPECT_LE(QFontMetrics(font).horizontalAdvance(line), width);
    }

    // The label grows with its second line and never beyond it.
    SettingsRowTitle title(word.repeated(4).trimmed());
    const int one = QFontMetrics(font).height();
    // Four times the width has room for twelve words, so the four stay on one line.
    EXPECT_EQ(title.heightForWidth(width * 4), one);
    EXPECT_GT(title.heightForWidth(width), one);
    title.setText(word.repeated(12).trimmed());
    // Measured against a label that needs exactly two lines rather than against twice one line, so
    // any spacing between the lines does not matter.
    EXPECT_EQ(title.heightForWidth(width), SettingsRowTitle(word.repeated(4).trimmed()).heightForWidth(width));
}

TEST(SettingsFilledButtonStyle, PressedFadesTheFillAndTheLabel)
{
    // On a transparent ground the fill's opacity is the pixel's alpha.
    const SettingsFilledButtonStyle style { ColorResource::Primary400, ColorResource::White100 };
    auto fillAlpha = [&](bool pressed) {
        QImage image(QSize(80, 24), QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        style.paint(painter, QRectF(0, 0, 80, 24), QString(), pressed);
        painter.end();
        // The middle of the 80 by 24 fill, well away from its edges, where rounding or smoothing
        // could lower the alpha.
        return image.pixelColor(40, 12).alpha();
    };
    EXPECT_EQ(fillAlpha(false), 255);
    // 0.92 * 255 is 234.6, rounded to 235; one step either way is allowed for rounding while
    // painting.
    EXPECT_NEAR(fillAlpha(true), qRound(0.92 * 255), 1);

    // A disabled button looks like an enabled one.
    SettingsFilledButton button(QStringLiteral("Check for Updates"), style);
    // The button is not in a layout, so it gets its size by hand before it is rendered.
    button.resize(button.sizeHint());
    EXPECT_EQ(button.height(), 24);
    const QImage enabled = test::renderedImage(button);
    button.setEnabled(false);
    // Compares whole images, so a single differing pixel fails the test.
    EXPECT_EQ(test::renderedImage(button), enabled);
}

TEST(SettingsCard, PadsItsRowsAndHasTheHeaderOverASeparator)
{
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    auto* card = new SettingsCard;
    column->addWidget(card);
    auto* header = new SettingsCardHeader(QStringLiteral("Updates"));
    auto* row = new SettingsToggleRow(QStringLiteral("Automatically check for updates"));
    card->addRow(header);
    card->addRow(row);
    window.resize(600, 200);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    EXPECT_EQ(header->title(), QStringLiteral("Updates"));
    // Positions are relative to the card: 20 in from the left and 16 down from the top.
    EXPECT_EQ(header->geometry().topLeft(), QPoint(20, 16));
    // QRect::bottom() is the last row inside the rectangle, one less than top plus height, hence
    // the 1. The other 12 is the gap between rows.
    EXPECT_EQ(row->geometry().top(), header->geometry().bottom() + 1 + 12);
    // right() is inclusive too: in a card 560 wide with a padding of 20 the last column of the row
    // is 539.
    EXPECT_EQ(row->geometry().right(), card->width() - 20 - 1);
    // The paddings, the gap and the two rows make up the whole height, so the card takes none of
    // the window's spare room.
    EXPECT_EQ(card->height(), 16 + header->height() + 12 + row->height() + 16);
    EXPECT_EQ(header->height(), QFontMetrics(settingsFont(13, QFont::DemiBold)).height() + 8 + 11);
}

TEST(SettingsCard, EveryCardAndButtonCastsItsShadowOnItsParent)
{
    // Two cards on a white ground and a filled button in the second one: the
    // ground just under each of them is shaded, the far ground is not.
    QWidget window;
    window.setAutoFillBackground(true);
    QPalette white = window.palette();
    white.setColor(QPalette::Window, Qt::white);
    window.setPalette(white);
    auto* column = new QVBoxLayout(&window);
    // Margins and spacing of 30 leave bare ground around the cards, where the shadows can fall and
    // be sampled.
    column->setContentsMargins(30, 30, 30, 30);
    column->setSpacing(30);
    auto* first = new SettingsCard;
    first->addRow(new SettingsRowTitle(QStringLiteral("First")));
    auto* second = new SettingsCard;
    auto* button = new SettingsFilledButton(QStringLiteral("Open Source Licenses"));
    second->addRow(button);
    column->addWidget(first);
    column->addWidget(second);
    column->addStretch(1);
    window.resize(400, 300);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    const QImage picture = window.grab().toImage();
    // Two pixels in from the lower left corner, inside the margin and below the stretch, far from
    // both cards. Widget positions serve as picture positions in this test, which holds at one
    // device pixel per point.
    const int ground = picture.pixelColor(2, picture.height() - 2).lightness();
    for (SettingsCard* card : { first, second }) {
        // Four pixels below the last row of the card, well inside the gap of 30.
        const QPoint under(card->geometry().center().x(), card->geometry().bottom() + 4);
        EXPECT_LT(picture.pixelColor(under).lightness(), ground) << "under the card at y " << under.y();
    }
    // Falls within the card's bottom padding of 16, so it is the card's ground that must be shaded
    // here. It is compared with a spot 40 to the left of the button, level with its middle.
    const QPoint underButton = button->mapTo(&window, QPoint(button->width() / 2, button->height() + 6));
    const QPoint beside = button->mapTo(&window, QPoint(-40, button->height() / 2));
    EXPECT_LT(picture.pixelColor(underButton).lightness(), picture.pixelColor(beside).lightness());
}
