/*
 * Runs the memory monitor on a made-up clock and made-up footprints and checks which events it
 * captures and what they contain. The fixture's sampler reads the current time and footprint from
 * its members, so a test sets both, asks for a sample and then looks at the recording sink.
 * Reports depend on a running torrent session, on thresholds and height buckets, and on the time
 * since the last report. The last tests cover the real sampler, first on a canned process status
 * text and then on the live process.
 */
#include "Shared/Diagnostics/MemoryMonitor.h"

#include "Shared/ABTest/TelemetryTestSupport.h"
#include "support/TestSandbox.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

using namespace vx;

namespace {

constexpr quint64 MiB = 1ULL << 20;
// A fixed UTC instant, so that window and interval checks do not depend on the real clock.
const QDateTime kStart = QDateTime::fromMSecsSinceEpoch(1'750'000'000'000, Qt::UTC);

// Keeps the scope the monitor maintains and every event it captures.
class RecordingSink final : public CrashReportSink {
public:
    void configureScope(const std::function<void(CrashScope&)>& change) override
    {
        change(scope);
        // Counts how often the monitor touched the scope, which tells a sample that was taken from
        // one that failed.
        ++scopeUpdates;
    }
    void captureEvent(CrashEvent event) override { events.push_back(std::move(event)); }

    // Gives the reasons in the order of capture. It dereferences the tags without a check, so it
    // relies on the monitor having tagged its events.
    QStringList reasons() const
    {
        QStringList all;
        for (const CrashEvent& event : events)
            all.append(event.tags->value("memory.reason"));
        return all;
    }

    CrashScope scope;
    int scopeUpdates = 0;
    std::vector<CrashEvent> events;
};

class MemoryMonitorTest : public ::testing::Test {
protected:
    void SetUp() override { test::useTelemetryTestEnvironment(); }

    // The sampler captures the fixture and reads `now` and `nextFootprint` at the time of the
    // call, so both must be set before a sample is requested. Monitors made in one test share the
    // sink, the clock and the sample count.
    std::unique_ptr<MemoryMonitor> makeMonitor(MemoryMonitorConfiguration configuration = {})
    {
        auto monitor = std::make_unique<MemoryMonitor>(
            configuration, &sink,
            [this]() -> std::optional<ProcessMemorySnapshot> {
                // Counted before the check below, so failed attempts are included.
                ++sampleCount;
                // An unset footprint imitates a process whose memory cannot be read.
                if (!nextFootprint)
                    return std::nullopt;
                ProcessMemorySnapshot s;
                s.timestamp = now;
                s.physicalFootprintBytes = *nextFootprint;
                // A fixed 300 MiB above the footprint, so the two figures cannot be mixed up
                // unnoticed: 1600 MiB of footprint gives 1900 MiB resident.
                s.residentBytes = *nextFootprint + 300 * MiB;
                s.virtualBytes = 8 * 1024 * MiB;
                return s;
            },
            "vendrel");
        // Without a running session the monitor captures no events, so tests start from one that
        // runs with one seeding task.
        monitor->setLatestTorrentContext(context(true, 1));
        return monitor;
    }

    // Adds one task in its default state to the seeding ones, so `seeding` = 1 gives two active
    // tasks and `seeding` = 0 still leaves a session with one.
    TorrentRuntimeContext context(bool running, int seeding) const
    {
        TorrentTaskViewStates tasks;
        for (int i = 0; i < seeding; ++i) {
            TorrentTaskViewState t;
            t.state = TorrentState::Seeding;
            tasks.append(t);
        }
        TorrentTaskViewState downloading;
        tasks.append(downloading);
        return TorrentRuntimeContext::make(kStart, running, "2.0.8", tasks);
    }

    // Samples `footprint` at start + `seconds`.
    void sampleAt(MemoryMonitor& monitor, double seconds, quint64 footprint)
    {
        // Converted to milliseconds so that fractions count: 3599.9 s stays just short of an hour.
        now = kStart.addMSecs(static_cast<qint64>(seconds * 1000));
        nextFootprint = footprint;
        monitor.sampleAndReport();
    }

