#pragma once

// Shared by the platform and shared-UI test programs.

#include "Shared/Config/AppRuntimeEnvironment.h"
#include "Shared/Logging/LogManager.h"
#include "support/PrivateBus.h"
#include "support/PrivateDataRoot.h"
#include "support/QtPrinters.h"

#include <QByteArray>
#include <QDBusConnection>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <ostream>

namespace vx::test {

inline const PrivateDataRoot privateDataRoot;

// The log lines written through the shared logging service since it was made.
class LogCapture {
public:
    LogCapture()
    {
        LogConfig config;
        config.minimumLogLevel = LogLevel::Debug;
        config.disableDebugInRelease = false;
        LogManager::shared().configure(config);
        LogManager::shared().flush();
        start_ = LogManager::shared().exportText().size();
    }
    QString text() const
    {
        LogManager::shared().flush();
        return LogManager::shared().exportText().mid(start_);
    }
    bool contains(const QString& line) const { return text().contains(line); }
    int count(const QString& line) const { return int(text().count(line)); }

private:
    qsizetype start_ = 0;
};

} // namespace vx::test
