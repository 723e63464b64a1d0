#pragma once

#include "Shared/Platform/Appearance/HelpLink.h"

namespace vx {

// Opens a help link in the default browser. False when the link has no address
// or the desktop refused to open it; callers log the outcome.
bool openHelpLink(HelpLink link);

} // namespace vx
