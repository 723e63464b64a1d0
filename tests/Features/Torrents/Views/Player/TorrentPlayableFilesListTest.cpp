// The player window's task summary and playable-files list offscreen: the
// values they derive, and the views over a real window model that follows a
// real store's published tasks and drives a scripted system player.
#include "Features/Torrents/Views/Player/TorrentPlayableFilesList.h"
#include "Features/Torrents/Views/Player/TorrentPlaybackTaskSummary.h"
#include "Features/Torrents/Views/Player/TorrentPlayerViewParts.h"

#include "Features/Torrents/Application/Store/TorrentStore.h"
#include "Shared/Diagnostics/MemoryMonitor.h"
#include "Shared/UI/Appearance/AppearanceManager.h"
#include "Shared/UI/Appearance/ImageResource.h"
#include "Shared/UI/Indicators/ActivityIndicators.h"
#include "UseCaseFixture.h"
#include "support/QtPrinters.h"
#include "support/ScriptedSystemPlayer.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEnterEvent>
#include <QFile>
#include <QHelpEvent>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QToolTip>
#include <QUrl>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <iostream>
#include <limits>

namespace vx::test {
namespace {

    using Phase = TorrentPlaybackWindowModel::Phase;
    using Glyph = TorrentPlayableFileGlyph;

    // NaN compares false with everything, so a clamp built from comparisons alone can let it
    // through. That is why the tables below try it as a progress and as a duration, beside the
    // infinities.
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    constexpr double inf = std::numeric_limits<double>::infinity();

    // Close to `expected` in every channel (antialiasing and rounding aside).
    bool near(const QColor& actual, const QColor& expected, int tolerance = 6)
    {
        // Alpha is not compared. With the default tolerance a red of 250 passes for 255, while 248
        // is 7 away and fails.
        return std::abs(actual.red() - expected.red()) <= tolerance
            && std::abs(actual.green() - expected.green()) <= tolerance
            && std::abs(actual.blue() - expected.blue()) <= tolerance;
    }

    // Reads one pixel of what the widget paints. `at` is in the widget's own logical coordinates,
    // while the grabbed image is in device pixels, hence the scaling: at a ratio of 2, (8, 3) is
    // read at (16, 6).
    QColor pixel(QWidget* widget, QPoint at)
    {
        return widget->grab().toImage().pixelColor(at * widget->devicePixelRatioF());
    }

    // The tool tip a hover raises over `widget`, as the reader sees it: the
    // text the tip's label lays out, and whether it drew any markup (a
    // heading, an image, a link, bold or italic type).
    struct ShownToolTip {
        QString text;
        bool formatted = false;
    };

    // Sends the help event straight to the widget instead of waiting for the hover delay, then
    // reads the label that Qt put up. When no tip appears the result has empty text and is not
    // formatted, so a comparison with the expected text fails.
    ShownToolTip showToolTip(QWidget* widget)
    {
        const QPoint local = widget->rect().center();
        QHelpEvent hover(QEvent::ToolTip, local, widget->mapToGlobal(local));
        QApplication::sendEvent(widget, &hover);
        QLabel* tip = nullptr;
        for (QWidget* candidate : QApplication::topLevelWidgets()) {
            // Qt's tip is a private top-level label known by this object name. A label that was
            // put away earlier can still exist, so the visibility is checked too.
            if (candidate->objectName() == QLatin1String("qtooltip_label") && candidate->isVisible())
                tip = qobject_cast<QLabel*>(candidate);
        }
        if (!tip)
            return {};
        ShownToolTip shown;
        // Follows QLabel's own decision: rich text when told so, and under AutoText when the text
        // looks like markup. Otherwise the label shows the string letter for letter and there is
        // no layout to examine.
        const bool rich = tip->textFormat() == Qt::RichText
            || (tip->textFormat() == Qt::AutoText && Qt::mightBeRichText(tip->text()));
        // A label with rich text lays it out in a QTextDocument held below it. Reading that
        // document gives what is seen and not the source: an escaped `&lt;b&gt;` reads back as
        // `<b>`, and a live `<b>x</b>` as just `x`.
        const QTextDocument* document = rich ? tip->findChild<QTextDocument*>() : nullptr;
        if (!document) {
            shown.text = tip->text();
        } else {
            shown.text = document->toPlainText();
            for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
                // The heading level belongs to the block, whereas images, links, weight and slant
                // belong to the character format of each fragment, so both levels have to be
                // walked.
                if (block.blockFormat().headingLevel() > 0)
                    shown.formatted = true;
                for (auto fragment = block.begin(); !fragment.atEnd(); ++fragment) {
                    const QTextCharFormat format = fragment.fragment().charFormat();
                    if (format.isImageFormat() || format.isAnchor() || format.fontWeight() > QFont::Normal
                        || format.fontItalic())
                        shown.formatted = true;
                }
            }
        }
        // The text is already copied into `shown`, so the label can go.
        QToolTip::hideText();
        return shown;
    }

    // For checks that need the words alone; empty when no tip came up.
    QString shownToolTip(QWidget* widget)
    {
        return showToolTip(widget).text;
    }

    // The colour of a line of text: the pixel farthest from the background.
    QColor ink(QWidget* text)
    {
        // The top left pixel stands for the background, so the widget must not draw text in that
        // corner. Antialiased edges lie between the two colours, and the farthest pixel is
        // therefore one from the body of a stroke. On white, a text grey of 100 is 3 * 155 = 465
        // away and an edge of 200 is 165 away, so 100 is returned.
        const QImage image = text->grab().toImage();
        const QColor background = image.pixelColor(0, 0);
        auto distance = [&](const QColor& c) {
            return std::abs(c.red() - background.red()) + std::abs(c.green() - background.green())
                + std::abs(c.blue() - background.blue());
        };
        // Starting from the background means that a widget with nothing drawn returns its
        // background colour, which then fails the comparison with a text colour.
        QColor farthest = background;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (distance(image.pixelColor(x, y)) > distance(farthest))
                    farthest = image.pixelColor(x, y);
        return farthest;
    }

    // Screenshots go to the test's temporary folder for a look by eye.
    QString screenshotPath(const QString& name)
    {
        // The folder is not created here. If TMPDIR names a folder that does not exist, saving the
        // picture fails, and the screenshot test with it.
        const QString folder = qEnvironmentVariable("TMPDIR", QDir::tempPath());
        return QDir(folder).filePath(name + QStringLiteral(".png"));
    }

