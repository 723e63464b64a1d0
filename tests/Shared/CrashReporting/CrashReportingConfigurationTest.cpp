/*
 * Checks how environment variables and bundle entries become a crash reporting configuration, how
 * that configuration becomes client options, and which network records the filters keep. Most
 * configuration cases go through a helper that builds a process environment from name and value
 * pairs and unwraps the result, so a case states only what departs from the defaults. The options
 * test starts from the same defaults, changes the sample rates by hand and passes them to a
 * manager. The filter tests need neither and work on plain URLs, breadcrumbs and spans.
 */
#include "Shared/CrashReporting/CrashReportingConfiguration.h"
#include "Shared/CrashReporting/CrashReportingManager.h"
#include "Shared/CrashReporting/CrashReportingNetworkFilters.h"

#include "Shared/ABTest/TelemetryTestSupport.h"

#include <gtest/gtest.h>

using namespace vx;
namespace Vars = CrashReportingVariables;

namespace {

// The default bundle for load(). Its endpoint is padded with spaces, so the defaults test also
// proves that the value is trimmed.
const InfoBundle kBundle(QVariantMap {
    { "CFBundleIdentifier", "com.pallix.client-macOS" },
    { "CFBundleShortVersionString", "3.1.0" },
    { "CFBundleVersion", "412" },
    { "VXBrandID", "pallix" },
    { "VXCrashReportingEndpoint", "  https://crash.pallix.example/api/7  " },
});

// Starts from an empty QProcessEnvironment, not the system one, so variables set on the machine
// that runs the tests cannot change a result. A name given twice keeps its last value.
QProcessEnvironment environment(const QList<std::pair<QString, QString>>& variables)
{
    QProcessEnvironment env;
    for (const auto& [name, value] : variables)
        env.insert(name, value);
    return env;
}

// For cases that must yield a configuration. If none comes back, the test is marked as failed but
// goes on with a default-constructed one, since reading through an empty optional would be
// undefined. Cases that expect no configuration call CrashReportingConfiguration::load directly.
CrashReportingConfiguration load(
    const QList<std::pair<QString, QString>>& variables, const InfoBundle& bundle = kBundle)
{
    const auto configuration = CrashReportingConfiguration::load(environment(variables), bundle);
    EXPECT_TRUE(configuration);
    return configuration.value_or(CrashReportingConfiguration {});
}

} // namespace

TEST(CrashReportingConfiguration, DefaultsWithOnlyTheInfoEndpoint)
{
    const CrashReportingConfiguration c = load({});
    EXPECT_EQ(c.dsn, "https://crash.pallix.example/api/7");
    EXPECT_EQ(c.environment, "release");
    // The release name is put together as identifier@version+build, and dist repeats the build
    // part.
    EXPECT_EQ(c.releaseName, "com.pallix.client-macOS@3.1.0+412");
    EXPECT_EQ(c.dist, "412");
    EXPECT_FALSE(c.debugLoggingEnabled);
    EXPECT_DOUBLE_EQ(c.tracesSampleRate, 0.05);
    EXPECT_DOUBLE_EQ(c.profileSessionSampleRate, 0);
    EXPECT_DOUBLE_EQ(c.appHangTimeoutInterval, 5);
    // Diagnostic reports are on unless switched off, whereas debug logging and the raw payload
    // have to be switched on.
    EXPECT_TRUE(c.metricKitEnabled);
    EXPECT_FALSE(c.metricKitRawPayloadEnabled);
}

TEST(CrashReportingConfiguration, EndpointFromVariableThenInfoThenNothing)
{
    // A usable variable wins over the bundle entry and is trimmed in the same way.
    EXPECT_EQ(load({ { Vars::dsn, " http://127.0.0.1:9/c " } }).dsn, "http://127.0.0.1:9/c");
    // Blank text and unexpanded $(...) or ${...} placeholders count as not set, even with spaces
    // around them, so the bundle's endpoint is used.
    for (const QString& unusable : { QString("   "), QString("$(CRASH_DSN)"), QString(" ${CRASH_DSN} "), QString() })
        EXPECT_EQ(load({ { Vars::dsn, unusable } }).dsn, "https://crash.pallix.example/api/7")
            << unusable.toStdString();

    // The variable holds a placeholder in each round, so the outcome rests on the bundle entry
    // alone. The invalid QVariant removes the key, and 42 tries a value that is not a string.
    for (const QVariant& info : { QVariant(), QVariant(""), QVariant("$(X)"), QVariant("${X}"), QVariant(42) }) {
        QVariantMap entries = kBundle.info();
        if (info.isValid())
            entries.insert(Vars::endpointInfoKey, info);
        else
            entries.remove(Vars::endpointInfoKey);
        // With no endpoint from either source there is no configuration at all, rather than one
        // with an empty dsn.
        EXPECT_FALSE(CrashReportingConfiguration::load(environment({ { Vars::dsn, "${DSN}" } }), InfoBundle(entries)))
            << info.toString().toStdString();
    }
}

