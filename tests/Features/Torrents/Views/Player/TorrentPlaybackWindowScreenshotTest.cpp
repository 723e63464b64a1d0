// The player window as a person sees it, over the whole chain on an X server
// of its own: ffmpeg clips with a running counter and a burnt-in clock, seeded
// on loopback, downloaded by the real engine client behind a real store and
// played by both players (libVLC for mkv, QMediaPlayer on GStreamer for mp4).
// The window's own picture (grab()) is sampled for the video, the chrome's
// bands, the summary and the files list, and both failure views; each state
// is saved as a window picture and as the X screen ("import -window root")
// under screenshots/player/ beside the test binary (or $VX_SCREENSHOT_DIR),
// to be looked at.
#include "TorrentPlaybackWindowSwarmFixture.h"

#include "Features/Torrents/Playback/Player/VLCMediaPlayer.h"
#include "Features/Torrents/Playback/Player/VLCPlaybackController.h"
#include "Features/Torrents/Views/Player/TorrentPlayableFilesList.h"
#include "Features/Torrents/Views/Player/TorrentPlaybackTaskSummary.h"
#include "Features/Torrents/Views/Player/TorrentPlaybackVideoSurface.h"
#include "Features/Torrents/Views/Player/TorrentPlaybackWindowRootView.h"
#include "Shared/UI/Appearance/AppearanceManager.h"

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStandardPaths>
#include <QWindow>

#include <gtest/gtest.h>

namespace vx::test {
namespace {

    using Overlay = TorrentPlaybackVideoSurface::Overlay;

    constexpr double kClockSeconds = 40;
    constexpr QSize kClipSize { 640, 360 };

    bool ffmpegHasDrawtext()
    {
        QProcess ffmpeg;
        ffmpeg.start(QStringLiteral("ffmpeg"), { "-hide_banner", "-filters" });
        return ffmpeg.waitForFinished(60000) && ffmpeg.readAllStandardOutput().contains(" drawtext ");
    }

    // ffmpeg's test picture (its counter runs in the middle) with the clip's
    // clock burnt in under it when drawtext and a font are at hand, and a
    // tone; H.264 and AAC in the container the name's extension asks for.
    void makeClockClip(const fs::path& path, double seconds)
    {
        static const bool drawtext = ffmpegHasDrawtext();
        const QString font = QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf");
        const QString length = QString::number(seconds);
        QString video = QStringLiteral("testsrc=size=%1x%2:rate=25:duration=%3")
                            .arg(kClipSize.width())
                            .arg(kClipSize.height())
                            .arg(length);
        if (drawtext && QFile::exists(font))
            video += QStringLiteral(",drawtext=fontfile=%1:text='%{pts\\:hms}':fontsize=40:fontcolor=white"
                                    ":box=1:boxcolor=black@0.7:boxborderw=8:x=(w-tw)/2:y=h-th-70")
                         .arg(font);
        QStringList arguments { "-loglevel", "error", "-y", "-f", "lavfi", "-i", video, "-f", "lavfi", "-i",
            "sine=frequency=440:sample_rate=48000:duration=" + length, "-map", "0:v", "-map", "1:a", "-c:v", "libx264",
            "-g", "25", "-b:v", "1200k", "-pix_fmt", "yuv420p", "-c:a", "aac", "-b:a", "96k" };
        if (path.extension() == ".mp4")
            arguments << "-movflags"
                      << "+faststart";
        QProcess ffmpeg;
        ffmpeg.start(QStringLiteral("ffmpeg"), arguments << QString::fromStdString(path.string()));
        ASSERT_TRUE(ffmpeg.waitForFinished(180000));
        ASSERT_EQ(ffmpeg.exitCode(), 0) << ffmpeg.readAllStandardError().toStdString();
    }

    void writeNoise(const fs::path& path, unsigned seed)
    {
        QByteArray noise(384 * 1024, '\0');
        std::mt19937 random(seed);
        for (char& byte : noise)
            byte = char(random() & 0xff);
        QFile file(QString::fromStdString(path.string()));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(noise), noise.size());
    }

