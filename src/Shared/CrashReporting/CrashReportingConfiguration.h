#pragma once

#include "Shared/Config/InfoBundle.h"

#include <QProcessEnvironment>
#include <QString>

#include <optional>

namespace vx {

// The settings handed to the crash-reporting client at start, read from the
// process environment and the Info entries. There is a configuration exactly
// when an endpoint is configured.
//
// - dsn: VENDREL_CRASH_REPORTING_DSN, else the Info entry "VXCrashReportingEndpoint"; none: no configuration
// - environment: VENDREL_CRASH_REPORTING_ENVIRONMENT, default "release"
// - releaseName: <bundle id>@<CFBundleShortVersionString>+<CFBundleVersion>, missing parts
//   "com.vendrel.client-macOS", "0", "0"
// - dist: CFBundleVersion, default "0"
// - debugLoggingEnabled: VENDREL_CRASH_REPORTING_DEBUG (flag), default false
// - tracesSampleRate: VENDREL_CRASH_REPORTING_TRACES_SAMPLE_RATE (rate), default 0.05
// - profileSessionSampleRate: VENDREL_CRASH_REPORTING_PROFILE_SESSION_SAMPLE_RATE (rate), default 0
// - appHangTimeoutInterval: VENDREL_CRASH_REPORTING_APP_HANG_TIMEOUT (seconds, at least 0.1), default 5
// - metricKitEnabled: VENDREL_CRASH_REPORTING_DIAGNOSTIC_REPORTS (flag), default true
// - metricKitRawPayloadEnabled: VENDREL_CRASH_REPORTING_DIAGNOSTIC_RAW_PAYLOAD (flag), default false
//
// Every text is trimmed and counts as absent when empty or an unexpanded build
// placeholder ("$(...)", "${...}"). Flags: 1/true/yes/enabled and
// 0/false/no/disabled in any case. Rates are decimal numbers clamped to 0...1.
// Anything unreadable gives the default.
struct CrashReportingConfiguration {
    QString dsn;
    QString environment;
    QString releaseName;
    QString dist;
    bool debugLoggingEnabled = false;
    double tracesSampleRate = 0.05;
    double profileSessionSampleRate = 0;
    double appHangTimeoutInterval = 5;
    bool metricKitEnabled = true; // the platform's diagnostic reports (hang watchdog)
    bool metricKitRawPayloadEnabled = false;

    friend bool operator==(const CrashReportingConfiguration&, const CrashReportingConfiguration&) = default;

    static std::optional<CrashReportingConfiguration> load(
        const QProcessEnvironment& environment, const InfoBundle& bundle);

    static std::optional<QString> normalizedText(const std::optional<QString>& raw);
    static bool flag(const std::optional<QString>& raw, bool fallback);
    static double rate(const std::optional<QString>& raw, double fallback);
    static double hangTimeout(const std::optional<QString>& raw);
};

namespace CrashReportingVariables {
    inline const QString dsn = QStringLiteral("VENDREL_CRASH_REPORTING_DSN");
    inline const QString environment = QStringLiteral("VENDREL_CRASH_REPORTING_ENVIRONMENT");
    inline const QString debug = QStringLiteral("VENDREL_CRASH_REPORTING_DEBUG");
    inline const QString tracesSampleRate = QStringLiteral("VENDREL_CRASH_REPORTING_TRACES_SAMPLE_RATE");
    inline const QString profileSessionSampleRate
        = QStringLiteral("VENDREL_CRASH_REPORTING_PROFILE_SESSION_SAMPLE_RATE");
    inline const QString appHangTimeout = QStringLiteral("VENDREL_CRASH_REPORTING_APP_HANG_TIMEOUT");
    inline const QString diagnosticReports = QStringLiteral("VENDREL_CRASH_REPORTING_DIAGNOSTIC_REPORTS");
    inline const QString diagnosticRawPayload = QStringLiteral("VENDREL_CRASH_REPORTING_DIAGNOSTIC_RAW_PAYLOAD");
    inline const QString endpointInfoKey = QStringLiteral("VXCrashReportingEndpoint");
}

} // namespace vx
