/*
 * Samples the process's memory on a timer, publishes the figures to the crash-reporting scope and
 * raises events when memory is too high or grows too fast. A timer tick queues sampleAndReport(),
 * which refreshes the scope first and then, while a torrent session runs, adds the sample to the
 * growth window and applies the footprint and growth rules. Both rules end in
 * captureMemoryEvent(). The session state ties this together: it holds the latest torrent context,
 * the window, the highest reported footprint step and the last report time per reason, and
 * resetting it also forgets the rate limits.
 */
#include "Shared/Diagnostics/MemoryMonitor.h"

#include "Shared/Config/AppBrand.h"
#include "Shared/CrashReporting/CrashReportingManager.h"
#include "Shared/Logging/LogManager.h"

#include <QCoreApplication>
#include <QRegularExpression>

#include <algorithm>
#include <climits>
#include <cmath>

namespace vx {

namespace {

    const QString kSampleIntervalVariable = QStringLiteral("VENDREL_MEMORY_SAMPLE_INTERVAL_SECONDS");
    const QString kWarningVariable = QStringLiteral("VENDREL_MEMORY_WARNING_MIB");
    const QString kCriticalVariable = QStringLiteral("VENDREL_MEMORY_CRITICAL_MIB");
    const QString kGrowthWindowVariable = QStringLiteral("VENDREL_MEMORY_GROWTH_WINDOW_SECONDS");
    const QString kGrowthThresholdVariable = QStringLiteral("VENDREL_MEMORY_GROWTH_THRESHOLD_MIB");
    const QString kReportIntervalVariable = QStringLiteral("VENDREL_MEMORY_REPORT_INTERVAL_SECONDS");

    // Seconds must stay finite and convertible to 64-bit milliseconds.
    constexpr double kMaximumSeconds = 9.0e15;

    // Reads a duration, using the fallback for text that cannot be accepted and the floor for
    // numbers that are too small. With fallback 60 and floor 15, "abc" gives 60, while "5" and
    // "-3" both give 15.
    double seconds(const QProcessEnvironment& environment, const QString& name, double fallback, double floor)
    {
        const QString text = environment.value(name);
        if (!environment.contains(name) || text.isEmpty() || text != text.trimmed())
            return fallback;
        bool ok = false;
        const double value = text.toDouble(&ok);
        // NaN has to be rejected here, since std::max(value, floor) would return it unchanged.
        if (!ok || !std::isfinite(value) || value > kMaximumSeconds)
            return fallback;
        return std::max(value, floor);
    }

    // Reads a MiB count and returns bytes. "0" becomes 1 MiB, or 1048576 bytes; "-5" and "1.5"
    // fail the pattern and leave the fallback.
    quint64 mebibyteBytes(const QProcessEnvironment& environment, const QString& name, quint64 fallbackMiB)
    {
        static const QRegularExpression unsignedInteger(QStringLiteral("^\\+?[0-9]+$"));
        const QString text = environment.value(name);
        quint64 mib = fallbackMiB;
        if (environment.contains(name) && unsignedInteger.match(text).hasMatch()) {
            bool ok = false;
            const quint64 parsed = text.toULongLong(&ok, 10);
            // A count below 2^44 shifted left by 20 stays below 2^64, so the conversion to bytes
            // cannot overflow.
            if (ok && parsed < (1ULL << 44))
                mib = std::max<quint64>(parsed, 1);
        }
        return mib << 20;
    }

    qint64 wholeSeconds(double value)
    {
        return static_cast<qint64>(value);
    }

    qint64 milliseconds(double secondsValue)
    {
        // At the upper limit of seconds(), 9.0e15 * 1000 is 9.0e18, still below the signed 64-bit
        // maximum of about 9.22e18.
        return static_cast<qint64>(std::llround(secondsValue * 1000.0));
    }

