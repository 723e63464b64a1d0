#include "ProbeProcess.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QProcess>

#include <gtest/gtest.h>
#include <sys/resource.h>

namespace vx::test {

QProcessEnvironment isolatedEnvironment(const QString& home)
{
    QProcessEnvironment env;
    env.insert(QStringLiteral("PATH"), qEnvironmentVariable("PATH", QStringLiteral("/usr/bin:/bin")));
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("TMPDIR"), QDir::tempPath());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    return env;
}

ProbeResult runProbe(const QStringList& arguments, const QProcessEnvironment& environment)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setChildProcessModifier([] {
        const rlimit none { 0, 0 };
        ::setrlimit(RLIMIT_CORE, &none);
    });
    process.start(QStringLiteral(VX_CONFIG_PROBE), arguments);
    EXPECT_TRUE(process.waitForFinished(30'000)) << "probe did not finish";
    ProbeResult result;
    result.crashed = process.exitStatus() == QProcess::CrashExit;
    result.exitCode = process.exitCode();
    result.standardError = process.readAllStandardError();
    result.output = QJsonDocument::fromJson(process.readAllStandardOutput()).object();
    return result;
}

QString writeInfoFile(const QString& path, const QVariantMap& info)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QJsonDocument::fromVariant(info).toJson());
    return path;
}

} // namespace vx::test
