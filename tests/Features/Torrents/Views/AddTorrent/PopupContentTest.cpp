/*
 * Checks the add sheet's two popups in parts: the placement arithmetic on plain rectangles, then
 * the contents through their rows, clicks and grabbed pixels. The start mode picker only reports a
 * click to its callback, and its owner moves the check mark with setSelectedMode. The label picker
 * instead writes each click into the model's draft and takes its selection from there. Both draw a
 * card with a 12 pixel margin on every side, so a 360 wide card gives a 384 wide widget. Colours
 * depend on the application-wide appearance, so a test that changes it must put it back.
 */
#include "Features/Torrents/Import/AddTorrentConfirmationWindowModel.h"
#include "Features/Torrents/Views/AddTorrent/GroupPickerPopupContent.h"
#include "Features/Torrents/Views/AddTorrent/PopupPlacement.h"
#include "Features/Torrents/Views/AddTorrent/TorrentStartModePickerPopupContent.h"
#include "Shared/UI/Appearance/AppearanceManager.h"
#include "Shared/UI/Appearance/ColorResource.h"
#include "Shared/UI/Appearance/ImageResource.h"

#include <QEnterEvent>
#include <QImage>
#include <QTest>

#include <gtest/gtest.h>

namespace vx {
namespace {

    using Mode = TorrentImportStartMode;
    using Label = TorrentFinderLabel;

    // The frame includes the 12 pixel margin around the card, while the gap is measured from the
    // field to the card itself. For the first case the field ends at 300 + 30 = 330, the card
    // starts 6 lower at 336 and the frame at 336 - 12 = 324; its left is 52 - 12 = 40 and its
    // width 360 + 24 = 384.
    TEST(AddTorrentPopupFrame, PlacesUnderAboveAndInsideTheVisibleArea)
    {
        // A panel's content, 464 wide; fields 360 wide and 30 high.
        const QRect visible(0, 0, 464, 680);
        // The frame keeps 8 pixels from the edges. A field at x 94 would put it at 82, but 464 - 8
        // - 384 = 72 is the limit. Below the field it may end at 680 - 8 = 672: a field at y 508
        // gives 532 + 140 = 672 and fits, while 509 gives 673 and flips to 509 - 6 + 12 - 140 =
        // 375.
        struct Case {
            const char* name;
            QRect anchor;
            int height;
            int gap;
            QRect expected;
        } cases[] = {
            { "start mode under its field: card top 6 below", QRect(52, 300, 360, 30), 140, 6,
                QRect(40, 324, 384, 140) },
            { "tags under their field: card top 18 below", QRect(52, 300, 360, 30), 246, 18, QRect(40, 336, 384, 246) },
            { "field 10 from the right edge: pulled 8 inside", QRect(94, 300, 360, 30), 140, 6,
                QRect(72, 324, 384, 140) },
            { "field right at the edge", QRect(104, 100, 360, 30), 140, 6, QRect(72, 124, 384, 140) },
            { "wider than the area: 8 from the left edge wins", QRect(10, 100, 470, 30), 140, 6,
                QRect(8, 124, 494, 140) },
            { "popup bottom 8 above the bottom still fits below", QRect(52, 508, 360, 30), 140, 6,
                QRect(40, 532, 384, 140) },
            { "one pixel lower goes above: card bottom 6 above", QRect(52, 509, 360, 30), 140, 6,
                QRect(40, 375, 384, 140) },
            { "low tags field goes above: card bottom 18 above", QRect(52, 600, 360, 30), 246, 18,
                QRect(40, 348, 384, 246) },
            { "above, kept 8 under the top", QRect(52, 100, 360, 560), 246, 18, QRect(40, 8, 384, 246) },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            EXPECT_EQ(addTorrentPopupFrame(c.anchor, c.height, c.gap, visible), c.expected);
        }
        // The visible area need not start at the origin.
        EXPECT_EQ(addTorrentPopupFrame(QRect(152, 1100, 360, 30), 140, 6, QRect(100, 500, 464, 680)),
            QRect(140, 966, 384, 140));
        // Limits are relative to the area's own edges: x would be 200 - 12 = 188, but the right
        // limit is 100 + 464 - 8 - 384 = 172.
        EXPECT_EQ(addTorrentPopupFrame(QRect(200, 600, 360, 30), 140, 6, QRect(100, 500, 464, 680)),
            QRect(172, 624, 384, 140));
    }