    RecordingSink sink;
    QDateTime now = kStart;
    std::optional<quint64> nextFootprint;
    int sampleCount = 0;
    test::TelemetryLogCapture logs;
};

QProcessEnvironment environment(const QList<std::pair<QString, QString>>& variables)
{
    QProcessEnvironment env;
    for (const auto& [name, value] : variables)
        env.insert(name, value);
    return env;
}

} // namespace

TEST(MemoryMonitorConfiguration, FromEnvironmentTable)
{
    // An empty environment must give exactly the defaults that are spelled out below.
    EXPECT_EQ(MemoryMonitorConfiguration::fromEnvironment({}), MemoryMonitorConfiguration {});
    const MemoryMonitorConfiguration defaults;
    EXPECT_EQ(defaults.sampleInterval, 60);
    EXPECT_EQ(defaults.warningFootprintBytes, 1024 * MiB);
    EXPECT_EQ(defaults.criticalFootprintBytes, 2048 * MiB);
    EXPECT_EQ(defaults.growthWindow, 1800);
    EXPECT_EQ(defaults.growthThresholdBytes, 512 * MiB);
    EXPECT_EQ(defaults.minimumReportInterval, 3600);

    const QString interval = "VENDREL_MEMORY_SAMPLE_INTERVAL_SECONDS";
    const QString warning = "VENDREL_MEMORY_WARNING_MIB";
    // A number that parses but is too small is raised to the minimum: 5 s becomes 15 s, 0 MiB
    // becomes 1 MiB, a 60 s window becomes 300 s. Text that is not a clean number, including stray
    // blanks, a sign or a fraction for MiB, falls back to the default, and so do infinite or huge
    // intervals. 2^44 MiB would be 2^64 bytes, one more than 64 bits can hold, so it also gives
    // the default instead of wrapping to 0.
    const struct {
        QString variable;
        QString value;
        std::function<void(const MemoryMonitorConfiguration&)> check;
    } cases[] = {
        { interval, "5", [](auto& c) { EXPECT_EQ(c.sampleInterval, 15); } },
        { interval, "15", [](auto& c) { EXPECT_EQ(c.sampleInterval, 15); } },
        { interval, "90.5", [](auto& c) { EXPECT_EQ(c.sampleInterval, 90.5); } },
        { interval, " 90", [](auto& c) { EXPECT_EQ(c.sampleInterval, 60); } },
        { interval, "90 ", [](auto& c) { EXPECT_EQ(c.sampleInterval, 60); } },
        { interval, "often", [](auto& c) { EXPECT_EQ(c.sampleInterval, 60); } },
        { interval, "inf", [](auto& c) { EXPECT_EQ(c.sampleInterval, 60); } },
        { interval, "1e300", [](auto& c) { EXPECT_EQ(c.sampleInterval, 60); } },
        { warning, "0", [](auto& c) { EXPECT_EQ(c.warningFootprintBytes, 1 * MiB); } },
        { warning, "1500", [](auto& c) { EXPECT_EQ(c.warningFootprintBytes, 1500 * MiB); } },
        { warning, "-5", [](auto& c) { EXPECT_EQ(c.warningFootprintBytes, 1024 * MiB); } },
        { warning, "lots", [](auto& c) { EXPECT_EQ(c.warningFootprintBytes, 1024 * MiB); } },
        { warning, "1.5", [](auto& c) { EXPECT_EQ(c.warningFootprintBytes, 1024 * MiB); } },
        { warning, "17592186044416", [](auto& c) { EXPECT_EQ(c.warningFootprintBytes, 1024 * MiB); } }, // 2^44
        { "VENDREL_MEMORY_CRITICAL_MIB", "512", [](auto& c) { EXPECT_EQ(c.criticalFootprintBytes, 512 * MiB); } },
        { "VENDREL_MEMORY_GROWTH_WINDOW_SECONDS", "60", [](auto& c) { EXPECT_EQ(c.growthWindow, 300); } },
        { "VENDREL_MEMORY_GROWTH_THRESHOLD_MIB", "64", [](auto& c) { EXPECT_EQ(c.growthThresholdBytes, 64 * MiB); } },
        { "VENDREL_MEMORY_REPORT_INTERVAL_SECONDS", "7200", [](auto& c) { EXPECT_EQ(c.minimumReportInterval, 7200); } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QString(c.variable + "=" + c.value).toStdString());
        // A single variable is set per row, so a wrong result cannot come from another one.
        c.check(MemoryMonitorConfiguration::fromEnvironment(environment({ { c.variable, c.value } })));
    }
}

