/*
 * Drives crash and hang reporting end to end against a loopback HTTP collector, and feeds the
 * report parser, scope reader and hang detector fixed input. In the crash case a separate probe
 * process dies on a signal and leaves a report in a store directory; a manager opened on the same
 * directory then sends it as an event. The hang cases block the main thread or a worker inside a
 * function with a known name and look for that name in the captured stack. Each end-to-end case
 * has its own sandbox and collector, so reports and requests do not mix.
 */
#include "Shared/CrashReporting/FatalSignalHandler.h"
#include "Shared/CrashReporting/MainThreadWatchdog.h"
#include "Shared/CrashReporting/StackSymbolization.h"
#include "Shared/Persistence/StoredSeconds.h"
#include "support/OutOfRangeSeconds.h"

#include "CrashReportingTestSupport.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>

#include <gtest/gtest.h>

#include <thread>

using namespace vx;
using namespace vx::test;
using namespace std::chrono_literals;
using Server = LoopbackHttpServer;

// Stand-ins whose demangled names carry the engine bridge's patterns, so a hang
// inside them is grouped as a torrent refresh. Exported: the test executable is
// linked with -rdynamic so that the watchdog's symbolizer can name them.
namespace fake {
struct LibtorrentWrapper {
    // Blocks the calling thread for blockFor. If this were inlined, its frame would merge into the
    // caller's and the stack would lose the name the hang tests look for.
    __attribute__((noinline)) static void getAllTorrentStatus(std::chrono::milliseconds blockFor)
    {
        std::this_thread::sleep_for(blockFor);
        asm volatile("" ::: "memory"); // keeps this frame out of a tail call
    }
};
}

namespace {

// A frame without a function gives an empty string instead of being skipped, so list positions
// equal frame positions.
QStringList functionsOf(const QJsonObject& stackTrace)
{
    QStringList functions;
    for (const QJsonValue& frame : stackTrace.value("frames").toArray())
        functions.append(frame.toObject().value("function").toString());
    return functions;
}

// Matches substrings because a symbolized name can carry a parameter list, as in
// "getAllTorrentStatus()", which an exact comparison would miss.
bool anyContains(const QStringList& texts, const QString& fragment)
{
    for (const QString& text : texts) {
        if (text.contains(fragment))
            return true;
    }
    return false;
}

} // namespace

