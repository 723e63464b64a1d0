#pragma once

#include <string_view>

namespace vx {

// A file rename handed to the engine must stay inside the torrent's save
// folder: a relative path with no ".." component and no leading "/". Anything
// else would let the caller (or a stored draft) write outside the folder the
// user chose.
bool isSafeFileRenameTarget(std::string_view target);

} // namespace vx
