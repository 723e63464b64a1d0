/*
 * Maps a task state to a named colour in one switch, which statusColor then resolves to a QColor
 * through assetColor.
 */
#include "Features/Torrents/Views/TaskList/TorrentStateColor.h"

namespace vx {

ColorResource statusColorResource(TorrentState state)
{
    switch (state) {
    case TorrentState::Downloading:
        return ColorResource::PaletteSystemBlue;
    case TorrentState::Checking:
        return ColorResource::Gray40;
    case TorrentState::Seeding:
        return ColorResource::Primary400;
    case TorrentState::Paused:
        return ColorResource::Gray70;
    case TorrentState::Completed:
        return ColorResource::PaletteSystemGreen;
    case TorrentState::Unknown:
        return ColorResource::Gray60;
    }
    // A value that matches no case above gets the same grey as Unknown.
    return ColorResource::Gray60;
}

QColor statusColor(TorrentState state)
{
    return assetColor(statusColorResource(state));
}

} // namespace vx
