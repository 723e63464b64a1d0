/*
 * Builds the environment and the input file for a probe child and starts it through the shared
 * runner, using the probe path compiled in as a macro.
 */
#include "ProbeProcess.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>

#include <gtest/gtest.h>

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
    return runProbeProcess(QStringLiteral(VX_CONFIG_PROBE), arguments, environment, 30'000);
}

QString writeInfoFile(const QString& path, const QVariantMap& info)
{
    // The file is closed when this function returns, so its content is written before a caller
    // starts the probe. A failed open is recorded as a test failure, but the path is still
    // returned.
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QJsonDocument::fromVariant(info).toJson());
    return path;
}

} // namespace vx::test