    // The share of the rectangle's pixels that are not (nearly) black.
    double litFraction(const QImage& image, const QRect& rect)
    {
        qint64 lit = 0;
        qint64 all = 0;
        for (int y = rect.top(); y <= rect.bottom(); y += 2)
            for (int x = rect.left(); x <= rect.right(); x += 2) {
                const QColor color = image.pixelColor(x, y);
                lit += std::max({ color.red(), color.green(), color.blue() }) > 48 ? 1 : 0;
                ++all;
            }
        return all > 0 ? double(lit) / double(all) : 0;
    }

    // The share of the rectangle's pixels that differ between two pictures.
    double changedFraction(const QImage& a, const QImage& b, const QRect& rect)
    {
        qint64 changed = 0;
        qint64 all = 0;
        for (int y = rect.top(); y <= rect.bottom(); y += 2)
            for (int x = rect.left(); x <= rect.right(); x += 2) {
                const QColor p = a.pixelColor(x, y);
                const QColor q = b.pixelColor(x, y);
                const int difference = std::max(
                    { std::abs(p.red() - q.red()), std::abs(p.green() - q.green()), std::abs(p.blue() - q.blue()) });
                changed += difference > 24 ? 1 : 0;
                ++all;
            }
        return all > 0 ? double(changed) / double(all) : 0;
    }

    double meanLightness(const QImage& image, const QRect& rect)
    {
        qint64 sum = 0;
        qint64 all = 0;
        for (int y = rect.top(); y <= rect.bottom(); ++y)
            for (int x = rect.left(); x <= rect.right(); x += 2) {
                sum += image.pixelColor(x, y).lightness();
                ++all;
            }
        return all > 0 ? double(sum) / double(all) : 0;
    }

    class PlayerWindowScreenshots : public TorrentPlaybackWindowSwarmTest {
    protected:
        void SetUp() override
        {
            TorrentPlaybackWindowSwarmTest::SetUp();
            useTheApplicationsLibVLC();
            // VX_SCREENSHOT_DIR: elsewhere, e.g. for copies run side by side.
            shots = qEnvironmentVariable(
                "VX_SCREENSHOT_DIR", QCoreApplication::applicationDirPath() + QStringLiteral("/screenshots/player"));
            ASSERT_TRUE(QDir().mkpath(shots));
            AppearanceManager::apply(QStringLiteral("light"));
        }

        void TearDown() override
        {
            AppearanceManager::apply(QStringLiteral("light"));
            TorrentPlaybackWindowSwarmTest::TearDown();
        }

        // The seeded folder downloaded whole; the task then published as
        // seeding, complete, with its playable files.
        void downloadWhole(const fs::path& folder, const QStringList& names)
        {
            const MadeTorrent torrent = seedFolder(folder);
            makeChain();
            ASSERT_NO_FATAL_FAILURE(addLeecher(torrent));
            const QString top = QString::fromStdString(folder.filename().string());
            ASSERT_TRUE(settled(
                [&] {
                    return std::all_of(names.begin(), names.end(), [&](const QString& name) {
                        return filesEqual(folder / name.toStdString(), leecherPath(top + u'/' + name));
                    });
                },
                120s))
                << "the download never completed";
            files.clear();
            qint64 total = 0;
            for (const QString& name : names) {
                const qint64 size = qint64(fs::file_size(folder / name.toStdString()));
                files.append({ top + u'/' + name, name, size, size, true });
                total += size;
            }
            taskState.state = TorrentState::Seeding;
            taskState.progress = 1;
            taskState.totalSize = total;
            taskState.totalDownloaded = total;
            taskState.isFinished = true;
            taskState.isSeeding = true;
            store->publishTasks({ taskState });
        }

        QWidget& window() { return *presenter->window(); }
        TorrentPlaybackWindowRootView& root()
        {
            auto* view = presenter->window()->findChild<TorrentPlaybackWindowRootView*>();
            EXPECT_TRUE(view);
            return *view;
        }
        TorrentPlaybackVideoSurface& surface() { return root().surface(); }
        template <typename Widget = QWidget> Widget* child(const char* name)
        {
            return presenter->window()->findChild<Widget*>(QString::fromLatin1(name));
        }

        bool windowShown()
        {
            return settled([&] {
                return presenter->window() && presenter->window()->isVisible() && presenter->window()->windowHandle()
                    && presenter->window()->windowHandle()->isExposed();
            });
        }