    QString boolText(bool value)
    {
        return value ? QStringLiteral("true") : QStringLiteral("false");
    }

} // namespace

// These texts go into event tags and fingerprints and are what memoryReportReasonFromString()
// compares against, so changing one changes all three uses.
QString toString(MemoryReportReason reason)
{
    switch (reason) {
    case MemoryReportReason::HighFootprint:
        return QStringLiteral("high_footprint");
    case MemoryReportReason::CriticalFootprint:
        return QStringLiteral("critical_footprint");
    case MemoryReportReason::SustainedGrowth:
        break;
    }
    return QStringLiteral("sustained_growth");
}

// Compares with the output of toString() instead of keeping a second table, so the two directions
// cannot drift apart. A new reason must also be added to the list in this loop; text that matches
// none, including other letter case, gives nullopt.
std::optional<MemoryReportReason> memoryReportReasonFromString(const QString& raw)
{
    for (auto reason : { MemoryReportReason::HighFootprint, MemoryReportReason::CriticalFootprint,
             MemoryReportReason::SustainedGrowth }) {
        if (toString(reason) == raw)
            return reason;
    }
    return std::nullopt;
}

MemoryMonitorConfiguration MemoryMonitorConfiguration::fromEnvironment(const QProcessEnvironment& environment)
{
    MemoryMonitorConfiguration configuration;
    configuration.sampleInterval = seconds(environment, kSampleIntervalVariable, 60, 15);
    configuration.warningFootprintBytes = mebibyteBytes(environment, kWarningVariable, 1024);
    configuration.criticalFootprintBytes = mebibyteBytes(environment, kCriticalVariable, 2048);
    configuration.growthWindow = seconds(environment, kGrowthWindowVariable, 1800, 300);
    configuration.growthThresholdBytes = mebibyteBytes(environment, kGrowthThresholdVariable, 512);
    configuration.minimumReportInterval = seconds(environment, kReportIntervalVariable, 3600, 300);
    return configuration;
}

QVariantMap MemoryMonitorConfiguration::dictionary() const
{
    return {
        { QStringLiteral("sample_interval_seconds"), wholeSeconds(sampleInterval) },
        { QStringLiteral("warning_footprint_bytes"), warningFootprintBytes },
        { QStringLiteral("warning_footprint_mib"), ProcessMemorySnapshot::mebibytes(warningFootprintBytes) },
        { QStringLiteral("critical_footprint_bytes"), criticalFootprintBytes },
        { QStringLiteral("critical_footprint_mib"), ProcessMemorySnapshot::mebibytes(criticalFootprintBytes) },
        { QStringLiteral("growth_window_seconds"), wholeSeconds(growthWindow) },
        { QStringLiteral("growth_threshold_bytes"), growthThresholdBytes },
        { QStringLiteral("growth_threshold_mib"), ProcessMemorySnapshot::mebibytes(growthThresholdBytes) },
        { QStringLiteral("minimum_report_interval_seconds"), wholeSeconds(minimumReportInterval) },
    };
}

MemoryMonitor& MemoryMonitor::shared()
{
    // Built on the first call, which fixes the configuration for the process: later changes to the
    // environment are not read. The application object should exist by then, as it becomes the
    // parent.
    static MemoryMonitor* monitor = [] {
        const InfoBundle& bundle = InfoBundle::main();
        const QString prefix = BrandCatalog::identity(AppBrand::productFamily(bundle)).crashReportFingerprintPrefix;
        // Parented to the application so its timer goes away before Qt does.
        return new MemoryMonitor(MemoryMonitorConfiguration::fromEnvironment(QProcessEnvironment::systemEnvironment()),
            &CrashReportingManager::shared().sink(), &ProcessMemorySampler::sample, prefix,
            QCoreApplication::instance());
    }();
    return *monitor;
}

// The sink is held as a plain pointer and not owned, so it must outlive the monitor. A null sink
// is accepted: scope updates and event delivery are skipped, while the rules and logging still
// run.
MemoryMonitor::MemoryMonitor(MemoryMonitorConfiguration configuration, CrashReportSink* sink, Sampler sampler,
    QString fingerprintPrefix, QObject* parent)
    : QObject(parent)
    , configuration_(configuration)
    , sink_(sink)
    , sampler_(std::move(sampler))
    , fingerprintPrefix_(std::move(fingerprintPrefix))
{
}

MemoryMonitor::~MemoryMonitor() = default;

void MemoryMonitor::start()
{
    if (timer_)
        return;
    // The first sample is taken at once rather than after a full interval. A second start()
    // returns above while the timer exists, so it neither samples again nor adds another timer.
    sampleAndReport();
    timer_ = new QTimer(this);
    // QTimer takes an int of milliseconds, so longer intervals are capped at INT_MAX, about 24.8
    // days. The default of 60 seconds gives 60000.
    timer_->setInterval(static_cast<int>(std::min<qint64>(milliseconds(configuration_.sampleInterval), INT_MAX)));
    // The queued task has the application as its context, not the monitor, so it can still run
    // after the monitor is destroyed. The QPointer is null by then and the task does nothing.
    const QPointer<MemoryMonitor> self(this);
    connect(timer_, &QTimer::timeout, this, [self] {
        // The tick only schedules the sample; it runs as its own main-thread task.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self] {
                if (self)
                    self->sampleAndReport();
            },
            Qt::QueuedConnection);
    });
    timer_->start();
    LogManager::info(QStringLiteral("[App] Memory monitor started sampleInterval=")
            + QString::number(wholeSeconds(configuration_.sampleInterval)) + QStringLiteral("s warningMiB=")
            + QString::number(ProcessMemorySnapshot::mebibytes(configuration_.warningFootprintBytes))
            + QStringLiteral(" criticalMiB=")
            + QString::number(ProcessMemorySnapshot::mebibytes(configuration_.criticalFootprintBytes)),
        LogCategory::App);
}

