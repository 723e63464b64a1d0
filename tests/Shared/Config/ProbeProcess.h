#pragma once

#include "support/ProbeProcess.h"

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QVariantMap>

namespace vx::test {

// A clean environment for a child: PATH and the test's TMPDIR only, with HOME
// inside `home` and no XDG_* or VENDREL_* variables.
QProcessEnvironment isolatedEnvironment(const QString& home);

// Runs the configuration probe with `arguments` under `environment` and waits
// for it (core dumps off: several tests expect it to abort).
ProbeResult runProbe(const QStringList& arguments, const QProcessEnvironment& environment);

// Writes Info entries to a JSON file for the probe's --info.
QString writeInfoFile(const QString& path, const QVariantMap& info);

} // namespace vx::test
