/*
 * Checks the mapping from a torrent's state to its list colour. One test walks a table of states,
 * comparing both the asset name and the resolved colour; the other resolves the grey states in
 * light and dark and compares them.
 */
#include "Features/Torrents/Views/TaskList/TorrentStateColor.h"

#include <gtest/gtest.h>

using namespace vx;

namespace {

TEST(TorrentStateColor, oneNamedColourPerState)
{
    const std::pair<TorrentState, const char*> table[] = {
        { TorrentState::Downloading, "Palette-System-Blue" },
        { TorrentState::Checking, "Gray-40" },
        { TorrentState::Seeding, "Primary-400" },
        { TorrentState::Paused, "Gray-70" },
        { TorrentState::Completed, "Palette-System-Green" },
        { TorrentState::Unknown, "Gray-60" },
    };
    for (const auto& [state, name] : table) {
        EXPECT_EQ(assetName(statusColorResource(state)), name) << toString(state).toStdString();
        EXPECT_EQ(statusColor(state), assetColor(statusColorResource(state)));
    }
}

TEST(TorrentStateColor, theThreeGreysDifferInBothAppearances)
{
    // Two greys with different names could still resolve to one value in a single appearance, so
    // each pair is compared in both.
    for (const bool dark : { false, true }) {
        const QColor checking = colorValue(statusColorResource(TorrentState::Checking), dark);
        const QColor unknown = colorValue(statusColorResource(TorrentState::Unknown), dark);
        const QColor paused = colorValue(statusColorResource(TorrentState::Paused), dark);
        EXPECT_NE(checking, unknown);
        EXPECT_NE(checking, paused);
        EXPECT_NE(unknown, paused);
    }
}

} // namespace
