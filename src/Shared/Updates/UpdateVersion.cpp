/*
 * Reads an appcast item's version, ranks versions by marketing text and then build, and remembers
 * dismissed builds by environment.
 */
#include "Shared/Updates/UpdateVersion.h"

#include <QVariantMap>

namespace vx {

namespace {

    QString shortVersionKey()
    {
        return Appcast::updaterPrefix + QStringLiteral("shortVersionString");
    }

    std::optional<QString> textValue(const QVariant& value)
    {
        // Checks the type first because QVariant would convert a number to text; only a real
        // string counts.
        if (value.typeId() != QMetaType::QString)
            return std::nullopt;
        return value.toString();
    }

} // namespace

std::optional<DatabaseAppVersion> UpdateVersion::version(const AppcastItem& item)
{
    std::optional<QString> marketing;
    const QVariant enclosure = item.propertyDictionary.value(QStringLiteral("enclosure"));
    if (enclosure.typeId() == QMetaType::QVariantMap)
        marketing = textValue(enclosure.toMap().value(shortVersionKey()));
    // The item's own property is read only when the enclosure gave no string.
    if (!marketing)
        marketing = textValue(item.propertyDictionary.value(shortVersionKey()));
    if (!marketing || marketing->isEmpty())
        return std::nullopt;
    return DatabaseAppVersion { *marketing, item.versionString };
}

bool UpdateVersion::isOrderedBefore(const DatabaseAppVersion& a, const DatabaseAppVersion& b)
{
    const int marketing = compareVersionStrings(a.marketingVersion, b.marketingVersion);
    if (marketing != 0)
        return marketing < 0;
    return compareVersionStrings(a.build, b.build) < 0;
}

bool UpdateVersion::isNewer(const DatabaseAppVersion& candidate, const DatabaseAppVersion& running)
{
    // With 2.0 (200) running, 2.1 (201) is newer. 2.1 (200) fails on the build, and 1.9 (300)
    // fails on the order.
    return !running.build.isEmpty() && !candidate.build.isEmpty() && isOrderedBefore(running, candidate)
        && compareVersionStrings(candidate.build, running.build) > 0;
}

UpdateError UpdateVersion::notNewerError()
{
    return UpdateError::updater(UpdateError::NotNewer, notNewerErrorDescription());
}

void UpdateReminderSession::record(UpdateUserChoice choice, const QString& version, AppEnvironment environment)
{
    if (choice != UpdateUserChoice::Dismiss)
        return;
    // Creates the environment's set on first use; recording a build twice changes nothing.
    deferredVersions_[environment].insert(version);
}

bool UpdateReminderSession::isDeferred(const QString& version, AppEnvironment environment) const
{
    // A lookup with find() adds no empty entry for an environment without dismissals.
    const auto found = deferredVersions_.find(environment);
    return found != deferredVersions_.end() && found->second.contains(version);
}

} // namespace vx