TEST_F(MemoryMonitorTest, SteadyHighFootprintIsReportedOncePerInterval)
{
    auto monitor = makeMonitor();
    sampleAt(*monitor, 0, 1600 * MiB);
    ASSERT_EQ(sink.events.size(), 1u);
    // The value fits steps of 256 MiB: 1600 / 256 = 6.25, rounded down to 6.
    EXPECT_EQ(monitor->sessionState().highestReportedFootprintBucket, 6);
    // Samples from 60 s to 3540 s at the same height add nothing: the bucket is already reported
    // and the hour is not over.
    for (double t = 60; t < 3600; t += 60)
        sampleAt(*monitor, t, 1600 * MiB);
    sampleAt(*monitor, 3599.9, 1600 * MiB);
    EXPECT_EQ(sink.events.size(), 1u);
    // The interval counts as over at exactly 3600 s, so this sample gives the second report.
    sampleAt(*monitor, 3600, 1600 * MiB);
    EXPECT_EQ(sink.reasons(), (QStringList { "high_footprint", "high_footprint" }));
}

TEST_F(MemoryMonitorTest, NewBucketIsReportedAtOnce)
{
    auto monitor = makeMonitor();
    sampleAt(*monitor, 0, 1100 * MiB);
    // Only a minute has passed, but 1300 MiB lies in bucket 5 and 1100 MiB in bucket 4. Reaching a
    // new height bypasses the interval.
    sampleAt(*monitor, 60, 1300 * MiB);
    EXPECT_EQ(sink.reasons(), (QStringList { "high_footprint", "high_footprint" }));
    EXPECT_EQ(monitor->sessionState().highestReportedFootprintBucket, 5);
    // Falling back to a reported height waits for the interval.
    sampleAt(*monitor, 120, 1100 * MiB);
    // Bucket 4 is below the highest reported one, so 1100 MiB is nothing new at 120 s.
    EXPECT_EQ(sink.events.size(), 2u);
}

TEST_F(MemoryMonitorTest, CriticalStartsExactlyAtItsThreshold)
{
    auto monitor = makeMonitor();
    // One byte under the critical threshold is still a warning.
    sampleAt(*monitor, 0, 2048 * MiB - 1);
    // Forgets the earlier report, so the next sample is judged as the first of a session. The
    // torrent context is set again afterwards, because a monitor without a running session would
    // report nothing.
    monitor->resetSessionState();
    monitor->setLatestTorrentContext(context(true, 0));
    sampleAt(*monitor, 10, 2048 * MiB);
    ASSERT_EQ(sink.reasons(), (QStringList { "high_footprint", "critical_footprint" }));
    EXPECT_EQ(sink.events[0].level, CrashReportLevel::Warning);
    EXPECT_EQ(sink.events[1].level, CrashReportLevel::Error);
    EXPECT_EQ(sink.events[1].message, QString("Process memory exceeded critical threshold during torrent session"));
}

