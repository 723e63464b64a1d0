/*
 * Starts the application at login by keeping a desktop file in the user's autostart folder. The
 * file itself is the state: setEnabled() writes or removes it, and status() reads it back,
 * including switches another program may have set inside it. The stored setting is a copy that
 * syncStoredPreference() and setEnabled() bring into line with what status() finds. Writing goes
 * through DesktopEntry for escaping, and reading through the key lookup of MimeAppsList.
 */
#include "Shared/Platform/Desktop/LaunchAtLoginManager.h"

#include "Shared/Config/AppBrand.h"
#include "Shared/Config/AppRuntimeEnvironment.h"
#include "Shared/Config/InfoBundle.h"
#include "Shared/Config/UserDefaults.h"
#include "Shared/Logging/LogManager.h"
#include "Shared/Platform/Desktop/DesktopEntry.h"
#include "Shared/Platform/Desktop/MimeAppsList.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace vx {

namespace {
    QString boolText(bool value)
    {
        return value ? QStringLiteral("true") : QStringLiteral("false");
    }

    const QString kEntryGroup = QStringLiteral("Desktop Entry");
} // namespace

LaunchAtLoginManager::LaunchAtLoginManager(std::shared_ptr<UserDefaults> defaults, QString bundleIdentifier,
    QString displayName, QString executablePath, XdgPaths paths)
    : defaults_(std::move(defaults))
    , bundleIdentifier_(std::move(bundleIdentifier))
    , displayName_(std::move(displayName))
    , executablePath_(std::move(executablePath))
    , paths_(std::move(paths))
{
}

LaunchAtLoginManager& LaunchAtLoginManager::shared()
{
    // Built on the first call, which has to come after the QCoreApplication exists because the
    // executable path is taken from it.
    static LaunchAtLoginManager manager(AppRuntimeEnvironment::shared().userDefaults,
        InfoBundle::main().bundleIdentifier().value_or(QString()), AppBrand::displayName(),
        QCoreApplication::applicationFilePath(), XdgPaths::system());
    return manager;
}

QString LaunchAtLoginManager::autostartFilePath() const
{
    return paths_.configHome + QStringLiteral("/autostart/") + bundleIdentifier_ + QStringLiteral(".desktop");
}

LaunchAtLoginState LaunchAtLoginManager::status() const
{
    // A file that is missing or cannot be opened gives the default state; no error is reported
    // from here.
    QFile file(autostartFilePath());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QString text = QString::fromUtf8(file.readAll());
    const auto hidden = MimeAppsList::entry(text, kEntryGroup, QStringLiteral("Hidden"));
    const auto gnomeEnabled = MimeAppsList::entry(text, kEntryGroup, QStringLiteral("X-GNOME-Autostart-enabled"));
    // An entry counts as enabled unless a key says otherwise, so absent keys mean enabled.
    // "Hidden=true" switches it off even beside "X-GNOME-Autostart-enabled=true". The comparison
    // is exact: "True" is not "true".
    const bool enabled = hidden.value_or(QString()) != QLatin1String("true")
        && gnomeEnabled.value_or(QString()) != QLatin1String("false");
    return LaunchAtLoginState { enabled, false };
}

LaunchAtLoginState LaunchAtLoginManager::syncStoredPreference()
{
    const LaunchAtLoginState state = status();
    const QString key = QString::fromLatin1(settingKey);
    // The contains() test tells a setting never stored from one stored as false. Both read as
    // false, so without it a disabled state would not be written the first time.
    if (defaults_->contains(key) && defaults_->value(key).toBool() == state.enabled)
        return state;
    defaults_->setValue(key, state.enabled);
    LogManager::info(QStringLiteral("[App] Synced launch-at-login state enabled=") + boolText(state.enabled)
            + QStringLiteral(" requiresApproval=") + boolText(state.requiresApproval),
        LogCategory::App);
    return state;
}

QString LaunchAtLoginManager::autostartEntryText() const
{
    // Passed as a list so that each part is quoted by itself: "/opt/My App/run" gets quotes around
    // the path, and the argument stays separate.
    const QStringList command { executablePath_, QString::fromLatin1(autostartArgument) };
    return QStringLiteral("[Desktop Entry]\n"
                          "Type=Application\n"
                          "Name=")
        + DesktopEntry::escapeStringValue(displayName_) + QStringLiteral("\nExec=") + DesktopEntry::execValue(command)
        + QStringLiteral("\nTerminal=false\n"
                         "X-GNOME-Autostart-enabled=true\n");
}

LaunchAtLoginResult LaunchAtLoginManager::setEnabled(bool enabled)
{
    // Stays empty as long as nothing fails; both branches report through it, and it decides the
    // result below.
    QString failure;
    const QString path = autostartFilePath();
    if (enabled) {
        // The autostart folder may not exist yet. If it cannot be created, opening the file below
        // fails and supplies the error text.
        QDir().mkpath(QFileInfo(path).absolutePath());
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly)) {
            failure = file.errorString();
        } else {
            file.write(autostartEntryText().toUtf8());
            // QSaveFile writes to a temporary file and replaces the entry only here. An earlier
            // write error makes commit() fail too, and the previous entry then stays intact.
            if (!file.commit())
                failure = file.errorString();
        }
    } else if (QFileInfo::exists(path)) {
        // Reached only when there is an entry to delete; turning off without one counts as
        // success.
        QFile file(path);
        if (!file.remove())
            failure = file.errorString();
    }
    if (!failure.isEmpty()) {
        LogManager::error(
            QStringLiteral("[App] Failed to update launch-at-login state error=") + failure, LogCategory::App);
        // Returns before the setting is touched, so a failed change leaves the stored value as it
        // was.
        return LaunchAtLoginManagerError { failure };
    }

    // The stored and returned value comes from the file as it now stands, not from the request.
    const LaunchAtLoginState state = status();
    defaults_->setValue(QString::fromLatin1(settingKey), state.enabled);
    LogManager::info(QStringLiteral("[App] Updated launch-at-login state requested=") + boolText(enabled)
            + QStringLiteral(" enabled=") + boolText(state.enabled) + QStringLiteral(" requiresApproval=")
            + boolText(state.requiresApproval),
        LogCategory::App);
    return state;
}

} // namespace vx