void MemoryMonitor::stop()
{
    if (timer_) {
        timer_->stop();
        timer_->deleteLater();
        // Clearing the pointer makes isRunning() false and lets a later start() create a fresh
        // timer. The reset below also drops the report dates, so a restarted monitor may report
        // the same condition again without waiting.
        timer_ = nullptr;
    }
    resetSessionState();
    LogManager::info(QStringLiteral("[App] Memory monitor stopped"), LogCategory::App);
}

void MemoryMonitor::setLatestTorrentContext(TorrentRuntimeContext context)
{
    sessionState_.latestTorrentContext = std::move(context);
}

void MemoryMonitor::resetSessionState()
{
    sessionState_ = MemoryMonitorSessionState {};
}

// Names a coarse size band for tags, independent of the configured thresholds. The shift drops
// partial MiB, and lower bounds are inclusive: one byte under 1024 MiB is "512m_1g", exactly 1024
// MiB is "1g_2g".
QString MemoryMonitor::footprintBucketName(quint64 footprintBytes)
{
    const quint64 mib = footprintBytes >> 20;
    if (mib < 512)
        return QStringLiteral("lt_512m");
    if (mib < 1024)
        return QStringLiteral("512m_1g");
    if (mib < 2048)
        return QStringLiteral("1g_2g");
    if (mib < 4096)
        return QStringLiteral("2g_4g");
    return QStringLiteral("gte_4g");
}

// Used for both the scope and the captured events, so the two carry the same torrent keys.
QMap<QString, QString> MemoryMonitor::torrentTags() const
{
    const TorrentRuntimeContext& context = sessionState_.latestTorrentContext;
    return {
        { QStringLiteral("torrent.session_running"), boolText(context.isSessionRunning) },
        { QStringLiteral("torrent.has_seeding"), boolText(context.seedingCount > 0) },
        { QStringLiteral("torrent.active_count"), QString::number(context.activeCount) },
        { QStringLiteral("torrent.seeding_count"), QString::number(context.seedingCount) },
    };
}

void MemoryMonitor::sampleAndReport()
{
    // An empty sampler counts as a failed sample. A failure leaves the scope, the window and the
    // report dates as they were, so one missed reading does not restart the growth measurement.
    const auto sample = sampler_ ? sampler_() : std::nullopt;
    if (!sample) {
        LogManager::warning(
            QStringLiteral("[App] Process memory could not be sampled for crash telemetry"), LogCategory::App);
        return;
    }

    if (sink_) {
        QMap<QString, QString> tags = torrentTags();
        tags.insert(
            QStringLiteral("memory.physical_footprint_bucket"), footprintBucketName(sample->physicalFootprintBytes));
        const QVariantMap processMemory = sample->dictionary();
        const QVariantMap torrentRuntime = sessionState_.latestTorrentContext.dictionary();
        // Runs even when no session is active, so the scope keeps fresh figures outside torrent
        // sessions too. Inserting the map overwrites tags with the same keys and keeps the others.
        sink_->configureScope([&](CrashScope& scope) {
            scope.tags.insert(tags);
            scope.setContext(QStringLiteral("process_memory"), processMemory);
            scope.setContext(QStringLiteral("torrent_runtime"), torrentRuntime);
        });
    }

    // Dropping the samples keeps growth from being measured across a stopped session; the window
    // then has to fill again. Report dates and the highest step remain, so a pause does not lift
    // the rate limits.
    if (!sessionState_.latestTorrentContext.isSessionRunning) {
        sessionState_.recentSamples.clear();
        return;
    }

    QList<ProcessMemorySnapshot>& samples = sessionState_.recentSamples;
    samples.append(*sample);
    // The window is measured back from the new sample's own timestamp. With 1800 seconds, a sample
    // at 12:00 keeps those from 11:30 on and removes older ones. The new sample is kept, so the
    // list is not empty afterwards and its first entry is the growth baseline.
    const QDateTime windowStart = sample->timestamp.addMSecs(-milliseconds(configuration_.growthWindow));
    samples.removeIf([&](const ProcessMemorySnapshot& kept) { return kept.timestamp < windowStart; });

    applyFootprintRule(*sample);
    applyGrowthRule(*sample);
}