TEST_F(MemoryMonitorTest, NoSessionNoEventsButTheScopeFollows)
{
    auto monitor = makeMonitor();
    sampleAt(*monitor, 0, 1600 * MiB); // reported while running
    // Three seeding tasks are present, so it is the stopped session alone that holds the events
    // back.
    monitor->setLatestTorrentContext(context(false, 3));
    sampleAt(*monitor, 60, 3000 * MiB);
    // Far above the critical threshold, yet without an event; the figures still reach the scope.
    sampleAt(*monitor, 120, 4096 * MiB);
    EXPECT_EQ(sink.events.size(), 1u);
    // One update for each of the three samples, whether or not it led to an event.
    EXPECT_EQ(sink.scopeUpdates, 3);
    // Samples taken during the pause are not kept, so a later growth check cannot compare across
    // it.
    EXPECT_TRUE(monitor->sessionState().recentSamples.isEmpty());
    EXPECT_EQ(monitor->sessionState().highestReportedFootprintBucket, 6); // kept across the pause
    EXPECT_EQ(sink.scope.tags.value("torrent.session_running"), "false");
    EXPECT_EQ(sink.scope.tags.value("memory.physical_footprint_bucket"), "gte_4g");
    EXPECT_EQ(sink.scope.contexts.value("process_memory").value("physical_footprint_mib").toLongLong(), 4096);

    // After the restart the high-footprint rate limit still holds.
    monitor->setLatestTorrentContext(context(true, 0));
    // Bucket 6 was reported at 0 s and 180 s is well inside the hour. Had the pause cleared the
    // report state, this would be a second event.
    sampleAt(*monitor, 180, 1600 * MiB);
    EXPECT_EQ(sink.events.size(), 1u);
}

TEST_F(MemoryMonitorTest, SustainedGrowthNeedsSeedingAndMostOfTheWindow)
{
    auto monitor = makeMonitor();
    // From 100 MiB up 25 MiB a minute, staying under the warning threshold.
    for (int minute = 0; minute < 24; ++minute)
        sampleAt(*monitor, minute * 60.0, (100 + 25 * minute) * MiB);
    EXPECT_TRUE(sink.events.empty()); // 23 minutes of history is less than 0.8 of the window
    // 1440 s is exactly 0.8 * 1800 s, so the history is now long enough. 700 MiB stays under the
    // warning threshold, which leaves growth as the sole reason.
    sampleAt(*monitor, 1440, 700 * MiB);
    ASSERT_EQ(sink.reasons(), (QStringList { "sustained_growth" }));
    const CrashEvent& event = sink.events.front();
    EXPECT_EQ(event.message, QString("Process memory grew rapidly while seeding"));
    EXPECT_EQ(event.level, CrashReportLevel::Warning);
    EXPECT_EQ(event.extra.value("growth_mib").toLongLong(), 600); // against the oldest sample, not the previous
    // The 24 samples of the loop plus the one that triggered the event.
    EXPECT_EQ(event.extra.value("sample_count_in_window").toLongLong(), 25);
    const QVariantMap monitorContext = event.contexts.value("memory_monitor");
    // Three entries more than the 11 of an event without a comparison sample.
    EXPECT_EQ(monitorContext.size(), 9 + 2 + 3);
    EXPECT_EQ(monitorContext.value("comparison_physical_footprint_mib").toLongLong(), 100);
    EXPECT_EQ(monitorContext.value("comparison_age_seconds").toLongLong(), 1440);
    EXPECT_EQ(monitorContext.value("growth_bytes").toULongLong(), 600 * MiB);
    // A growth report does not count as a report of a height, so a later high footprint is not
    // held back by it.
    EXPECT_EQ(monitor->sessionState().highestReportedFootprintBucket, 0);

    // Rate-limited afterwards.
    sampleAt(*monitor, 1500, 800 * MiB);
    EXPECT_EQ(sink.events.size(), 1u);
}

TEST_F(MemoryMonitorTest, NoGrowthEventWithoutSeedingOrWithoutGrowth)
{
    auto monitor = makeMonitor();
    // The session runs but nothing is seeding. Growth reaches 900 MiB over the full window, so the
    // missing seeding task is the one condition that fails.
    monitor->setLatestTorrentContext(context(true, 0));
    for (int minute = 0; minute <= 30; ++minute)
        sampleAt(*monitor, minute * 60.0, (100 + 30 * minute) * MiB); // up to 1000 MiB, below the warning
    EXPECT_TRUE(sink.events.empty());

    // This monitor does have a seeding task, but its footprint falls from 1000 to 700 MiB. A
    // difference taken in unsigned arithmetic without a check would look like enormous growth
    // here.
    auto shrinking = makeMonitor();
    for (int minute = 0; minute <= 30; ++minute)
        sampleAt(*shrinking, minute * 60.0, (1000 - 10 * minute) * MiB);
    EXPECT_TRUE(sink.events.empty());
    // The window keeps samples no older than 1800 s, the one exactly at the limit included.
    EXPECT_EQ(shrinking->sessionState().recentSamples.size(), 31);
    sampleAt(*shrinking, 1860, 500 * MiB); // drops the sample at 0, keeps the one at 60
    // One sample leaves and one enters, so the size alone would not show the change; the first
    // timestamp does.
    EXPECT_EQ(shrinking->sessionState().recentSamples.size(), 31);
    EXPECT_EQ(shrinking->sessionState().recentSamples.first().timestamp, kStart.addSecs(60));
}