        // The window's own picture, one image pixel to one logical pixel.
        QImage grab()
        {
            QImage image = window().grab().toImage().convertToFormat(QImage::Format_RGB32);
            if (image.devicePixelRatio() != 1)
                image = image.scaled(window().size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            image.setDevicePixelRatio(1);
            return image;
        }

        // Where the surface shows the clip's picture (fitted on black), in
        // the window.
        QRect pictureRect()
        {
            TorrentPlaybackVideoSurface& video = surface();
            const QSize fitted = kClipSize.scaled(video.size(), Qt::KeepAspectRatio);
            const QPoint origin = video.mapTo(&window(), QPoint(0, 0));
            return QRect(
                origin + QPoint((video.width() - fitted.width()) / 2, (video.height() - fitted.height()) / 2), fitted);
        }

        // The picture between the chrome's bands: the test picture's
        // counter, its moving gradient and the clock run there.
        QRect middleOfPicture()
        {
            const QRect picture = pictureRect();
            const QRect surfaceRect(surface().mapTo(&window(), QPoint(0, 0)), surface().size());
            const int top = std::max(picture.top(), surfaceRect.top() + TorrentPlaybackVideoSurface::titleBandHeight);
            const int bottom
                = std::min(picture.bottom(), surfaceRect.bottom() - TorrentPlaybackVideoSurface::controlBandHeight);
            return QRect(picture.left() + 8, top, picture.width() - 16, bottom - top);
        }

        // The window's picture and the X screen, saved under `name`.
        void shoot(const QString& name)
        {
            const QString windowShot = shots + u'/' + name + QStringLiteral("-window.png");
            EXPECT_TRUE(grab().save(windowShot)) << windowShot.toStdString();
            const QString import = QStandardPaths::findExecutable(QStringLiteral("import"));
            if (import.isEmpty())
                return;
            const QString screenShot = shots + u'/' + name + QStringLiteral("-screen.png");
            QFile::remove(screenShot);
            QProcess process;
            process.start(import, { QStringLiteral("-window"), QStringLiteral("root"), screenShot });
            // The event loop turns while import reads the screen.
            EXPECT_TRUE(settled([&] { return process.state() == QProcess::NotRunning; }, 60s));
            EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
            EXPECT_FALSE(QImage(screenShot).isNull()) << screenShot.toStdString();
        }

        // Waits while the file plays on, its picture lit where `done` asks.
        // On a loaded machine GStreamer at times gives a fed item up ("Internal
        // data stream error"), before it plays or while it plays: the window's
        // retry starts it afresh, once a file.
        void keepPlaying(
            const char* stage, const std::function<bool()>& done = [] { return true; })
        {
            const bool playing = settled(
                [&] {
                    if (model().phase().isFailed() && retriesLeft > 0) {
                        --retriesLeft;
                        std::fprintf(stderr, "the player failed (%s) and was retried once, %s\n",
                            qPrintable(toString(model().phase().reason)), stage);
                        presenter->retry();
                    }
                    return model().phase().kind == Kind::Ready && !model().isPlaybackPaused()
                        && model().playbackPosition() >= 1 && done();
                },
                150s);
            ASSERT_TRUE(playing) << stage << ": " << state() << ", lit " << litFraction(grab(), middleOfPicture());
        }

        // Presents the file as the task list does and waits for its picture:
        // lit between the chrome's bands.
        void playUntilThePictureShows(const QString& relativePath)
        {
            present(relativePath, files);
            ASSERT_TRUE(windowShown());
            retriesLeft = 1;
            ASSERT_NO_FATAL_FAILURE(
                keepPlaying("starting", [&] { return litFraction(grab(), middleOfPicture()) > 0.5; }));
        }

        // A synthetic pointer move over the video; the chrome stays while
        // the test looks. (Qt drops a move to where the pointer already is.)
        void showTheChrome()
        {
            surface().chrome().setHideDelay(120s);
            // A pointer that leaves a widget hidden under it may be told so
            // only after the move that follows (late on a slow machine), which
            // hides the chrome again: a user's next move brings it back, and
            // so does the test's.
            for (int attempt = 0; attempt < 3; ++attempt) {
                pointerMoves += 7;
                QTest::mouseMove(&surface(), surface().rect().center() + QPoint(pointerMoves, pointerMoves % 23));
                if (settled([&] { return surface().chromeOpacity() == 1.0; }, 10s))
                    return;
            }
            ADD_FAILURE() << "chrome visible " << surface().chrome().state().isChromeVisible << " opacity "
                          << surface().chromeOpacity() << " surface visible " << surface().isVisible();
        }

        // Hides the chrome as a resting pointer does, then checks the
        // picture alone: lit over most of its area and changing from one
        // second to the next.
        void checkThePictureRuns(const QString& name)
        {
            ASSERT_NO_FATAL_FAILURE(keepPlaying("before the picture is sampled"));
            TorrentPlaybackChrome& chrome = surface().chrome();
            chrome.setHideDelay(200ms);
            chrome.pointerMoved();
            ASSERT_TRUE(settled([&] { return surface().chromeOpacity() == 0.0; }, 30s));
            const QRect picture = pictureRect().adjusted(8, 8, -8, -8);
            const QImage first = grab();
            EXPECT_GT(litFraction(first, picture), 0.6) << name.toStdString();
            const double position = model().playbackPosition();
            ASSERT_TRUE(settled([&] { return model().playbackPosition() >= position + 1; }, 30s)) << state();
            spinEventLoop(300ms);
            const QImage second = grab();
            EXPECT_GT(changedFraction(first, second, middleOfPicture()), 0.005)
                << name.toStdString() << ": the picture stood still";
            EXPECT_GT(litFraction(second, picture), 0.6) << name.toStdString();
            shoot(name + QStringLiteral("-picture"));

            // A pointer move over the video brings the chrome back: the
            // title band darkens the top of the picture, the control band
            // holds the controls.
            ASSERT_NO_FATAL_FAILURE(showTheChrome());
            spinEventLoop(200ms);
            auto* title = child("playerTitleBand");
            auto* controls = child("playerControlBand");
            ASSERT_TRUE(title && controls);
            EXPECT_TRUE(title->isVisible());
            EXPECT_TRUE(controls->isVisible());
            EXPECT_TRUE(surface().showsControlBand());
            EXPECT_EQ(title->geometry(), QRect(0, 0, surface().width(), TorrentPlaybackVideoSurface::titleBandHeight));
            EXPECT_EQ(controls->geometry(),
                QRect(0, surface().height() - TorrentPlaybackVideoSurface::controlBandHeight, surface().width(),
                    TorrentPlaybackVideoSurface::controlBandHeight));
            const QImage withChrome = grab();
            const QRect picturePart = pictureRect();
            const QRect surfaceRect(surface().mapTo(&window(), QPoint(0, 0)), surface().size());
            const QRect topStrip = QRect(picturePart.left() + picturePart.width() / 4,
                std::max(picturePart.top(), surfaceRect.top()) + 2, picturePart.width() / 2, 16);
            EXPECT_LT(meanLightness(withChrome, topStrip), meanLightness(second, topStrip) * 0.85)
                << name.toStdString() << ": no title band over the picture";
            shoot(name + QStringLiteral("-chrome"));
        }

        // Under the video: the task's summary and the two files, the one
        // playing marked so with the playing indicator.
        void checkTheList(const QString& playing)
        {
            ASSERT_NO_FATAL_FAILURE(keepPlaying("before the list is checked"));
            TorrentPlaybackWindowRootView& view = root();
            ASSERT_EQ(view.lowerPart(), TorrentPlaybackWindowRootView::LowerPart::FileList);
            TorrentPlayableFilesList* list = view.filesList();
            ASSERT_TRUE(list);
            EXPECT_TRUE(list->isVisible());
            ASSERT_EQ(list->rows().size(), 2);
            int current = 0;
            for (TorrentPlayableFileRow* row : list->rows()) {
                SCOPED_TRACE(row->file().relativePath.toStdString());
                auto* indicator = row->findChild<QWidget*>(QStringLiteral("filePlayingIndicator"));
                ASSERT_TRUE(indicator);
                if (row->file().relativePath == playing) {
                    ++current;
                    EXPECT_TRUE(row->state().isCurrent);
                    EXPECT_TRUE(row->state().isPlaying);
                    EXPECT_EQ(row->state().glyph, TorrentPlayableFileGlyph::Pause);
                    EXPECT_TRUE(indicator->isVisible());
                } else {
                    EXPECT_FALSE(row->state().isCurrent);
                    EXPECT_EQ(row->state().glyph, TorrentPlayableFileGlyph::Play);
                    EXPECT_FALSE(indicator->isVisible());
                }
            }
            EXPECT_EQ(current, 1);
            const auto summaries = view.findChildren<TorrentPlaybackTaskSummary*>();
            const auto shown = std::find_if(summaries.begin(), summaries.end(),
                [](TorrentPlaybackTaskSummary* summary) { return summary->isVisible(); });
            ASSERT_NE(shown, summaries.end()) << "no summary over the list";
            EXPECT_EQ((*shown)->state().stateText, taskSummaryState(taskState).stateText);
            EXPECT_DOUBLE_EQ((*shown)->state().progress, 1);
        }

        // The failure's view as the surface shows it, with its text.
        void checkFailureView(TorrentPlaybackFailureReason reason, const QString& name)
        {
            ASSERT_TRUE(settled([&] { return surface().overlay() != Overlay::None; }, 10s));
            spinEventLoop(300ms);
            if (reason == TorrentPlaybackFailureReason::Unavailable) {
                EXPECT_EQ(surface().overlay(), Overlay::Unavailable);
                auto* view = child("playerUnavailableView");
                ASSERT_TRUE(view);
                EXPECT_TRUE(view->isVisible());
                EXPECT_EQ(child<QLabel>("playerUnavailableText")->text(), QStringLiteral("Couldn’t play this video."));
                auto* tryAgain = child<QPushButton>("playerTryAgainButton");
                ASSERT_TRUE(tryAgain);
                EXPECT_TRUE(tryAgain->isVisible());
                EXPECT_EQ(tryAgain->text(), QStringLiteral("Try Again"));
                EXPECT_FALSE(child("playerUnsupportedCard")->isVisible());
            } else {
                EXPECT_EQ(surface().overlay(), Overlay::UnsupportedFormat);
                auto* card = child("playerUnsupportedCard");
                ASSERT_TRUE(card);
                EXPECT_TRUE(card->isVisible());
                EXPECT_EQ(child<QLabel>("playerUnsupportedText")->text(), QStringLiteral("Unsupported format."));
                // Its image shows over the dark card, above the text.
                const QRect image(card->mapTo(&window(), QPoint(0, 0)), QSize(card->width(), 60));
                EXPECT_GT(litFraction(grab(), image), 0.02) << "no image on the unsupported-format card";
                EXPECT_FALSE(child("playerUnavailableView")->isVisible());
                // The controls stay in reach under it.
                EXPECT_TRUE(surface().showsControlBand());
                ASSERT_NO_FATAL_FAILURE(showTheChrome());
                EXPECT_TRUE(child("playerControlBand")->isVisible());
            }
            // The current row tells of the failure.
            if (TorrentPlayableFilesList* list = root().filesList(); list && list->isVisible()) {
                for (TorrentPlayableFileRow* row : list->rows()) {
                    EXPECT_TRUE(!row->state().isCurrent || row->state().glyph == TorrentPlayableFileGlyph::Failure)
                        << row->file().relativePath.toStdString();
                }
            }
            shoot(name);
        }

        void closeWindow()
        {
            presenter->window()->close();
            runToEnd(presenter->waitForSessionStops());
            ASSERT_TRUE(settled([&] { return coordinator->activeSession() == nullptr; }));
        }

        // The list scrolled to its end, its rows in view under the summary.
        void scrollTheListDown()
        {
            auto* area = child<QScrollArea>("playerFileListArea");
            ASSERT_TRUE(area);
            area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
            spinEventLoop(200ms);
        }

        QString shots;
        TorrentPlaybackFiles files;
        int pointerMoves = 0;
        int retriesLeft = 1;
    };

