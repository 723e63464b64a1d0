#pragma once

#include "Shared/Config/AppEnvironment.h"
#include "Shared/Persistence/DatabaseAppVersion.h"
#include "Shared/Updates/Appcast.h"
#include "Shared/Updates/SoftwareUpdater.h"
#include "Shared/Updates/UpdateError.h"

#include <QSet>
#include <QString>

#include <map>
#include <optional>

namespace vx {

// The version rules of updates, shared by the user driver, the updater
// delegate and the prepared update. A version is a DatabaseAppVersion: the
// marketing version (the short version string) and the build (the version
// string); both compare with compareVersionStrings().
struct UpdateVersion {
    // The marketing version from the enclosure's "vx:shortVersionString", else
    // the item's own; none when neither holds a non-empty text. The build is
    // the item's version string.
    static std::optional<DatabaseAppVersion> version(const AppcastItem& item);

    // Marketing versions first; only when they rank the same, the builds.
    static bool isOrderedBefore(const DatabaseAppVersion& a, const DatabaseAppVersion& b);

    // True when both builds are non-empty, `running` orders before `candidate`
    // and the candidate's build alone is higher too: a higher marketing version
    // over a build that is not higher is not newer.
    static bool isNewer(const DatabaseAppVersion& candidate, const DatabaseAppVersion& running);

    // The refusal to proceed with an update that is not newer (its text is
    // fixed, not translated).
    static UpdateError notNewerError();
    static QString notNewerErrorDescription()
    {
        return QStringLiteral("The update is not newer than the installed version.");
    }
};

// The builds the user dismissed in this run, per environment. Memory only:
// a dismissed build stays hidden from background checks in its environment
// until the application quits; nothing is ever removed.
class UpdateReminderSession {
public:
    // Remembers `version` when `choice` is Dismiss; any other choice changes nothing.
    void record(UpdateUserChoice choice, const QString& version, AppEnvironment environment);
    bool isDeferred(const QString& version, AppEnvironment environment) const;
    const std::map<AppEnvironment, QSet<QString>>& deferredVersions() const { return deferredVersions_; }

private:
    std::map<AppEnvironment, QSet<QString>> deferredVersions_;
};

} // namespace vx
