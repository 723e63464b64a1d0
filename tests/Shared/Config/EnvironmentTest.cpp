/*
 * Checks how the service environment is chosen and which endpoints follow from it. Selection is
 * tested in this process with settings files in a sandbox and hand-built environments. Valid
 * endpoints are also made here, from a shared map of Info entries or from the linked resource.
 * Entries expected to stop the process are written to a JSON file and read by the child probe,
 * whose exit, stderr and JSON output are then inspected.
 */
#include "ProbeProcess.h"
#include "Shared/Config/AppEnvironment.h"
#include "support/TestSandbox.h"

#include <gtest/gtest.h>

using vx::AppEnvironment;
using vx::AppServiceEndpoints;
using vx::InfoBundle;

TEST(AppEnvironment, VariableWinsEvenWhenEmptyThenTheSetting)
{
    vx::test::TestSandbox sandbox;
    struct Case {
        const char* name;
        std::optional<QString> variable;
        QVariant setting;
        AppEnvironment expected;
    };
    // The variable decides as soon as it exists: even an empty one gives production over a staging
    // setting. Its text is trimmed and compared without case, so " Staging\n" selects staging, but
    // "stage" is no match and means production.
    const Case cases[] = {
        { "variable staging, odd case and blanks", QStringLiteral(" Staging\n"), {}, AppEnvironment::Staging },
        { "variable empty beats the setting", QStringLiteral(""), QStringLiteral("staging"),
            AppEnvironment::Production },
        { "variable production beats the setting", QStringLiteral("production"), QStringLiteral("staging"),
            AppEnvironment::Production },
        { "variable with another word", QStringLiteral("stage"), {}, AppEnvironment::Production },
        { "setting in capitals", std::nullopt, QStringLiteral("STAGING"), AppEnvironment::Staging },
        { "setting with another word", std::nullopt, QStringLiteral("dev"), AppEnvironment::Production },
        { "nothing at all", std::nullopt, {}, AppEnvironment::Production },
    };
    int n = 0;
    for (const Case& c : cases) {
        // Each case gets its own settings file, d1.ini, d2.ini and so on, so a value stored by one
        // case cannot reach the next.
        vx::UserDefaults defaults(sandbox.path(QStringLiteral("d%1.ini").arg(++n)));
        // An invalid QVariant means the key is left out altogether, which is not the same as
        // storing an empty value.
        if (c.setting.isValid())
            defaults.setValue(QStringLiteral("appEnvironment"), c.setting);
        // Starts empty rather than from the system environment, so a variable set on the machine
        // running the tests has no effect.
        QProcessEnvironment env;
        if (c.variable)
            env.insert(QStringLiteral("VENDREL_APP_ENVIRONMENT"), *c.variable);
        EXPECT_EQ(vx::currentAppEnvironment(defaults, env), c.expected) << c.name;
    }
}

TEST(AppEnvironment, RawValues)
{
    EXPECT_EQ(vx::toString(AppEnvironment::Production), QStringLiteral("production"));
    EXPECT_EQ(vx::appEnvironmentFromString(QStringLiteral("staging")), AppEnvironment::Staging);
    // The raw parser is case-sensitive, unlike currentAppEnvironment, which accepts odd case and
    // blanks around the word.
    EXPECT_EQ(vx::appEnvironmentFromString(QStringLiteral("Staging")), std::nullopt);
    QStringList modes;
    // One loop pins both the order of the modes and the round trip from each mode to its string
    // and back.
    for (auto m : vx::allAppAppearanceModes()) {
        modes << vx::toString(m);
        EXPECT_EQ(vx::appAppearanceModeFromString(vx::toString(m)), m);
    }
    EXPECT_EQ(modes.join(','), QStringLiteral("system_theme,light,dark"));
    EXPECT_EQ(vx::appAppearanceModeFromString(QStringLiteral("Dark")), std::nullopt);
    EXPECT_EQ(vx::displayNameKey(vx::AppAppearanceMode::SystemTheme), QStringLiteral("Follow System"));
}

namespace {
// Valid entries for both environments, with different hosts so that a mix-up shows. Tests that
// need a broken entry change a copy.
const QVariantMap kInfo {
    { "VXUpdateFeedURL", "https://updates.example/appcast.xml" },
    { "VXStagingFeedURL", "https://staging.example/appcast.xml" },
    { "VXABTestProductionHost", "abtest.example" },
    { "VXABTestStagingHost", "abtest-staging.example" },
};
} // namespace

