#pragma once

#include "Shared/Config/InfoBundle.h"
#include "Shared/Config/UserDefaults.h"

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace vx {

// The launch option followed by the one ".torrent" file that a test run imports
// on its own at start (launchImportTorrentPath); the option takes that value.
inline constexpr const char* kLaunchImportTorrentArgument = "--vendrel-import-torrent";

// The argument after which every argument is a file or link, even one starting with "-".
inline constexpr const char* kEndOfOptionsArgument = "--";

// Where every service keeps its files, which settings store it uses and which
// test and diagnostic switches are on. Computed once per process from the
// environment and never changed afterwards; safe to read from any thread.
//
// Three modes, first match wins:
// - test data root: "VENDREL_TEST_DATA_ROOT" non-empty after trimming. The data
//   root is that folder; the settings suite is "VENDREL_TEST_USER_DEFAULTS_SUITE"
//   (trimmed, non-empty) or testUserDefaultsSuiteName(<root's last component>).
// - test host: isRunningTests() ("VENDREL_UI_TESTING" exactly "1"). The data root
//   is <temp>/VendrelQivTests/<pid>-<UUID>, the suite is named after that folder.
// - normal run: data root <XDG data>/<bundle id>, logs <XDG cache>/<bundle id>/Logs,
//   the legacy task-database folder is <XDG data> itself, settings are the
//   isolated suite or the standard store (see UserDefaults.h for the files).
// In both test modes the suite file lives in <data root>/Preferences, is emptied
// here, and all three switches are on. No folder is created here except the
// settings folder; the services that use a folder create it.
//
// A normal run whose bundle identifier is unfit for a folder name, or a suite
// that cannot be opened, stops the process (stopOnConfigurationFault).
struct AppRuntimeEnvironment {
    std::optional<QString> dataRootPath;
    QString coreDataDirectoryPath;
    std::optional<QString> legacyCoreDataDirectoryPath;
    QString taskLogDirectoryPath;
    QString logDirectoryPath;
    std::shared_ptr<UserDefaults> userDefaults;
    bool isTesting = false;
    bool disablesExternalServices = false;
    bool disablesTorrentSession = false;

    // The process-wide value, built on first use from the real process environment.
    static const AppRuntimeEnvironment& shared();

    // Builds the value for a given environment (the shared value uses the process's own).
    static AppRuntimeEnvironment make(const QProcessEnvironment& environment);
    // The same with the Info entries of a given bundle in place of the application's own.
    static AppRuntimeEnvironment make(const QProcessEnvironment& environment, const InfoBundle& bundle);

    // The data root that make() chooses, found without opening, creating or
    // emptying anything, so that a launch can ask before it touches any file;
    // none in the test-host mode, whose data root is new for every process.
    static std::optional<QString> dataRootPathBeforeStart(
        const QProcessEnvironment& environment, const InfoBundle& bundle);

    // The file named after the first kLaunchImportTorrentArgument when external
    // services are disabled: absolute, ".torrent" in any case, cleaned. An option
    // that stands after kEndOfOptionsArgument is a file name, not the option.
    static std::optional<QString> launchImportTorrentPath(
        const QStringList& arguments, const QProcessEnvironment& environment);
    static QString testUserDefaultsSuiteName(const QString& name);
    static bool isRunningTests(const QProcessEnvironment& environment);
    static std::shared_ptr<UserDefaults> isolatedUserDefaults(const QProcessEnvironment& environment);
    static std::shared_ptr<UserDefaults> isolatedUserDefaults(
        const QProcessEnvironment& environment, const InfoBundle& bundle);

    // <XDG config>/<bundle id>: the folder of the standard store and of named suites.
    static QString settingsDirectoryPath(const QString& bundleIdentifier);
    // None when the identifier can name one folder; else why it cannot.
    static std::optional<QString> bundleIdentifierFault(const std::optional<QString>& bundleIdentifier);
    static bool externalServicesDisabled(const QProcessEnvironment& environment);
};

} // namespace vx