// A reason not yet reported is allowed at once. After that the full interval must pass,
// inclusively: with 3600 seconds, a report at 10:00 blocks until 11:00 exactly. Reasons do not
// block one another.
bool MemoryMonitor::rateLimitAllows(MemoryReportReason reason, const QDateTime& at) const
{
    const auto it = sessionState_.lastReportDates.constFind(reason);
    if (it == sessionState_.lastReportDates.constEnd())
        return true;
    return it.value().msecsTo(at) >= milliseconds(configuration_.minimumReportInterval);
}

void MemoryMonitor::applyFootprintRule(const ProcessMemorySnapshot& sample)
{
    const quint64 footprint = sample.physicalFootprintBytes;
    MemoryReportReason reason;
    // The critical limit is tested first, so a footprint over both limits yields one critical
    // event rather than two.
    if (footprint >= configuration_.criticalFootprintBytes)
        reason = MemoryReportReason::CriticalFootprint;
    else if (footprint < configuration_.warningFootprintBytes)
        return;
    else
        reason = MemoryReportReason::HighFootprint;

    // Steps of 256 MiB: 1024 to 1279 MiB is step 4, and 1280 MiB starts step 5.
    const auto bucket = static_cast<qint64>(footprint >> 28);
    // Either a new highest step or an elapsed interval lets the report through. After a report at
    // 1100 MiB (step 4), 1200 MiB ten minutes later is held back, but 1300 MiB (step 5) is
    // reported. The step is shared by the warning and critical reasons.
    if (sessionState_.highestReportedFootprintBucket >= bucket && !rateLimitAllows(reason, sample.timestamp))
        return;
    // max() keeps the peak when a repeat report comes from a lower footprint; otherwise climbing
    // back to an already reported step would count as new.
    sessionState_.highestReportedFootprintBucket = std::max(sessionState_.highestReportedFootprintBucket, bucket);
    sessionState_.lastReportDates.insert(reason, sample.timestamp);
    captureMemoryEvent(reason, sample, std::nullopt, std::nullopt);
}

void MemoryMonitor::applyGrowthRule(const ProcessMemorySnapshot& sample)
{
    const QList<ProcessMemorySnapshot>& samples = sessionState_.recentSamples;
    if (sessionState_.latestTorrentContext.seedingCount <= 0 || samples.isEmpty())
        return;
    const ProcessMemorySnapshot comparison = samples.first();
    const qint64 ageMs = comparison.timestamp.msecsTo(sample.timestamp);
    // The oldest sample must span at least 80% of the window before growth is judged: 1440 of 1800
    // seconds. This prevents a verdict on a short start-up burst, yet does not demand a sample
    // exactly at the window's edge.
    if (static_cast<double>(ageMs) < 0.8 * configuration_.growthWindow * 1000.0)
        return;
    // The values are unsigned, so subtracting after a shrink would wrap to a huge growth.
    if (sample.physicalFootprintBytes <= comparison.physicalFootprintBytes)
        return;
    const quint64 growth = sample.physicalFootprintBytes - comparison.physicalFootprintBytes;
    // With the default of 512 MiB, going from 900 to 1412 MiB qualifies and 1411 does not.
    if (growth < configuration_.growthThresholdBytes)
        return;
    if (!rateLimitAllows(MemoryReportReason::SustainedGrowth, sample.timestamp))
        return;
    // Stamped when a report is really made, so suppressed samples do not extend the wait. Unlike
    // the footprint rule, further growth gives no way past the interval.
    sessionState_.lastReportDates.insert(MemoryReportReason::SustainedGrowth, sample.timestamp);
    captureMemoryEvent(MemoryReportReason::SustainedGrowth, sample, comparison, growth);
}

