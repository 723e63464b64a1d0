// Photographs the task-info window (both tabs) and the share window over a
// task store whose engine session never starts, in the light and the dark
// appearance, in German, and with a 200-character and a markup-like task name
// (not a test):
//   task_window_screens <output folder>
// Run it on an X server of its own (xvfb-run) with HOME and the XDG folders
// pointed at a scratch folder: the German pictures switch the in-app language.

#include "Features/Torrents/Application/Store/TorrentStore.h"
#include "Features/Torrents/Infrastructure/TaskLogs/TorrentTaskLogStore.h"
#include "Features/Torrents/Views/TaskWindows/ShareTorrentWindowPresenter.h"
#include "Features/Torrents/Views/TaskWindows/TaskInfoWindowPresenter.h"
#include "Shared/Platform/Localization/LocalizationTranslator.h"
#include "Shared/UI/AppLanguageSwitching.h"
#include "Shared/UI/Appearance/AppearanceManager.h"

#include "OfflineTaskStore.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

namespace vx {
namespace {

    // Builds one downloading task whose figures are fixed, so pictures of two tasks differ only
    // through the id and name passed in (and whatever the caller changes afterwards). The name
    // also ends the save path, so a long or markup-like name turns up there too.
    TorrentTaskViewState sampleTask(const QString& id, const QString& name)
    {
        TorrentTaskViewState task;
        task.id = id;
        task.name = name;
        task.savePath = QStringLiteral("/home/someone/Downloads/Some rather deep folder/that goes on/") + name;
        // The subtraction is 3 days, 5 hours, 17 minutes and 9 seconds, or 278,229 seconds, which
        // gives every unit of an elapsed time a value other than zero.
        task.addedDate = QDateTime::currentDateTime().addSecs(-(3 * 86400 + 5 * 3600 + 17 * 60 + 9));
        task.state = TorrentState::Downloading;
        task.progress = 0.42F;
        task.downloadRate = 2'400'000;
        task.uploadRate = 180'000;
        task.numPeers = 37;
        task.numSeeds = 9;
        // This list and the two arrays below are matched by index and the loop runs over the
        // names, so a name added here needs an entry in both arrays or the loop reads past their
        // end.
        const QStringList names { QStringLiteral("Episode 01 - The beginning of a very long journey across the "
                                                 "northern mountains and the sea.mkv"),
            QStringLiteral("Episode 02.mkv"), QStringLiteral("<b>x</b> subtitles.srt"), QStringLiteral("cover.jpg"),
            QStringLiteral("readme.txt") };
        const qint64 sizes[] = { 1'400'000'000, 1'250'000'000, 42'000, 0, 2'000 };
        // The rows cover a finished file, one at 32 percent, one with more bytes downloaded than
        // its size (90,000 of 42,000), an empty file and one not begun.
        const qint64 done[] = { 1'400'000'000, 400'000'000, 90'000, 0, 0 };
        for (int i = 0; i < names.size(); ++i) {
            task.files.append(
                { .path = names[i], .name = names[i], .size = sizes[i], .downloadedBytes = done[i], .fileIndex = i });
            task.totalSize += sizes[i];
        }
        // Follows the 0.42 progress above and not the sum of the per-file bytes: the sizes add up
        // to 2,650,044,000, of which 42 percent is 1,113,018,480.
        task.totalDownloaded = task.totalSize * 42 / 100;
        task.totalUploaded = 310'000'000;
        return task;
    }

    // Runs the event loop for about 180 ms in six rounds, so that queued layouts, repaints and
    // short timers get their turn. It waits for no condition: whatever takes longer is missing
    // from the picture.
    void settle()
    {
        for (int i = 0; i < 6; ++i) {
            QApplication::processEvents();
            QTest::qWait(30);
        }
    }

    // Settles first, because a grab taken straight after a change could show the old layout. The
    // .png ending chooses the image format, and a save that does not succeed is printed and
    // returned, not thrown. The window must exist.
    bool shoot(QWidget* window, const QString& folder, const QString& name)
    {
        settle();
        const QString path = QDir(folder).filePath(name + QStringLiteral(".png"));
        const bool ok = window->grab().save(path);
        std::printf("%s %s\n", ok ? "wrote" : "FAILED", qPrintable(path));
        return ok;
    }

} // namespace
} // namespace vx

