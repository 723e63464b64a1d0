#pragma once

#include "Shared/ABTest/TelemetryTestSupport.h"
#include "Shared/CrashReporting/CrashReportingManager.h"
#include "support/TestSandbox.h"

namespace vx::test {

// The Info entries of the crash-reporting suites: the pallix brand, version
// 3.1.0 build 412, no endpoint of its own.
inline InfoBundle crashTestBundle()
{
    return InfoBundle(QVariantMap {
        { "CFBundleIdentifier", "com.pallix.client-macOS" },
        { "CFBundleShortVersionString", "3.1.0" },
        { "CFBundleVersion", "412" },
        { "VXBrandID", "pallix" },
    });
}

// A manager environment that sends to `dsn` and keeps its files in `storeDirectory`,
// with the hang watchdog off unless a test turns it on.
inline CrashReportingEnvironment crashTestEnvironment(const QString& storeDirectory, const QString& dsn)
{
    CrashReportingEnvironment env;
    env.processEnvironment.insert(CrashReportingVariables::dsn, dsn);
    env.processEnvironment.insert(CrashReportingVariables::diagnosticReports, QStringLiteral("0"));
    env.bundle = crashTestBundle();
    env.disablesExternalServices = false;
    env.storeDirectory = storeDirectory;
    env.executableName = QStringLiteral("vendrel");
    return env;
}

} // namespace vx::test
