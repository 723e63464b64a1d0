/*
 * Descriptors are marked before openUrl(), since a started program inherits them at launch.
 */
#include "Shared/UI/ExternalUrlOpening.h"

#include "Shared/Platform/Process/ChildProcessDescriptors.h"

#include <QDesktopServices>

namespace vx {

bool openExternalUrl(const QUrl& url)
{
    markDescriptorsCloseOnExec();
    return QDesktopServices::openUrl(url);
}

} // namespace vx
