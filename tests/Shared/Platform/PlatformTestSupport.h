#pragma once

// Shared by the platform and shared-UI test programs.

#include "Shared/Config/AppRuntimeEnvironment.h"
#include "Shared/Logging/LogManager.h"
#include "support/QtPrinters.h"

#include <QByteArray>
#include <QDBusConnection>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <ostream>

namespace vx::test {

// Gives the process a private data root (settings and logs) before anything
// asks for the runtime environment, so no test touches the user's own files.
struct PrivateDataRoot {
    QTemporaryDir dir { QDir::tempPath() + QStringLiteral("/vx-platform-XXXXXX") };
    PrivateDataRoot() { qputenv("VENDREL_TEST_DATA_ROOT", dir.path().toUtf8()); }
};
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

// A D-Bus daemon of our own for one test: the session configuration on a
// private address, stopped when the object goes away.
class PrivateBus {
public:
    PrivateBus()
    {
        daemon_.setProgram(QStringLiteral("dbus-daemon"));
        daemon_.setArguments({ QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--nopidfile"),
            QStringLiteral("--print-address=1") });
        daemon_.start();
        if (daemon_.waitForStarted(5000) && daemon_.waitForReadyRead(5000))
            address_ = QString::fromUtf8(daemon_.readLine()).trimmed();
    }
    ~PrivateBus()
    {
        for (const QString& name : names_)
            QDBusConnection::disconnectFromBus(name);
        daemon_.terminate();
        if (!daemon_.waitForFinished(3000))
            daemon_.kill();
    }
    QString address() const { return address_; }
    bool isRunning() const { return !address_.isEmpty(); }
    QDBusConnection connect(const QString& name)
    {
        names_.append(name);
        return QDBusConnection::connectToBus(address_, name);
    }

private:
    QProcess daemon_;
    QString address_;
    QStringList names_;
};

} // namespace vx::test
