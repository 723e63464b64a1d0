#pragma once

#include "Shared/CrashReporting/CrashReportClient.h"
#include "Shared/Diagnostics/ProcessMemorySnapshot.h"
#include "Shared/Diagnostics/TorrentRuntimeContext.h"

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QProcessEnvironment>
#include <QTimer>

#include <functional>
#include <optional>

namespace vx {

enum class MemoryReportReason { HighFootprint, CriticalFootprint, SustainedGrowth };
QString toString(MemoryReportReason reason); // "high_footprint", "critical_footprint", "sustained_growth"
std::optional<MemoryReportReason> memoryReportReasonFromString(const QString& raw);

// The thresholds of the memory monitor, read once from the environment:
//
// | field                 | variable                                  | unit      | default | floor |
// |-----------------------|-------------------------------------------|-----------|---------|-------|
// | sampleInterval        | VENDREL_MEMORY_SAMPLE_INTERVAL_SECONDS    | seconds   | 60      | 15    |
// | warningFootprintBytes | VENDREL_MEMORY_WARNING_MIB                | whole MiB | 1024    | 1     |
// | criticalFootprintBytes| VENDREL_MEMORY_CRITICAL_MIB               | whole MiB | 2048    | 1     |
// | growthWindow          | VENDREL_MEMORY_GROWTH_WINDOW_SECONDS      | seconds   | 1800    | 300   |
// | growthThresholdBytes  | VENDREL_MEMORY_GROWTH_THRESHOLD_MIB       | whole MiB | 512     | 1     |
// | minimumReportInterval | VENDREL_MEMORY_REPORT_INTERVAL_SECONDS    | seconds   | 3600    | 300   |
//
// Seconds are decimal numbers (the whole text, no surrounding blanks) raised to
// the floor; MiB are unsigned decimal integers, 0 counting as 1. Unreadable
// values, non-finite or absurdly large seconds and MiB counts whose bytes would
// not fit 64 bits give the default.
struct MemoryMonitorConfiguration {
    double sampleInterval = 60;
    quint64 warningFootprintBytes = 1024ULL << 20;
    quint64 criticalFootprintBytes = 2048ULL << 20;
    double growthWindow = 1800;
    quint64 growthThresholdBytes = 512ULL << 20;
    double minimumReportInterval = 3600;

    friend bool operator==(const MemoryMonitorConfiguration&, const MemoryMonitorConfiguration&) = default;

    static MemoryMonitorConfiguration fromEnvironment(const QProcessEnvironment& environment);
    // The 9 entries of the event context "memory_monitor".
    QVariantMap dictionary() const;
};

struct MemoryMonitorSessionState {
    TorrentRuntimeContext latestTorrentContext = TorrentRuntimeContext::empty();
    QList<ProcessMemorySnapshot> recentSamples; // the current growth window, oldest first
    qint64 highestReportedFootprintBucket = 0; // footprint >> 28 of the highest footprint event
    QMap<MemoryReportReason, QDateTime> lastReportDates;
};

// Watches the process's own memory for the whole run. Every sample updates the
// crash-reporting scope with the memory figures and the newest task-list
// summary; while the torrent session runs, a footprint at or above the warning
// or critical threshold, or growth beyond the threshold within the growth
// window while seeding, is captured as an event (rate-limited per reason,
// except when the footprint reaches a new 256 MiB step).
//
// Main thread only. The application starts it right after configuring crash
// reporting and stops it at termination; the task store hands it each new
// TorrentRuntimeContext and resets its session state when the session ends.
//
//   vx::MemoryMonitor::shared().start();
//   vx::MemoryMonitor::shared().setLatestTorrentContext(TorrentRuntimeContext::make(now, running, version, tasks));
class MemoryMonitor final : public QObject {
public:
    using Sampler = std::function<std::optional<ProcessMemorySnapshot>()>;

    // Configuration from the process environment, the real /proc sampler, and
    // the shared crash-reporting client as the sink.
    static MemoryMonitor& shared();

    // `fingerprintPrefix` is the brand's crash-report prefix ("vendrel", "pallix").
    MemoryMonitor(MemoryMonitorConfiguration configuration, CrashReportSink* sink, Sampler sampler,
        QString fingerprintPrefix, QObject* parent = nullptr);
    ~MemoryMonitor() override;

    void start();
    void stop();
    bool isRunning() const { return timer_ != nullptr; }

    void setLatestTorrentContext(TorrentRuntimeContext context);
    // Back to the empty context, no samples, bucket 0 and no report dates; the timer stays.
    void resetSessionState();

    void sampleAndReport();
    void captureMemoryEvent(MemoryReportReason reason, const ProcessMemorySnapshot& sample,
        const std::optional<ProcessMemorySnapshot>& comparisonSample, std::optional<quint64> growthBytes);

    const MemoryMonitorConfiguration& configuration() const { return configuration_; }
    const MemoryMonitorSessionState& sessionState() const { return sessionState_; }

    // "lt_512m", "512m_1g", "1g_2g", "2g_4g", "gte_4g".
    static QString footprintBucketName(quint64 footprintBytes);

private:
    bool rateLimitAllows(MemoryReportReason reason, const QDateTime& at) const;
    void applyFootprintRule(const ProcessMemorySnapshot& sample);
    void applyGrowthRule(const ProcessMemorySnapshot& sample);
    QMap<QString, QString> torrentTags() const;

    const MemoryMonitorConfiguration configuration_;
    CrashReportSink* sink_;
    Sampler sampler_;
    QString fingerprintPrefix_;
    QTimer* timer_ = nullptr;
    MemoryMonitorSessionState sessionState_;
};

} // namespace vx
