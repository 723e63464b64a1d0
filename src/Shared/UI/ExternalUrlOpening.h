#pragma once

#include <QUrl>

namespace vx {

// QDesktopServices::openUrl for every link or folder the application hands to
// the desktop: the program the desktop starts for it (xdg-open, a browser, a
// file manager) gets none of our descriptors but the standard three (see
// ChildProcessDescriptors.h). Main thread, as openUrl.
bool openExternalUrl(const QUrl& url);

} // namespace vx
