/*
 * Builds the crash-reporting settings from environment variables, with the bundle's Info entries
 * as the second source for the endpoint and the source of the version texts. load() gives up only
 * when neither source names an endpoint; after that an unusable value just leads to a default.
 * Flags, rates and time-outs share normalizedText(), so blank and placeholder values count as
 * absent in the same way.
 */
#include "Shared/CrashReporting/CrashReportingConfiguration.h"

#include <algorithm>
#include <cmath>

namespace vx {

namespace {

    // A variable that is set but blank comes out as nullopt, just like an unset one, so it can't
    // displace a default.
    std::optional<QString> variable(const QProcessEnvironment& environment, const QString& name)
    {
        if (!environment.contains(name))
            return std::nullopt;
        return CrashReportingConfiguration::normalizedText(environment.value(name));
    }

    std::optional<double> decimal(const std::optional<QString>& raw)
    {
        const auto text = CrashReportingConfiguration::normalizedText(raw);
        if (!text)
            return std::nullopt;
        bool ok = false;
        const double value = text->toDouble(&ok);
        // NaN would slip through the clamping in the callers, since its comparisons are false.
        // Infinity is let through for them to handle.
        if (!ok || std::isnan(value))
            return std::nullopt;
        return value;
    }

} // namespace

std::optional<QString> CrashReportingConfiguration::normalizedText(const std::optional<QString>& raw)
{
    if (!raw)
        return std::nullopt;
    const QString text = raw->trimmed();
    if (text.isEmpty())
        return std::nullopt;
    // Both ends have to match: "$(NAME)" counts as absent, while "$(NAME)/path" is kept as text.
    if ((text.startsWith(QLatin1String("$(")) && text.endsWith(QLatin1Char(')')))
        || (text.startsWith(QLatin1String("${")) && text.endsWith(QLatin1Char('}'))))
        return std::nullopt;
    return text;
}

bool CrashReportingConfiguration::flag(const std::optional<QString>& raw, bool fallback)
{
    const auto text = normalizedText(raw);
    if (!text)
        return fallback;
    const QString value = text->toLower();
    if (value == QLatin1String("1") || value == QLatin1String("true") || value == QLatin1String("yes")
        || value == QLatin1String("enabled"))
        return true;
    if (value == QLatin1String("0") || value == QLatin1String("false") || value == QLatin1String("no")
        || value == QLatin1String("disabled"))
        return false;
    // An unknown word such as "on" gives the fallback, not false.
    return fallback;
}

double CrashReportingConfiguration::rate(const std::optional<QString>& raw, double fallback)
{
    const auto value = decimal(raw);
    if (!value)
        return fallback;
    // 1.5 becomes 1 and -0.2 becomes 0; only unreadable text gives the fallback.
    return std::clamp(*value, 0.0, 1.0);
}

double CrashReportingConfiguration::hangTimeout(const std::optional<QString>& raw)
{
    const auto value = decimal(raw);
    // An infinite time-out is no time-out at all; it keeps the default.
    if (!value || std::isinf(*value))
        return 5.0;
    // "0" and "-3" both give 0.1 seconds.
    return std::max(*value, 0.1);
}

std::optional<CrashReportingConfiguration> CrashReportingConfiguration::load(
    const QProcessEnvironment& environment, const InfoBundle& bundle)
{
    auto dsn = variable(environment, CrashReportingVariables::dsn);
    // The Info entry is consulted only when the variable is unset, blank or a placeholder.
    if (!dsn)
        dsn = normalizedText(bundle.string(CrashReportingVariables::endpointInfoKey));
    if (!dsn)
        return std::nullopt;

    CrashReportingConfiguration configuration;
    configuration.dsn = *dsn;
    configuration.environment
        = variable(environment, CrashReportingVariables::environment).value_or(QStringLiteral("release"));
    const QString identifier = bundle.bundleIdentifier().value_or(QStringLiteral("com.vendrel.client-macOS"));
    const QString version = bundle.string(QStringLiteral("CFBundleShortVersionString")).value_or(QStringLiteral("0"));
    const QString build = bundle.string(QStringLiteral("CFBundleVersion")).value_or(QStringLiteral("0"));
    configuration.releaseName = identifier + QLatin1Char('@') + version + QLatin1Char('+') + build;
    configuration.dist = build;
    configuration.debugLoggingEnabled = flag(variable(environment, CrashReportingVariables::debug), false);
    configuration.tracesSampleRate = rate(variable(environment, CrashReportingVariables::tracesSampleRate), 0.05);
    configuration.profileSessionSampleRate
        = rate(variable(environment, CrashReportingVariables::profileSessionSampleRate), 0.0);
    configuration.appHangTimeoutInterval = hangTimeout(variable(environment, CrashReportingVariables::appHangTimeout));
    configuration.metricKitEnabled = flag(variable(environment, CrashReportingVariables::diagnosticReports), true);
    configuration.metricKitRawPayloadEnabled
        = flag(variable(environment, CrashReportingVariables::diagnosticRawPayload), false);
    return configuration;
}

} // namespace vx
