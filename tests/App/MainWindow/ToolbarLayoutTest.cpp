/*
 * Checks the toolbar's size rules with two tables of plain numbers, without creating a widget.
 * toolbarLayout decides whether the menu titles are shown and how wide the search field gets, and
 * searchFieldWidth derives that field's preferred width from its placeholder.
 */
#include "App/ToolbarLayout.h"

#include <gtest/gtest.h>

namespace vx {
namespace {

    struct LayoutCase {
        const char* name;
        double width;
        bool expanded;
        ToolbarLayout expected;
    };

    // Titles 124 + 40 wide: the menus need 164 + 2 x 62 = 288, so with 84
    // reserved a collapsed search (40) fits from 412 on and a 200-wide field
    // from 572 on.
    TEST(ToolbarLayoutTest, TitlesAndFieldWidthFollowTheColumnWidth)
    {
        // Without titles the menus need only 2 x 62 = 124. At 400 the field gets 400 - 124 - 84 =
        // 192, at 288 exactly 80, and at 250 the remaining 42 is raised to 80. At 571 there is
        // room for 363, so the field keeps its 200.
        const LayoutCase cases[] = {
            { "unmeasured, collapsed", 0, false, { 200, true } },
            { "unmeasured, expanded", 0, true, { 200, true } },
            { "negative counts as unmeasured", -5, true, { 200, true } },
            { "collapsed, just fits", 412, false, { 200, true } },
            { "collapsed, one short", 411, false, { 200, false } },
            { "expanded, field fits with titles", 572, true, { 200, true } },
            { "expanded, one short: titles go, field shrinks", 571, true, { 200 - 0, false } },
            { "expanded, narrow: field shrinks", 400, true, { 192, false } },
            { "expanded, very narrow: never below 80", 250, true, { 80, false } },
            { "expanded, at the floor", 288, true, { 80, false } },
        };
        for (const LayoutCase& c : cases) {
            ToolbarLayoutInput input;
            input.contentWidth = c.width;
            input.menuTitleWidths = { 124, 40 };
            input.searchFieldWidth = 200;
            input.isSearchExpanded = c.expanded;
            const ToolbarLayout layout = toolbarLayout(input);
            EXPECT_EQ(layout.showsMenuTitles, c.expected.showsMenuTitles) << c.name;
            EXPECT_DOUBLE_EQ(layout.searchFieldWidth, c.expected.searchFieldWidth) << c.name;
        }
    }

    TEST(ToolbarLayoutTest, SearchFieldWidthIsThePlaceholderPlusChromeWithinItsBounds)
    {
        struct Case {
            double placeholder;
            double chrome;
            double expected;
        };
        // The sum is rounded up, then held between 80 and 360: 100.2 + 40 = 140.2 gives 141, 10 +
        // 20 = 30 gives 80, and 400 + 40 = 440 gives 360.
        const Case cases[] = {
            { 100.2, 40, 141 }, // rounded up
            { 10, 20, 80 }, // floor
            { 400, 40, 360 }, // ceiling
            { 100, -30, 100 }, // a negative chrome counts as none
        };
        for (const Case& c : cases)
            EXPECT_DOUBLE_EQ(searchFieldWidth(c.placeholder, c.chrome), c.expected) << c.placeholder;
    }

} // namespace
} // namespace vx
