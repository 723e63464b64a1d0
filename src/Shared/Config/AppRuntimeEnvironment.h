#pragma once

#include "Shared/Config/UserDefaults.h"

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace vx {

// Where every service keeps its files, which settings store it uses and which
// test and diagnostic switches are on. Computed once per process from the
// environment and never changed afterwards.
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

    static std::optional<QString> launchImportTorrentPath(const QStringList& arguments,
                                                          const QProcessEnvironment& environment);
    static QString testUserDefaultsSuiteName(const QString& name);
    static bool isRunningTests(const QProcessEnvironment& environment);
    static std::shared_ptr<UserDefaults> isolatedUserDefaults(const QProcessEnvironment& environment);
    static bool externalServicesDisabled(const QProcessEnvironment& environment);
};

} // namespace vx
