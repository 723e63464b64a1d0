/*
 * Checks the rectangles that a torrent row's card is divided into, and which element a point on
 * the card hits. Each test fills a TorrentRowLayoutInput, usually through fullRow(), and
 * layoutOf() turns it into a layout whose card starts at the origin and has the height
 * cardHeight() gives for that input. The expected numbers are worked out by hand from the same
 * paddings and gaps, so one changed gap shows up in several tests. Later tests switch single
 * inputs off or narrow the card to see what becomes of clicks, clipping and widths.
 */
#include "Features/Torrents/Views/TaskList/TorrentRowLayout.h"

#include <gtest/gtest.h>

using namespace vx;
using Element = TorrentRowElement;
using PlayControl = TorrentRowLayoutInput::PlayControl;

namespace {

// A downloading row with a play control (100 wide), two status items (60 and
// 80 wide) and a risk tag, hovered, 600 wide.
TorrentRowLayoutInput fullRow()
{
    TorrentRowLayoutInput input;
    input.hasProgressBar = true;
    input.playControl = PlayControl::Shown;
    input.playControlWidth = 100;
    input.statusItemWidths = { 60, 80 };
    input.hasRiskTag = true;
    input.buttonsInteractive = true;
    input.nameLineHeight = 16;
    input.warningLineHeight = 18;
    return input;
}

TorrentRowLayout layoutOf(const TorrentRowLayoutInput& input, qreal width = 600)
{
    // The height has to come from the same input, because the buttons are placed from the card's
    // bottom edge and would move with another height.
    return TorrentRowLayout(QRectF(0, 0, width, TorrentRowLayout::cardHeight(input)), input);
}

TEST(TorrentRowLayout, cardHeightFollowsWhatTheRowShows)
{
    // One input is extended step by step, so each expected height includes the earlier additions.
    TorrentRowLayoutInput input;
    input.nameLineHeight = 16;
    input.warningLineHeight = 18;
    // 16 + (16 name + 8 + 32 status) + 16
    EXPECT_EQ(TorrentRowLayout::cardHeight(input), 88);
    input.hasProgressBar = true; // + 12 + 2 + 6
    EXPECT_EQ(TorrentRowLayout::cardHeight(input), 108);
    input.playControl = PlayControl::Placeholder; // the title line grows to the control's 24
    EXPECT_EQ(TorrentRowLayout::cardHeight(input), 116);
    input.hasWarningLine = true; // + 4 + 18
    EXPECT_EQ(TorrentRowLayout::cardHeight(input), 138);
}

TEST(TorrentRowLayout, piecesSitWhereTheCardPutsThem)
{
    const TorrentRowLayout layout = layoutOf(fullRow());
    EXPECT_EQ(layout.card().height(), 116);
    EXPECT_EQ(layout.stateTile(), QRectF(16, 16, 32, 32));
    // The column starts after the tile and a gap of 12: 16 + 32 + 12 = 60. It ends 16 before the
    // card's edge: 600 - 16 = 584.
    EXPECT_EQ(layout.textColumn().left(), 60);
    EXPECT_EQ(layout.textColumn().right(), 584);
    EXPECT_EQ(layout.playControl(), QRectF(484, 16, 100, 24));
    EXPECT_EQ(layout.name(), QRectF(60, 20, 416, 16)); // 8 before the control, centred in the title line
    EXPECT_EQ(layout.statusLine(), QRectF(60, 48, 524, 32));
    ASSERT_EQ(layout.statusItems().size(), 2);
    EXPECT_EQ(layout.statusItems()[1], QRectF(128, 48, 80, 32));
    // The second item ends at 208 and a gap of 8 follows, giving 216. Centring 18 in the 32 high
    // line gives 48 + 7 = 55.
    EXPECT_EQ(layout.riskTag(), QRectF(216, 55, 18, 18));
    EXPECT_EQ(layout.progressTrack(), QRectF(16, 94, 568, 6)); // 14 below the main line
    // Buttons: 16 from the trailing edge, 32 from the bottom above the bar.
    EXPECT_EQ(layout.removeButton(), QRectF(556, 56, 28, 28));
    EXPECT_EQ(layout.primaryButton(), QRectF(516, 56, 28, 28));
    EXPECT_EQ(layout.shareButton(), QRectF(476, 56, 28, 28));
    EXPECT_TRUE(layout.warningLine().isEmpty());

    TorrentRowLayoutInput seeding = fullRow();
    seeding.hasProgressBar = false;
    seeding.hasWarningLine = true;
    // Without the bar the card is 16 + 64 + 4 + 18 + 16 = 118 high. The main line ends at 80, so
    // the warning line starts at 84, and the buttons sit 16 instead of 32 from the bottom.
    const TorrentRowLayout noBar = layoutOf(seeding);
    EXPECT_TRUE(noBar.progressTrack().isEmpty());
    EXPECT_EQ(noBar.warningLine(), QRectF(60, 84, 524, 18));
    EXPECT_EQ(noBar.removeButton().bottom(), noBar.card().bottom() - 16);
}

struct HitCase {
    const char* name;
    QPointF point;
    Element expected;
};

TEST(TorrentRowLayout, hitTesting)
{
    const TorrentRowLayout layout = layoutOf(fullRow());
    // The buttons cover x 476 to 504, 516 to 544 and 556 to 584, so 510 falls into a gap. A point
    // in a button's cut-off corner belongs to the card beneath it, while one in the card's own
    // corner hits nothing.
    const HitCase cases[] = {
        { "tile is the card", { 30, 30 }, Element::Card },
        { "name is the card", { 100, 28 }, Element::Card },
        { "share", { 490, 70 }, Element::ShareButton },
        { "primary", { 530, 70 }, Element::PrimaryButton },
        { "remove", { 570, 70 }, Element::RemoveButton },
        { "gap between buttons", { 510, 70 }, Element::Card },
        { "button face corner is outside its rounding", { 476.5, 56.5 }, Element::Card },
        { "play control", { 530, 28 }, Element::PlayControl },
        { "risk tag", { 225, 64 }, Element::RiskTag },
        { "status item", { 150, 64 }, Element::Card },
        { "progress bar", { 300, 97 }, Element::Card },
        { "card corner outside the rounding", { 1, 1 }, Element::None },
        { "left of the card", { -3, 50 }, Element::None },
        { "below the card", { 300, 117 }, Element::None },
    };
    for (const HitCase& c : cases)
        EXPECT_EQ(layout.hitTest(c.point), c.expected) << c.name;
}

TEST(TorrentRowLayout, hiddenControlsLetClicksThrough)
{
    // Not hovered, or several tasks selected: the buttons keep their place but
    // a click there is the row's.
    TorrentRowLayoutInput input = fullRow();
    input.buttonsInteractive = false;
    input.playControl = PlayControl::Placeholder;
    const TorrentRowLayout layout = layoutOf(input);
    EXPECT_EQ(layout.hitTest(layout.primaryButton().center()), Element::Card);
    EXPECT_EQ(layout.hitTest(layout.playControl().center()), Element::Card);
    EXPECT_EQ(layout.playControl(), QRectF(484, 16, 100, 24)); // the name keeps its width
    EXPECT_EQ(layout.name().width(), 416);

    input.hasRiskTag = false;
    input.playControl = PlayControl::None;
    const TorrentRowLayout bare = layoutOf(input);
    EXPECT_EQ(bare.hitTest({ 225, 64 }), Element::Card);
    // Without a control the name takes the whole column: 584 - 60 = 524.
    EXPECT_EQ(bare.name().width(), 524);
    EXPECT_TRUE(bare.rect(Element::PlayControl).isEmpty());
}

TEST(TorrentRowLayout, tagBeyondTheStatusLineIsClipped)
{
    TorrentRowLayoutInput input = fullRow();
    input.buttonsInteractive = false; // in so narrow a card the hovered buttons would lie over the tag
    input.statusItemWidths = { 60, 120 }; // tag at 256…274; the column ends at 264 - 16
    const TorrentRowLayout layout = layoutOf(input, 264);
    EXPECT_EQ(layout.riskTag().left(), 256);
    EXPECT_EQ(layout.statusLine().right(), 248);
    EXPECT_EQ(layout.hitTest({ 252, 64 }), Element::Card);
    // riskTag() keeps the tag's full rectangle even past the line's end, while rect() gives only
    // the part that can be hit, here none.
    EXPECT_TRUE(layout.rect(Element::RiskTag).isEmpty());

    input.statusItemWidths = { 60, 100 }; // tag at 236…254: its leading part shows
    const TorrentRowLayout partly = layoutOf(input, 264);
    EXPECT_EQ(partly.hitTest({ 240, 64 }), Element::RiskTag);
    EXPECT_EQ(partly.hitTest({ 250, 64 }), Element::Card);
    // Cut at 248, the tag keeps 248 - 236 = 12 of its 18.
    EXPECT_EQ(partly.rect(Element::RiskTag), QRectF(236, 55, 12, 18));

    // Shown buttons are drawn over the status line and win the click.
    input.buttonsInteractive = true;
    // The remove button covers x 220 to 248 in this card, so the point lies on both the button and
    // the visible part of the tag.
    EXPECT_EQ(layoutOf(input, 264).hitTest({ 240, 64 }), Element::RemoveButton);
}

TEST(TorrentRowLayout, elementRectsForTooltips)
{
    const TorrentRowLayout layout = layoutOf(fullRow());
    for (const Element element : { Element::ShareButton, Element::PrimaryButton, Element::RemoveButton,
             Element::PlayControl, Element::RiskTag }) {
        const QRectF rect = layout.rect(element);
        ASSERT_FALSE(rect.isEmpty());
        // The centre is tested because a corner of the rectangle can lie outside a rounded face.
        EXPECT_EQ(layout.hitTest(rect.center()), element);
    }
    EXPECT_TRUE(layout.rect(Element::None).isEmpty());
}

TEST(TorrentRowLayout, narrowCardNeverInvertsRects)
{
    // Plain subtraction would make the text column 40 - 16 - 60 = -36 wide, and the name narrower
    // still after the control's 100 and its gap.
    const TorrentRowLayout layout = layoutOf(fullRow(), 40);
    EXPECT_GE(layout.textColumn().width(), 0);
    EXPECT_GE(layout.name().width(), 0);
    EXPECT_GE(layout.progressTrack().width(), 0);
}

} // namespace