    // --- a task of two clips, one for each player -----------------------------------------------

    TEST_F(PlayerWindowScreenshots, BothPlayersShowTheRunningPictureChromeSummaryAndTwoFileList)
    {
        const fs::path folder = work / "given" / "clocks";
        fs::create_directories(folder);
        ASSERT_NO_FATAL_FAILURE(makeClockClip(folder / "clock.mkv", kClockSeconds));
        ASSERT_NO_FATAL_FAILURE(makeClockClip(folder / "clock.mp4", kClockSeconds));
        ASSERT_NO_FATAL_FAILURE(downloadWhole(folder, { QStringLiteral("clock.mp4"), QStringLiteral("clock.mkv") }));

        // libVLC plays the mkv.
        ASSERT_NO_FATAL_FAILURE(playUntilThePictureShows(QStringLiteral("clocks/clock.mkv")));
        EXPECT_TRUE(model().vlcController());
        EXPECT_FALSE(model().player());
        ASSERT_NO_FATAL_FAILURE(checkThePictureRuns(QStringLiteral("vlc-mkv")));
        ASSERT_NO_FATAL_FAILURE(checkTheList(QStringLiteral("clocks/clock.mkv")));
        // Both rows know their clip's length: the mp4's from its metadata,
        // the mkv's from libVLC's probe.
        EXPECT_TRUE(settled([&] {
            const auto& rows = root().filesList()->rows();
            return std::all_of(rows.begin(), rows.end(),
                [](TorrentPlayableFileRow* row) { return row->state().durationText == QStringLiteral("00:00:40"); });
        })) << "the rows' durations never showed";
        ASSERT_NO_FATAL_FAILURE(scrollTheListDown());
        shoot(QStringLiteral("vlc-mkv-list"));

        // The list in the dark appearance: the lower part turns dark.
        AppearanceManager::apply(QStringLiteral("dark"));
        spinEventLoop(500ms);
        {
            TorrentPlayableFilesList* list = root().filesList();
            const QRect listRect(list->mapTo(&window(), QPoint(0, 0)), list->size());
            EXPECT_LT(meanLightness(grab(), listRect), 90) << "the list stayed light";
            ASSERT_NO_FATAL_FAILURE(checkTheList(QStringLiteral("clocks/clock.mkv")));
            shoot(QStringLiteral("vlc-mkv-list-dark"));
        }
        AppearanceManager::apply(QStringLiteral("light"));
        spinEventLoop(500ms);

#if defined(__SANITIZE_ADDRESS__)
        // Instrumented, the leecher feeds the system player so slowly that
        // GStreamer's queues give the item up before it plays.
        GTEST_SKIP() << "the system player is not fed fast enough under the sanitizers";
#endif
        // The system player plays the mp4, asked for as the task list does.
        ASSERT_NO_FATAL_FAILURE(playUntilThePictureShows(QStringLiteral("clocks/clock.mp4")));
        EXPECT_TRUE(model().player());
        EXPECT_FALSE(model().vlcController());
        ASSERT_NO_FATAL_FAILURE(checkThePictureRuns(QStringLiteral("system-mp4")));
        ASSERT_NO_FATAL_FAILURE(checkTheList(QStringLiteral("clocks/clock.mp4")));
        ASSERT_NO_FATAL_FAILURE(scrollTheListDown());
        shoot(QStringLiteral("system-mp4-list"));
        EXPECT_TRUE(modalAlerts.isEmpty()) << modalAlerts.join(u'\n').toStdString();
        closeWindow();
    }

