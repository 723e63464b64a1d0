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

#include "BenchSupport.h"
#include "MixedTaskStates.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPixmapCache>

#include <algorithm>
#include <cstdio>
#include <vector>

using vx::bench::median;
using vx::bench::processCpuMs;

namespace {

struct Row {
    vx::TorrentTaskViewState task;
    vx::TorrentRowPaintState state;
};

std::vector<Row> mixedRows(int count)
{
    using vx::TorrentState;
    const vx::TorrentSecurityRiskLevel levels[]
        = { vx::TorrentSecurityRiskLevel::Safe, vx::TorrentSecurityRiskLevel::LowRisk,
              vx::TorrentSecurityRiskLevel::MediumRisk, vx::TorrentSecurityRiskLevel::HighRisk };
    const QDateTime now(QDate(2026, 12, 16), QTime(14, 0));
    const vx::TorrentTaskViewStates tasks = vx::bench::mixedTaskStates(count, now);
    std::vector<Row> rows;
    for (int i = 0; i < count; ++i) {
        Row row;
        row.task = tasks[i];
        row.state.dark = i % 2 == 1;
        row.state.selected = i % 9 == 0;
        row.state.hovered = i % 10 == 0;
        row.state.clock.now = now;
        row.state.clock.timeZone = QTimeZone::systemTimeZone();
        if (i % 4 != 3)
            row.state.facts.riskLevel = levels[i % 4];
        if (i % 5 == 0)
            row.state.facts.storedStopSeedingRatioOverride = 1.5;
        if (row.task.state == TorrentState::Checking)
            row.state.sweepPhase = double(i % 10) / 10.0;
        rows.push_back(row);
    }
    return rows;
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
    const vx::bench::Stopwatch stopwatch;
    for (const Row& row : rows) {
        const qreal height = delegate.itemHeight(row.task, false, false);
        const QRectF card = delegate.cardRectFor(QRectF(0, 20, width, height), row.task, false);
        delegate.paintCard(painter, card, row.task, row.state);
    }
    const double elapsed = stopwatch.elapsedMs();
    const double cpu = processCpuMs() - cpuStart;
    return { elapsed / double(rows.size()), cpu / double(rows.size()) };
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int runs = std::max(1, vx::bench::intArgument(vx::bench::parseArguments(argc, argv), "runs", 7));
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
