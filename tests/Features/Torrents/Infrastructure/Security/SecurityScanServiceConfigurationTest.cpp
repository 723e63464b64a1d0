/*
 * Checks how the scan service is set up from two sources: the base URL from an entry of the info
 * bundle, and the credential from two user settings. Both are trimmed, and blank values count as
 * missing. A URL that is present but not acceptable is dropped with one warning in the log,
 * whereas a missing one is dropped silently.
 */
#include "Features/Torrents/Infrastructure/Security/SecurityScanServiceConfiguration.h"

#include "SecurityTestSupport.h"
#include "Shared/Config/InfoBundle.h"
#include "Shared/Config/UserDefaults.h"
#include "support/TestSandbox.h"

#include <gtest/gtest.h>

namespace vx {
namespace {

    // The initializer is what matters: it registers the environment before the tests run, and
    // GoogleTest takes ownership of the object. The variable itself is not read.
    [[maybe_unused]] ::testing::Environment* const environment
        = ::testing::AddGlobalTestEnvironment(new test::SecurityTestEnvironment);

    TEST(SecurityScanServiceConfiguration, baseURLComesFromTheInfoEntryAndMustBeSafe)
    {
        struct Case {
            QVariant entry;
            std::optional<QString> baseURL;
            bool warns;
        };
        // The entry 42 is not a string and is treated like a missing entry, without a warning. An
        // address without a scheme is refused with one.
        const Case cases[] = {
            { QVariant(), std::nullopt, false },
            { QStringLiteral(""), std::nullopt, false },
            { QStringLiteral("  "), std::nullopt, false },
            { QStringLiteral(" https://scan.example/api "), QStringLiteral("https://scan.example/api"), false },
            { QStringLiteral("http://127.0.0.1:9000/api"), QStringLiteral("http://127.0.0.1:9000/api"), false },
            { QStringLiteral("http://scan.example/api"), std::nullopt, true },
            { QStringLiteral("scan.example/api"), std::nullopt, true },
            { 42, std::nullopt, false },
        };
        for (const Case& c : cases) {
            QVariantMap info;
            // An invalid QVariant stands for a bundle without the key, so nothing is inserted for
            // it.
            if (c.entry.isValid())
                info.insert(SecurityScanServiceConfiguration::baseURLInfoKey, c.entry);
            // The capture must exist before make() is called, since the warning is written there.
            test::LogCapture log;
            const auto configuration = SecurityScanServiceConfiguration::make(InfoBundle(info));
            EXPECT_EQ(configuration.baseURL.has_value(), c.baseURL.has_value()) << c.entry.toString().toStdString();
            // A mismatch in presence was only recorded above, so both sides are checked again
            // before they are dereferenced.
            if (c.baseURL && configuration.baseURL) {
                EXPECT_EQ(configuration.baseURL->toString(), *c.baseURL);
            }
            EXPECT_EQ(configuration.isServiceConfigured(), c.baseURL.has_value());
            EXPECT_EQ(log.linesContaining(QStringLiteral("Security scan service URL refused")).size(), c.warns ? 1 : 0)
                << c.entry.toString().toStdString();
        }
    }

    // Walks through the states in order: nothing stored, only a user, a blank proof, then both.
    // Only the last yields a credential, with " user-7 " trimmed to "user-7".
    TEST(SecurityScanServiceConfiguration, credentialNeedsBothSettings)
    {
        test::TestSandbox sandbox;
        UserDefaults defaults(sandbox.path(QStringLiteral("credential.ini")));
        EXPECT_EQ(SecurityScanServiceConfiguration::storedAuthorization(defaults), std::nullopt);

        defaults.setValue(SecurityScanServiceConfiguration::userIDKey, QStringLiteral(" user-7 "));
        EXPECT_EQ(SecurityScanServiceConfiguration::storedAuthorization(defaults), std::nullopt);
        defaults.setValue(SecurityScanServiceConfiguration::proofKey, QStringLiteral("   "));
        EXPECT_EQ(SecurityScanServiceConfiguration::storedAuthorization(defaults), std::nullopt);

        defaults.setValue(SecurityScanServiceConfiguration::proofKey, QStringLiteral("s3cret"));
        EXPECT_EQ(SecurityScanServiceConfiguration::storedAuthorization(defaults),
            (RemoteSecurityScanAuthorization { QStringLiteral("user-7"), QStringLiteral("s3cret") }));
    }

} // namespace
} // namespace vx
