// Renders task rows, one per case, into a PNG so they can be looked at
// against their measures (not a test):
//   task_row_gallery light|dark [output folder, default <build>/screenshots/task_rows]
// Runs offscreen unless QT_QPA_PLATFORM says otherwise.

#include "Features/Torrents/Views/TaskList/TorrentRowDelegate.h"
#include "Shared/UI/Appearance/AppearanceManager.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPainter>

#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>

namespace vx {
namespace {

    // One picture row: the text above the card, and a function that fills the task and its paint
    // state together. run() has already put the appearance and the clock into the paint state, so
    // setUp changes single fields and must not replace that state as a whole.
    struct GalleryCase {
        const char* label;
        std::function<void(TorrentTaskViewState&, TorrentRowPaintState&)> setUp;
    };

    // The id is the same whatever the state, which lets one playback activity match the video
    // rows. 1.25 GB of 3.6 GB is about 0.347, so the byte counts agree with the progress of 0.35.
    TorrentTaskViewState baseTask(TorrentState state)
    {
        TorrentTaskViewState t;
        t.id = QStringLiteral("ab12cd34ab12cd34ab12cd34ab12cd34ab12cd34");
        t.name = QStringLiteral("Open Movie Project — 1080p Sample Collection");
        t.state = state;
        t.totalSize = 3'600'000'000;
        t.totalDownloaded = 1'250'000'000;
        t.progress = 0.35f;
        t.isPaused = state == TorrentState::Paused || state == TorrentState::Completed;
        return t;
    }