    // --- a single clip: the summary alone under the video ------------------------------------

    TEST_F(PlayerWindowScreenshots, ASingleFileTaskShowsTheSummaryOnly)
    {
        const fs::path folder = work / "given" / "solo";
        fs::create_directories(folder);
        ASSERT_NO_FATAL_FAILURE(makeClockClip(folder / "clock.mkv", 20));
        ASSERT_NO_FATAL_FAILURE(downloadWhole(folder, { QStringLiteral("clock.mkv") }));
        ASSERT_NO_FATAL_FAILURE(playUntilThePictureShows(QStringLiteral("solo/clock.mkv")));

        TorrentPlaybackWindowRootView& view = root();
        EXPECT_EQ(view.lowerPart(), TorrentPlaybackWindowRootView::LowerPart::Summary);
        ASSERT_TRUE(view.summary());
        EXPECT_TRUE(view.summary()->isVisible());
        EXPECT_TRUE(!view.filesList() || !view.filesList()->isVisible());
        EXPECT_EQ(view.summary()->state().stateText, taskSummaryState(taskState).stateText);
        // The video takes the rest of the window.
        EXPECT_EQ(surface().height(), window().height() - TorrentPlaybackWindowRootView::summaryHeight);
        shoot(QStringLiteral("vlc-single-summary"));
        closeWindow();
    }

