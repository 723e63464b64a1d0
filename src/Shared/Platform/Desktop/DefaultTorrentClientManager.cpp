/*
 * Reports and changes whether this application handles torrent files and magnet links, using the
 * desktop's MIME associations as the source of truth. handlerState() compares the default
 * application of both types with our own desktop file name. syncStoredPreference() and
 * setEnabled() build on it and store what was read, not what was asked for, so the setting follows
 * changes made elsewhere. setEnabled() returns either the state or an error, which
 * localizedDescription() turns into text for the user.
 */
#include "Shared/Platform/Desktop/DefaultTorrentClientManager.h"

#include "Shared/Config/AppBrand.h"
#include "Shared/Config/AppRuntimeEnvironment.h"
#include "Shared/Config/InfoBundle.h"
#include "Shared/Config/UserDefaults.h"
#include "Shared/Logging/LogManager.h"
#include "Shared/Platform/Desktop/MimeAppsList.h"
#include "Shared/Platform/Localization/LocalizedText.h"

namespace vx {

namespace {
    QString boolText(bool value)
    {
        return value ? QStringLiteral("true") : QStringLiteral("false");
    }

    // A path as its owner knows it: the home folder as "~".
    QString homeAbbreviated(const QString& path, const QString& home)
    {
        // An empty home would match every absolute path and turn "/etc/x" into "~/etc/x".
        if (home.isEmpty() || home == u"/")
            return path;
        if (path == home)
            return QStringLiteral("~");
        // The slash belongs to the prefix so that only whole folder names match. With home
        // "/home/u", "/home/u/.config/a" becomes "~/.config/a", while "/home/u2/a" stays as it is.
        return path.startsWith(home + u'/') ? u'~' + path.mid(home.size()) : path;
    }

