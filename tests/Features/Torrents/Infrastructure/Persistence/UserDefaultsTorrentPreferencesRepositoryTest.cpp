/*
 * Checks that the seeding switch and the global rate limits are read from and written to a
 * settings file. Values are put into the settings store directly and read through the repository,
 * or the other way round, so both directions are tested against the raw keys. The file lives in a
 * sandbox made for the test.
 */
#include "Features/Torrents/Infrastructure/Persistence/UserDefaultsTorrentPreferencesRepository.h"
#include "Shared/Config/UserDefaults.h"

#include "support/TestSandbox.h"

#include <gtest/gtest.h>

using namespace vx;
using Preferences = UserDefaultsTorrentPreferencesRepository;

// The members depend on their order: the sandbox supplies the path for the store, and the store is
// handed to the repository. They are destroyed in reverse.
class PreferencesRepositoryTest : public ::testing::Test {
protected:
    test::TestSandbox sandbox;
    std::shared_ptr<UserDefaults> defaults = std::make_shared<UserDefaults>(sandbox.path(QStringLiteral("prefs.ini")));
    Preferences preferences { defaults };
};

TEST_F(PreferencesRepositoryTest, NothingStored)
{
    // With no keys present, seeding is on and both limits are 0.
    EXPECT_TRUE(preferences.seedAfterDownload());
    EXPECT_EQ(preferences.globalRateLimits(), (TorrentRateLimits { 0, 0 }));
}

TEST_F(PreferencesRepositoryTest, ReadsWhatTheSettingsStoreHolds)
{
    struct Case {
        const char* name;
        QVariant seed;
        QVariant download;
        bool expectedSeed;
        qint64 expectedDownload;
    };
    // Limits are forced into a usable range: -5 and "fast" become 0, the text "2048" is read as a
    // number, and 1.9 loses its fraction and becomes 1.
    const Case cases[] = {
        { "false", false, 100, false, 100 },
        { "true", true, 0, true, 0 },
        { "negative limit", true, -5, true, 0 },
        { "text limit", true, QStringLiteral("2048"), true, 2048 },
        { "not a number", true, QStringLiteral("fast"), true, 0 },
        { "fraction truncated", true, 1.9, true, 1 },
    };
    for (const Case& c : cases) {
        defaults->setValue(Preferences::seedAfterDownloadKey, c.seed);
        defaults->setValue(Preferences::globalDownloadRateLimitKey, c.download);
        // Writes pending changes to the file before the second store opens it.
        defaults->sync();
        // A second store on the same file: what was written reached the file.
        Preferences reread(std::make_shared<UserDefaults>(sandbox.path(QStringLiteral("prefs.ini"))));
        EXPECT_EQ(reread.seedAfterDownload(), c.expectedSeed) << c.name;
        EXPECT_EQ(reread.globalRateLimits().downloadBytesPerSecond, c.expectedDownload) << c.name;
    }
}

TEST_F(PreferencesRepositoryTest, WritesBothLimits)
{
    // The old 77 shows that a limit of 0 is really written: the key stays present and holds 0, so
    // it is neither skipped nor removed.
    defaults->setValue(Preferences::globalUploadRateLimitKey, 77);
    preferences.setGlobalRateLimits({ 512, 0 });
    EXPECT_EQ(defaults->value(Preferences::globalDownloadRateLimitKey).toLongLong(), 512);
    EXPECT_TRUE(defaults->contains(Preferences::globalUploadRateLimitKey));
    EXPECT_EQ(defaults->value(Preferences::globalUploadRateLimitKey).toLongLong(), 0);
    EXPECT_EQ(preferences.globalRateLimits(), (TorrentRateLimits { 512, 0 }));
    EXPECT_FALSE(defaults->contains(Preferences::seedAfterDownloadKey));
}
