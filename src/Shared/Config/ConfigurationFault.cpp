#include "Shared/Config/ConfigurationFault.h"

#include <cstdio>
#include <cstdlib>

namespace vx {

void stopOnConfigurationFault(const QString& reason)
{
    const QByteArray text = "fatal: build configuration fault: " + reason.toUtf8() + '\n';
    std::fwrite(text.constData(), 1, static_cast<size_t>(text.size()), stderr);
    std::fflush(stderr);
    std::abort();
}

} // namespace vx
