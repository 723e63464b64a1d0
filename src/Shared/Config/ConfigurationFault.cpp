/*
 * Ends the process with a message on stderr when the build's configuration is unusable, and reads
 * mandatory Info strings through that same exit.
 */
#include "Shared/Config/ConfigurationFault.h"

#include <cstdio>
#include <cstdlib>

namespace vx {

void stopOnConfigurationFault(const QString& reason)
{
    const QByteArray text = "fatal: build configuration fault: " + reason.toUtf8() + '\n';
    std::fwrite(text.constData(), 1, static_cast<size_t>(text.size()), stderr);
    // abort() need not flush open streams, so the message is pushed out first.
    std::fflush(stderr);
    std::abort();
}

QString infoStringOrStop(const InfoBundle& bundle, const QString& key, const QString& label)
{
    // Presence is tested apart from type so that the message says which of the two failed.
    if (!bundle.value(key).isValid())
        stopOnConfigurationFault(QStringLiteral("%1 \"%2\" is missing").arg(label, key));
    const auto value = bundle.string(key);
    if (!value)
        stopOnConfigurationFault(QStringLiteral("%1 \"%2\" is not a string").arg(label, key));
    return *value;
}

} // namespace vx
