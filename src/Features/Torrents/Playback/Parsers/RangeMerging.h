#pragma once

#include <algorithm>

namespace vx {

// Orders ranges (anything with `start` and `end`) by start, then end.
template <class Ranges> void sortRanges(Ranges& ranges)
{
    std::sort(ranges.begin(), ranges.end(),
        [](const auto& a, const auto& b) { return a.start != b.start ? a.start < b.start : a.end < b.end; });
}

// Sorted ranges with overlapping or touching ones merged: a range that starts
// at or before the end of the one kept before it extends that one.
template <class Ranges> Ranges mergedSortedRanges(const Ranges& sorted)
{
    Ranges merged;
    merged.reserve(sorted.size());
    for (const auto& range : sorted) {
        if (!merged.empty() && range.start <= merged.back().end)
            merged.back().end = std::max(merged.back().end, range.end);
        else
            merged.push_back(range);
    }
    return merged;
}

// Both: the ranges as one ordered list without overlaps.
template <class Ranges> Ranges sortedAndMergedRanges(Ranges ranges)
{
    sortRanges(ranges);
    return mergedSortedRanges(ranges);
}

} // namespace vx
