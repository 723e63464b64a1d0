/*
 * Runs a dbus-daemon on a socket in the sandbox and opens two named connections to the address it
 * prints. A fake file manager registered on the service connection records the calls that reach it
 * over the bus. Teardown lets go of the connections first and then stops the daemon.
 */
#include "support/PrivateSessionBus.h"

#include "support/TestSandbox.h"

#include <QFile>

namespace vx::test {

void FakeFileManager::ShowItems(const QStringList& uris, const QString& startupId)
{
    // `calls` and `startupIds` grow together, so the same index in both describes one call.
    calls.append({ QStringLiteral("ShowItems"), uris });
    startupIds.append(startupId);
}

void FakeFileManager::ShowFolders(const QStringList& uris, const QString& startupId)
{
    calls.append({ QStringLiteral("ShowFolders"), uris });
    startupIds.append(startupId);
}

PrivateSessionBus::PrivateSessionBus(const TestSandbox& sandbox, const QString& name)
    : serviceName_(name + QStringLiteral("-service"))
    , clientName_(name + QStringLiteral("-client"))
{
    const QString config = sandbox.writeFile(name + QStringLiteral(".conf"),
        QByteArrayLiteral("<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\" "
                          "\"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                          "<busconfig><type>session</type><listen>unix:path=")
            + QFile::encodeName(sandbox.path(name + QStringLiteral(".socket")))
            + QByteArrayLiteral("</listen><auth>EXTERNAL</auth><policy context=\"default\">"
                                "<allow send_destination=\"*\" eavesdrop=\"true\"/>"
                                "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n"));
    // With --nofork the daemon stays this QProcess's own child, which the destructor can then
    // terminate.
    daemon_.start(QStringLiteral("dbus-daemon"),
        { QStringLiteral("--config-file=") + config, QStringLiteral("--print-address=1"), QStringLiteral("--nofork") });
    if (daemon_.waitForStarted(10'000)) {
        // Waits for a whole line, as the address may arrive in pieces; a timeout or the daemon's
        // exit ends the loop.
        while (!daemon_.canReadLine() && daemon_.waitForReadyRead(10'000)) { }
        address_ = QString::fromUtf8(daemon_.readLine()).trimmed();
    }
    // Both connection objects are made even when the address is empty, so the accessors have
    // something to dereference; isConnected() tells whether they work.
    serviceBus_ = std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(address_, serviceName_));
    clientBus_ = std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(address_, clientName_));
}

PrivateSessionBus::~PrivateSessionBus()
{
    // Qt closes a named connection only when no QDBusConnection refers to it, so our copies go
    // before the names are dropped.
    serviceBus_.reset();
    clientBus_.reset();
    QDBusConnection::disconnectFromBus(serviceName_);
    QDBusConnection::disconnectFromBus(clientName_);
    if (daemon_.state() != QProcess::NotRunning) {
        daemon_.terminate();
        if (!daemon_.waitForFinished(5'000)) {
            daemon_.kill();
            daemon_.waitForFinished(5'000);
        }
    }
}

bool PrivateSessionBus::isConnected() const
{
    return !address_.isEmpty() && serviceBus_->isConnected() && clientBus_->isConnected();
}

bool PrivateSessionBus::registerFileManager(FakeFileManager& fileManager)
{
    // The object is exported before the name is claimed, so a client that sees the name also finds
    // the object; if the export fails, the name is not requested.
    return serviceBus_->registerObject(
               QStringLiteral("/org/freedesktop/FileManager1"), &fileManager, QDBusConnection::ExportAllSlots)
        && serviceBus_->registerService(QStringLiteral("org.freedesktop.FileManager1"));
}

} // namespace vx::test