    // grab() paints the widget into a pixmap even if it was never shown, so some tests below read
    // colours without opening a window.
    QImage rendered(QWidget* widget)
    {
        return widget->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    }

    // Whether anything dark enough to be the check mark is drawn in the
    // rightmost 24 pixels of a row.
    bool hasMarkAtTheEnd(QWidget* row)
    {
        // The scan starts at width - 24, so the row must be at least 24 pixels wide. Nearly
        // transparent pixels are skipped, because their colour says nothing about what is visible.
        const QImage image = rendered(row);
        for (int y = 0; y < image.height(); ++y)
            for (int x = image.width() - 24; x < image.width(); ++x)
                if (qAlpha(image.pixel(x, y)) > 128 && qGray(image.pixel(x, y)) < 100)
                    return true;
        return false;
    }

    TEST(TorrentStartModePickerPopupContent, RowsCardSizesAndCheckMark)
    {
        QList<Mode> selections;
        TorrentStartModePickerPopupContent three(360, Mode::AddPaused, true, [&](Mode m) { selections << m; });
        // Three rows of 32 with two gaps of 2 and a padding of 8 above and below make a card of 96
        // + 4 + 16 = 116; the margins bring the widget to 140.
        EXPECT_EQ(three.size(), QSize(384, 140));
        EXPECT_EQ(three.cardRect(), QRect(12, 12, 360, 116));
        ASSERT_EQ(three.rows().size(), 3);
        EXPECT_EQ(three.rows().at(0)->text(), "Start now");
        EXPECT_EQ(three.rows().at(1)->text(), "Add paused");
        EXPECT_EQ(three.rows().at(2)->text(), "Schedule download");
        EXPECT_EQ(three.rows().at(0)->geometry(), QRect(20, 20, 344, 32));
        // Row tops step by 32 + 2: 20, 54, 88. The width is the card's 360 less 8 on each side.
        EXPECT_EQ(three.rows().at(2)->geometry(), QRect(20, 88, 344, 32));
        for (QAbstractButton* row : three.rows())
            EXPECT_EQ(row->focusPolicy(), Qt::NoFocus);
        EXPECT_FALSE(hasMarkAtTheEnd(three.rowFor(Mode::StartNow)));
        EXPECT_TRUE(hasMarkAtTheEnd(three.rowFor(Mode::AddPaused)));

        // The owner moves the check mark.
        three.setSelectedMode(Mode::StartNow);
        EXPECT_TRUE(hasMarkAtTheEnd(three.rowFor(Mode::StartNow)));
        EXPECT_FALSE(hasMarkAtTheEnd(three.rowFor(Mode::AddPaused)));

        // The selected mode has no row while the schedule option is off. That is a valid state:
        // rowFor returns null and no other row takes over the mark.
        TorrentStartModePickerPopupContent two(360, Mode::ScheduleDownload, false, [](Mode) {});
        EXPECT_EQ(TorrentStartModePickerPopupContent::cardHeight(2), 82);
        EXPECT_EQ(two.size(), QSize(384, 106));
        ASSERT_EQ(two.rows().size(), 2);
        EXPECT_EQ(two.rowFor(Mode::ScheduleDownload), nullptr);
        for (QAbstractButton* row : two.rows())
            EXPECT_FALSE(hasMarkAtTheEnd(row));

        // Both setters take effect at once, with no event loop turn between them and the checks:
        // 300 + 24 = 324 wide, rows 300 - 16 = 284.
        two.setCardWidth(300);
        two.setShowsScheduleOption(true);
        EXPECT_EQ(two.size(), QSize(324, 140));
        EXPECT_EQ(two.rows().at(2)->width(), 284);
    }