// Builds and sends the event without checking thresholds or rate limits and without recording a
// report date; the two rules do that before calling. Footprint events pass no comparison and no
// growth, and then show a growth of 0.
void MemoryMonitor::captureMemoryEvent(MemoryReportReason reason, const ProcessMemorySnapshot& sample,
    const std::optional<ProcessMemorySnapshot>& comparisonSample, std::optional<quint64> growthBytes)
{
    const TorrentRuntimeContext& context = sessionState_.latestTorrentContext;
    const QString reasonText = toString(reason);
    const quint64 growth = growthBytes.value_or(0);

    CrashEvent event = CrashEvent::make(
        reason == MemoryReportReason::CriticalFootprint ? CrashReportLevel::Error : CrashReportLevel::Warning);
    switch (reason) {
    case MemoryReportReason::HighFootprint:
        event.message = QStringLiteral("Process memory exceeded warning threshold during torrent session");
        break;
    case MemoryReportReason::CriticalFootprint:
        event.message = QStringLiteral("Process memory exceeded critical threshold during torrent session");
        break;
    case MemoryReportReason::SustainedGrowth:
        event.message = QStringLiteral("Process memory grew rapidly while seeding");
        break;
    }
    event.logger = QStringLiteral("process.memory");
    event.transaction = QStringLiteral("process.memory.monitor");
    // The fingerprint holds the reason but no measured value, so repeated events of one reason
    // share the same fingerprint whatever their size.
    event.fingerprint
        = QStringList { fingerprintPrefix_ + QStringLiteral("-macos"), QStringLiteral("process-memory"), reasonText };

    QMap<QString, QString> tags = torrentTags();
    tags.insert(QStringLiteral("memory.reason"), reasonText);
    tags.insert(QStringLiteral("memory.physical_footprint_bucket"), footprintBucketName(sample.physicalFootprintBytes));
    event.tags = tags;

    // Starts from the nine configuration entries, so an event shows the limits it was judged by.
    // Growth adds two entries and a comparison sample three more, making 11 or 14.
    QVariantMap monitor = configuration_.dictionary();
    monitor.insert(QStringLiteral("growth_bytes"), growth);
    monitor.insert(QStringLiteral("growth_mib"), ProcessMemorySnapshot::mebibytes(growth));
    if (comparisonSample) {
        monitor.insert(QStringLiteral("comparison_physical_footprint_bytes"), comparisonSample->physicalFootprintBytes);
        monitor.insert(QStringLiteral("comparison_physical_footprint_mib"),
            ProcessMemorySnapshot::mebibytes(comparisonSample->physicalFootprintBytes));
        // Integer division drops the fraction: 1799600 ms is reported as 1799 seconds.
        monitor.insert(
            QStringLiteral("comparison_age_seconds"), comparisonSample->timestamp.msecsTo(sample.timestamp) / 1000);
    }
    event.contexts.insert(QStringLiteral("process_memory"), sample.dictionary());
    event.contexts.insert(QStringLiteral("torrent_runtime"), context.dictionary());
    event.contexts.insert(QStringLiteral("memory_monitor"), monitor);

    event.extra.insert(
        QStringLiteral("physical_footprint_mib"), ProcessMemorySnapshot::mebibytes(sample.physicalFootprintBytes));
    event.extra.insert(QStringLiteral("resident_mib"), ProcessMemorySnapshot::mebibytes(sample.residentBytes));
    event.extra.insert(QStringLiteral("growth_mib"), ProcessMemorySnapshot::mebibytes(growth));
    // When called through sampleAndReport(), this count includes the current sample, which was
    // added before the rules ran.
    event.extra.insert(
        QStringLiteral("sample_count_in_window"), static_cast<qint64>(sessionState_.recentSamples.size()));

    // The event is moved away here, so the log line below is built from the sample and the
    // context. It is written even without a sink.
    if (sink_)
        sink_->captureEvent(std::move(event));

    LogManager::warning(QStringLiteral("[App] Memory event reported reason=") + reasonText
            + QStringLiteral(" physicalFootprintMiB=")
            + QString::number(ProcessMemorySnapshot::mebibytes(sample.physicalFootprintBytes))
            + QStringLiteral(" residentMiB=") + QString::number(ProcessMemorySnapshot::mebibytes(sample.residentBytes))
            + QStringLiteral(" activeTorrents=") + QString::number(context.activeCount)
            + QStringLiteral(" seedingTorrents=") + QString::number(context.seedingCount),
        LogCategory::App);
}

} // namespace vx
