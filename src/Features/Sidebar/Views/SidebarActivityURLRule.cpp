/*
 * Judges the parsed URL alone, without a network request; port, path and query play no part.
 */
#include "Features/Sidebar/Views/SidebarActivityURLRule.h"

namespace vx {

bool isAllowedSidebarActivityURL(const QUrl& url)
{
    return url.isValid() && url.scheme().compare(u"https", Qt::CaseInsensitive) == 0 && !url.host().isEmpty()
        && url.userName().isEmpty() && url.password().isEmpty();
}

} // namespace vx