    // The appearance is set for the whole process, so a test that switches it has to put it back
    // for the tests that follow. Doing so in a destructor also covers an ASSERT that leaves the
    // test early. The earlier appearance is not remembered: the scope ends in light.
    struct AppearanceScope {
        ~AppearanceScope() { AppearanceManager::apply(QStringLiteral("light")); }
    };

    // --- the summary's values -------------------------------------------------------------

    TEST(TaskSummaryState, TheScheduleWinsOverEveryStateOtherwiseTheStateShows)
    {
        // One state with the symbol, words and tint it must give while no schedule is set.
        struct Case {
            TorrentState state;
            const char* symbol;
            const char* text;
            ColorResource tint;
        };
        const Case cases[] = {
            { TorrentState::Downloading, "symbol_icloud_and_arrow_down", "Downloading",
                ColorResource::PaletteSystemBlue },
            { TorrentState::Checking, "symbol_checkmark_seal", "Checking", ColorResource::Gray40 },
            { TorrentState::Seeding, "symbol_arrow_up_to_line", "Seeding", ColorResource::Primary400 },
            { TorrentState::Paused, "symbol_pause_fill", "Paused", ColorResource::Gray70 },
            { TorrentState::Completed, "symbol_checkmark", "Completed", ColorResource::PaletteSystemGreen },
            { TorrentState::Unknown, "symbol_questionmark", "Unknown", ColorResource::Gray60 },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(toString(c.state).toStdString());
            TorrentTaskViewState task;
            task.state = c.state;
            TorrentTaskSummaryState state = taskSummaryState(task);
            EXPECT_EQ(state.symbolName, c.symbol);
            EXPECT_EQ(state.stateText, c.text);
            EXPECT_EQ(state.tint, c.tint);
            // The comparison above would pass if the table and the code shared the same wrong
            // name. This makes sure that the name leads to a real image.
            EXPECT_TRUE(ImageResource::exists(state.symbolName));

            // The state is left as it was and just a start date is added, so the change in the
            // result comes from the schedule alone, tried for each state in turn.
            task.scheduledStartDate = QDateTime(QDate(2030, 1, 2), QTime(3, 4));
            state = taskSummaryState(task);
            EXPECT_EQ(state.symbolName, "symbol_calendar");
            EXPECT_EQ(state.stateText, "Scheduled");
            EXPECT_EQ(state.tint, ColorResource::SystemSchedule);
        }
        // The calendar symbol is the same for every scheduled state, so one look outside the loop
        // is enough.
        EXPECT_TRUE(ImageResource::exists(QStringLiteral("symbol_calendar")));
    }

    TEST(TaskSummaryState, SizesRateAndProgress)
    {
        TorrentTaskViewState task;
        // Sizes are in units of 1024 with one decimal: 512 * 1024 bytes read as 512.0 KB and 2 *
        // 1024 * 1024 as 2.0 MB.
        task.totalDownloaded = 512 * 1024;
        task.totalSize = 2 * 1024 * 1024;
        // A rate of zero or less gives no text at all, not "0 B/s"; the views hide their rate part
        // on that.
        for (const qint64 rate : { qint64(0), qint64(-5) }) {
            task.downloadRate = rate;
            EXPECT_EQ(taskSummaryState(task).rateText, std::nullopt) << rate;
        }
        // 1536 / 1024 = 1.5, which shows that the decimal is kept.
        task.downloadRate = 1536;
        const TorrentTaskSummaryState state = taskSummaryState(task);
        EXPECT_EQ(state.sizeText, "512.0 KB / 2.0 MB");
        EXPECT_EQ(state.rateText, QStringLiteral("1.5 KB/s"));

        struct Case {
            double progress;
            double fraction;
        };
        // Finite values are clamped to 0..1, so 1.5 gives 1 and -0.2 gives 0. Positive infinity is
        // not treated as "past the end": it gives 0, like NaN. The expected values are exact in
        // binary, so plain equality is enough.
        for (const Case c : { Case { nan, 0 }, Case { inf, 0 }, Case { -inf, 0 }, Case { -0.2, 0 }, Case { 0, 0 },
                 Case { 0.25, 0.25 }, Case { 1, 1 }, Case { 1.5, 1 } })
            EXPECT_EQ(taskSummaryProgressFraction(c.progress), c.fraction) << c.progress;
        // The same rule has to hold on the way through the task, whose progress is a float.
        task.progress = std::numeric_limits<float>::quiet_NaN();
        EXPECT_EQ(taskSummaryState(task).progress, 0);
        task.progress = 1.5f;
        EXPECT_EQ(taskSummaryState(task).progress, 1);
    }

    // --- a file row's values ----------------------------------------------------------------

    TorrentPlaybackFile file(const QString& path, qint64 size, qint64 downloaded, bool available = true)
    {
        // Builds a file as the player's model holds it. The display name is derived from the path
        // by the same function that import entries use, so "Clips/part.mp4" is shown as
        // "part.mp4".
        return { path, TorrentImportFileEntry::nameForPath(path), size, downloaded, available };
    }

