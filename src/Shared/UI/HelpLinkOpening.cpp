#include "Shared/UI/HelpLinkOpening.h"

#include <QDesktopServices>

namespace vx {

bool openHelpLink(HelpLink link)
{
    const std::optional<QUrl> url = link.url();
    if (!url)
        return false;
    return QDesktopServices::openUrl(*url);
}

} // namespace vx
