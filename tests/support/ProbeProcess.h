#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

namespace vx::test {

// What a probe child left behind: how it ended, its standard output read as a
// JSON object (empty when it was not JSON) and its standard error.
struct ProbeResult {
    bool crashed = false; // stopped by a signal (abort)
    int exitCode = 0;
    QJsonObject output;
    QByteArray standardError;
};

// Runs `program` with `arguments` under `environment` and waits up to
// `timeoutMs` for it. Core dumps are off: several tests expect the child to abort.
ProbeResult runProbeProcess(const QString& program, const QStringList& arguments,
    const QProcessEnvironment& environment, int timeoutMs = 60'000);

} // namespace vx::test
