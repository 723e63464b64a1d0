// The edit-download window over a task of 10,000 files:
// - shown: from present() until the window is up, laid out and painted, for
//   the first presentation (window made) and a later one (window reused)
//   (goal: within 150 ms);
// - toggle-all: the header check box over all files, with the repaint (goal: under 30 ms).
// --screenshots grabs light, dark, German, a 200-character and a markup-like
// name, and the start-mode popup open.

#include "Features/Torrents/Views/AddTorrent/TorrentStartModePickerPopupContent.h"
#include "Features/Torrents/Views/TaskWindows/EditDownloadPanelContent.h"
#include "Features/Torrents/Views/TaskWindows/EditDownloadWindow.h"
#include "Features/Torrents/Views/TaskWindows/EditDownloadWindowPresenter.h"
#include "Shared/Platform/Localization/LocalizedText.h"
#include "Shared/UI/AppLanguageSwitching.h"
#include "Shared/UI/Appearance/AppearanceManager.h"

#include "BenchSupport.h"
#include "OfflineTaskStore.h"
#include "TaskWindowsBench.h"

#include <QApplication>
#include <QDir>
#include <QPixmap>

#include <cstdio>
#include <vector>

namespace vx::bench {

namespace {

    // largeTask() puts this id on the task it builds and presentAndPaint() asks the presenter for
    // it, so both have to use the same value.
    const QString taskID = QStringLiteral("0123456789abcdef0123456789abcdef01234567");

    // Spreads the files over folders of 100, so file 250 gets a path under "Part 2/". Sizes grow
    // by one byte per file from 1,000,000, which brings totalSize to 10,049,995,000 bytes.
    TorrentTaskViewState largeTask(const QString& folder, const QString& name)
    {
        TorrentTaskViewState task;
        task.id = taskID;
        task.name = name;
        task.state = TorrentState::Downloading;
        task.savePath = folder + QStringLiteral("/Downloads");
        task.addedDate = QDateTime::currentDateTime().addDays(-1);
        task.progress = 0.4f;
        for (int i = 0; i < 10000; ++i) {
            const QString file = QStringLiteral("File number %1.bin").arg(i);
            task.files.append(TorrentImportFileEntry {
                .path = name + QStringLiteral("/Part %1/").arg(i / 100) + file, .name = file, .size = 1'000'000 + i });
            task.totalSize += 1'000'000 + i;
        }
        // Matches the progress of 0.4 set above: 4,019,998,000 bytes. The multiplication has to
        // come first, since 2 / 5 alone is 0 in integer arithmetic.
        task.totalDownloaded = task.totalSize * 2 / 5;
        return task;
    }

    // A visible window is not enough: while a size change is still pending, the layout is not
    // final and a timing or picture would be taken too early.
    bool shown(EditDownloadWindowPresenter& presenter)
    {
        return presenter.window() && presenter.window()->isVisible() && presenter.panel()
            && !presenter.hasPendingWindowSize();
    }

    // Presents the task and turns the event loop until the window is up, then
    // paints it once; the time of all of it.
    double presentAndPaint(EditDownloadWindowPresenter& presenter, TorrentStore& store)
    {
        // Null on a presenter's first presentation. A QPointer clears itself when its object is
        // deleted, so a new panel that happens to get the old one's address still counts as
        // different.
        const QPointer<EditDownloadPanelContent> before = presenter.panel();
        const Stopwatch stopwatch;
        presenter.present(taskID, &store);
        // On a second presentation the window is already up, so shown() alone could end the wait
        // at once; a changed panel proves that the new content has arrived. processEvents()
        // returns when nothing is pending, so this polls without sleeping.
        while (!shown(presenter) || presenter.panel() == before)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        // repaint() paints before it returns, which puts the painting inside the measured time;
        // update() would only queue it.
        presenter.window()->repaint();
        return stopwatch.elapsedMs();
    }

