/*
 * Runs a child to its end and turns its exit state and output into a ProbeResult. A child that
 * overruns the timeout fails the calling test, yet a result is still returned.
 */
#include "support/ProbeProcess.h"

#include <QJsonDocument>
#include <QProcess>

#include <gtest/gtest.h>
#include <sys/resource.h>

namespace vx::test {

ProbeResult runProbeProcess(const QString& program, const QStringList& arguments,
    const QProcessEnvironment& environment, int timeoutMs)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    // Runs in the child between fork and exec, so the test process keeps its own core limit.
    process.setChildProcessModifier([] {
        const rlimit none { 0, 0 };
        ::setrlimit(RLIMIT_CORE, &none);
    });
    process.start(program, arguments);
    EXPECT_TRUE(process.waitForFinished(timeoutMs)) << "probe did not finish: " << program.toStdString();
    ProbeResult result;
    result.crashed = process.exitStatus() == QProcess::CrashExit;
    result.exitCode = process.exitCode();
    result.standardError = process.readAllStandardError();
    result.output = QJsonDocument::fromJson(process.readAllStandardOutput()).object();
    return result;
}

} // namespace vx::test
