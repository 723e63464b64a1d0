#pragma once

#include <QDBusConnection>
#include <QList>
#include <QObject>
#include <QPair>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <memory>

namespace vx::test {

class TestSandbox;

// A stand-in for the desktop's file manager (org.freedesktop.FileManager1)
// that records every call it receives.
class FakeFileManager : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")
public:
    QList<QPair<QString, QStringList>> calls; // method name, URIs
    QStringList startupIds;

public Q_SLOTS:
    void ShowItems(const QStringList& uris, const QString& startupId);
    void ShowFolders(const QStringList& uris, const QString& startupId);
};

// A message bus of the test's own, started from a configuration in the
// sandbox: no service activation (nothing on this machine can be started by
// it) and no link to the user's session. Two connections are opened to it:
// one that offers services and one for the code under test. Shut down when
// destroyed.
class PrivateSessionBus {
public:
    // `name` keeps the connection names apart when suites hold several buses.
    explicit PrivateSessionBus(const TestSandbox& sandbox, const QString& name = QStringLiteral("vx-private-bus"));
    ~PrivateSessionBus();
    PrivateSessionBus(const PrivateSessionBus&) = delete;
    PrivateSessionBus& operator=(const PrivateSessionBus&) = delete;

    // Empty when dbus-daemon could not be started.
    const QString& address() const { return address_; }
    bool isConnected() const;
    QDBusConnection& serviceBus() { return *serviceBus_; }
    QDBusConnection& clientBus() { return *clientBus_; }

    // Puts `fileManager` on the bus under its well-known name; false when the bus refused.
    bool registerFileManager(FakeFileManager& fileManager);

private:
    QString serviceName_;
    QString clientName_;
    QProcess daemon_;
    QString address_;
    std::unique_ptr<QDBusConnection> serviceBus_;
    std::unique_ptr<QDBusConnection> clientBus_;
};

} // namespace vx::test
