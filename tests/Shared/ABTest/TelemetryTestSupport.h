#pragma once

// Helpers shared by the telemetry suites (experiments, crash reporting,
// diagnostics): the loopback HTTP server and a capture of log lines.

#include "support/LogCapture.h"
#include "support/LoopbackHttpServer.h"
#include "support/QtPrinters.h"

#include <QByteArray>
#include <QDebug>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <mutex>
#include <ostream>
#include <vector>

namespace vx::test {

// Points the process's runtime environment at a private data root before
// anything reads it, so that services logging through LogManager write into a
// temporary folder, and lets debug lines through to the system-log half.
void useTelemetryTestEnvironment();

// A log capture that also lets debug lines through (see above).
class TelemetryLogCapture : public LogCapture {
public:
    TelemetryLogCapture() { useTelemetryTestEnvironment(); }
};

} // namespace vx::test