TEST(AppServiceEndpoints, EachEnvironmentReadsItsOwnEntries)
{
    const InfoBundle bundle(kInfo);
    const auto production = AppServiceEndpoints::make(bundle, AppEnvironment::Production);
    EXPECT_EQ(production.updateFeedURL, QUrl(QStringLiteral("https://updates.example/appcast.xml")));
    // The experiment entries hold a bare host; the https scheme and the fetch path are added when
    // the endpoints are made.
    EXPECT_EQ(production.abTestContextFetchURL, QUrl(QStringLiteral("https://abtest.example/api/v1/context/fetch")));
    const auto staging = AppServiceEndpoints::make(bundle, AppEnvironment::Staging);
    EXPECT_EQ(staging.updateFeedURL, QUrl(QStringLiteral("https://staging.example/appcast.xml")));
    EXPECT_EQ(
        staging.abTestContextFetchURL, QUrl(QStringLiteral("https://abtest-staging.example/api/v1/context/fetch")));
    // Equality compares values: two separate makes from the same entries are equal.
    EXPECT_EQ(staging, AppServiceEndpoints::make(bundle, AppEnvironment::Staging));
    EXPECT_FALSE(staging == production);
}

TEST(AppServiceEndpoints, TheBuiltInfoResourceHasValidEndpoints)
{
    for (auto environment : vx::allAppEnvironments()) {
        // Reads the entries linked into this binary, so it checks the build's configuration and
        // not the sample map.
        const auto endpoints = AppServiceEndpoints::make(InfoBundle::main(), environment);
        EXPECT_EQ(endpoints.updateFeedURL.scheme(), QStringLiteral("https"));
        EXPECT_TRUE(endpoints.abTestContextFetchURL.host().endsWith(QStringLiteral(".example")));
    }
}

TEST(AppServiceEndpoints, ABrokenFeedEntryStopsTheProcess)
{
    vx::test::TestSandbox sandbox;
    const auto env = vx::test::isolatedEnvironment(sandbox.path(QStringLiteral("home")));
    struct Case {
        QVariant stagingFeed;
        const char* why;
    };
    const Case cases[] = {
        { QStringLiteral("http://staging.example/appcast.xml"), "not https" },
        { QStringLiteral("https:///appcast.xml"), "has no host" },
        { QStringLiteral("$(STAGING_FEED_URL)"), "not https" },
        { QStringLiteral("ht tp://bad url"), "not a URL" },
        { 5, "not a string" },
        { QVariant(), "missing" },
    };
    for (const Case& c : cases) {
        QVariantMap info = kInfo;
        // The valid sample entry is removed first; otherwise the case with an invalid QVariant
        // would still find it and would not test a missing entry.
        info.remove(QStringLiteral("VXStagingFeedURL"));
        if (c.stagingFeed.isValid())
            info.insert(QStringLiteral("VXStagingFeedURL"), c.stagingFeed);
        const QString file = vx::test::writeInfoFile(sandbox.path(QStringLiteral("info.json")), info);
        const auto staging = vx::test::runProbe({ "--info", file, "endpoints", "staging" }, env);
        EXPECT_TRUE(staging.crashed) << c.why;
        // Both the key and the reason must appear, so that a stop for some other cause does not
        // pass.
        EXPECT_TRUE(staging.standardError.contains("VXStagingFeedURL") && staging.standardError.contains(c.why))
            << staging.standardError.constData();
        // Production never reads the staging entry.
        const auto production = vx::test::runProbe({ "--info", file, "endpoints", "production" }, env);
        EXPECT_FALSE(production.crashed) << production.standardError.constData();
        EXPECT_EQ(production.output.value(QLatin1String("updateFeedURL")).toString(),
            QStringLiteral("https://updates.example/appcast.xml"));
    }
}

TEST(AppServiceEndpoints, AnUnexpandedExperimentHostStopsTheProcess)
{
    vx::test::TestSandbox sandbox;
    QVariantMap info = kInfo;
    // Only the production host is broken and production is requested, so the stop must come from
    // the entry that environment reads.
    info.insert(QStringLiteral("VXABTestProductionHost"), QStringLiteral("$(ABTEST_HOST)"));
    const QString file = vx::test::writeInfoFile(sandbox.path(QStringLiteral("info.json")), info);
    const auto r = vx::test::runProbe({ "--info", file, "endpoints", "production" },
        vx::test::isolatedEnvironment(sandbox.path(QStringLiteral("h"))));
    EXPECT_TRUE(r.crashed);
    EXPECT_TRUE(r.standardError.contains("VXABTestProductionHost")) << r.standardError.constData();
}