    QList<GalleryCase> cases()
    {
        using S = TorrentState;
        // Builds a setUp function from a state and optional further changes. Both are captured by
        // value because the function is kept in the returned list and runs after cases() has
        // ended.
        auto with = [](S state, std::function<void(TorrentTaskViewState&, TorrentRowPaintState&)> more = {}) {
            return [state, more](TorrentTaskViewState& t, TorrentRowPaintState& p) {
                // Has to come first, since it overwrites the whole task and would undo earlier
                // changes. An empty `more`, the default, is skipped because calling an empty
                // std::function throws.
                t = baseTask(state);
                if (more)
                    more(t, p);
            };
        };
        // A task with a video still downloading (always offered) and the
        // player's activity on it.
        static const TorrentTaskID videoTask(baseTask(S::Downloading).id);
        constexpr auto Playing = TorrentPlaybackListActivity::Kind::Playing;
        constexpr auto Paused = TorrentPlaybackListActivity::Kind::Paused;
        auto withVideo = [with](S state, std::optional<TorrentPlaybackListActivity> activity) {
            return with(state, [activity](auto& t, auto& p) {
                t.files = { { "Sample/clip.mp4", "clip.mp4", 100, 40, true }, { "notes.txt", "notes.txt", 5, 5, true } };
                // Computed from t.files, so it must follow the assignment above. The row thereby
                // follows TorrentRowPlayback when its rules change.
                p.playNow = TorrentRowPlayback::playNowAvailability(
                    t.files, TorrentRowPlayback::offeredFiles(t.files, {}), false);
                // The activity names videoTask, whose id equals t.id because baseTask gives
                // Downloading and Seeding tasks the same one.
                p.playback = TorrentRowPlaybackState::from(t.id, activity);
            });
        };
        return {
            { "downloading, rate and time left",
                with(S::Downloading, [](auto& t, auto&) { t.downloadRate = 2'400'000; }) },
            { "downloading, hovered: buttons",
                with(S::Downloading,
                    [](auto& t, auto& p) {
                        t.downloadRate = 512'000;
                        p.hovered = true;
                    }) },
            { "selected", with(S::Downloading, [](auto&, auto& p) { p.selected = true; }) },
            { "selected and hovered",
                with(S::Paused,
                    [](auto&, auto& p) {
                        p.selected = true;
                        p.hovered = true;
                    }) },
            { "paused", with(S::Paused) },
            { "paused, low disk space (orange item)",
                with(S::Paused, [](auto& t, auto&) { t.pauseReason = TorrentPauseReason::DiskSpaceLow; }) },
            { "scheduled: chip, grey fill",
                with(S::Paused, [](auto& t, auto& p) { t.scheduledStartDate = p.clock.now.addDays(1); }) },
            { "scheduled, low disk space: red warning",
                with(S::Paused,
                    [](auto& t, auto& p) {
                        t.scheduledStartDate = p.clock.now.addDays(9);
                        t.pauseReason = TorrentPauseReason::DiskSpaceLow;
                    }) },
            { "location unavailable and check failed",
                with(S::Paused,
                    [](auto& t, auto&) {
                        t.downloadLocationUnavailable = true;
                        t.fileCheckFailed = true;
                    }) },
            { "file check failed", with(S::Paused, [](auto& t, auto&) { t.fileCheckFailed = true; }) },
            { "seeding with ratio, medium risk tag",
                with(S::Seeding,
                    [](auto& t, auto& p) {
                        // Half the size uploaded against the whole size downloaded makes a ratio
                        // of 0.5 (1.8 GB to 3.6 GB), below the stop ratio of 1.0 set here.
                        t.totalDownloaded = t.totalSize;
                        t.totalUploaded = t.totalSize / 2;
                        t.uploadRate = 90'000;
                        p.facts.storedStopSeedingRatioOverride = 1.0;
                        p.facts.riskLevel = TorrentSecurityRiskLevel::MediumRisk;
                    }) },
            { "seeding, safe tag",
                with(S::Seeding,
                    [](auto& t, auto& p) {
                        t.uploadRate = 12'000;
                        p.facts.riskLevel = TorrentSecurityRiskLevel::Safe;
                    }) },
            { "completed, low risk tag",
                with(S::Completed, [](auto&, auto& p) { p.facts.riskLevel = TorrentSecurityRiskLevel::LowRisk; }) },
            { "completed, file missing, high risk",
                with(S::Completed,
                    [](auto& t, auto& p) {
                        t.downloadedFileMissing = true;
                        p.facts.riskLevel = TorrentSecurityRiskLevel::HighRisk;
                    }) },
            { "scanning icon, unknown tag",
                with(S::Downloading,
                    [](auto&, auto& p) {
                        p.facts.scanInProgress = true;
                        p.facts.riskLevel = TorrentSecurityRiskLevel::Unknown;
                    }) },
            { "scan failed tag",
                with(S::Paused, [](auto&, auto& p) { p.facts.riskLevel = TorrentSecurityRiskLevel::ScanFailed; }) },
            { "checking, sweep mid-way", with(S::Checking, [](auto&, auto& p) { p.sweepPhase = 0.5; }) },
            { "checking, Reduce Motion", with(S::Checking) },
            { "unknown", with(S::Unknown) },
            { "progress 1.3: full bar", with(S::Downloading, [](auto& t, auto&) { t.progress = 1.3f; }) },
            { "progress NaN: empty bar",
                with(S::Downloading, [](auto& t, auto&) { t.progress = std::numeric_limits<float>::quiet_NaN(); }) },
            { "play control: idle", withVideo(S::Downloading, std::nullopt) },
            { "play control: playing (grey, pause image)",
                withVideo(S::Downloading, TorrentPlaybackListActivity { Playing, videoTask, 0 }) },
            { "play control: paused at 0.4 (arc)",
                withVideo(S::Seeding, TorrentPlaybackListActivity { Paused, videoTask, 0.4 }) },
            { "play control: file not selected (disabled)",
                with(S::Completed,
                    [](auto& t, auto& p) {
                        // The last value marks the file as not selected. No file is offered
                        // either, hence the empty list on the next line.
                        t.files = { { "Sample/clip.mkv", "clip.mkv", 100, 100, false } };
                        p.playNow = TorrentRowPlayback::playNowAvailability(t.files, {}, false);
                    }) },
            { "play control: placeholder in multi-selection, selected",
                with(S::Completed,
                    [](auto& t, auto& p) {
                        t.files = { { "Sample/clip.mp4", "clip.mp4", 100, 100, true } };
                        p.selected = true;
                        p.multiSelectMode = true;
                        p.playPlaceholder = TorrentRowPlayback::showsPlaceholder(t.files, true);
                    }) },
        };
    }

