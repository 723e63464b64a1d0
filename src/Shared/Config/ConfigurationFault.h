#pragma once

#include "Shared/Config/InfoBundle.h"

#include <QString>

namespace vx {

// Stops the process at once because the build shipped a broken configuration
// (an Info entry that is missing or still holds a "$(" placeholder, a feed URL
// that is not https, a bundle identifier unfit for a folder name). Such a build
// must never get past start-up, so there is no error path to recover from: the
// reason goes to stderr and the process aborts. Nothing is logged first, because
// logging itself depends on the configuration being sound.
[[noreturn]] void stopOnConfigurationFault(const QString& reason);

// The Info entry `key` as given (untrimmed); an absent entry or one that is not
// a string stops the process, the message naming it "<label> \"<key>\"".
QString infoStringOrStop(const InfoBundle& bundle, const QString& key, const QString& label);

} // namespace vx