    TEST(PlayableFileRowState, CurrentRowFollowsThePhaseAndThePause)
    {
        const TorrentPlaybackFile a = file("a.mp4", 100, 40);
        const TorrentPlaybackFile missing = file("gone.mp4", 100, 100, false);
        // The inputs of one row and what it must derive. `current` is the file the player has
        // chosen; phase and pause belong to that file and must leave other rows untouched.
        struct Case {
            const char* name;
            TorrentPlaybackFile row;
            std::optional<TorrentPlaybackFile> current;
            Phase phase;
            bool paused;
            bool isCurrent;
            bool isPlaying;
            Glyph glyph;
            bool enabled;
            const char* label;
        };
        // The columns follow different inputs. For an available current file the glyph follows the
        // phase first and the pause second, while the verb in the label follows the pause alone: a
        // preparing row already says "Pause video" under its spinner. Preparing and failed rows
        // are disabled and buffering ones are not. `isPlaying` needs the current file, the ready
        // phase and no pause together.
        const Case cases[] = {
            { "no current file", a, std::nullopt, Phase::ready(), false, false, false, Glyph::Play, true,
                "Play video: a.mp4" },
            { "another file plays", a, missing, Phase::ready(), false, false, false, Glyph::Play, true,
                "Play video: a.mp4" },
            { "another file failed", a, missing, Phase::failed(TorrentPlaybackFailureReason::FileMissing), false, false,
                false, Glyph::Play, true, "Play video: a.mp4" },
            { "preparing", a, a, Phase::preparing(), false, true, false, Glyph::Loading, false, "Pause video: a.mp4" },
            { "buffering", a, a, Phase::buffering(), false, true, false, Glyph::Loading, true, "Pause video: a.mp4" },
            { "buffering paused", a, a, Phase::buffering(), true, true, false, Glyph::Loading, true,
                "Play video: a.mp4" },
            { "playing", a, a, Phase::ready(), false, true, true, Glyph::Pause, true, "Pause video: a.mp4" },
            { "paused", a, a, Phase::ready(), true, true, false, Glyph::Play, true, "Play video: a.mp4" },
            { "failed", a, a, Phase::failed(TorrentPlaybackFailureReason::Unavailable), false, true, false,
                Glyph::Failure, false, "Pause video: a.mp4" },
            { "failed paused", a, a, Phase::failed(TorrentPlaybackFailureReason::UnsupportedFormat), true, true, false,
                Glyph::Failure, false, "Play video: a.mp4" },
            // A missing file is never clickable and says so, current or not.
            { "missing", missing, a, Phase::ready(), false, false, false, Glyph::Play, false,
                "File missing: gone.mp4" },
            { "missing current playing", missing, missing, Phase::ready(), false, true, true, Glyph::Pause, false,
                "File missing: gone.mp4" },
            { "missing current paused", missing, missing, Phase::ready(), true, true, false, Glyph::Play, false,
                "File missing: gone.mp4" },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            // Duration and rate are left out because they affect neither the glyph nor the label;
            // the next test covers them.
            const TorrentPlayableFileRowState state
                = playableFileRowState(c.row, c.current, c.phase, c.paused, std::nullopt, std::nullopt);
            EXPECT_EQ(state.isCurrent, c.isCurrent);
            EXPECT_EQ(state.isPlaying, c.isPlaying);
            EXPECT_EQ(state.glyph, c.glyph);
            EXPECT_EQ(state.isEnabled, c.enabled);
            EXPECT_EQ(state.label, c.label);
        }
    }

    TEST(PlayableFileRowState, SizeDurationRateAndDownloadedShare)
    {
        // Sizes and counts come in as they might be reported, negative or too large, and the row
        // has to turn them into texts and a share between 0 and 1.
        struct Case {
            const char* name;
            qint64 size;
            qint64 downloaded;
            std::optional<double> duration;
            std::optional<qint64> rate;
            const char* sizeText;
            const char* durationText;
            std::optional<QString> rateText;
            double fraction;
            const char* value;
        };
        // Half there: 1024 / 2048 = 0.5, and 3725.9 s lose their fraction and become 1 h, 2 min
        // and 5 s. A share above 1, as 5000 / 1024, is cut to 1, and a size of zero or less gives
        // 0 without dividing. Durations that are absent, zero or NaN become dashes, while 100
        // hours are written out and do not wrap into days. The spoken value joins size, duration
        // and, if there is one, the rate.
        const Case cases[] = {
            { "empty file", 0, 0, std::nullopt, std::nullopt, "-", "--:--:--", std::nullopt, 0, "-, --:--:--" },
            { "negative size", -4, 10, 5.0, std::nullopt, "-", "00:00:05", std::nullopt, 0, "-, 00:00:05" },
            { "half there", 2048, 1024, 3725.9, qint64(3 * 1024), "2.0 KB", "01:02:05", QStringLiteral("3.0 KB/s"), 0.5,
                "2.0 KB, 01:02:05, 3.0 KB/s" },
            { "zero rate", 2048, 0, 0.0, qint64(0), "2.0 KB", "--:--:--", std::nullopt, 0, "2.0 KB, --:--:--" },
            { "negative rate", 2048, 4096, nan, qint64(-1), "2.0 KB", "--:--:--", std::nullopt, 1, "2.0 KB, --:--:--" },
            { "more than the size", 1024, 5000, 100 * 3600.0, std::nullopt, "1.0 KB", "100:00:00", std::nullopt, 1,
                "1.0 KB, 100:00:00" },
            { "negative bytes", 1024, -5, std::nullopt, std::nullopt, "1.0 KB", "--:--:--", std::nullopt, 0,
                "1.0 KB, --:--:--" },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            const TorrentPlayableFileRowState state = playableFileRowState(
                file("a.mp4", c.size, c.downloaded), std::nullopt, {}, false, c.duration, c.rate);
            EXPECT_EQ(state.sizeText, c.sizeText);
            EXPECT_EQ(state.durationText, c.durationText);
            EXPECT_EQ(state.rateText, c.rateText);
            EXPECT_DOUBLE_EQ(state.downloadFraction, c.fraction);
            EXPECT_EQ(state.accessibilityValue, c.value);
        }
    }

    // --- the summary ----------------------------------------------------------------------------

    TorrentTaskViewState summaryTask()
    {
        // The numbers agree with each other: 300 MB of 1200 MB is the progress of 0.25, and 1200 /
        // 1024 rounds to the 1.2 GB expected below. 1200 * 1024 * 1024 is 1258291200 and still
        // fits an int; twice that would not, so a larger size here needs a qint64 factor. The name
        // is long on purpose, to be cut in a narrow window.
        TorrentTaskViewState task;
        task.id = QStringLiteral("t1");
        task.name = QStringLiteral("Big Buck Bunny (1080p) [the whole collection, with extras and subtitles]");
        task.state = TorrentState::Downloading;
        task.totalDownloaded = 300 * 1024 * 1024;
        task.totalSize = 1200 * 1024 * 1024;
        task.downloadRate = 2 * 1024 * 1024;
        task.progress = 0.25f;
        return task;
    }

    // Shows one summary in a window of its own. The summary is created without a parent and handed
    // to `window` by the layout, which then owns it, so nothing may delete it separately.
    struct SummaryWindow {
        QWidget window;
        TorrentPlaybackTaskSummary* summary = new TorrentPlaybackTaskSummary;

        SummaryWindow()
        {
            auto* layout = new QVBoxLayout(&window);
            layout->setContentsMargins(0, 0, 0, 0);
            layout->addWidget(summary);
            // The stretch takes the height that is left over, so the summary is not pulled taller
            // than it asks to be.
            layout->addStretch(1);
            window.resize(900, 136);
            window.show();
            // An EXPECT, because the ASSERT macros return from the function and cannot be used in
            // a constructor.
            EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
        }
        // Finds a part by type and object name. A wrong name is recorded as a failure that names
        // the part, which tells a renamed widget from a wrong value.
        template <typename T> T* part(const char* name) const
        {
            auto* found = summary->findChild<T*>(QString::fromLatin1(name));
            EXPECT_TRUE(found) << name;
            return found;
        }
        QString text(const char* name) const { return part<TorrentPlayerTextLabel>(name)->text(); }
        // Asks whether the part would be seen if the summary were shown, so the answer depends on
        // what the summary hid and not on the state of the window.
        bool shows(const char* name) const { return part<QWidget>(name)->isVisibleTo(summary); }
    };

