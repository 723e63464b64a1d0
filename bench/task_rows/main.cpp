// What painting task rows costs, one line per figure, medians of the runs:
// - 1,000 mixed rows (every state, warnings, risk tags, hover, selection,
//   a checking sweep) painted into a QImage, per row, at pixel ratio 1
//   (goal: under 0.25 ms) and 2 (goal: under 0.6 ms);
// - SVG renders and shadow blurs after the first pass (goal: none: each kind
//   is rendered once and reused).
//
//   task_rows [--runs=7]

#include "Features/Torrents/Views/TaskList/TorrentRowArtwork.h"
#include "Features/Torrents/Views/TaskList/TorrentRowDelegate.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPixmapCache>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

using Clock = std::chrono::steady_clock;

namespace {

int intArgument(int argc, char** argv, const char* name, int fallback)
{
    const std::string prefix = std::string("--") + name + "=";
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], prefix.c_str(), prefix.size()) == 0)
            return std::atoi(argv[i] + prefix.size());
    return fallback;
}

struct Row {
    vx::TorrentTaskViewState task;
    vx::TorrentRowPaintState state;
};

std::vector<Row> mixedRows(int count)
{
    using vx::TorrentState;
    const TorrentState states[] = { TorrentState::Downloading, TorrentState::Seeding, TorrentState::Paused,
        TorrentState::Completed, TorrentState::Checking, TorrentState::Unknown };
    const vx::TorrentSecurityRiskLevel levels[]
        = { vx::TorrentSecurityRiskLevel::Safe, vx::TorrentSecurityRiskLevel::LowRisk,
              vx::TorrentSecurityRiskLevel::MediumRisk, vx::TorrentSecurityRiskLevel::HighRisk };
    const QDateTime now(QDate(2026, 12, 16), QTime(14, 0));
    std::vector<Row> rows;
    for (int i = 0; i < count; ++i) {
        Row row;
        vx::TorrentTaskViewState& t = row.task;
        t.id = QString::number(i, 16).rightJustified(40, QLatin1Char('0'));
        t.name = QStringLiteral("Task number %1 with a reasonably long name to elide").arg(i);
        t.state = states[i % 6];
        t.totalSize = 4'000'000'000LL + i;
        t.totalDownloaded = 1'000'000'000LL + i * 1000;
        t.totalUploaded = 500'000'000LL;
        t.downloadRate = (i % 3) * 700'000;
        t.uploadRate = (i % 4) * 90'000;
        t.progress = float(i % 100) / 100.0f;
        if (i % 17 == 0)
            t.scheduledStartDate = now.addDays(i % 5);
        if (i % 11 == 0)
            t.fileCheckFailed = true;
        if (i % 13 == 0)
            t.downloadedFileMissing = true;
        row.state.dark = i % 2 == 1;
        row.state.selected = i % 9 == 0;
        row.state.hovered = i % 10 == 0;
        row.state.clock.now = now;
        row.state.clock.timeZone = QTimeZone::systemTimeZone();
        if (i % 4 != 3)
            row.state.facts.riskLevel = levels[i % 4];
        if (i % 5 == 0)
            row.state.facts.storedStopSeedingRatioOverride = 1.5;
        if (t.state == TorrentState::Checking)
            row.state.sweepPhase = double(i % 10) / 10.0;
        rows.push_back(row);
    }
    return rows;
}

double processCpuMs()
{
    timespec now {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1000.0 + double(now.tv_nsec) / 1e6;
}

struct PassTime {
    double wall; // ms per row
    double cpu; // ms per row, all of the process's threads
};

// Per row of one pass over all rows. The CPU figure stays meaningful on a
// loaded machine, where the wall clock also counts time spent waiting to run.
PassTime paintPass(const vx::TorrentRowDelegate& delegate, const std::vector<Row>& rows, qreal ratio)
{
    constexpr int width = 720;
    QImage image(QSize(width, 200) * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    QPainter painter(&image);
    const double cpuStart = processCpuMs();
    const auto start = Clock::now();
    for (const Row& row : rows) {
        const qreal height = delegate.itemHeight(row.task, false, false);
        const QRectF card = delegate.cardRectFor(QRectF(0, 20, width, height), row.task, false);
        delegate.paintCard(painter, card, row.task, row.state);
    }
    const double elapsed = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    const double cpu = processCpuMs() - cpuStart;
    return { elapsed / double(rows.size()), cpu / double(rows.size()) };
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int runs = std::max(1, intArgument(argc, argv, "runs", 7));
    QPixmapCache::setCacheLimit(64 * 1024);
    vx::TorrentRowDelegate delegate;
    const std::vector<Row> rows = mixedRows(1000);

    for (const qreal ratio : { 1.0, 2.0 }) {
        paintPass(delegate, rows, ratio); // warms the artwork caches
        const auto before = vx::TorrentRowArtwork::renderCounts();
        std::vector<double> perRow;
        std::vector<double> cpuPerRow;
        for (int i = 0; i < runs; ++i) {
            const PassTime pass = paintPass(delegate, rows, ratio);
            perRow.push_back(pass.wall);
            cpuPerRow.push_back(pass.cpu);
        }
        const auto after = vx::TorrentRowArtwork::renderCounts();
        std::printf("task_rows paint_1000_mixed_rows ratio=%.0f median_ms_per_row=%.4f cpu_ms_per_row=%.4f goal<%.2f\n",
            ratio, median(perRow), median(cpuPerRow), ratio == 1.0 ? 0.25 : 0.6);
        std::printf("task_rows renders_after_first_pass ratio=%.0f svg=%d blur=%d goal=0\n", ratio,
            after.images - before.images, after.shadows - before.shadows);
    }
    return 0;
}