    QString stateText(const DefaultTorrentClientState& state)
    {
        return QStringLiteral("default=%1 torrent=%2 magnet=%3")
            .arg(boolText(state.isDefault), boolText(state.torrent), boolText(state.magnet));
    }
} // namespace

// The line with path and reason is put together for every kind but appended only to the two
// registration failures, the kinds for which setEnabled() fills those fields.
QString DefaultTorrentClientManagerError::localizedDescription() const
{
    using K = Kind;
    // What failed, in words, on a line of its own.
    const QString cause = u'\n'
        + localizedFormat(reading ? QStringLiteral("Couldn’t read %@: %@") : QStringLiteral("Couldn’t write %@: %@"),
            { path, reason });
    switch (kind) {
    case K::FailedToSetTorrentFileDefault:
        return localizedFormat(QStringLiteral("%@ could not become the default app for .torrent files."),
                   { AppBrand::displayName() })
            + cause;
    case K::FailedToSetMagnetDefault:
        return localizedFormat(
                   QStringLiteral("%@ could not become the default app for magnet links."), { AppBrand::displayName() })
            + cause;
    case K::MissingBundleIdentifier:
        return localizedText(QStringLiteral("The app bundle identifier is unavailable."));
    case K::ManualRemovalRequired:
        return localizedFormat(QStringLiteral("To remove %@ as the default, choose another app for .torrent files or "
                                              "magnet links in your file manager or in your desktop’s default "
                                              "applications settings."),
            { AppBrand::displayName() });
    }
    // Reached only if the kind is none of the enumerators.
    return {};
}

DefaultTorrentClientManager::DefaultTorrentClientManager(
    std::shared_ptr<UserDefaults> defaults, std::optional<QString> bundleIdentifier, XdgPaths paths)
    : defaults_(std::move(defaults))
    , bundleIdentifier_(std::move(bundleIdentifier))
    , paths_(std::move(paths))
{
}

DefaultTorrentClientManager& DefaultTorrentClientManager::shared()
{
    // Built on the first call, which fixes the settings object, identifier and folders for the
    // rest of the process.
    static DefaultTorrentClientManager manager(
        AppRuntimeEnvironment::shared().userDefaults, InfoBundle::main().bundleIdentifier(), XdgPaths::system());
    return manager;
}

DefaultTorrentClientState DefaultTorrentClientManager::handlerState() const
{
    DefaultTorrentClientState state;
    // Without an id of our own nothing can name us, even when no handler is known either.
    if (!bundleIdentifier_ || bundleIdentifier_->isEmpty())
        return state;
    const QString ourDesktopId = *bundleIdentifier_ + QStringLiteral(".desktop");
    // The whole file name has to match: the id "org.example.app" holds the role only if the lookup
    // returns exactly "org.example.app.desktop".
    state.torrent = MimeAppsList::defaultApplication(paths_, QString::fromLatin1(torrentMimeType)) == ourDesktopId;
    state.magnet = MimeAppsList::defaultApplication(paths_, QString::fromLatin1(magnetMimeType)) == ourDesktopId;
    state.isDefault = state.torrent && state.magnet;
    return state;
}

DefaultTorrentClientState DefaultTorrentClientManager::syncStoredPreference()
{
    const DefaultTorrentClientState state = handlerState();
    // Written on each call, even when the stored value is already the same.
    defaults_->setValue(QString::fromLatin1(settingKey), state.isDefault);
    LogManager::info(QStringLiteral("[App] Synced default torrent client state ") + stateText(state), LogCategory::App);
    return state;
}

DefaultTorrentClientResult DefaultTorrentClientManager::setEnabled(bool enabled)
{
    using Error = DefaultTorrentClientManagerError;
    if (!enabled) {
        // No association is changed on this path. If we hold torrent files but not magnet links,
        // isDefault is false, so false is stored and the state is returned as a success. If we
        // hold both, true is stored and the caller gets the error, which keeps the setting in line
        // with the desktop.
        const DefaultTorrentClientState state = handlerState();
        defaults_->setValue(QString::fromLatin1(settingKey), state.isDefault);
        if (!state.isDefault)
            return state;
        LogManager::info(QStringLiteral("[App] Default torrent client removal requires manual system reassignment"),
            LogCategory::App);
        return Error { Error::Kind::ManualRemovalRequired };
    }

    // Both associations are written as a desktop file name, which cannot be formed without an id,
    // so this check comes before the first write.
    if (!bundleIdentifier_ || bundleIdentifier_->isEmpty()) {
        LogManager::error(
            QStringLiteral("[App] Missing bundle identifier while setting default torrent client"), LogCategory::App);
        return Error { Error::Kind::MissingBundleIdentifier };
    }
    const QString desktopId = *bundleIdentifier_ + QStringLiteral(".desktop");

    // Each type is paired with the error that reports its failure. The types are registered in
    // this order and the first failure ends the loop: if magnet links fail, the torrent
    // association has already been written, and the stored setting is left untouched.
    const std::pair<const char*, Error::Kind> roles[] = {
        { torrentMimeType, Error::Kind::FailedToSetTorrentFileDefault },
        { magnetMimeType, Error::Kind::FailedToSetMagnetDefault },
    };
    for (const auto& [mimeType, kind] : roles) {
        // The call returns a value only on failure, carrying the status, path and reason used
        // below.
        const auto failure = MimeAppsList::setDefaultApplication(paths_, QString::fromLatin1(mimeType), desktopId);
        if (!failure)
            continue;
        const QString role = kind == Error::Kind::FailedToSetTorrentFileDefault ? QStringLiteral("torrent file")
                                                                                : QStringLiteral("magnet");
        LogManager::error(QStringLiteral("[App] Failed to set default ") + role + QStringLiteral(" handler status=")
                + QString::number(failure->status) + QStringLiteral(" path=") + failure->path
                + QStringLiteral(" reason=") + failure->reason,
            LogCategory::App);
        // The log above keeps the full path; the error carries the shortened one because it is
        // shown to the user.
        return Error { kind, failure->status, homeAbbreviated(failure->path, paths_.home), failure->reason,
            failure->reading };
    }

    // Read again instead of assuming success. The returned state can still have isDefault false
    // after both writes went through, if the lookup names another application.
    const DefaultTorrentClientState state = handlerState();
    defaults_->setValue(QString::fromLatin1(settingKey), state.isDefault);
    LogManager::info(
        QStringLiteral("[App] Updated default torrent client state ") + stateText(state), LogCategory::App);
    return state;
}

} // namespace vx