    // The goal is only printed beside the figures; nothing is compared with it and no run fails.
    void print(const char* figure, const std::vector<double>& values, double goal)
    {
        const Spread spread = spreadOf(values);
        std::printf("%-40s median %7.2f ms  min %7.2f  max %7.2f  (goal < %.0f ms)\n", figure, spread.median,
            spread.min, spread.max, goal);
    }

} // namespace

void runEditDownloadWindowBench(int runs, const QString& folder)
{
    OfflineTaskStore offline(folder);
    TorrentStore& store = offline.store();
    store.publishTasks({ largeTask(folder, QStringLiteral("A very large collection")) });

    std::vector<double> first;
    std::vector<double> again;
    std::vector<double> toggles;
    for (int run = 0; run < runs; ++run) {
        // A new presenter for each run has no window yet, so the first call below includes making
        // it and the second finds it open.
        EditDownloadWindowPresenter presenter;
        first.push_back(presentAndPaint(presenter, store));
        again.push_back(presentAndPaint(presenter, store));
        // Fetched only now, because the second presentation ended with a different panel from the
        // first.
        EditDownloadPanelContent* panel = presenter.panel();
        // Two samples per run: 15 runs give 30 toggles but 15 values for each kind of
        // presentation.
        for (int toggle = 0; toggle < 2; ++toggle) {
            toggles.push_back(timedMs([&] {
                panel->toggleAllFiles();
                presenter.window()->repaint();
            }));
        }
        presenter.close();
        // Handles what closing has queued here, outside the next run's timing.
        QCoreApplication::processEvents();
    }
    std::printf("edit-download window, 10,000 files, %d runs\n", runs);
    print("shown, window made", first, 150);
    print("shown, window reused", again, 150);
    print("toggle-all with repaint", toggles, 30);
}

// One presenter serves all the pictures. Appearance and language stay in force until changed, so
// the order of the calls at the end decides how each picture looks.
void takeEditDownloadWindowScreenshots(const QString& folder, const QString& output)
{
    QDir().mkpath(output);
    OfflineTaskStore offline(folder);
    TorrentStore& store = offline.store();
    EditDownloadWindowPresenter presenter;
    // Another folder short of room, a scheduled start in the past and a message:
    // the tallest the window gets.
    const auto crowd = [&] {
        presenter.applyChosenFolder(folder);
        // The folder's own space lookup has to finish first, or its result could replace the 1
        // byte set next.
        while (presenter.model()->isRefreshingSpace())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        presenter.model()->setAvailableSpaceBytes(1);
        presenter.selectStartMode(TorrentImportStartMode::ScheduleDownload);
        presenter.model()->updateDraft([](TorrentEditDownloadDraft& draft) {
            draft.scheduledStartDate = QDateTime::currentDateTime().addDays(-1);
        });
        presenter.model()->setErrorMessage(localizedText(QStringLiteral("Please choose a future time.")));
        while (presenter.hasPendingWindowSize())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QCoreApplication::processEvents();
    };
    const auto grab = [&](const QString& name, const QString& taskName, bool popup = false, bool crowded = false) {
        TorrentTaskViewState task = largeTask(folder, taskName);
        // Twelve files are enough for a picture; the totals keep the values computed for 10,000.
        task.files.resize(12);
        task.files[3].isSelected = false;
        store.publishTasks({ task });
        presentAndPaint(presenter, store);
        QCoreApplication::processEvents();
        if (crowded)
            crowd();
        if (popup) {
            // The start field reports where it is on the next turns.
            for (int i = 0; i < 20 && presenter.panel()->startFieldScreenRect().isEmpty(); ++i)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            presenter.panel()->toggleStartPicker();
        }
        // grab() renders the widget itself instead of copying the screen, so it also works on the
        // offscreen platform.
        presenter.window()->grab().save(output + QLatin1Char('/') + name + QStringLiteral(".png"));
        presenter.close();
        QCoreApplication::processEvents();
    };
    AppearanceManager::apply(QStringLiteral("light"));
    grab(QStringLiteral("edit_download_light"), QStringLiteral("Ubuntu 24.04 Desktop"));
    grab(QStringLiteral("edit_download_popup_light"), QStringLiteral("Ubuntu 24.04 Desktop"), true);
    // Without spaces the name offers no word boundary to wrap at.
    grab(QStringLiteral("edit_download_long_name"), QString(200, QLatin1Char('W')));
    // If the name were taken as rich text, the picture would show a bold x without the tags.
    grab(QStringLiteral("edit_download_markup_name"), QStringLiteral("<b>x</b>"));
    grab(QStringLiteral("edit_download_crowded_light"), QStringLiteral("Ubuntu 24.04 Desktop"), false, true);
    AppearanceManager::apply(QStringLiteral("dark"));
    grab(QStringLiteral("edit_download_dark"), QStringLiteral("Ubuntu 24.04 Desktop"));
    grab(QStringLiteral("edit_download_popup_dark"), QStringLiteral("Ubuntu 24.04 Desktop"), true);
    AppearanceManager::apply(QStringLiteral("light"));
    // Comes last because the language is not switched back; a picture added below would be in
    // German too.
    applyLanguagePreference(AppLanguagePreference::German);
    grab(QStringLiteral("edit_download_german"), QStringLiteral("Ubuntu 24.04 Desktop"));
    grab(QStringLiteral("edit_download_crowded_german"), QStringLiteral("Ubuntu 24.04 Desktop"), false, true);
}

} // namespace vx::bench