    TEST(TorrentPlaybackTaskSummary, StatusLineShowsTheRateOnlyWhileThereIsOne)
    {
        SummaryWindow ui;
        TorrentTaskViewState task = summaryTask();
        ui.summary->setTask(task);
        EXPECT_EQ(ui.text("summaryName"), task.name);
        EXPECT_EQ(ui.text("summaryStateText"), "Downloading");
        EXPECT_TRUE(ui.shows("summarySizeChip"));
        EXPECT_TRUE(ui.shows("summaryRateChip"));
        // The chip carries the object name and its label does not, so the label is looked up
        // inside the chip.
        EXPECT_EQ(ui.summary->findChild<QWidget*>("summaryRateChip")->findChild<TorrentPlayerTextLabel*>()->text(),
            "2.0 MB/s");
        EXPECT_EQ(ui.summary->findChild<QWidget*>("summarySizeChip")->findChild<TorrentPlayerTextLabel*>()->text(),
            "300.0 MB / 1.2 GB");
        // The long name is cut in its middle to the width it has.
        auto* name = ui.part<TorrentPlayerTextLabel>("summaryName");
        // 300 pixels are too few for the long name. The events are processed next so that the
        // layout has given the label its new width before the shown text is read.
        name->window()->resize(300, 136);
        QApplication::processEvents();
        // `text()` still holds the full name; `shownText()` is what is painted. Both ends survive
        // and the ellipsis, U+2026, stands between them.
        EXPECT_TRUE(name->shownText().startsWith("Big")) << name->shownText().toStdString();
        EXPECT_TRUE(name->shownText().endsWith("subtitles]")) << name->shownText().toStdString();
        EXPECT_TRUE(name->shownText().contains(QChar(0x2026)));
        EXPECT_EQ(name->height(), 24);

        // The same summary is given a new task, so the chip that was visible a moment ago has to
        // disappear while the size chip stays.
        for (const qint64 rate : { qint64(0), qint64(-1) }) {
            task.downloadRate = rate;
            ui.summary->setTask(task);
            EXPECT_TRUE(ui.shows("summarySizeChip"));
            EXPECT_FALSE(ui.shows("summaryRateChip")) << rate;
        }

        // A schedule wins in every state, tint included.
        task.scheduledStartDate = QDateTime::currentDateTime().addDays(1);
        for (const TorrentState state : allTorrentStates()) {
            task.state = state;
            ui.summary->setTask(task);
            EXPECT_EQ(ui.text("summaryStateText"), "Scheduled");
            // The tint is read from the palette, which is exact, instead of from antialiased
            // pixels.
            EXPECT_EQ(ui.part<QLabel>("summaryStateText")->palette().color(QPalette::WindowText),
                assetColor(ColorResource::SystemSchedule));
        }
    }

    TEST(TorrentPlaybackTaskSummary, ProgressBarFillsWithinItsBounds)
    {
        SummaryWindow ui;
        TorrentTaskViewState task = summaryTask();
        auto* bar = ui.part<QWidget>("summaryProgressBar");
        const QColor blue = assetColor(ColorResource::PaletteSystemBlue);
        const QColor track = assetColor(ColorResource::Gray10);
        struct Case {
            float progress;
            bool leftBlue;
            bool rightBlue;
        };
        // Two points, 8 pixels in from either end, tell full, half and empty apart. NaN comes
        // directly after the full bar, so a bar that ignored the new value would still be blue and
        // fail.
        for (const Case c : { Case { 1.5f, true, true }, Case { std::numeric_limits<float>::quiet_NaN(), false, false },
                 Case { 0.5f, true, false }, Case { -1, false, false } }) {
            SCOPED_TRACE(c.progress);
            task.progress = c.progress;
            ui.summary->setTask(task);
            EXPECT_EQ(bar->height(), 6);
            // The height is 6, so the row read is 3, away from the upper and lower edges.
            const int middle = bar->height() / 2;
            EXPECT_TRUE(near(pixel(bar, { 8, middle }), c.leftBlue ? blue : track));
            EXPECT_TRUE(near(pixel(bar, { bar->width() - 8, middle }), c.rightBlue ? blue : track));
        }
    }

    TEST(TorrentPlaybackTaskSummary, NamesAreShownAsWritten)
    {
        SummaryWindow ui;
        TorrentTaskViewState task = summaryTask();
        // A QLabel left at its default format would take this for bold type and show a lone "x".
        // `text()` returns the source in either case, so the check of the format is the one that
        // tells them apart.
        task.name = QStringLiteral("<b>x</b>");
        ui.summary->setTask(task);
        auto* name = ui.part<QLabel>("summaryName");
        EXPECT_EQ(name->textFormat(), Qt::PlainText);
        EXPECT_EQ(name->text(), "<b>x</b>");
    }

    // --- the list over a real model ---------------------------------------------------------

    TorrentImportFileEntry entry(const QString& path, qint64 size, qint64 downloaded)
    {
        // The same kind of file as `file()` makes, but in the form the store's tasks carry it.
        TorrentImportFileEntry e;
        e.path = path;
        e.name = TorrentImportFileEntry::nameForPath(path);
        e.size = size;
        e.downloadedBytes = downloaded;
        e.isSelected = true;
        return e;
    }

    // Wires a real store, model and list together. Tasks published to the store reach the model,
    // whose signals update the rows; clicks come back through the two actions and are merely
    // counted or noted, so a click here changes nothing in the model.
    class PlayableFilesListTest : public UseCaseFixture {
    protected:
        void SetUp() override
        {
            // Just the folder is made and no clip is written into it. That leaves gone.mp4,
            // complete by its byte counts, absent from the disk.
            QDir().mkpath(save + QStringLiteral("/Clips"));
            // The model gets the ownership of each player it asks for. The raw pointer is noted
            // before `made` is handed over, so that a test can drive the player afterwards. The
            // URL and the video output are ignored, so nothing is opened or fetched.
            model.setSystemPlayerFactory([this](const QUrl&, PlaybackVideoOutput*) {
                auto made = std::make_unique<ScriptedPlayer>();
                players.append(made.get());
                return made;
            });
            store = makeStore();
        }
        void TearDown() override
        {
            // The list goes first, because its rows and view work on the model. The model is then
            // reset while the store it follows still exists.
            list.reset();
            model.reset();
        }

