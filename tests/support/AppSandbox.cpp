/*
 * Runs programs for tests away from the user's own files, settings and network. A sandboxed
 * environment is built first and handed to a launched program, whose exit code and logs can then
 * be checked. Short-lived tools run to their end in the inherited environment instead. The network
 * part starts the test executable a second time inside a namespace and passes its result on.
 */
#include "support/AppSandbox.h"

#include "support/TestSandbox.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <gtest/gtest.h>

#include <unistd.h>

namespace vx::test {

// Has to stay under the folder that sandboxedUserEnvironment() gives as XDG_CONFIG_HOME, or the
// program would not find the settings. An identifier "a.b" gives home/.config/a.b/a.b.ini.
QString sandboxedSettingsPath(const TestSandbox& sandbox)
{
    const QString identifier = QStringLiteral(VX_TEST_BUNDLE_IDENTIFIER);
    return sandbox.path(QStringLiteral("home/.config/")) + identifier + u'/' + identifier + QStringLiteral(".ini");
}

QProcessEnvironment sandboxedUserEnvironment(const TestSandbox& sandbox, const QString& display, SandboxStart start)
{
    // Starts empty rather than from the system's environment, so a variable set on the test
    // machine reaches the program only if it is passed on here.
    QProcessEnvironment env;
    env.insert(QStringLiteral("PATH"), qEnvironmentVariable("PATH", QStringLiteral("/usr/bin:/bin")));
    env.insert(QStringLiteral("HOME"), sandbox.path(QStringLiteral("home")));
    env.insert(QStringLiteral("TMPDIR"), QDir::tempPath());
    if (display.isEmpty()) {
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    } else {
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.insert(QStringLiteral("DISPLAY"), display);
    }
    env.insert(QStringLiteral("VENDREL_DISABLE_EXTERNAL_SERVICES"), QStringLiteral("1"));
    const QString runtime = sandbox.makeDir(QStringLiteral("run"));
    // A runtime folder must be open to its owner alone (0700); Qt complains about other
    // permissions.
    QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), sandbox.path(QStringLiteral("home/.config")));
    env.insert(QStringLiteral("XDG_DATA_HOME"), sandbox.path(QStringLiteral("home/.local/share")));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), sandbox.path(QStringLiteral("home/.cache")));
    if (start == SandboxStart::AgreementAccepted) {
        // The sheet would sit on the main window and take its keys and drops.
        QDir().mkpath(QFileInfo(sandboxedSettingsPath(sandbox)).absolutePath());
        QSettings settings(sandboxedSettingsPath(sandbox), QSettings::IniFormat);
        settings.setValue(QStringLiteral("userAgreementAccepted"), true);
        // Puts the value on disk before the caller can start the program that reads it.
        settings.sync();
    }
    return env;
}

QByteArray logText(const QString& folder)
{
    QByteArray all;
    // QDir sorts by name unless told otherwise, so the texts follow the order of the file names.
    // Files that cannot be opened are left out.
    for (const QFileInfo& f : QDir(folder).entryInfoList({ QStringLiteral("*.log") }, QDir::Files)) {
        QFile file(f.absoluteFilePath());
        if (file.open(QIODevice::ReadOnly))
            all += file.readAll();
    }
    return all;
}

QByteArray runTool(const QString& program, const QStringList& arguments, const QString& display, int* status)
{
    QProcess tool;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (!display.isEmpty())
        env.insert(QStringLiteral("DISPLAY"), display);
    tool.setProcessEnvironment(env);
    tool.start(program, arguments);
    const bool ended = tool.waitForFinished(20'000);
    // A tool that did not start, ran past 20 seconds or crashed gives -1, so its output may be
    // partial or empty.
    if (status)
        *status = ended && tool.exitStatus() == QProcess::NormalExit ? tool.exitCode() : -1;
    return tool.readAllStandardOutput();
}

LaunchedProgram::LaunchedProgram(const QString& program, const QProcessEnvironment& env, const QStringList& arguments)
{
    process.setProcessEnvironment(env);
    process.start(program, arguments);
}

LaunchedProgram::~LaunchedProgram()
{
    if (process.state() != QProcess::NotRunning) {
        // The wait lets the killed process be collected before the QProcess member is destroyed.
        process.kill();
        process.waitForFinished(5'000);
    }
}

bool LaunchedProgram::endedWith(int status, int timeoutMs)
{
    // waitForFinished() is false for a process that has already ended.
    const bool finished = process.state() == QProcess::NotRunning || process.waitForFinished(timeoutMs);
    // An exit code means something only after a normal exit, so a crash never matches.
    return finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == status;
}

// Runs twice: the outer call starts the copy, and the copy comes back here with the variable set
// and runs `scenario`. `gtestFilter` must therefore select the calling test. The skip and assert
// macros leave only this function, so code after the call in the test still runs.
void runInNetworkNamespace(const char* insideVariable, const QStringList& tools, const QString& gtestFilter,
    int timeoutMs, const std::function<void()>& scenario)
{
    if (qEnvironmentVariable(insideVariable) == QLatin1String("1")) {
        int status = -1;
        // A new network namespace starts with its loopback interface down.
        runTool(QStandardPaths::findExecutable(QStringLiteral("ip")),
            { QStringLiteral("link"), QStringLiteral("set"), QStringLiteral("lo"), QStringLiteral("up") }, {}, &status);
        ASSERT_EQ(status, 0) << "the loopback interface of the namespace stays down";
        scenario();
        return;
    }
    for (const QString& tool : QStringList { QStringLiteral("unshare"), QStringLiteral("ip") } + tools) {
        if (QStandardPaths::findExecutable(tool).isEmpty())
            GTEST_SKIP() << tool.toStdString() << " is not installed";
    }
    QStringList arguments { QStringLiteral("-n") };
    // Without root, `-r` adds a user namespace in which the caller counts as root, as is needed to
    // make the network namespace and to run `ip` in it.
    if (::geteuid() != 0)
        arguments.prepend(QStringLiteral("-r"));
    int status = -1;
    // A trial run of `true` turns a system that forbids namespaces into a skip instead of a
    // failure.
    runTool(QStringLiteral("unshare"), arguments + QStringList { QStringLiteral("true") }, {}, &status);
    if (status != 0)
        GTEST_SKIP() << "this system does not let the test make a network namespace";

    QProcess inside;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(insideVariable), QStringLiteral("1"));
    inside.setProcessEnvironment(env);
    // Shows the copy's own gtest messages in this run's output.
    inside.setProcessChannelMode(QProcess::ForwardedChannels);
    arguments << QCoreApplication::applicationFilePath() << QStringLiteral("--gtest_filter=") + gtestFilter;
    inside.start(QStringLiteral("unshare"), arguments);
    ASSERT_TRUE(inside.waitForFinished(timeoutMs));
    EXPECT_EQ(inside.exitStatus(), QProcess::NormalExit);
    // gtest exits with a nonzero code when a test fails, which carries a failure in the copy over
    // to this test.
    EXPECT_EQ(inside.exitCode(), 0);
}

} // namespace vx::test