    // Works in two passes: the first sets up and measures the rows, because the image needs its
    // full height before anything is drawn, and the second paints them from top to bottom. The
    // appearance reaches the picture through the application-wide setting, each row's paint state
    // and the palette for background and labels, so all three must come from the same flag.
    // Answers the exit code: 0, or 1 when the PNG cannot be written.
    int run(bool dark, const QString& folder)
    {
        AppearanceManager::apply(dark ? QStringLiteral("dark") : QStringLiteral("light"));
        TorrentRowDelegate delegate;
        delegate.setOffersPlayback(true); // rows with video get the control's line
        constexpr int width = 720;
        constexpr int labelHeight = 22;
        const QList<GalleryCase> all = cases();

        struct Row {
            QString label;
            TorrentTaskViewState task;
            TorrentRowPaintState state;
            qreal height;
        };
        QList<Row> rows;
        // The top margin, equal to the starting y of the painting pass. Both passes add 22 plus
        // the row height per case, so y ends at total; a change to one pass has to be made in the
        // other.
        qreal total = 16;
        for (const GalleryCase& c : all) {
            Row row { QString::fromUtf8(c.label), {}, {}, 0 };
            row.state.dark = dark;
            // A fixed moment, so the scheduled rows get the same dates on each run: one day on is
            // 17 December, nine days on is 25 December. It must be set before setUp, which reads
            // it.
            row.state.clock.now = QDateTime(QDate(2026, 12, 16), QTime(14, 0));
            row.state.clock.timeZone = QTimeZone::systemTimeZone();
            c.setUp(row.task, row.state);
            row.height = delegate.itemHeight(row.task, false, false);
            total += labelHeight + row.height;
            rows.append(row);
        }
        const qreal ratio = 2;
        // Two pixels per unit, so the width of 720 becomes 1440 pixels. int() drops a fraction of
        // the height, always less than one unit.
        QImage image(QSize(width, int(total)) * ratio, QImage::Format_ARGB32_Premultiplied);
        // Set before the painter is created, so that painting uses the 720-wide coordinates and Qt
        // does the doubling.
        image.setDevicePixelRatio(ratio);
        // A new QImage holds undefined pixels, so the fill is needed for more than the colour.
        image.fill(AppearanceManager::palette(dark).window().color());
        QPainter painter(&image);
        painter.setRenderHint(QPainter::TextAntialiasing);
        qreal y = 16;
        for (const Row& row : rows) {
            // Set again for each label, so its colour does not depend on the pen paintCard leaves
            // in the shared painter.
            painter.setPen(AppearanceManager::palette(dark).windowText().color());
            painter.drawText(QRectF(24, y, width - 48, labelHeight), Qt::AlignLeft | Qt::AlignVCenter, row.label);
            y += labelHeight;
            const QRectF card = delegate.cardRectFor(QRectF(0, y, width, row.height), row.task, false);
            delegate.paintCard(painter, card, row.task, row.state);
            y += row.height;
        }
        painter.end();
        // Creates missing parent folders too. A folder that cannot be made shows up as a failed
        // save below.
        QDir().mkpath(folder);
        const QString file = folder
            + (dark ? QStringLiteral("/task_row_gallery_dark.png") : QStringLiteral("/task_row_gallery_light.png"));
        if (!image.save(file)) {
            std::fprintf(stderr, "could not write %s\n", qPrintable(file));
            return 1;
        }
        std::printf("%s\n", qPrintable(file));
        return 0;
    }

} // namespace
} // namespace vx

int main(int argc, char** argv)
{
    // Qt picks its platform plugin while QApplication is constructed, so the default has to be in
    // the environment before that.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Read from the application, not argv, because Qt takes out its own options, such as
    // -platform, first.
    const QStringList args = app.arguments();
    if (args.size() < 2 || (args[1] != "light" && args[1] != "dark")) {
        std::fprintf(stderr, "usage: task_row_gallery light|dark [output folder]\n");
        return 2;
    }
    // The build has to define VX_GALLERY_OUTPUT_DIR as a string literal, because QStringLiteral
    // puts a prefix in front of it.
    const QString folder = args.size() > 2 ? args[2] : QStringLiteral(VX_GALLERY_OUTPUT_DIR);
    return vx::run(args[1] == "dark", folder);
}
