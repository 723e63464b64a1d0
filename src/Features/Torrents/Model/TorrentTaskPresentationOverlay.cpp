/*
 * Builds the overlay on the first call, thread-safely, and returns that same instance afterwards.
 */
#include "Features/Torrents/Model/TorrentTaskPresentationOverlay.h"

namespace vx {

const TorrentTaskPresentationOverlay& TorrentTaskPresentationOverlay::empty()
{
    static const TorrentTaskPresentationOverlay overlay;
    return overlay;
}

} // namespace vx