    TEST(TorrentStartModePickerPopupContent, ClickReportsTheRowAndChangesNothingItself)
    {
        QList<Mode> first;
        QList<Mode> second;
        TorrentStartModePickerPopupContent content(360, Mode::StartNow, true, [&](Mode m) { first << m; });
        content.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&content));
        QTest::mouseClick(content.rowFor(Mode::ScheduleDownload), Qt::LeftButton);
        QTest::mouseClick(content.rowFor(Mode::StartNow), Qt::LeftButton); // the selected one too
        EXPECT_EQ(first, QList<Mode>({ Mode::ScheduleDownload, Mode::StartNow }));
        EXPECT_EQ(content.selectedMode(), Mode::StartNow);

        // The new callback replaces the old one, so the third click reaches only the second list
        // and the first keeps its two entries.
        content.setOnSelect([&](Mode m) { second << m; });
        QTest::mouseClick(content.rowFor(Mode::AddPaused), Qt::LeftButton);
        EXPECT_EQ(first.size(), 2);
        EXPECT_EQ(second, QList<Mode>({ Mode::AddPaused }));
    }

    TEST(TorrentStartModePickerPopupContent, HoverHighlightsOnlyTheRowUnderThePointer)
    {
        TorrentStartModePickerPopupContent content(360, Mode::StartNow, true, [](Mode) {});
        QWidget* row = content.rowFor(Mode::AddPaused);
        // A point near the left edge at half the row's height of 32, so the background is read and
        // not the title. It is taken before the enter event to have something to compare with.
        const QColor plain = rendered(row).pixelColor(2, 16);
        QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
        QApplication::sendEvent(row, &enter);
        EXPECT_EQ(content.hoveredMode(), Mode::AddPaused);
        const QColor hovered = rendered(row).pixelColor(2, 16);
        EXPECT_NE(hovered, plain);
        EXPECT_EQ(hovered.rgb(), assetColor(ColorResource::Gray10).rgb());
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(row, &leave);
        EXPECT_EQ(content.hoveredMode(), std::nullopt);
    }

    TEST(TorrentStartModePickerPopupContent, TitlesStayReadableInDarkMode)
    {
        // "Gray-90" is near-black in both appearances; on the dark window the
        // titles must come out light.
        struct Restore {
            // Runs on every way out of the test. It is declared before the content and so
            // destroyed after it: the light appearance returns once the popup is gone.
            ~Restore() { AppearanceManager::apply("light"); }
        } restore;
        AppearanceManager::apply("dark");
        TorrentStartModePickerPopupContent content(360, Mode::StartNow, true, [](Mode) {});
        content.show();
        const QImage row = rendered(content.rowFor(Mode::AddPaused));
        // Counts light pixels in the left 120 columns, where the title is; more than ten means
        // that glyphs were drawn light, not just a stray pixel.
        int lightPixels = 0;
        for (int y = 0; y < row.height(); ++y)
            for (int x = 0; x < 120; ++x)
                lightPixels += qGray(row.pixel(x, y)) > 150 ? 1 : 0;
        EXPECT_GT(lightPixels, 10);
    }

    TEST(GroupPickerPopupContent, ClicksToggleTheDraftsLabelsAndThePopupStays)
    {
        AddTorrentConfirmationWindowModel model;
        GroupPickerPopupContent content(360, &model);
        content.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&content));
        EXPECT_EQ(content.size(), QSize(384, 246));

        QList<Label> order;
        // Turns each row back into its label by searching for the label whose rowFor is this
        // button. A row that belongs to no label becomes -1 and fails the comparison below.
        for (QAbstractButton* row : content.rows())
            order << static_cast<Label>([&] {
                for (Label l : allTorrentFinderLabels())
                    if (content.rowFor(l) == row)
                        return rawValue(l);
                return -1;
            }());
        EXPECT_EQ(order, availableFinderLabels());
        EXPECT_EQ(order.first(), Label::None);
        EXPECT_EQ(content.rows().size(), 8);
        // QRect::bottom() is the last row of pixels inside, hence the + 1. The sum is margin,
        // padding, eight rows of 24 and seven gaps of 2: 226, which leaves 8 + 12 of the 246
        // below.
        EXPECT_EQ(content.rows().last()->geometry().bottom() + 1, 12 + 8 + 8 * 24 + 7 * 2);
        EXPECT_EQ(content.rowFor(Label::Red)->text(), "Red");

        // No labels: only "None" is selected.
        for (Label l : allTorrentFinderLabels())
            EXPECT_EQ(content.isSelected(l), l == Label::None);

        QTest::mouseClick(content.rowFor(Label::Red), Qt::LeftButton);
        QTest::mouseClick(content.rowFor(Label::Blue), Qt::LeftButton);
        EXPECT_EQ(model.draft().finderLabels, normalizedFinderLabels({ Label::Red, Label::Blue }));
        EXPECT_TRUE(content.isSelected(Label::Red));
        EXPECT_FALSE(content.isSelected(Label::None));
        EXPECT_TRUE(content.isVisible());

        QTest::mouseClick(content.rowFor(Label::Red), Qt::LeftButton);
        EXPECT_EQ(model.draft().finderLabels, TorrentFinderLabels { Label::Blue });

        // "None" acts as a reset: with Blue and Green set, one click on it empties the draft.
        QTest::mouseClick(content.rowFor(Label::Green), Qt::LeftButton);
        QTest::mouseClick(content.rowFor(Label::None), Qt::LeftButton);
        EXPECT_TRUE(model.draft().finderLabels.isEmpty());
        for (Label l : allTorrentFinderLabels())
            EXPECT_EQ(content.isSelected(l), l == Label::None);

        // Selected rows are tinted; others are not.
        QTest::mouseClick(content.rowFor(Label::Orange), Qt::LeftButton);
        EXPECT_EQ(
            rendered(content.rowFor(Label::Orange)).pixelColor(3, 12).rgb(), assetColor(ColorResource::Primary6).rgb());
        EXPECT_NE(
            rendered(content.rowFor(Label::Gray)).pixelColor(3, 12).rgb(), assetColor(ColorResource::Primary6).rgb());
    }

    TEST(GroupPickerPopupContent, CheckBoxAndCheckMarkSymbolsAreDrawings)
    {
        for (const char* name : { "symbol_checkmark", "symbol_square", "symbol_checkmark_square_fill" }) {
            SCOPED_TRACE(name);
            const QImage image = ImageResource::render(name, QSize(13, 13), QColor(Qt::black)).toImage();
            ASSERT_FALSE(image.isNull());
            // An image can be valid and yet blank, so the null check is not enough: more than 10
            // of the 169 pixels must be mostly opaque.
            int inked = 0;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    inked += qAlpha(image.pixel(x, y)) > 128 ? 1 : 0;
            EXPECT_GT(inked, 10);
        }
    }

    TEST(GroupPickerPopupContent, DesktopLabelListDecidesRowsAndNames)
    {
        AddTorrentConfirmationWindowModel model;
        GroupPickerPopupContent content(300, &model);
        // Four names cover labels 0 to 3 only; an empty name falls back to ours.
        content.setLabelWorkspace({ { "Nothing", "", "Forest", "Violet" }, {} });
        // Rows follow the number of names, whose position is the label's raw value: Gray is 1 and
        // has the empty name, Green is 2 and becomes "Forest". Red lies beyond the list and gets
        // no row.
        ASSERT_EQ(content.rows().size(), 4);
        EXPECT_EQ(content.rowFor(Label::Red), nullptr);
        EXPECT_EQ(content.rowFor(Label::None)->text(), "Nothing");
        EXPECT_EQ(content.rowFor(Label::Gray)->text(), "Gray");
        EXPECT_EQ(content.rowFor(Label::Green)->text(), "Forest");
        EXPECT_EQ(content.size(), QSize(324, 246)); // the card keeps its height
    }

    TEST(GroupPickerPopupContent, AGoneModelLeavesClicksHarmless)
    {
        auto model = std::make_unique<AddTorrentConfirmationWindowModel>();
        GroupPickerPopupContent content(360, model.get());
        content.show();
        // The content does not own the model, which may be destroyed first. From then on model()
        // is null, a click changes nothing and the selection reads as no labels.
        model.reset();
        QTest::mouseClick(content.rowFor(Label::Red), Qt::LeftButton);
        EXPECT_EQ(content.model(), nullptr);
        EXPECT_TRUE(content.isSelected(Label::None));
    }

} // namespace
} // namespace vx