int main(int argc, char** argv)
{
    using namespace vx;
    // Has to come before the QApplication, which picks its platform plugin while it is
    // constructed. A value already in the environment wins; otherwise a set DISPLAY means xcb and
    // none means offscreen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", qEnvironmentVariableIsEmpty("DISPLAY") ? "offscreen" : "xcb");
    QApplication app(argc, argv);
    // Checked after the QApplication is made, since that removes the options Qt itself understands
    // from argc and argv.
    if (argc < 2) {
        std::fprintf(stderr, "usage: task_window_screens <output folder>\n");
        return 2;
    }
    installLocalizationTranslator(); // as the application does
    const QString folder = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(folder);

    // Declared before the store so that it is destroyed after it: the folder is deleted only when
    // the store using it is gone.
    QTemporaryDir data;
    bench::OfflineTaskStore offline(data.path());
    TorrentStore& store = offline.store();
    const QString plain = QStringLiteral("0123456789abcdef0123456789abcdef01234567");
    const QString longName = QStringLiteral("1111111111111111111111111111111111111111");
    const QString markup = QStringLiteral("2222222222222222222222222222222222222222");
    QString twoHundred;
    // The phrase has 31 characters, so seven rounds give 217 and the cut below leaves exactly 200.
    while (twoHundred.size() < 200)
        twoHundred += QStringLiteral("A remarkably long torrent name ");
    twoHundred.truncate(200);
    TorrentTaskViewState slow = sampleTask(markup, QStringLiteral("<b>x</b>"));
    slow.downloadRate = 700; // no remaining time
    store.publishTasks(
        { sampleTask(plain, QStringLiteral("Big Buck Bunny (2008) 1080p")), sampleTask(longName, twoHundred), slow });
    TorrentTaskLogStore& log = store.useCases().taskLogStore();
    const QDateTime now = QDateTime::currentDateTime();
    // All four entries are dated back from one `now`, oldest first, and belong to the plain task,
    // the only one whose log tab is photographed.
    log.append(QStringLiteral("Task created"), TorrentTaskID(plain), now.addSecs(-3600));
    log.append(QStringLiteral("Task state changed to downloading"), TorrentTaskID(plain), now.addSecs(-3590));
    log.append(QStringLiteral("Connection retry started"), TorrentTaskID(plain), now.addSecs(-600));
    log.append(QStringLiteral("A message the log does not know, long enough to wrap onto a second line in the "
                              "window's log card"),
        TorrentTaskID(plain), now.addSecs(-60));

    TaskInfoWindowPresenter info;
    // The share presenter is given an analytics callback that drops what it receives.
    ShareTorrentWindowPresenter share({ [](AnalyticsEvent, const AnalyticsParameters&) {} });
    bool ok = true;
    for (const char* mode : { "light", "dark" }) {
        const QString appearance = QString::fromLatin1(mode);
        AppearanceManager::apply(appearance);
        info.present(plain, store);
        info.panel()->setSelectedTab(TaskInfoPanelContent::Tab::Details);
        // `&=` still evaluates its right side when ok is already false, so one failed picture does
        // not keep the later ones from being taken.
        ok &= shoot(info.window(), folder, QStringLiteral("task_info_details_") + appearance);
        info.panel()->setSelectedTab(TaskInfoPanelContent::Tab::Logs);
        ok &= shoot(info.window(), folder, QStringLiteral("task_info_logs_") + appearance);
        // The panel was left on the logs, so the details are chosen again; the next two pictures
        // then do not depend on whether present() resets the tab.
        info.panel()->setSelectedTab(TaskInfoPanelContent::Tab::Details);
        info.present(longName, store);
        ok &= shoot(info.window(), folder, QStringLiteral("task_info_long_name_") + appearance);
        info.present(markup, store);
        ok &= shoot(info.window(), folder, QStringLiteral("task_info_markup_name_") + appearance);
        info.window()->close();
        // A share window that cannot be presented counts as a failed picture, and the run goes on.
        if (share.present(plain, store))
            ok &= shoot(share.window(), folder, QStringLiteral("share_") + appearance);
        else
            ok = false;
        share.window()->close();
    }

    // The loop ended in dark; the German pictures are taken in light only.
    AppearanceManager::apply(QStringLiteral("light"));
    applyLanguagePreference(AppLanguagePreference(AppLanguagePreference::German));
    // Lets events queued by the language switch run before the windows are presented again.
    settle();
    info.present(plain, store);
    ok &= shoot(info.window(), folder, QStringLiteral("task_info_details_german"));
    share.present(plain, store);
    ok &= shoot(share.window(), folder, QStringLiteral("share_german"));
    // Goes back to following the system, not to whatever was set before, which is one reason to
    // run this on a scratch HOME.
    applyLanguagePreference(AppLanguagePreference(AppLanguagePreference::FollowSystem));
    return ok ? 0 : 1;
}
