#pragma once

#include <QList>

namespace vx {

// What the toolbar shows at a given width of the task column: whether the
// sort and filter menus carry their titles, and how wide the expanded search
// field is.
struct ToolbarLayout {
    double searchFieldWidth = 0;
    bool showsMenuTitles = true;
    friend bool operator==(const ToolbarLayout&, const ToolbarLayout&) = default;
};

struct ToolbarLayoutInput {
    double contentWidth = 0; // the measured task-column width; 0 until measured
    QList<double> menuTitleWidths; // text widths of the menu titles, in the measuring font
    double searchFieldWidth = 0; // from searchFieldWidth()
    bool isSearchExpanded = false;
};

// Each menu takes its title plus 62 of icon and padding; the add button and
// the toolbar's margins take 84. A collapsed search button needs 40, the
// expanded field its full width; an expanded field that does not fit with the
// titles hides them first and then shrinks, never below 80.
ToolbarLayout toolbarLayout(const ToolbarLayoutInput& input);

// The placeholder's width plus the field's own chrome, rounded up, kept within 80 ... 360.
double searchFieldWidth(double placeholderTextWidth, double chromeWidth);

namespace toolbar_metrics {
    inline constexpr double kPerMenu = 62;
    inline constexpr double kReserved = 84;
    inline constexpr double kCollapsedSearch = 40;
    inline constexpr double kMinimumSearchField = 80;
    inline constexpr double kMaximumSearchField = 360;
}

} // namespace vx