TEST_F(MemoryMonitorTest, EventCarriesTheDocumentedParts)
{
    auto monitor = makeMonitor();
    sampleAt(*monitor, 0, 1600 * MiB);
    ASSERT_EQ(sink.events.size(), 1u);
    const CrashEvent& event = sink.events.front();
    EXPECT_EQ(event.message, QString("Process memory exceeded warning threshold during torrent session"));
    EXPECT_EQ(event.logger, QString("process.memory"));
    EXPECT_EQ(event.transaction, QString("process.memory.monitor"));
    EXPECT_EQ(event.fingerprint, (QStringList { "vendrel-macos", "process-memory", "high_footprint" }));
    // The complete map is compared, so an extra tag fails as well. The active count of 2 is the
    // seeding task plus the default one from context().
    const QMap<QString, QString> tags { { "memory.reason", "high_footprint" },
        { "memory.physical_footprint_bucket", "1g_2g" }, { "torrent.session_running", "true" },
        { "torrent.has_seeding", "true" }, { "torrent.active_count", "2" }, { "torrent.seeding_count", "1" } };
    EXPECT_EQ(event.tags, tags);
    EXPECT_EQ(event.contexts.value("process_memory").size(), 12);
    EXPECT_EQ(event.contexts.value("process_memory").value("resident_mib").toLongLong(), 1900);
    EXPECT_EQ(event.contexts.value("torrent_runtime").size(), 17);
    EXPECT_EQ(event.contexts.value("memory_monitor").size(), 11); // no comparison sample
    EXPECT_EQ(event.contexts.value("memory_monitor").value("warning_footprint_mib").toLongLong(), 1024);
    EXPECT_EQ(event.extra.value("physical_footprint_mib").toLongLong(), 1600);
    EXPECT_EQ(event.extra.value("resident_mib").toLongLong(), 1900);
    // With no older sample to compare with, growth is reported as 0 and not left out.
    EXPECT_EQ(event.extra.value("growth_mib").toLongLong(), 0);
    // The sample that triggers the event is already part of the window when it is counted.
    EXPECT_EQ(event.extra.value("sample_count_in_window").toLongLong(), 1);
    EXPECT_TRUE(logs.contains("[App] Memory event reported reason=high_footprint physicalFootprintMiB=1600 "
                              "residentMiB=1900 activeTorrents=2 seedingTorrents=1"));
}

// Lower bounds belong to the bucket they open: 512 MiB is "512m_1g", and one byte less is still
// "lt_512m".
TEST_F(MemoryMonitorTest, BucketNames)
{
    const struct {
        quint64 bytes;
        const char* name;
    } cases[] = { { 0, "lt_512m" }, { 512 * MiB - 1, "lt_512m" }, { 512 * MiB, "512m_1g" }, { 1024 * MiB, "1g_2g" },
        { 2048 * MiB - 1, "1g_2g" }, { 2048 * MiB, "2g_4g" }, { 4096 * MiB, "gte_4g" } };
    for (const auto& c : cases)
        EXPECT_EQ(MemoryMonitor::footprintBucketName(c.bytes), c.name) << c.bytes;
}

