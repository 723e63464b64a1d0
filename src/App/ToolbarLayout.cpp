/*
 * Plain arithmetic on measured text widths decides whether the menu titles fit and how far an
 * expanded search field shrinks.
 */
#include "App/ToolbarLayout.h"

#include <algorithm>
#include <cmath>

namespace vx {

ToolbarLayout toolbarLayout(const ToolbarLayoutInput& input)
{
    using namespace toolbar_metrics;
    const double fieldWidth = input.searchFieldWidth;
    // Negated so that NaN lands here too, not only zero.
    if (!(input.contentWidth > 0))
        return { fieldWidth, true };

    const double menus = double(input.menuTitleWidths.size());
    double titles = 0;
    for (double width : input.menuTitleWidths)
        titles += width;
    const double needed = titles + kPerMenu * menus;
    const double available = input.contentWidth - kReserved;
    const double minimum = input.isSearchExpanded ? fieldWidth : kCollapsedSearch;
    const bool fits = available - needed >= minimum;

    if (!input.isSearchExpanded || fits)
        return { fieldWidth, fits };
    // With two menus and a content width of 300, 216 is available, so a field of 200 shrinks to
    // 216 - 124 = 92.
    return { std::min(fieldWidth, std::max(kMinimumSearchField, available - kPerMenu * menus)), false };
}

double searchFieldWidth(double placeholderTextWidth, double chromeWidth)
{
    using namespace toolbar_metrics;
    const double raw = std::ceil(placeholderTextWidth + std::max(0.0, chromeWidth));
    // NaN would pass through std::clamp unchanged.
    if (!std::isfinite(raw))
        return kMinimumSearchField;
    return std::clamp(raw, kMinimumSearchField, kMaximumSearchField);
}

} // namespace vx
