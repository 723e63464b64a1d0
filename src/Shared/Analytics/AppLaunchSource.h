#pragma once

#include "Shared/Config/UserDefaults.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

namespace vx {

// How the application was started or brought to the front; sent as
// "launch_source" of "app_launch" and "source" of "app_active_open".
enum class AppLaunchSource {
    OpenApplication, // "open_application": started by the user, no other mark
    ExternalOpen, // "external_open": started or activated to open files or links
    Reopen, // "reopen": launched again while running
    ForegroundKeyboard, // "foreground_keyboard": brought to the front right after keyboard input
    UserInteraction, // "user_interaction": a click or key press inside the application
    LoginItem, // "login_item": started by the autostart entry
    BackgroundRelaunch, // "background_relaunch": restored by the session manager or relaunched by the updater
    Unknown, // "unknown": nothing to classify
};

QString toString(AppLaunchSource source);
std::optional<AppLaunchSource> appLaunchSourceFromString(const QString& raw);

// The flag the launch-at-login service writes into the autostart entry's Exec line.
inline constexpr const char* kAutostartArgument = "--autostart";

// What the application shell knows about one launch or one forwarded launch.
struct LaunchRequest {
    QStringList openTargets; // files and links to open, from the command line or forwarded
    bool forwardedBySecondLaunch = false; // a second launch handed this over to the running instance
    bool autostart = false; // kAutostartArgument was given
    bool sessionRestored = false; // the session manager restarted us (QGuiApplication::isSessionRestored())

    // Splits command-line arguments (without the program name): kAutostartArgument
    // sets `autostart`; other arguments starting with "-" are options and ignored,
    // an option that takes a value (kLaunchImportTorrentArgument) consuming the next
    // argument, so the isolated-import file is not opened a second time; after
    // kEndOfOptionsArgument no argument is an option. Every other non-empty argument
    // is a file or link to open.
    static LaunchRequest fromArguments(
        const QStringList& arguments, bool forwardedBySecondLaunch, bool sessionRestored);
};

// The launch source of one launch (pure):
//   files or links to open            -> ExternalOpen
//   forwarded without anything to open -> Reopen
//   the autostart flag                 -> LoginItem
//   a session-restored start           -> BackgroundRelaunch
//   otherwise                          -> OpenApplication
AppLaunchSource classifyLaunch(const LaunchRequest& request);

// Combines the source kept since start-up (`first`), a second reading taken when
// launching finished (`fallback`) and whether the updater relaunched us:
// ExternalOpen always wins, then the updater relaunch (BackgroundRelaunch), then a
// fallback of LoginItem or BackgroundRelaunch, then `first` unless it is Unknown.
AppLaunchSource resolveLaunchSource(AppLaunchSource first, AppLaunchSource fallback, bool isUpdaterRelaunch);

// The updater stores the current date under this key right before it relaunches
// the application to install an update.
inline constexpr const char* kUpdaterRelaunchMarkerKey = "analytics.updaterRelaunchAt";

// True when the updater's marker holds a date at most 600 s old (and not in the
// future). A date marker is removed whatever its age; a value that is not a date
// is neither used nor removed.
bool consumeUpdaterRelaunchMarker(UserDefaults& defaults, const QDateTime& now = QDateTime::currentDateTimeUtc());

} // namespace vx
