/*
 * Has openssl write a key and a certificate into a temporary folder, then reads both into memory
 * before the folder is removed on return. A step that fails gives back a default-constructed
 * identity.
 */
#include "support/TestCertificate.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

namespace vx::test {

LoopbackHttpServer::TlsIdentity makeLoopbackTlsIdentity()
{
    QTemporaryDir dir;
    if (!dir.isValid())
        return LoopbackHttpServer::TlsIdentity();
    const QString keyPath = dir.filePath(QStringLiteral("key.pem"));
    const QString certificatePath = dir.filePath(QStringLiteral("certificate.pem"));
    QProcess openssl;
    // -nodes leaves the key unencrypted, so it can be loaded below without a passphrase.
    openssl.start(QStringLiteral("openssl"),
        { QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("rsa:2048"),
            QStringLiteral("-nodes"), QStringLiteral("-keyout"), keyPath, QStringLiteral("-out"), certificatePath,
            QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1"),
            QStringLiteral("-addext"), QStringLiteral("subjectAltName=IP:127.0.0.1,DNS:localhost") });
    // The wait comes first because exit status and code mean something only once the process has
    // ended; it also fails when openssl cannot be started.
    if (!openssl.waitForFinished(60'000) || openssl.exitStatus() != QProcess::NormalExit || openssl.exitCode() != 0)
        return LoopbackHttpServer::TlsIdentity();
    QFile keyFile(keyPath);
    QFile certificateFile(certificatePath);
    if (!keyFile.open(QIODevice::ReadOnly) || !certificateFile.open(QIODevice::ReadOnly))
        return LoopbackHttpServer::TlsIdentity();
    // The key is parsed as RSA, so this must change together with the rsa:2048 argument.
    return LoopbackHttpServer::TlsIdentity { QSslCertificate(certificateFile.readAll(), QSsl::Pem),
        QSslKey(keyFile.readAll(), QSsl::Rsa, QSsl::Pem) };
}

} // namespace vx::test
