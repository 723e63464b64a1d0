#include "Features/Sidebar/Application/SidebarActivityViewModel.h"
#include "support/TestSandbox.h"

#include <gtest/gtest.h>

// The first-use date is written once, and never for a user who was here before
// (a stored date of either kind, or a task database in either folder).
TEST(SidebarFirstUseDate, StoredOnlyForANewUser)
{
    const QDateTime now = QDateTime::fromMSecsSinceEpoch(1'750'000'000'000, Qt::UTC);
    const QDateTime earlier = now.addDays(-30);
    const QString firstUse = QString::fromLatin1(vx::SidebarActivityViewModel::firstUseDateKey);
    struct Case {
        const char* name;
        const char* storedKey; // none: nothing stored
        const char* storeFolder; // "CoreData", "Legacy" or none
        QDateTime expected; // invalid: no first-use date
    };
    const Case cases[] = {
        { "new user", nullptr, nullptr, now },
        { "first-use date stored", "sidebar.activity.firstUseDate", nullptr, earlier },
        { "first-launch date stored", "analytics.firstLaunchDate", nullptr, {} },
        { "task database in the current folder", nullptr, "CoreData", {} },
        { "task database in the legacy folder", nullptr, "Legacy", {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        vx::test::TestSandbox sandbox;
        vx::UserDefaults defaults(sandbox.path(QStringLiteral("settings.ini")));
        vx::AppRuntimeEnvironment environment;
        environment.coreDataDirectoryPath = sandbox.makeDir(QStringLiteral("CoreData"));
        environment.legacyCoreDataDirectoryPath = sandbox.makeDir(QStringLiteral("Legacy"));
        if (c.storedKey)
            defaults.setValue(QString::fromLatin1(c.storedKey), earlier);
        if (c.storeFolder)
            sandbox.writeFile(QString::fromLatin1(c.storeFolder) + QStringLiteral("/VendrelStore.sqlite"), "x");

        vx::SidebarActivityViewModel::recordFirstUseDateIfNeeded(defaults, environment, now);
        EXPECT_EQ(defaults.value(firstUse).toDateTime(), c.expected);
    }
}
