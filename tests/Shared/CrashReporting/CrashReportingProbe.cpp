// A process that starts crash reporting, leaves a few breadcrumbs and a tag,
// and then dies of SIGSEGV, for the tests that deliver its report at the next
// start. Arguments: <store folder> <collector URL>.

#include "CrashReportingTestSupport.h"

#include <QCoreApplication>

#include <sys/resource.h>

#include <cstdint>

// Read at run time, so the compiler cannot see that the store below faults.
volatile std::uintptr_t crashProbeTargetAddress = 0;

// Exported (the probe is linked with -rdynamic) so the report can name it. Left
// out of sanitizer builds' checks: the fault itself is what the test wants, and a
// sanitizer report would end the process before the crash handler sees it.
__attribute__((noinline, no_sanitize("address", "undefined"))) void crashProbeWriteThroughNull(int value)
{
    *reinterpret_cast<volatile int*>(crashProbeTargetAddress) = value;
}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 3)
        return 2;
    // No core file: the test only wants the report.
    const rlimit noCore { 0, 0 };
    setrlimit(RLIMIT_CORE, &noCore);

    vx::CrashReportingManager manager(
        vx::test::crashTestEnvironment(QString::fromLocal8Bit(argv[1]), QString::fromLocal8Bit(argv[2])));
    vx::CrashReporting::setBreadcrumbRecorder(&manager);
    manager.configure();
    if (!manager.isConfigured())
        return 3;
    vx::CrashReporting::breadcrumbs().addBreadcrumb(QStringLiteral("probe about to crash"),
        QStringLiteral("ui.lifecycle"), { { QStringLiteral("step"), 3 } }, vx::CrashReportLevel::Info);
    manager.addTorrentRuntimeBreadcrumb(QStringLiteral("session_started"),
        { { QStringLiteral("active_torrents"), 2 },
            { QStringLiteral("libtorrent_version"), QStringLiteral("2.0.8") } });
    manager.client().configureScope(
        [](vx::CrashScope& scope) { scope.setTag(QStringLiteral("probe.tag"), QStringLiteral("yes")); });
    manager.client().waitUntilStored();
    crashProbeWriteThroughNull(argc);
    return 0;
}
