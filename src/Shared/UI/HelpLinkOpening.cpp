/*
 * Resolves the link first, so a missing URL never reaches the desktop.
 */
#include "Shared/UI/HelpLinkOpening.h"

#include "Shared/UI/ExternalUrlOpening.h"

namespace vx {

bool openHelpLink(HelpLink link)
{
    const std::optional<QUrl> url = link.url();
    if (!url)
        return false;
    return openExternalUrl(*url);
}

} // namespace vx
