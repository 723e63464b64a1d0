#pragma once

class QDropEvent;

namespace vx {

// Takes a drag or drop whose files are read where they lie (dropped torrent
// files and links) as a copy, or as a link when the source offers no copy;
// never as a move, after which a file manager deletes the dragged file. A
// drag that offers nothing but a move is refused. Works for the enter, move
// and drop events alike. True when the event was accepted.
bool acceptDropAsCopy(QDropEvent* event);

} // namespace vx