    // --- the failure views of both players -------------------------------------------------------

    TEST_F(PlayerWindowScreenshots, FailureViewsOfBothPlayers)
    {
        const fs::path folder = work / "given" / "damaged";
        fs::create_directories(folder);
        ASSERT_NO_FATAL_FAILURE(writeNoise(folder / "noise.mp4", 7));
        ASSERT_NO_FATAL_FAILURE(makeClockClip(folder / "gone.mkv", 10));
        ASSERT_NO_FATAL_FAILURE(makeClockClip(folder / "gone.mp4", 10));
        const QStringList names { "gone.mkv", "gone.mp4", "noise.mp4" };
        ASSERT_NO_FATAL_FAILURE(downloadWhole(folder, names));

        // The downloaded clips replaced by folders of their names: what the
        // players read is no longer a file, and both say they couldn't play.
        for (const char* name : { "gone.mkv", "gone.mp4" }) {
            const fs::path path = leecherPath(QStringLiteral("damaged/") + QLatin1String(name));
            fs::remove(path);
            fs::create_directory(path);
        }
        struct Case {
            const char* file;
            const char* shot;
        };
        for (const Case& c : { Case { "gone.mkv", "vlc-unavailable" }, Case { "gone.mp4", "system-unavailable" } }) {
            SCOPED_TRACE(c.file);
            present(QStringLiteral("damaged/") + QLatin1String(c.file), files);
            ASSERT_TRUE(windowShown());
            ASSERT_TRUE(settled([&] { return model().phase().isFailed(); }, 90s)) << state();
            EXPECT_EQ(model().phase().reason, TorrentPlaybackFailureReason::Unavailable) << state();
            ASSERT_NO_FATAL_FAILURE(checkFailureView(model().phase().reason, QString::fromLatin1(c.shot)));
        }

        // Asked for again while still gone, then put back: "Try Again" plays it.
        {
            present(QStringLiteral("damaged/gone.mkv"), files);
            ASSERT_TRUE(settled([&] { return model().phase().isFailed(); }, 90s)) << state();
            ASSERT_TRUE(settled([&] { return surface().overlay() == Overlay::Unavailable; }, 10s));
            const fs::path path = leecherPath(QStringLiteral("damaged/gone.mkv"));
            fs::remove(path);
            fs::copy_file(folder / "gone.mkv", path);
            auto* tryAgain = child<QPushButton>("playerTryAgainButton");
            ASSERT_TRUE(tryAgain && tryAgain->isVisible());
            QTest::mouseClick(tryAgain, Qt::LeftButton);
            ASSERT_TRUE(settled(
                [&] {
                    return model().phase().kind == Kind::Ready && model().playbackPosition() >= 1
                        && litFraction(grab(), middleOfPicture()) > 0.5;
                },
                120s))
                << state();
            EXPECT_FALSE(child("playerUnavailableView")->isVisible());
            ASSERT_NO_FATAL_FAILURE(scrollTheListDown());
            shoot(QStringLiteral("vlc-after-try-again"));

            // libVLC gives random bytes up only through its stall rule (after
            // minutes), so its unsupported-format card is the model's: over
            // the last picture, the controls in reach.
            model().fail(TorrentPlaybackFailureReason::UnsupportedFormat);
            ASSERT_NO_FATAL_FAILURE(checkFailureView(
                TorrentPlaybackFailureReason::UnsupportedFormat, QStringLiteral("vlc-unsupported-format")));
        }

        // Random bytes in an mp4: the system player gives the file up.
        present(QStringLiteral("damaged/noise.mp4"), files);
        ASSERT_TRUE(settled([&] { return model().phase().isFailed(); }, 90s)) << state();
        EXPECT_EQ(model().phase().reason, TorrentPlaybackFailureReason::UnsupportedFormat) << state();
        ASSERT_NO_FATAL_FAILURE(checkFailureView(model().phase().reason, QStringLiteral("system-unsupported-format")));
        EXPECT_TRUE(modalAlerts.isEmpty()) << modalAlerts.join(u'\n').toStdString();
        closeWindow();
    }

} // namespace
} // namespace vx::test
