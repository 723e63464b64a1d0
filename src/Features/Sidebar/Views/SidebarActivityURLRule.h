#pragma once

#include <QUrl>

namespace vx {

// The one rule for the addresses an activity opens inside the application:
// https (any letter case), a non-empty host, no user name and no password.
bool isAllowedSidebarActivityURL(const QUrl& url);

} // namespace vx