TEST(CrashProcess, FatalSignalReportIsDeliveredAtTheNextStart)
{
    useTelemetryTestEnvironment();
    TestSandbox sandbox;
    Server collector;
    const QString store = sandbox.path("CrashReports");

    QProcess probe;
    probe.start(QStringLiteral(VX_CRASH_PROBE), { store, collector.url("/store").toString() });
    ASSERT_TRUE(probe.waitForFinished(30'000)) << probe.errorString().toStdString();
    // The probe must die by the signal; a normal exit would mean that the fatal path was not
    // exercised.
    EXPECT_EQ(probe.exitStatus(), QProcess::CrashExit) << probe.readAllStandardError().toStdString();
    const QStringList reports = QDir(store).entryList({ "fatal-*.crash" }, QDir::Files);
    ASSERT_EQ(reports.size(), 1);
    // QProcess returns 0 as the id of a process that is no longer running, so the file name is
    // compared with the id only when there is one.
    EXPECT_TRUE(reports.front().contains(QString::number(probe.processId())) || probe.processId() == 0);
    // The dying process sends nothing itself; its report just waits in the store.
    EXPECT_TRUE(collector.requests().empty());

    // The next start, with its own scope, sends the dead run's report with the dead run's breadcrumbs.
    CrashReportingManager nextStart(crashTestEnvironment(store, collector.url("/store").toString()));
    // This breadcrumb belongs to the new run and must stay out of the old run's event; if it
    // leaked in, the count below would be three instead of two.
    nextStart.addBreadcrumb("this run", "ui.lifecycle", {}, CrashReportLevel::Info);
    nextStart.configure();
    ASSERT_TRUE(waitUntil([&] { return !collector.requests().empty(); }, 20s));
    const QJsonObject event = QJsonDocument::fromJson(collector.requests().front().body).object();
    EXPECT_EQ(event.value("level").toString(), "fatal");
    EXPECT_EQ(event.value("message").toString(), "Fatal signal SIGSEGV");
    EXPECT_EQ(event.value("release").toString(), "com.pallix.client-macOS@3.1.0+412");
    const QJsonObject exception = event.value("exception").toObject().value("values").toArray().at(0).toObject();
    EXPECT_EQ(exception.value("type").toString(), "SIGSEGV");
    EXPECT_EQ(exception.value("mechanism").toObject().value("type").toString(), "signalhandler");
    const QStringList functions = functionsOf(exception.value("stacktrace").toObject());
    EXPECT_TRUE(anyContains(functions, "crashProbeWriteThroughNull")) << functions.join(" | ").toStdString();
    EXPECT_TRUE(anyContains(functions, "main")) << functions.join(" | ").toStdString();
    // Outermost first: main comes before the crashing function.
    EXPECT_LT(functions.indexOf("main"), functions.lastIndexOf(QRegularExpression("crashProbeWriteThroughNull.*")));

    const QJsonArray crumbs = event.value("breadcrumbs").toObject().value("values").toArray();
    ASSERT_EQ(crumbs.size(), 2);
    EXPECT_EQ(crumbs[0].toObject().value("message").toString(), "probe about to crash");
    EXPECT_EQ(crumbs[0].toObject().value("data").toObject().value("step").toInt(), 3);
    EXPECT_EQ(crumbs[1].toObject().value("category").toString(), "torrent.runtime");
    EXPECT_EQ(event.value("tags").toObject().value("probe.tag").toString(), "yes");

    // The collector sees a request before the client has handled the answer, so the stored event
    // may outlive the delivery for a moment. Once both the event file and the fatal report are
    // gone, a further start has nothing to send twice.
    ASSERT_TRUE(waitUntil([&] { return nextStart.client().storedEventFiles().isEmpty(); }));
    EXPECT_TRUE(QDir(store).entryList({ "fatal-*.crash" }, QDir::Files).isEmpty());
}

TEST(CrashProcess, ReportParsingOfBacktraceLines)
{
    // Header lines end at "frames:", and the backtrace follows with the innermost frame first. Of
    // the five frame lines the first two are dropped and the other three reversed, which gives the
    // bare address, main, then getAllTorrentStatus.
    const QByteArray report = "vx-fatal-signal-report 1\nrelease=r@1+2\nenvironment=qa\ndist=2\npid=77\n"
                              "signal=7\ncode=2\naddress=0x10\ntime=1750000000\nframes:\n"
                              "/x/libvx.so(handler+0x10) [0x1]\n"
                              "/lib/libc.so.6(+0x3c050) [0x2]\n"
                              "/x/app(_ZN2vx17LibtorrentWrapper19getAllTorrentStatusEv+0x2a) [0x3]\n"
                              "/x/app(main+0x5) [0x4]\n"
                              "[0x5]\n";
    const auto event = FatalSignalHandler::eventFromReport(report);
    ASSERT_TRUE(event);
    EXPECT_EQ(event->level, CrashReportLevel::Fatal);
    EXPECT_EQ(event->release, "r@1+2");
    EXPECT_EQ(event->environment, "qa");
    EXPECT_EQ(event->timestamp, QDateTime::fromSecsSinceEpoch(1'750'000'000, Qt::UTC));
    ASSERT_EQ(event->exceptions.size(), 1);
    EXPECT_EQ(event->exceptions[0].type, QString("SIGBUS"));
    const QList<CrashStackFrame>& frames = event->exceptions[0].stackTrace->frames;
    ASSERT_EQ(frames.size(), 3); // handler and trampoline dropped, outermost first
    // "[0x5]" names neither module nor symbol, so the function stays unset while the address is
    // kept.
    EXPECT_FALSE(frames[0].function);
    EXPECT_EQ(frames[0].instructionAddress, 5u);
    EXPECT_EQ(frames[1].function, QString("main"));
    // The mangled symbol is demangled and its "+0x2a" offset removed.
    EXPECT_EQ(frames[2].function, QString("vx::LibtorrentWrapper::getAllTorrentStatus()"));
    EXPECT_EQ(frames[2].package, QString("/x/app"));

    EXPECT_FALSE(FatalSignalHandler::eventFromReport("garbage"));
}

// The reader holds a report to what the handler writes: at most 128 frame
// lines, and a time within the range of stored dates.
TEST(CrashProcess, ReportReadingIsBounded)
{
    // In milliseconds this time is 9223371500000000000, still below the signed 64-bit maximum of
    // 9223372036854775807. An overflow check alone would therefore let it through, and only the
    // range limit can stop it.
    QByteArray report = "vx-fatal-signal-report 1\nsignal=11\ncode=1\naddress=0x0\ntime=9223371500000000\nframes:\n";
    for (int i = 0; i < 200'000; ++i)
        report += "/x/app(frame" + QByteArray::number(i) + "+0x1) [0x" + QByteArray::number(i + 1, 16) + "]\n";
    const auto event = FatalSignalHandler::eventFromReport(report);
    ASSERT_TRUE(event);
    const QList<CrashStackFrame>& frames = event->exceptions[0].stackTrace->frames;
    // Lines frame0 to frame127 are read and the first two dropped, which leaves 126 frames;
    // reversing them puts frame127 first and frame2 last.
    ASSERT_EQ(frames.size(), FatalSignalHandler::maximumFrameCount - 2); // handler and trampoline dropped
    EXPECT_EQ(frames.first().function, QString("frame127")); // outermost of the innermost 128
    EXPECT_EQ(frames.last().function, QString("frame2"));
    EXPECT_EQ(event->timestamp, QDateTime::fromMSecsSinceEpoch(StoredSeconds::limitUnixMSecs, Qt::UTC));
}

// The scope of the previous run is read back from our own file: breadcrumb
// times no real run has are clamped to the range of stored dates.
TEST(CrashProcess, ScopeBreadcrumbTimesAreClamped)
{
    for (const auto& c : test::outOfRangeSeconds) {
        // The text is pasted unquoted into the JSON below, so only entries marked as usable there
        // take part.
        if (!c.inJson)
            continue;
        const QByteArray json = R"({"breadcrumbs":[{"level":"info","category":"c","message":"m","timestamp":)"
            + QByteArray(c.text) + R"(},{"level":"info","category":"c","message":"ok","timestamp":1750000000.5}]})";
        const CrashScope scope = CrashScope::fromJson(QJsonDocument::fromJson(json).object());
        ASSERT_EQ(scope.breadcrumbs.size(), 2) << c.text;
        EXPECT_EQ(scope.breadcrumbs[0].timestamp,
            QDateTime::fromMSecsSinceEpoch(c.clampedSign * StoredSeconds::limitUnixMSecs, Qt::UTC))
            << c.text;
        // The neighbouring breadcrumb keeps its half second, 1750000000.5 s being 1750000000500
        // ms, so clamping one entry leaves the other alone.
        EXPECT_EQ(scope.breadcrumbs[1].timestamp, QDateTime::fromMSecsSinceEpoch(1'750'000'000'500, Qt::UTC));
    }
}

TEST(HangWatchdog, DetectorReportsOncePerBlockedStretch)
{
    using Clock = HangDetector::Clock;
    // Times are passed in by hand, counted from the clock's epoch, so the test never sleeps and
    // can hit the limit exactly.
    const Clock::time_point t0 {};
    HangDetector detector(200ms);
    EXPECT_FALSE(detector.checkForHang(t0 + 10s)); // nothing outstanding
    detector.pinged(t0);
    EXPECT_FALSE(detector.checkForHang(t0 + 199ms));
    // The limit is inclusive: 199 ms is no hang, 200 ms is one.
    EXPECT_TRUE(detector.checkForHang(t0 + 200ms));
    EXPECT_EQ(detector.waitingFor(t0 + 200ms), 200ms);
    EXPECT_FALSE(detector.checkForHang(t0 + 5s)); // the same stretch is reported once
    // An answer ends the stretch and allows a new report. Counting restarts at the ping at 6 s, so
    // 6100 ms is a wait of 100 ms and 6300 ms one of 300 ms.
    detector.answered();
    EXPECT_FALSE(detector.isAwaitingAnswer());
    detector.pinged(t0 + 6s);
    EXPECT_FALSE(detector.checkForHang(t0 + 6100ms));
    EXPECT_TRUE(detector.checkForHang(t0 + 6300ms));
}

TEST(HangWatchdog, BlockedMainThreadBecomesAGroupedHangReport)
{
    useTelemetryTestEnvironment();
    TestSandbox sandbox;
    Server collector;
    CrashReportingEnvironment env = crashTestEnvironment(sandbox.path("CrashReports"), collector.url("/store").toString());
    env.processEnvironment.insert(CrashReportingVariables::diagnosticReports, "1");
    env.processEnvironment.insert(CrashReportingVariables::appHangTimeout, "0.2");
    // Declared before the manager, whose environment points to it, so that it is destroyed after
    // the manager.
    AppPresentationState presentation;
    env.presentation = &presentation;
    CrashReportingManager manager(env);
    manager.configure();
    ASSERT_TRUE(manager.isConfigured());
    spinEventLoop(100ms);
    EXPECT_TRUE(collector.requests().empty()); // a responsive main thread is no hang

    // Blocks this thread without running its event loop for 1.5 s, well past the 0.2 s timeout.
    fake::LibtorrentWrapper::getAllTorrentStatus(1500ms);
    ASSERT_TRUE(waitUntil([&] { return !collector.requests().empty(); }, 20s));
    const QJsonObject event = QJsonDocument::fromJson(collector.requests().front().body).object();
    const QJsonObject exception = event.value("exception").toObject().value("values").toArray().at(0).toObject();
    EXPECT_EQ(exception.value("mechanism").toObject().value("type").toString(), "mx_hang_diagnostic");
    const QStringList functions = functionsOf(exception.value("stacktrace").toObject());
    EXPECT_TRUE(anyContains(functions, "fake::LibtorrentWrapper::getAllTorrentStatus"))
        << functions.join(" | ").toStdString();
    // The last element is the group derived from the blocked function's name, and the category tag
    // below repeats it. QJsonArray comparison also checks the order.
    EXPECT_EQ(event.value("fingerprint").toArray(), (QJsonArray { "pallix-app-hang", "metrickit", "torrent-refresh" }));
    const QJsonObject tags = event.value("tags").toObject();
    EXPECT_EQ(tags.value("app_hang.category").toString(), "torrent-refresh");
    EXPECT_EQ(tags.value("app_hang.source").toString(), "metrickit");
    // The test gives the presentation state no probe and does not start observing it, and the
    // event then carries no such tag.
    EXPECT_FALSE(tags.contains("app.active"));

    // Longer than the 0.2 s timeout, which leaves time for a wrongly repeated report to show up.
    spinEventLoop(300ms);
    EXPECT_EQ(collector.requests().size(), 1u); // one report per blocked stretch
}

TEST(HangWatchdog, StackOfAnotherThread)
{
    std::atomic<long> id { 0 };
    std::atomic<bool> release { false };
    // The worker publishes its thread id, then blocks in 5 ms slices: it spends nearly all its
    // time in the named function yet soon notices the release flag.
    std::thread worker([&] {
        id = MainThreadWatchdog::currentThreadId();
        while (!release)
            fake::LibtorrentWrapper::getAllTorrentStatus(5ms);
    });
    // Zero means that the id is not published yet; a capture started earlier would have no thread
    // to aim at.
    while (id == 0)
        std::this_thread::yield();
    const auto stack = MainThreadWatchdog::captureStack(id, 5s);
    // Release and join come before the assertion because ASSERT_TRUE returns from the test on
    // failure, and destroying a thread that is still joinable terminates the process.
    release = true;
    worker.join();
    ASSERT_TRUE(stack);
    QStringList functions;
    for (const CrashStackFrame& frame : stack->frames)
        functions.append(frame.function.value_or(QString()));
    EXPECT_TRUE(anyContains(functions, "getAllTorrentStatus")) << functions.join(" | ").toStdString();
}