        // A store that moves when the test says so: without its refresh timer, tasks change on
        // `publishTasks` alone.
        std::unique_ptr<TorrentStore> makeStore()
        {
            TorrentStore::Dependencies dependencies;
            dependencies.memoryMonitor = &memoryMonitor;
            dependencies.runsRefreshTimer = false;
            dependencies.clock = [this] { return now(); };
            // Delayed work is dropped, not run later, so no callback can arrive in the middle of a
            // test.
            dependencies.delayScheduler = [](QObject*, std::chrono::milliseconds, std::function<void()>) {};
            return std::make_unique<TorrentStore>(makeContainer(), std::move(dependencies));
        }

        // A partial clip, an empty one and a complete one that is not on disk.
        TorrentTaskViewState task(qint64 partDownloaded = 400, qint64 rate = 0) const
        {
            // The partial file is the one that varies: with the default it has 400 of 1000 bytes,
            // a share of 0.4. `rate` is the rate of the whole task, which the model divides among
            // the files.
            TorrentTaskViewState t;
            t.id = QStringLiteral("t1");
            t.name = QStringLiteral("Clips");
            t.state = TorrentState::Downloading;
            t.savePath = save;
            t.downloadRate = rate;
            // This order is the order of the rows: 0 is the partial file, 1 the empty one, 2 the
            // missing one. The tests address the rows by these numbers.
            t.files = { entry("Clips/part.mp4", 1000, partDownloaded), entry("Clips/empty.mp4", 0, 0),
                entry("Clips/gone.mp4", 500, 500) };
            return t;
        }
        TorrentPlaybackFiles baseFiles() const
        {
            // Must list the same paths in the same order as `task()`. All three are marked as
            // available here; that gone.mp4 still ends up unavailable in its row is worked out
            // after `configure`, from the task and the disk.
            return { file("Clips/part.mp4", 1000, 400), file("Clips/empty.mp4", 0, 0),
                file("Clips/gone.mp4", 500, 500) };
        }

        // The model bound to the task with `current` chosen, and the list shown.
        void open(const QString& current = QStringLiteral("Clips/part.mp4"))
        {
            const TorrentTaskViewState t = task();
            // Published before the model is configured, so that the store already knows the task
            // the model begins to follow.
            store->publishTasks({ t });
            // A path that matches none of the files leaves `chosen` empty, so callers pass one of
            // the paths in `baseFiles()`.
            TorrentPlaybackFile chosen;
            for (const TorrentPlaybackFile& f : baseFiles())
                if (f.relativePath == current)
                    chosen = f;
            model.configure(TorrentTaskID("t1"), chosen, baseFiles(), t, *store);
            list = std::make_unique<QWidget>();
            // The first action is the click on the current row, the second the click on another.
            // The layout makes the view a child of `list`, so `view` is a plain pointer that is
            // valid as long as `list` is.
            view = new TorrentPlayableFilesList(&model,
                { [this] { ++toggles; }, [this](const TorrentPlaybackFile& f) { selected.append(f.relativePath); } });
            auto* layout = new QVBoxLayout(list.get());
            layout->setContentsMargins(16, 16, 16, 16);
            layout->addWidget(view);
            list->resize(860, 300);
            list->show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(list.get()));
        }

        TorrentPlayableFileRow* row(qsizetype index) const { return view->rows().at(index); }
        // A click where the user clicks: on whatever widget is frontmost there.
        void click(TorrentPlayableFileRow* target) const
        {
            // Goes through `childAt` as a real pointer would. A label or thumbnail that took the
            // mouse would be found in place of the row and fail the check. Disabled rows are found
            // as well: it is Qt that withholds mouse events from a disabled widget, and the tests
            // rely on that.
            const QPoint centre = target->mapTo(view, target->rect().center());
            QWidget* hit = view->childAt(centre);
            EXPECT_EQ(hit, target) << "a part of the row takes the click";
            // If nothing is found the click goes to the view itself, so a null target is not used.
            // The position is converted into the coordinates of whichever widget is clicked.
            QTest::mouseClick(hit ? hit : view, Qt::LeftButton, {}, (hit ? hit : view)->mapFrom(view, centre));
        }
        template <typename T> T* part(TorrentPlayableFileRow* target, const char* name) const
        {
            auto* found = target->findChild<T*>(QString::fromLatin1(name));
            EXPECT_TRUE(found) << name;
            return found;
        }
        QString text(TorrentPlayableFileRow* target, const char* name) const
        {
            return part<TorrentPlayerTextLabel>(target, name)->text();
        }
        bool showsPlayingIndicator(TorrentPlayableFileRow* target) const
        {
            return part<VXPlayingIndicator>(target, "filePlayingIndicator")->isVisibleTo(target);
        }
        bool showsLoadingIndicator(TorrentPlayableFileRow* target) const
        {
            return part<VXLoadingIndicator>(target, "fileLoadingIndicator")->isVisibleTo(target);
        }
        // Starting the playback makes the model call the factory, so the last noted player is the
        // one just made. The reference is good for as long as the model keeps that player.
        ScriptedPlayer& startPlayer()
        {
            model.startSystemPlayback(QUrl("http://127.0.0.1:1/a.mp4"), loader);
            return *players.last();
        }