TEST_F(MemoryMonitorTest, StartStopAndFailedSamples)
{
    auto monitor = makeMonitor();
    nextFootprint = 100 * MiB;
    // Takes a first sample at once instead of waiting for the interval; the second call finds the
    // monitor running and does nothing.
    monitor->start();
    monitor->start();
    EXPECT_EQ(sampleCount, 1);
    EXPECT_TRUE(monitor->isRunning());
    EXPECT_TRUE(logs.contains("[App] Memory monitor started sampleInterval=60s warningMiB=1024 criticalMiB=2048"));
    EXPECT_EQ(monitor->sessionState().recentSamples.size(), 1);

    nextFootprint.reset();
    monitor->sampleAndReport();
    EXPECT_TRUE(logs.contains("[App] Process memory could not be sampled for crash telemetry"));
    // A failed sample leaves both the history and the scope as they were, so the last good figures
    // remain in place.
    EXPECT_EQ(monitor->sessionState().recentSamples.size(), 1);
    EXPECT_EQ(sink.scopeUpdates, 1);

    monitor->stop();
    EXPECT_FALSE(monitor->isRunning());
    EXPECT_TRUE(logs.contains("[App] Memory monitor stopped"));
    // Stopping clears the session, torrent context included, so the owner has to supply a context
    // again before events can follow a restart.
    EXPECT_TRUE(monitor->sessionState().recentSamples.isEmpty());
    EXPECT_EQ(monitor->sessionState().latestTorrentContext, TorrentRuntimeContext::empty());

    nextFootprint = 100 * MiB;
    monitor->start(); // a new first sample at once
    // One sample from the first start, one failed attempt and one from the restart.
    EXPECT_EQ(sampleCount, 3);
}

TEST(ProcessMemorySampler, ReadsAnonymousAndSwappedMemory)
{
    const QByteArray status = "Name:\tvendrel\nVmSize:\t 2000000 kB\nVmRSS:\t  900000 kB\nRssAnon:\t  300000 kB\n"
                              "RssFile:\t  600000 kB\nRssShmem:\t 0 kB\nVmSwap:\t   20000 kB\n";
    const auto snapshot = ProcessMemorySampler::fromProcStatus(status, kStart);
    ASSERT_TRUE(snapshot);
    // Anonymous plus swapped memory: 300000 + 20000 = 320000 kB, where a kB is 1024 bytes.
    // File-backed pages are left out, so the footprint is far below the resident size.
    EXPECT_EQ(snapshot->physicalFootprintBytes, 320000ULL * 1024);
    EXPECT_EQ(snapshot->residentBytes, 900000ULL * 1024);
    EXPECT_EQ(snapshot->virtualBytes, 2000000ULL * 1024);
    EXPECT_EQ(snapshot->externalResidentBytes, 600000ULL * 1024);
    EXPECT_EQ(snapshot->internalResidentBytes, 300000ULL * 1024);
    EXPECT_EQ(snapshot->timestamp, kStart);
    // "RssAnonX" must not pass for "RssAnon": names are matched whole, and without the anonymous
    // figure there is no snapshot.
    EXPECT_FALSE(ProcessMemorySampler::fromProcStatus("VmRSS:\t 1 kB\nRssAnonX:\t 1 kB\n", kStart));
}

TEST(ProcessMemorySampler, SeesAnAnonymousAllocationOfThreeHundredMebibytes)
{
    const auto before = ProcessMemorySampler::sample();
    ASSERT_TRUE(before);
    constexpr std::size_t size = 300 * MiB;
    // The array is left uninitialised, so its pages are not backed by memory until the memset
    // below writes to them.
    std::unique_ptr<char[]> block(new char[size]);
    std::memset(block.get(), 0x5a, size); // touch every page
    const auto after = ProcessMemorySampler::sample();
    ASSERT_TRUE(after);
    // Reading the block after the second sample keeps it in use up to that point, so that the
    // writes are not optimised away.
    EXPECT_EQ(block[size - 1], 0x5a);
    // Asks for 290 of the 300 MiB, which leaves room for other memory the process may release
    // between the two samples.
    EXPECT_GE(after->physicalFootprintBytes, before->physicalFootprintBytes + 290 * MiB);
    EXPECT_GE(after->residentBytes, after->internalResidentBytes);
}