TEST(CrashReportingConfiguration, ValueRulesTable)
{
    // Each row sets one variable and checks one field. Numbers out of range are clamped: a traces
    // rate of 1.5 becomes 1 and -2 becomes 0, and a hang timeout of 0.01 rises to 0.1. Text that
    // is not wholly a finite number, such as "0.5x", "nan" or "inf", gives the default instead.
    // Switches ignore case, and a word that a switch does not know leaves its default: "off" does
    // not turn diagnostic reports off, while "0" and "DISABLED" do.
    const struct {
        QString variable;
        QString value;
        std::function<void(const CrashReportingConfiguration&)> check;
    } cases[] = {
        { Vars::environment, " staging ", [](auto& c) { EXPECT_EQ(c.environment, "staging"); } },
        { Vars::environment, "$(ENV)", [](auto& c) { EXPECT_EQ(c.environment, "release"); } },
        { Vars::debug, "EnAbLeD", [](auto& c) { EXPECT_TRUE(c.debugLoggingEnabled); } },
        { Vars::debug, " yes", [](auto& c) { EXPECT_TRUE(c.debugLoggingEnabled); } },
        { Vars::debug, "off", [](auto& c) { EXPECT_FALSE(c.debugLoggingEnabled); } },
        { Vars::diagnosticReports, "DISABLED", [](auto& c) { EXPECT_FALSE(c.metricKitEnabled); } },
        { Vars::diagnosticReports, "0", [](auto& c) { EXPECT_FALSE(c.metricKitEnabled); } },
        { Vars::diagnosticReports, "off", [](auto& c) { EXPECT_TRUE(c.metricKitEnabled); } },
        { Vars::diagnosticReports, "", [](auto& c) { EXPECT_TRUE(c.metricKitEnabled); } },
        { Vars::diagnosticRawPayload, "TRUE", [](auto& c) { EXPECT_TRUE(c.metricKitRawPayloadEnabled); } },
        { Vars::tracesSampleRate, "1.5", [](auto& c) { EXPECT_DOUBLE_EQ(c.tracesSampleRate, 1); } },
        { Vars::tracesSampleRate, "-2", [](auto& c) { EXPECT_DOUBLE_EQ(c.tracesSampleRate, 0); } },
        { Vars::tracesSampleRate, "0.25", [](auto& c) { EXPECT_DOUBLE_EQ(c.tracesSampleRate, 0.25); } },
        { Vars::tracesSampleRate, "lots", [](auto& c) { EXPECT_DOUBLE_EQ(c.tracesSampleRate, 0.05); } },
        { Vars::tracesSampleRate, "0.5x", [](auto& c) { EXPECT_DOUBLE_EQ(c.tracesSampleRate, 0.05); } },
        { Vars::tracesSampleRate, "nan", [](auto& c) { EXPECT_DOUBLE_EQ(c.tracesSampleRate, 0.05); } },
        { Vars::profileSessionSampleRate, "0.3", [](auto& c) { EXPECT_DOUBLE_EQ(c.profileSessionSampleRate, 0.3); } },
        { Vars::appHangTimeout, "0.01", [](auto& c) { EXPECT_DOUBLE_EQ(c.appHangTimeoutInterval, 0.1); } },
        { Vars::appHangTimeout, "30", [](auto& c) { EXPECT_DOUBLE_EQ(c.appHangTimeoutInterval, 30); } },
        { Vars::appHangTimeout, "-4", [](auto& c) { EXPECT_DOUBLE_EQ(c.appHangTimeoutInterval, 0.1); } },
        { Vars::appHangTimeout, "soon", [](auto& c) { EXPECT_DOUBLE_EQ(c.appHangTimeoutInterval, 5); } },
        { Vars::appHangTimeout, "inf", [](auto& c) { EXPECT_DOUBLE_EQ(c.appHangTimeoutInterval, 5); } },
    };
    for (const auto& c : cases) {
        // Adds the variable and value to a failure message, because the checks sit in lambdas
        // whose own lines do not show which row was loaded.
        SCOPED_TRACE(QString(c.variable + "=" + c.value).toStdString());
        c.check(load({ { c.variable, c.value } }));
    }
}

TEST(CrashReportingConfiguration, MissingVersionAndBuildReadAsZero)
{
    // The short version is absent and the build is a number instead of a string; both read as "0",
    // hence the "@0+0" ending.
    InfoBundle bare(QVariantMap {
        { "CFBundleIdentifier", "com.vendrel.client-macOS" }, { "CFBundleVersion", 12 } /* not a string */ });
    const CrashReportingConfiguration c = load({ { Vars::dsn, "https://x.vendrel.example" } }, bare);
    EXPECT_EQ(c.releaseName, "com.vendrel.client-macOS@0+0");
    EXPECT_EQ(c.dist, "0");
}