        QString save = savePath(QStringLiteral("player"));
        // The sampler reports no snapshot, so the store sees no real memory figures. The store
        // holds a pointer to this monitor, and members are destroyed in reverse order, so the
        // monitor has to be declared before the store.
        MemoryMonitor memoryMonitor { {}, nullptr, [] { return std::optional<ProcessMemorySnapshot>(); },
            QStringLiteral("vendrel") };
        // Declared before the model for the same reason: the model follows the store and has to be
        // destroyed first.
        std::unique_ptr<TorrentStore> store;
        TorrentPlaybackWindowModel model;
        std::shared_ptr<RecordedFailureLoader> loader = std::make_shared<RecordedFailureLoader>();
        // Guarded pointers, since the model owns the players and may destroy them; an entry then
        // turns null instead of dangling.
        QList<QPointer<ScriptedPlayer>> players;
        std::unique_ptr<QWidget> list;
        TorrentPlayableFilesList* view = nullptr;
        int toggles = 0;
        QStringList selected;
    };

    TEST_F(PlayableFilesListTest, OneRowPerFileInOrderUpdatedInPlace)
    {
        open();
        EXPECT_EQ(view->findChild<TorrentPlayerTextLabel*>("playableFilesHeader")->text(), "Playable files");
        // An ASSERT, since the lines below index the rows.
        ASSERT_EQ(view->rows().size(), 3);
        EXPECT_EQ(text(row(0), "fileName"), "part.mp4");
        EXPECT_EQ(text(row(1), "fileName"), "empty.mp4");
        EXPECT_EQ(text(row(2), "fileName"), "gone.mp4");
        EXPECT_EQ(row(0)->height(), 54);
        EXPECT_EQ(part<QWidget>(row(0), "fileThumbnail")->size(), QSize(44, 44));
        EXPECT_EQ(part<QWidget>(row(0), "fileDuration")->width(), 81);
        EXPECT_GE(part<QWidget>(row(0), "fileTransferColumn")->width(), 196);

        // The empty file: "-", no bar, and no duration yet.
        EXPECT_EQ(text(row(1), "fileSize"), "-");
        // With a size of 0 the share must be 0 and not the result of 0 / 0.
        EXPECT_EQ(row(1)->state().downloadFraction, 0);
        EXPECT_EQ(text(row(1), "fileDuration"), "--:--:--");
        EXPECT_EQ(row(1)->accessibleDescription(), "-, --:--:--");
        EXPECT_FALSE(part<QWidget>(row(1), "fileRateLabel")->isVisibleTo(row(1)));

        // The partial file grows: the same rows show the new share.
        const QList<TorrentPlayableFileRow*> before = view->rows();
        // The spy starts after `open()`, so it counts just the signal from the next publish. One
        // publish must give one signal.
        QSignalSpy fileChanges(&model, &TorrentPlaybackWindowModel::filesChanged);
        store->publishTasks({ task(800) });
        ASSERT_EQ(fileChanges.size(), 1);
        // Equal pointers mean that the rows were updated and not rebuilt. The share is now 800 /
        // 1000 = 0.8.
        EXPECT_EQ(view->rows(), before);
        EXPECT_DOUBLE_EQ(row(0)->state().downloadFraction, 0.8);
        EXPECT_EQ(row(0)->file().downloadedBytes, 800);

        // Durations arrive under the model's metadata token.
        model.setFileDuration(model.metadataToken(), "Clips/part.mp4", 3725);
        // 3725 s = 3600 + 2 * 60 + 5.
        EXPECT_EQ(text(row(0), "fileDuration"), "01:02:05");
        // The size is 1000 bytes: 1000 / 1024 = 0.98, which is rounded to 1.0 KB.
        EXPECT_EQ(row(0)->accessibleDescription(), "1.0 KB, 01:02:05");
        EXPECT_EQ(view->rows(), before);

        // Another file list is a new set of rows.
        model.configure(TorrentTaskID("t1"), baseFiles()[1], baseFiles().mid(0, 2), task(800), *store);
        ASSERT_EQ(view->rows().size(), 2);
        // The old rows may be gone by now, so `before` is used for its addresses and not followed.
        EXPECT_NE(view->rows()[0], before[0]);
        EXPECT_EQ(text(row(1), "fileName"), "empty.mp4");
        // The configure call chose `baseFiles()[1]`, so the second row has to be the current one.
        EXPECT_TRUE(row(1)->state().isCurrent);
    }

    TEST_F(PlayableFilesListTest, CurrentRowFollowsThePlayerAndClicksGoToTheRightAction)
    {
        open();
        // Both pointers are kept through the whole test, which works because changes of phase and
        // pause do not rebuild the rows; the last check confirms it.
        TorrentPlayableFileRow* current = row(0);
        TorrentPlayableFileRow* other = row(1);

        // Preparing: the spinner, and no click.
        model.beginPreparing(baseFiles()[0]);
        EXPECT_EQ(current->state().glyph, Glyph::Loading);
        EXPECT_TRUE(showsLoadingIndicator(current));
        EXPECT_FALSE(current->isEnabled());
        // The click is really sent; the count stays 0 because the row is disabled while preparing.
        click(current);
        EXPECT_EQ(toggles, 0);
        EXPECT_FALSE(showsLoadingIndicator(other));
        EXPECT_EQ(part<QWidget>(current, "fileDownloadBar")->size(), QSize(80, 4));

        // Buffering: still the spinner, but the click pauses or plays.
        ScriptedPlayer& player = startPlayer();
        // Starting the player moves the model from preparing to buffering, with no word from the
        // player yet.
        ASSERT_EQ(model.phase(), Phase::buffering());
        EXPECT_TRUE(showsLoadingIndicator(current));
        EXPECT_TRUE(current->isEnabled());
        // The action only counts, so the model is neither paused nor resumed by this click. The
        // pause further down comes from the player's own report.
        click(current);
        EXPECT_EQ(toggles, 1);

        // Playing: the pause glyph and the playing bars.
        player.becomeReady(120);
        // Two reports are needed: being ready ends the buffering, and the playing status clears
        // the pause. The pause glyph and the bars depend on both.
        player.report(ScriptedPlayer::Status::Playing);
        ASSERT_EQ(model.phase(), Phase::ready());
        ASSERT_FALSE(model.isPlaybackPaused());
        EXPECT_EQ(current->state().glyph, Glyph::Pause);
        EXPECT_FALSE(showsLoadingIndicator(current));
        EXPECT_TRUE(showsPlayingIndicator(current));
        EXPECT_FALSE(showsPlayingIndicator(other));
        // The tip and the accessible name carry the same sentence, so a pointer and a screen
        // reader give the same information.
        EXPECT_EQ(shownToolTip(current), "Pause video: part.mp4");
        EXPECT_EQ(current->accessibleName(), "Pause video: part.mp4");
        EXPECT_EQ(shownToolTip(other), "Play video: empty.mp4");

        // Paused: the play glyph, no bars.
        player.report(ScriptedPlayer::Status::Paused);
        ASSERT_TRUE(model.isPlaybackPaused());
        EXPECT_EQ(current->state().glyph, Glyph::Play);
        EXPECT_FALSE(showsPlayingIndicator(current));
        EXPECT_EQ(shownToolTip(current), "Play video: part.mp4");
        click(current);
        EXPECT_EQ(toggles, 2);

        // Another row switches files and never toggles.
        click(other);
        // The count is still 2, so the click went to the selecting action alone. The action notes
        // the path without switching, so the first row remains the current one below.
        EXPECT_EQ(toggles, 2);
        EXPECT_EQ(selected, QStringList { "Clips/empty.mp4" });

        // Failed: the exclamation mark, and no click.
        model.fail(TorrentPlaybackFailureReason::Unavailable);
        // A failure replaces the spinner and disables the row again, so the click after it must
        // not raise the count.
        EXPECT_EQ(current->state().glyph, Glyph::Failure);
        EXPECT_FALSE(showsLoadingIndicator(current));
        EXPECT_FALSE(current->isEnabled());
        click(current);
        EXPECT_EQ(toggles, 2);
        EXPECT_EQ(view->rows()[0], current) << "the playback state never rebuilds the rows";
    }

    TEST_F(PlayableFilesListTest, MissingFileCannotBeClickedWhetherOrNotItIsCurrent)
    {
        open(QStringLiteral("Clips/gone.mp4"));
        TorrentPlayableFileRow* missing = row(2);
        // The file was handed over as available; this confirms that the model found otherwise, on
        // which the rest of the test depends.
        ASSERT_FALSE(missing->file().isLocallyAvailable);
        EXPECT_EQ(shownToolTip(missing), "File missing: gone.mp4");
        EXPECT_EQ(missing->accessibleName(), "File missing: gone.mp4");
        EXPECT_FALSE(missing->isEnabled());
        // It keeps its colours: no disabled grey, and no button text colour.
        EXPECT_TRUE(near(ink(part<QWidget>(missing, "fileName")), TorrentPlayerViewParts::primaryText()()));
        // The row is disabled, and Qt would by default draw its text in the palette's disabled
        // colours. The pixels are read here because the palette alone would not show which group
        // was painted.
        EXPECT_TRUE(near(ink(part<QWidget>(missing, "fileSize")), assetColor(ColorResource::Gray60)));

        // Current and ready (as far as the model goes) it still takes no click.
        model.beginPreparing(baseFiles()[2]);
        // The scripted player reports playing although the file is missing. A state that would
        // enable any other current row shows that the missing file blocks the click by itself.
        ScriptedPlayer& player = startPlayer();
        player.becomeReady(30);
        player.report(ScriptedPlayer::Status::Playing);
        ASSERT_EQ(model.phase(), Phase::ready());
        EXPECT_TRUE(missing->state().isCurrent);
        EXPECT_EQ(shownToolTip(missing), "File missing: gone.mp4");
        EXPECT_FALSE(missing->isEnabled());
        click(missing);
        // As the current row it would toggle, as another row it would select; neither may happen.
        EXPECT_EQ(toggles, 0);
        EXPECT_TRUE(selected.isEmpty());

        // Not current any more: the same.
        model.beginPreparing(baseFiles()[0]);
        // Another file is current now, so a click would take the selecting path, which has to be
        // closed as well.
        EXPECT_FALSE(missing->state().isCurrent);
        EXPECT_FALSE(missing->isEnabled());
        click(missing);
        EXPECT_TRUE(selected.isEmpty());
    }

    TEST_F(PlayableFilesListTest, RatesThumbnailsAndHover)
    {
        open();
        const QList<TorrentPlayableFileRow*> before = view->rows();
        // Nothing has grown yet, so there is no rate to show.
        EXPECT_FALSE(part<QWidget>(row(0), "fileRateLabel")->isVisibleTo(row(0)));

        // The model splits the task's rate over the files that grew since its
        // last sample, taken at least 0.8 s earlier.
        qint64 downloaded = 400;
        QElapsedTimer sinceLastPublish;
        sinceLastPublish.start();
        // The model measures growth over real time, so the test has to wait too. Publishing a
        // little more every 300 ms puts some growth between two samples at least 0.8 s apart,
        // wherever they fall; a single publish might not be enough. The wait ends as soon as the
        // model has a rate for the file.
        const bool rated = waitUntil(
            [&] {
                if (sinceLastPublish.elapsed() >= 300) {
                    downloaded += 10;
                    store->publishTasks({ task(downloaded, 4096) });
                    sinceLastPublish.restart();
                }
                return model.fileDownloadRates().contains("Clips/part.mp4");
            },
            std::chrono::seconds(20));
        ASSERT_TRUE(rated);
        EXPECT_TRUE(part<QWidget>(row(0), "fileRateLabel")->isVisibleTo(row(0)));
        // The partial file is the only one that grows, so it gets the whole 4096 bytes per second,
        // which is 4.0 KB/s.
        EXPECT_EQ(text(row(0), "fileRate"), "4.0 KB/s");
        EXPECT_EQ(row(0)->accessibleDescription(), "1.0 KB, --:--:--, 4.0 KB/s");
        // The empty file did not grow, so it gets no share of the task's rate.
        EXPECT_FALSE(part<QWidget>(row(1), "fileRateLabel")->isVisibleTo(row(1)));
        EXPECT_EQ(view->rows(), before) << "the rates update the rows in place";

        // A red picture fills the thumbnail.
        QImage red(64, 36, QImage::Format_RGB32);
        red.fill(Qt::red);
        model.setFileThumbnail(model.metadataToken(), "Clips/part.mp4", red);
        auto* thumbnail = part<QWidget>(row(0), "fileThumbnail");
        EXPECT_TRUE(near(pixel(thumbnail, { 4, 22 }), Qt::red));
        EXPECT_TRUE(near(pixel(thumbnail, { 40, 22 }), Qt::red)) << "cut at the sides, not fitted";
        // The picture was set for one path and must not turn up in a neighbouring row.
        EXPECT_FALSE(near(pixel(part<QWidget>(row(1), "fileThumbnail"), { 4, 22 }), Qt::red));

        // The pointer over a row marks it; leaving clears it.
        const QPoint inside = row(1)->rect().center();
        // The event is made by hand so that the test does not depend on where the real pointer is.
        // It carries the same point three times: in the row, in the window and on the screen.
        QEnterEvent enter(inside, row(1)->mapTo(list.get(), inside), row(1)->mapToGlobal(inside));
        QApplication::sendEvent(row(1), &enter);
        // The ID of a file is its relative path, not its display name.
        EXPECT_EQ(view->hoveredFileID(), QStringLiteral("Clips/empty.mp4"));
        EXPECT_TRUE(row(1)->isHovered());
        EXPECT_FALSE(row(0)->isHovered());
        const QPoint blank(row(1)->width() - 4, 4); // right of the bar, nothing drawn there
        EXPECT_TRUE(near(pixel(row(1), blank), assetColor(ColorResource::Gray10)));
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(row(1), &leave);
        EXPECT_EQ(view->hoveredFileID(), std::nullopt);
        EXPECT_FALSE(row(1)->isHovered());
    }

    // Names come from the torrent: markup in them is shown as written, in the
    // row and in its tool tip, whether the file is on disk or missing.
    TEST_F(PlayableFilesListTest, FileNamesAreShownAsWritten)
    {
        // Each name would betray a different slip: a plain tag, an unclosed heading with an image,
        // entities without any tag, and a link. The third matters because `&lt;` is enough for Qt
        // to guess rich text, and the name would then read "a & b <i>.mkv".
        const QString names[] = {
            QStringLiteral("<b>x</b>"),
            QStringLiteral("<h1>Big<img src=\"/tmp/c.png\">.mkv"),
            QStringLiteral("a &amp; b &lt;i&gt;.mkv"),
            QStringLiteral("<a href=\"https://example.invalid/\">link</a>.mp4"),
        };
        for (const QString& hostile : names) {
            SCOPED_TRACE(hostile.toStdString());
            const TorrentTaskViewState t = task();
            store->publishTasks({ t });
            TorrentPlaybackFiles files = baseFiles();
            // Rows 1 and 2 get the name so that both sentences of the tool tip are tried, the one
            // for a playable file and the one for a missing file. The paths are left alone, so the
            // files still match those of the task.
            files[1].displayName = hostile;
            files[2].displayName = hostile;
            model.configure(TorrentTaskID("t1"), files[0], files, t, *store);
            // A view of its own for each name, hiding the fixture's member of the same name. It
            // has no actions and is destroyed at the end of the pass, before the model.
            TorrentPlayableFilesList view(&model, {});
            view.resize(860, 300);
            view.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
            auto* name = view.rows().at(1)->findChild<TorrentPlayerTextLabel*>("fileName");
            ASSERT_TRUE(name);
            EXPECT_EQ(name->textFormat(), Qt::PlainText);
            EXPECT_EQ(name->shownText(), hostile);
            ASSERT_FALSE(view.rows().at(2)->file().isLocallyAvailable);
            const struct {
                TorrentPlayableFileRow* row;
                QString expected;
            } rows[] = {
                { view.rows().at(1), QStringLiteral("Play video: ") + hostile },
                { view.rows().at(2), QStringLiteral("File missing: ") + hostile },
            };
            for (const auto& r : rows) {
                // The text alone is not enough: markup could take effect and still leave the
                // expected words, so any formatting counts as a failure too.
                const ShownToolTip shown = showToolTip(r.row);
                EXPECT_EQ(shown.text, r.expected);
                EXPECT_FALSE(shown.formatted);
            }
            // Without actions a click does nothing.
            QTest::mouseClick(view.rows().at(1), Qt::LeftButton);
            // The first click is on a row that is not current and the second on the current one,
            // so the selecting and the toggling action are both tried while empty.
            QTest::mouseClick(view.rows().at(0), Qt::LeftButton);
        }
    }

    // --- screenshots -------------------------------------------------------------------------

    TEST_F(PlayableFilesListTest, ScreenshotsInBothAppearances)
    {
        // Declared first and so destroyed last, after `page` is gone and also when an ASSERT ends
        // the test early.
        AppearanceScope restore;
        open();
        model.beginPreparing(baseFiles()[0]);
        // Brings the first row to the playing state, so the pictures show the pause glyph and the
        // bars as well as a duration and a thumbnail.
        ScriptedPlayer& player = startPlayer();
        player.becomeReady(120);
        player.report(ScriptedPlayer::Status::Playing);
        model.setFileDuration(model.metadataToken(), "Clips/part.mp4", 3725);
        QImage picture(160, 90, QImage::Format_RGB32);
        picture.fill(QColor(0x3A, 0x7B, 0xD5));
        model.setFileThumbnail(model.metadataToken(), "Clips/part.mp4", picture);

        QWidget page;
        auto* layout = new QVBoxLayout(&page);
        layout->setContentsMargins(0, 0, 0, 0);
        auto* summary = new TorrentPlaybackTaskSummary;
        summary->setTask(summaryTask());
        summary->setFixedHeight(136);
        layout->addWidget(summary);
        // A scheduled task with nothing coming in and a progress past the end.
        auto* scheduled = new TorrentPlaybackTaskSummary;
        TorrentTaskViewState later = summaryTask();
        later.scheduledStartDate = QDateTime::currentDateTime().addDays(1);
        // No rate, so the chip is missing in the picture, and 1.5 is clamped, so the bar is full
        // to its end.
        later.downloadRate = 0;
        later.progress = 1.5f;
        scheduled->setTask(later);
        scheduled->setFixedHeight(136);
        layout->addWidget(scheduled);
        // A lone row with a rate, under the pointer.
        auto* rated = new TorrentPlayableFileRow;
        // 4 << 20 bytes are 4 MB and 3 << 20 are 3 MB, so the bar shows 0.75. The rate is half of
        // 3 MB, 1.5 MB/s, and 42 s give 00:00:42.
        const TorrentPlaybackFile clip = file("Clips/rated.mkv", 4 << 20, 3 << 20);
        rated->setContent(
            clip, playableFileRowState(clip, std::nullopt, Phase::ready(), false, 42.0, qint64(3 << 20) / 2), {});
        // This row belongs to no list that would track the pointer, so its hover is set directly.
        // The row in the list gets a real enter event below.
        rated->setHovered(true);
        layout->addWidget(rated);
        page.resize(900, 136 * 2 + 54);
        page.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
        const QPoint inside = row(1)->rect().center();
        QEnterEvent enter(inside, row(1)->mapTo(list.get(), inside), row(1)->mapToGlobal(inside));
        QApplication::sendEvent(row(1), &enter);

        // The same widgets stay open through both passes, so the dark pictures also show that a
        // live switch reaches views that already exist.
        for (const bool dark : { false, true }) {
            AppearanceManager::apply(dark ? QStringLiteral("dark") : QStringLiteral("light"));
            // Lets the views take in the new appearance before they are grabbed.
            QApplication::processEvents();
            const QString suffix = dark ? QStringLiteral("dark") : QStringLiteral("light");
            const QString summaryShot = screenshotPath(QStringLiteral("player_summary_") + suffix);
            const QString listShot = screenshotPath(QStringLiteral("player_files_list_") + suffix);
            ASSERT_TRUE(page.grab().save(summaryShot));
            ASSERT_TRUE(list->grab().save(listShot));
            std::cout << "screenshots: " << summaryShot.toStdString() << " " << listShot.toStdString() << std::endl;
            // The point (2, 2) lies in the empty corner of the summary, so it shows the
            // background. The expected colour is asked for by appearance and does not depend on
            // the one in force.
            EXPECT_TRUE(near(pixel(summary, { 2, 2 }), colorValue(ColorResource::Background, dark)));
            // The name stays readable on the dark background.
            EXPECT_EQ(part<QLabel>(row(0), "fileName")->palette().color(QPalette::WindowText),
                AppearanceManager::palette(dark).color(QPalette::Text));
        }
    }

} // namespace
} // namespace vx::test
