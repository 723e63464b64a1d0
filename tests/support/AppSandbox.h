#pragma once

#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <functional>

namespace vx::test {

class TestSandbox;

// How the sandboxed application starts: as one whose user agreement was
// accepted before (no sheet over the main window), or for the first time.
enum class SandboxStart { AgreementAccepted, FirstStart };

// The user's folders all inside `sandbox` (HOME, XDG config/data/cache and a
// private runtime folder), external services off, no test data root: the
// application runs its normal start-up. With a `display` it draws on that X
// screen, without one offscreen. Unless `start` asks for a first start, the
// sandbox's settings store holds "userAgreementAccepted" = true.
QProcessEnvironment sandboxedUserEnvironment(
    const TestSandbox& sandbox, const QString& display = {}, SandboxStart start = SandboxStart::AgreementAccepted);
// The application's standard settings store inside `sandbox` (an INI file).
QString sandboxedSettingsPath(const TestSandbox& sandbox);

// Every "*.log" file in `folder`, one after the other.
QByteArray logText(const QString& folder);

// Runs a command-line tool (on `display` when given) and returns its standard
// output; `status` gets its exit code, -1 when it did not end by itself.
QByteArray runTool(
    const QString& program, const QStringList& arguments, const QString& display = {}, int* status = nullptr);

// A program started for a test, killed if the test leaves it running.
struct LaunchedProgram {
    QProcess process;

    LaunchedProgram(const QString& program, const QProcessEnvironment& env, const QStringList& arguments = {});
    ~LaunchedProgram();
    LaunchedProgram(const LaunchedProgram&) = delete;
    LaunchedProgram& operator=(const LaunchedProgram&) = delete;

    bool endedWith(int status, int timeoutMs);
    QByteArray errors() { return process.readAllStandardError(); }
};

// Runs `scenario` in a copy of this test executable started by itself
// (`gtestFilter`) inside a network namespace of its own, where nothing reaches
// beyond the machine's loopback; the copy is told apart by `insideVariable`
// and brings its loopback interface up first. Skips the test when one of
// `tools` is missing or the system does not allow the namespace.
void runInNetworkNamespace(const char* insideVariable, const QStringList& tools, const QString& gtestFilter,
    int timeoutMs, const std::function<void()>& scenario);

} // namespace vx::test