TEST(CrashReportingOptions, TracingAndProfilingOnlyWithPositiveRates)
{
    test::useTelemetryTestEnvironment();
    CrashReportingEnvironment env;
    env.bundle = kBundle;
    CrashReportingManager manager(env);

    CrashReportingConfiguration c = load({});
    c.tracesSampleRate = 0;
    c.profileSessionSampleRate = 0.5;
    auto options = manager.clientOptions(c);
    // A rate of zero leaves the option unset instead of storing 0. Profiling depends on tracing,
    // so its rate of 0.5 is dropped here as well.
    EXPECT_FALSE(options.tracesSampleRate);
    EXPECT_FALSE(options.profileSessionSampleRate);

    c.tracesSampleRate = 0.2;
    c.profileSessionSampleRate = 0;
    options = manager.clientOptions(c);
    EXPECT_EQ(options.tracesSampleRate, 0.2);
    EXPECT_FALSE(options.profileSessionSampleRate);

    c.profileSessionSampleRate = 0.5;
    options = manager.clientOptions(c);
    // 0.5 has an exact float form, so plain equality is reliable here.
    EXPECT_EQ(options.profileSessionSampleRate, 0.5f);
    EXPECT_TRUE(options.profileLifecycleFollowsTraces);
    EXPECT_FALSE(options.enableAppHangTracking);
    EXPECT_TRUE(options.sendDefaultPii);
    EXPECT_EQ(manager.appHangFingerprint(), "pallix-app-hang");
}

TEST(CrashReportingNetworkFilters, OwnServicePatternIsAnchoredAndBounded)
{
    // A match needs http or https in any case at the very start, then an own domain or a subdomain
    // of it, and optionally a numeric port. After that the URL must end or go on with a path,
    // query or fragment. The rejected rows include an own domain followed by further labels, one
    // with letters joined to its front without a dot, a port that is not a number, and text before
    // the scheme.
    const QRegularExpression pattern = CrashReportingNetworkFilters::ownServicePattern();
    const struct {
        const char* url;
        bool matches;
    } cases[] = {
        { "https://vendrel.example", true },
        { "HTTPS://API.Vendrel.Example/v1?x=1", true },
        { "http://a.b-c.pallix.example:8443/", true },
        { "https://cdn.qiv-services.example#frag", true },
        { "https://vendrel.example.evil.test/", false },
        { "https://evilvendrel.example/", false },
        { "https://tracker.opentracker.test/announce", false },
        { "ftp://vendrel.example/", false },
        { "see https://vendrel.example/", false },
        { "https://vendrel.example:port/", false },
    };
    for (const auto& c : cases)
        EXPECT_EQ(pattern.match(QString::fromLatin1(c.url)).hasMatch(), c.matches) << c.url;
}

TEST(CrashReportingNetworkFilters, HttpBreadcrumbsAndSpansOnlyForOwnServices)
{
    // The type is optional because a breadcrumb without one is a case of its own below.
    const auto crumb = [](std::optional<QString> type, QVariantMap data) {
        CrashBreadcrumb b;
        b.type = std::move(type);
        b.data = std::move(data);
        return b;
    };
    const QString http = "http";
    using CrashReportingNetworkFilters::filterBreadcrumb;
    EXPECT_TRUE(filterBreadcrumb(crumb(http, { { "url", "https://abtest.vendrel.example/api" } })));
    EXPECT_TRUE(filterBreadcrumb(crumb(http, { { "url", "https://PALLIX.example" } })));
    EXPECT_FALSE(filterBreadcrumb(crumb(http, { { "url", "http://tracker.example.org:6969/announce" } })));
    EXPECT_FALSE(filterBreadcrumb(crumb(http, { { "url", "https://notvendrel.example/" } })));
    // An http breadcrumb must prove that it concerns an own service. A url that is a number,
    // cannot be parsed or is missing proves nothing, so the breadcrumb is dropped.
    EXPECT_FALSE(filterBreadcrumb(crumb(http, { { "url", 42 } })));
    EXPECT_FALSE(filterBreadcrumb(crumb(http, { { "url", "::not a url::" } })));
    EXPECT_FALSE(filterBreadcrumb(crumb(http, { { "method", "GET" } })));
    EXPECT_FALSE(filterBreadcrumb(crumb(http, {})));
    // Only the exact type "http" is filtered. Another type, no type, or "HTTP" in capitals passes,
    // and a foreign url does not change that.
    EXPECT_TRUE(filterBreadcrumb(crumb("default", { { "url", "http://tracker.example.org/" } })));
    EXPECT_TRUE(filterBreadcrumb(crumb(std::nullopt, {})));
    EXPECT_TRUE(filterBreadcrumb(crumb("HTTP", { { "url", "http://tracker.example.org/" } })));

    using CrashReportingNetworkFilters::filterSpan;
    // Spans follow the same rule, keyed on the operation "http.client": a foreign or missing url
    // drops the span, while a "db.query" span is kept despite its foreign url.
    EXPECT_TRUE(filterSpan({ "http.client", { { "url", "https://ping.vendrel.example/x" } } }));
    EXPECT_FALSE(filterSpan({ "http.client", { { "url", "https://peer.example.net/" } } }));
    EXPECT_FALSE(filterSpan({ "http.client", {} }));
    EXPECT_TRUE(filterSpan({ "db.query", { { "url", "https://peer.example.net/" } } }));
}
