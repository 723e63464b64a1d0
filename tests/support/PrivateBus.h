#pragma once

#include <QDBusConnection>
#include <QProcess>
#include <QString>
#include <QStringList>

namespace vx::test {

// A D-Bus daemon of our own for one test, for fake desktop services to
// register on: the session configuration on a private address, stopped when
// the object goes away.
class PrivateBus {
public:
    PrivateBus()
    {
        daemon_.setProgram(QStringLiteral("dbus-daemon"));
        daemon_.setArguments({ QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--nopidfile"),
            QStringLiteral("--print-address=1") });
        daemon_.start();
        // Generous: on a loaded machine the daemon can take seconds to start.
        if (daemon_.waitForStarted(60'000) && daemon_.waitForReadyRead(60'000))
            address_ = QString::fromUtf8(daemon_.readLine()).trimmed();
    }
    ~PrivateBus()
    {
        for (const QString& name : names_)
            QDBusConnection::disconnectFromBus(name);
        daemon_.terminate();
        if (!daemon_.waitForFinished(30'000))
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
