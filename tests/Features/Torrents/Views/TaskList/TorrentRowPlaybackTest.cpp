// The row's play control: its state from the task's files, the player's
// activity and the disk check, and the list over a real store whose task has
// real video files (made by ffmpeg) on disk.

#include "Features/Torrents/Views/TaskList/TorrentRowPlayback.h"

#include "Features/Torrents/Application/Store/TorrentStore.h"
#include "Features/Torrents/Views/TaskList/TorrentListModel.h"
#include "Features/Torrents/Views/TaskList/TorrentListView.h"
#include "Features/Torrents/Views/TaskList/TorrentRowController.h"
#include "Features/Torrents/Views/TaskList/TorrentRowDelegate.h"
#include "Shared/Diagnostics/MemoryMonitor.h"

#include "TaskListOnScreen.h"

#include <QApplication>
#include <QMenu>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <condition_variable>
#include <limits>
#include <mutex>

namespace vx::test {
namespace {

    using Kind = TorrentPlayNowAvailability::Kind;
    using State = TorrentRowPlaybackState::Kind;

    // Builds a file entry whose name is derived from its path. Passing the same number for size
    // and downloaded makes a complete file, a smaller downloaded one that is still loading.
    TorrentImportFileEntry entry(const QString& path, qint64 size, qint64 downloaded, bool selected = true)
    {
        TorrentImportFileEntry e;
        e.path = path;
        e.name = TorrentImportFileEntry::nameForPath(path);
        e.size = size;
        e.downloadedBytes = downloaded;
        e.isSelected = selected;
        return e;
    }

    // Reduces the files to their relative paths and keeps their order, so comparing the result
    // also checks the order of the offer.
    QStringList paths(const TorrentPlaybackFiles& files)
    {
        QStringList result;
        for (const TorrentPlaybackFile& file : files)
            result.append(file.relativePath);
        return result;
    }

    TEST(TorrentRowPlaybackTest, ControlStateFollowsSelectionCompletionDiskAndMultiSelection)
    {
        // One row of the table: the first four fields after the label's files are not all inputs;
        // files, onDisk and multiSelect go in, while kind, offered and placeholder are what must
        // come out.
        struct Case {
            const char* label;
            TorrentImportFileEntries files;
            QSet<QString> onDisk;
            bool multiSelect;
            std::optional<Kind> kind; // none: no control
            QStringList offered;
            bool placeholder;
        };
        // The disk set matters only for complete files: a.mp4 with 10 of 10 bytes is offered only
        // if the set holds it, whereas 3 of 10 bytes is offered with an empty set. In the mixed
        // case b.mkv drops out as deselected, c.ts passes as incomplete and a.mp4 passes through
        // the set, which leaves c.ts before a.mp4.
        const Case cases[] = {
            { "no file list yet", {}, {}, false, std::nullopt, {}, false },
            { "a document only", { entry("notes.txt", 10, 10) }, {}, false, std::nullopt, {}, false },
            { "complete mp4 on disk", { entry("a.mp4", 10, 10) }, { "a.mp4" }, false, Kind::Files, { "a.mp4" }, false },
            { "complete mp4 not found on disk", { entry("a.mp4", 10, 10) }, {}, false, Kind::NoSelectedPlayableFile, {},
                false },
            { "mp4 still downloading streams without the disk", { entry("a.mp4", 10, 3) }, {}, false, Kind::Files,
                { "a.mp4" }, false },
            { "capital extension", { entry("A.MP4", 10, 3) }, {}, false, Kind::Files, { "A.MP4" }, false },
            { "deselected mkv alone", { entry("b.mkv", 10, 10, false) }, { "b.mkv" }, false,
                Kind::NoSelectedPlayableFile, {}, false },
            { "deselected mkv beside a playable mp4, in file order",
                { entry("b.mkv", 10, 0, false), entry("c.ts", 10, 2), entry("a.mp4", 10, 10) }, { "a.mp4" }, false,
                Kind::Files, { "c.ts", "a.mp4" }, false },
            { "multi-selection: placeholder instead", { entry("a.mp4", 10, 3) }, {}, true, std::nullopt, { "a.mp4" },
                true },
            { "multi-selection without video: nothing", { entry("notes.txt", 10, 3) }, {}, true, std::nullopt, {},
                false },
        };
        for (const Case& c : cases) {
            // The offer is worked out without regard to the multi-selection. That is why the
            // placeholder case still expects a.mp4 here although it has no availability below.
            const TorrentPlaybackFiles offered = TorrentRowPlayback::offeredFiles(c.files, c.onDisk);
            EXPECT_EQ(paths(offered), c.offered) << c.label;
            const auto availability = TorrentRowPlayback::playNowAvailability(c.files, offered, c.multiSelect);
            // Mapping to an optional kind lets one comparison cover both a wrong kind and a
            // control that is there when none is expected.
            EXPECT_EQ(availability ? std::optional(availability->kind) : std::nullopt, c.kind) << c.label;
            if (availability) {
                EXPECT_EQ(paths(availability->files), c.offered) << c.label;
            }
            // The placeholder depends on the files and the selection alone; neither the disk set
            // nor the offer is passed in.
            EXPECT_EQ(TorrentRowPlayback::showsPlaceholder(c.files, c.multiSelect), c.placeholder) << c.label;
        }
    }

    TEST(TorrentRowPlaybackTest, PlayerActivityGivesTheFaceOfThisTaskOnly)
    {
        const double nan = std::numeric_limits<double>::quiet_NaN();
        using A = TorrentPlaybackListActivity;
        // Holds the activity reported by the player, the state and progress it must give for task
        // t1, and the face that must follow from that state.
        struct Case {
            const char* label;
            std::optional<A> activity;
            State state;
            double progress;
            QString toolTip;
            ColorResource fill;
            QString image;
        };
        const QString triangle = "play_now_triangle";
        // Progress is kept only while paused, so playing at 0.5 expects 0. Paused values are
        // brought into the range 0 to 1: 1.7 becomes 1, -2 becomes 0 and a value that is not a
        // number becomes 0.
        const Case cases[] = {
            { "no activity", std::nullopt, State::Idle, 0, "Play Now", ColorResource::Primary400, triangle },
            { "another task plays", A { A::Kind::Playing, TorrentTaskID("other"), 0 }, State::Idle, 0, "Play Now",
                ColorResource::Primary400, triangle },
            { "playing", A { A::Kind::Playing, TorrentTaskID("t1"), 0.5 }, State::Playing, 0, "Pause video",
                ColorResource::Gray30, "play_now_pause" },
            { "paused", A { A::Kind::Paused, TorrentTaskID("t1"), 0.25 }, State::Paused, 0.25, "Play video",
                ColorResource::Primary400, triangle },
            { "paused past the end", A { A::Kind::Paused, TorrentTaskID("t1"), 1.7 }, State::Paused, 1, "Play video",
                ColorResource::Primary400, triangle },
            { "paused before the start", A { A::Kind::Paused, TorrentTaskID("t1"), -2 }, State::Paused, 0, "Play video",
                ColorResource::Primary400, triangle },
            { "paused, progress not a number", A { A::Kind::Paused, TorrentTaskID("t1"), nan }, State::Paused, 0,
                "Play video", ColorResource::Primary400, triangle },
        };
        // The availability stays the same for the whole table, so differences between the faces
        // come from the playback state alone.
        const TorrentPlayNowAvailability files { Kind::Files, { { "a.mp4", "a.mp4", 10, 3, true } } };
        for (const Case& c : cases) {
            const TorrentRowPlaybackState state = TorrentRowPlaybackState::from("t1", c.activity);
            EXPECT_EQ(state.kind, c.state) << c.label;
            // Not-a-number never compares equal to anything, so this also fails if such a value
            // gets through unchanged.
            EXPECT_EQ(state.progress, c.progress) << c.label;
            const TorrentPlayControlFace face = TorrentRowPlayback::face(files, state);
            EXPECT_TRUE(face.enabled) << c.label;
            EXPECT_EQ(face.toolTip, c.toolTip) << c.label;
            // An enabled control uses one text for both the tool tip and the accessible label; the
            // disabled one below separates them.
            EXPECT_EQ(face.accessibleLabel, c.toolTip) << c.label;
            EXPECT_EQ(face.fill, c.fill) << c.label;
            EXPECT_EQ(face.image, c.image) << c.label;
            // The arc belongs to the paused state, not to a progress above zero: it is also
            // expected when the paused progress is 0.
            EXPECT_EQ(face.arc.has_value(), c.state == State::Paused) << c.label;
        }
        // Nothing selected to play: the same face, disabled, whatever plays.
        const TorrentPlayControlFace disabled
            = TorrentRowPlayback::face({ Kind::NoSelectedPlayableFile, {} }, { State::Playing, 0 });
        // The state passed in is Playing, yet the triangle is expected and not the pause image,
        // because the missing file takes precedence over the activity.
        EXPECT_FALSE(disabled.enabled);
        EXPECT_EQ(disabled.opacity, 0.5);
        EXPECT_EQ(disabled.toolTip, "File not selected");
        // The label still names the action, and the reason it can't be used goes into the hint.
        EXPECT_EQ(disabled.accessibleLabel, "Play Now");
        EXPECT_EQ(disabled.accessibleHint, "File not selected");
        EXPECT_EQ(disabled.image, "play_now_triangle");
    }

    // The player as far as the rows reach it: records what it is asked.
    class RecordingPresenter final : public TorrentPlaybackPresenting {
    public:
        // Holds presents and toggles in one list as plain text, in order of arrival, so a test can
        // compare the whole sequence at once.
        QStringList calls;
        // Grows with present() only. An index here matches the one in calls just as long as no
        // toggle has been recorded before it.
        QList<TorrentPlaybackFiles> offeredLists;
        std::optional<TorrentPlaybackListActivity> activity;

        std::optional<TorrentPlaybackListActivity> listActivity() const override { return activity; }
        void present(const TorrentPlaybackFile& file, const TorrentPlaybackFiles& files,
            const TorrentTaskViewState& task, TorrentStore&) override
        {
            calls.append("present " + task.id + " " + file.relativePath);
            offeredLists.append(files);
        }
        void togglePlayback(const TorrentTaskID& taskID) override { calls.append("toggle " + taskID.rawValue); }
        // The new value is stored before the signal goes out, because a listener that reads
        // listActivity() in its slot would otherwise get the old one.
        void setActivity(std::optional<TorrentPlaybackListActivity> next)
        {
            activity = next;
            Q_EMIT listActivityChanged();
        }
    };

    // Adds to the published list fixture a way to build tasks with real or invented files, and
    // helpers that find a row's current geometry and click in it.
    class TorrentRowPlaybackListTest : public PublishedTaskListTest {
    protected:
        // Builds a seeding task whatever its files say; the tests vary the control through the
        // file entries. The fixed date keeps the tasks independent of the day the test runs.
        static TorrentTaskViewState task(const QString& id, const QString& save, TorrentImportFileEntries files)
        {
            TorrentTaskViewState t;
            t.id = id;
            t.name = QStringLiteral("Task ") + id;
            t.state = TorrentState::Seeding;
            t.savePath = save;
            t.files = std::move(files);
            t.addedDate = QDateTime(QDate(2026, 1, 1), QTime(0, 0), QTimeZone::utc());
            return t;
        }

        // A one-second test picture, as a player would get it from a torrent.
        static qint64 makeVideo(const QString& path)
        {
            // ffmpeg doesn't create missing folders for its output, so the folder has to exist
            // first.
            QDir().mkpath(QFileInfo(path).absolutePath());
            QProcess ffmpeg;
            // The container follows from the extension of the path, so the same call makes both
            // the mp4 and the mkv. The -y option overwrites a leftover file instead of asking,
            // which would stall the process.
            ffmpeg.start(QStandardPaths::findExecutable("ffmpeg"),
                { "-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                    "testsrc=duration=1:size=64x48:rate=10", "-c:v", "mpeg4", path });
            // EXPECT is used because ASSERT returns without a value and can't be used in a
            // function that returns one.
            EXPECT_TRUE(ffmpeg.waitForFinished(60000));
            EXPECT_EQ(ffmpeg.exitCode(), 0) << ffmpeg.readAllStandardError().toStdString();
            // The real size goes into the entry as both size and downloaded bytes, which makes the
            // file count as complete. If no file was written the result is 0.
            return QFileInfo(path).size();
        }

        // The row found for the id is used as an index without a check, so the id must be in the
        // list.
        const TorrentTaskViewState& shown(TorrentListView& list, const QString& id)
        {
            return list.tasks()[list.listModel().rowOf(id)];
        }
        // Works from the card rectangle and paint state of this moment. Call it again after a
        // change of selection, presenter or activity, since an earlier result doesn't follow.
        TorrentRowLayout layout(TorrentListView& list, const QString& id)
        {
            const TorrentTaskViewState& t = shown(list, id);
            return list.rowDelegate().layout(list.cardRect(id), t, list.paintState(t));
        }
        // Asks for the tool tip at the centre of the control, so the row must have a control for
        // the answer to mean anything.
        QString toolTip(TorrentListView& list, const QString& id)
        {
            const TorrentTaskViewState& t = shown(list, id);
            const TorrentRowLayout geometry = layout(list, id);
            return list.rowDelegate().toolTipAt(
                list.cardRect(id), t, list.paintState(t), geometry.playControl().center());
        }
        // Takes a rectangle in viewport coordinates. The event goes to the list's window, so the
        // centre is first mapped from the viewport to the list.
        static void click(TorrentListView& list, const QRectF& rect)
        {
            const QPoint point = list.viewport()->mapTo(&list, rect.center().toPoint());
            QTest::mouseClick(list.windowHandle(), Qt::LeftButton, {}, point);
        }
        // Looks through the top level only, not into submenus, and gives null if no action has
        // this text.
        static QAction* find(QMenu* menu, const QString& text)
        {
            for (QAction* action : menu->actions())
                if (action->text() == text)
                    return action;
            return nullptr;
        }
    };

    TEST_F(TorrentRowPlaybackListTest, OffersVideosOnDiskPlaysTogglesAndDropsADeletedOne)
    {
        if (QStandardPaths::findExecutable("ffmpeg").isEmpty())
            GTEST_SKIP() << "ffmpeg is not installed";
        const QString save = savePath("video");
        const qint64 mp4Size = makeVideo(save + "/Clips/clip.mp4");
        const qint64 mkvSize = makeVideo(save + "/Clips/clip.mkv");
        // An empty file would still match its entry, so a failed ffmpeg run is stopped here and
        // not noticed later as a missing offer.
        ASSERT_GT(mp4Size, 0);
        ASSERT_GT(mkvSize, 0);
        auto store = makeStore();
        // The text file is complete as well, but it must not turn up in the offer because it isn't
        // a video.
        auto list = makeList(*store,
            { task("v1", save,
                { entry("Clips/clip.mp4", mp4Size, mp4Size), entry("Clips/clip.mkv", mkvSize, mkvSize),
                    entry("Clips/readme.txt", 4, 4) }) });

        // Without a player: no control, no menu entry.
        EXPECT_FALSE(list->paintState(shown(*list, "v1")).playNow);
        EXPECT_TRUE(layout(*list, "v1").playControl().isEmpty());
        // Kept as the height of a row without a control, to be compared once the presenter is set.
        const qreal heightWithout = list->cardRect("v1").height();

        RecordingPresenter presenter;
        list->setPlaybackPresenter(&presenter);
        // Complete files are offered once the disk check has found them.
        ASSERT_TRUE(waitUntil([&] {
            return paths(list->offeredPlaybackFiles("v1")) == QStringList({ "Clips/clip.mp4", "Clips/clip.mkv" });
        })) << qPrintable(QDebug::toString(paths(list->offeredPlaybackFiles("v1"))));
        ASSERT_TRUE(list->rowPlaybackWork("v1"));
        // The repeated check is what later notices the deleted file, as nothing else tells the
        // list about it.
        EXPECT_TRUE(list->rowPlaybackWork("v1")->isLooping());
        // The control's line is taller than the name; the list lays the row out
        // again on its next pass, which a loaded machine may not have run yet.
        ASSERT_TRUE(waitUntil([&] { return list->cardRect("v1").height() > heightWithout; }));
        EXPECT_EQ(toolTip(*list, "v1"), "Play Now");
        {
            // The caller owns the menu. Its actions die with it, so they are used only inside this
            // block.
            std::unique_ptr<QMenu> menu(list->makeContextMenu("v1"));
            QAction* play = find(menu.get(), "Play Now");
            // With two files the entry opens a submenu that has one action for each, in the order
            // of the offer.
            ASSERT_TRUE(play && play->menu());
            const QList<QAction*> entries = play->menu()->actions();
            ASSERT_EQ(entries.size(), 2);
            EXPECT_EQ(entries[0]->text(), "clip.mp4");
            EXPECT_EQ(entries[1]->text(), "clip.mkv");
            // The menu's entry takes the same way, disk check included.
            entries[1]->trigger();
            // The start waits for a disk check before it reaches the presenter, so the call
            // doesn't have to be there when trigger() returns.
            ASSERT_TRUE(waitUntil([&] { return presenter.calls == QStringList({ "present v1 Clips/clip.mkv" }); }))
                << qPrintable(QDebug::toString(presenter.calls));
        }

        // The control plays the first file and hands over the whole list.
        click(*list, layout(*list, "v1").playControl());
        ASSERT_TRUE(waitUntil([&] { return presenter.calls.size() == 2; }))
            << qPrintable(QDebug::toString(presenter.calls.size()));
        EXPECT_EQ(presenter.calls[1], "present v1 Clips/clip.mp4");
        // So far both calls were presents, so index 1 is the list handed over by this click.
        EXPECT_EQ(paths(presenter.offeredLists[1]), QStringList({ "Clips/clip.mp4", "Clips/clip.mkv" }));

        // While the player shows this task, the control toggles it.
        presenter.setActivity(
            TorrentPlaybackListActivity { TorrentPlaybackListActivity::Kind::Playing, TorrentTaskID("v1"), 0 });
        // No wait is needed: the paint state takes up the player's activity as soon as it has been
        // set.
        EXPECT_EQ(toolTip(*list, "v1"), "Pause video");
        click(*list, layout(*list, "v1").playControl());
        presenter.setActivity(
            TorrentPlaybackListActivity { TorrentPlaybackListActivity::Kind::Paused, TorrentTaskID("v1"), 0.3 });
        EXPECT_EQ(toolTip(*list, "v1"), "Play video");
        click(*list, layout(*list, "v1").playControl());
        // Skips the two presents. The toggles are checked without waiting, because unlike a start
        // they need no disk check.
        EXPECT_EQ(presenter.calls.mid(2), QStringList({ "toggle v1", "toggle v1" }));
        // Ends the activity so that the rest of the test runs with an idle player.
        presenter.setActivity(std::nullopt);

        // A deleted file leaves the offer with the next check.
        ASSERT_TRUE(QFile::remove(save + "/Clips/clip.mp4"));
        // Only the mkv may remain; waiting for the exact list also fails if both files vanish.
        ASSERT_TRUE(waitUntil([&] {
            return paths(list->offeredPlaybackFiles("v1")) == QStringList({ "Clips/clip.mkv" });
        })) << qPrintable(QDebug::toString(paths(list->offeredPlaybackFiles("v1"))));
        {
            std::unique_ptr<QMenu> menu(list->makeContextMenu("v1"));
            QAction* play = find(menu.get(), "Play Now");
            ASSERT_TRUE(play);
            EXPECT_FALSE(play->menu()); // one file: a plain entry
        }
        // Starting it anyway (an older menu) checks the disk and does nothing.
        // The start after it waits for that check, so its present marks the end.
        TorrentRowController* controller = list->rowController("v1");
        ASSERT_TRUE(controller);
        presenter.calls.clear();
        // Both starts are issued before either check can be awaited. Had the deleted mp4 been
        // presented, it would come first in calls and the comparison below would fail.
        controller->startPlayback({ "Clips/clip.mp4", "clip.mp4", mp4Size, mp4Size, true });
        controller->startPlayback({ "Clips/clip.mkv", "clip.mkv", mkvSize, mkvSize, true });
        ASSERT_TRUE(waitUntil([&] { return !presenter.calls.isEmpty(); }));
        EXPECT_EQ(presenter.calls, QStringList({ "present v1 Clips/clip.mkv" }));
    }

    TEST_F(TorrentRowPlaybackListTest, DeselectedVideoDisablesTheControlAndMultiSelectionKeepsTheNameWidth)
    {
        if (QStandardPaths::findExecutable("ffmpeg").isEmpty())
            GTEST_SKIP() << "ffmpeg is not installed";
        const QString save = savePath("deselected");
        const qint64 mkvSize = makeVideo(save + "/clip.mkv");
        // Three rows with one case each come first: a deselected video, a document and a video
        // with 10 of 100 bytes. No movie.mp4 is written to disk, as an incomplete file is offered
        // without a check.
        TorrentTaskViewStates tasks { task("d1", save, { entry("clip.mkv", mkvSize, mkvSize, false) }),
            task("n2", save, { entry("notes.txt", 4, 4) }), task("v3", save, { entry("movie.mp4", 100, 10) }) };
        // Rows far below the visible range plus one screen do no disk work.
        for (int i = 0; i < 40; ++i)
            tasks.append(task(QStringLiteral("f%1").arg(i), save, { entry("clip.mkv", mkvSize, mkvSize) }));
        auto store = makeStore();
        auto list = makeList(*store, tasks);
        RecordingPresenter presenter;
        list->setPlaybackPresenter(&presenter);
        // Once f0, the fourth row, has its work, the list has decided which rows get some, so the
        // missing work of f39 further down means something.
        ASSERT_TRUE(waitUntil([&] { return list->rowPlaybackWork("f0"); }));
        EXPECT_FALSE(list->rowPlaybackWork("f39"));
        EXPECT_TRUE(list->rowPlaybackWork("f0")->isLooping());
        // Nothing complete to look for: no periodic work.
        ASSERT_TRUE(list->rowPlaybackWork("v3"));
        // Only complete files are looked for on disk, and v3 has none, so repeating the check
        // would find nothing new.
        EXPECT_FALSE(list->rowPlaybackWork("v3")->isLooping());

        // The deselected mkv alone: a disabled control that does nothing.
        const auto state = list->paintState(shown(*list, "d1"));
        // A control is present but has nothing to play. This differs from the document row n2,
        // where playNow itself is empty.
        ASSERT_TRUE(state.playNow);
        EXPECT_EQ(state.playNow->kind, Kind::NoSelectedPlayableFile);
        EXPECT_EQ(toolTip(*list, "d1"), "File not selected");
        // Nothing is checked straight after this click. The comparison after the click on v3
        // expects a single call, so a start from d1 would show up there.
        click(*list, layout(*list, "d1").playControl());
        std::unique_ptr<QMenu> menu(list->makeContextMenu("d1"));
        // The menu leaves the entry out altogether, where the row shows a disabled control.
        EXPECT_FALSE(find(menu.get(), "Play Now"));
        // A document only: no control at all.
        EXPECT_FALSE(list->paintState(shown(*list, "n2")).playNow);
        EXPECT_TRUE(layout(*list, "n2").playControl().isEmpty());

        // The downloading mp4 plays at once; with two selected no row offers it,
        // and the name keeps its width.
        const QRectF control = layout(*list, "v3").playControl();
        // Both values are taken before the selection changes, to be compared with the row in its
        // multi-selection state.
        const qreal nameWidth = layout(*list, "v3").name().width();
        click(*list, control);
        ASSERT_TRUE(waitUntil([&] { return presenter.calls == QStringList({ "present v3 movie.mp4" }); }))
            << qPrintable(QDebug::toString(presenter.calls));
        TorrentMultiSelectionState two;
        // Selecting n2 as well is enough, although it has no video: the number of selected tasks
        // decides.
        two.selectedIDs = { "v3", "n2" };
        list->setSelection(two);
        const auto multi = list->paintState(shown(*list, "v3"));
        EXPECT_FALSE(multi.playNow);
        EXPECT_TRUE(multi.playPlaceholder);
        // The placeholder still takes up the control's width, so the name doesn't jump when a
        // second task is selected.
        EXPECT_EQ(layout(*list, "v3").name().width(), nameWidth);
        // The point where the control was now belongs to the card, so a click there would select
        // the row and not start the video.
        EXPECT_EQ(list->elementAt(control.center().toPoint()), TorrentRowElement::Card);
        EXPECT_EQ(presenter.calls.size(), 1);
    }

    TEST_F(TorrentRowPlaybackListTest, TaskMovedOrChangedDuringTheDiskCheckIsNotPlayed)
    {
        // The check is held open by the test, so the task can change under it.
        struct Gate {
            // Guards open, which the test thread writes and the reader waits on.
            std::mutex mutex;
            std::condition_variable opened;
            bool open = false;
            // Atomic because the test polls it without taking the mutex.
            std::atomic<int> calls { 0 };
        };
        // Shared with the reader function, which holds its own reference and so keeps the gate
        // alive for as long as it may run.
        auto gate = std::make_shared<Gate>();
        // Stands in for the disk and reports the requested paths as found. A start that is not
        // carried out can therefore only be due to the change in the task.
        TorrentPlaybackFileAvailability availability([gate](const TorrentPlaybackFileAvailabilityRequest& request) {
            std::unique_lock lock(gate->mutex);
            ++gate->calls;
            // Waiting gives the mutex up, which lets release() take it. The condition is tested
            // first, so a gate that is already open isn't missed.
            gate->opened.wait(lock, [&] { return gate->open; });
            return QSet<QString>(request.completedPaths.cbegin(), request.completedPaths.cend());
        });
        // Sets the flag under the mutex so that the reader can't miss the change between testing
        // it and going to sleep.
        auto release = [&] {
            std::lock_guard lock(gate->mutex);
            gate->open = true;
            gate->opened.notify_all();
        };
        auto store = makeStore();
        RecordingPresenter presenter;
        // The environment holds plain pointers to the store and the presenter. Both are declared
        // before the controller and therefore outlive it.
        TorrentRowEnvironment environment;
        environment.store = store.get();
        environment.playback = &presenter;
        environment.playbackAvailability = [&](const QString&) { return &availability; };
        TorrentRowController controller("m1", environment);
        const TorrentPlaybackFile clip { "clip.mp4", "clip.mp4", 10, 10, true };

        struct Case {
            const char* label;
            std::function<void(TorrentTaskViewState&)> change; // none: unchanged
            bool played;
        };
        // An empty function appears twice with different meanings: with played true the task is
        // left alone, with played false it is removed from the store. The last change touches only
        // the other file, taking it from 4 to 10 of 10 bytes, and still stops the start.
        const Case cases[] = {
            { "unchanged", {}, true },
            { "moved to another folder", [](TorrentTaskViewState& t) { t.savePath += "/moved"; }, false },
            { "file deselected", [](TorrentTaskViewState& t) { t.files[0].isSelected = false; }, false },
            { "another file completed", [](TorrentTaskViewState& t) { t.files[1].downloadedBytes = 10; }, false },
            { "removed", nullptr, false },
        };
        for (const Case& c : cases) {
            const TorrentTaskViewState original
                = task("m1", "/downloads", { entry("clip.mp4", 10, 10), entry("more.mkv", 10, 4) });
            // Puts the unchanged task back, since the case before may have altered or removed it.
            store->publishTasks({ original });
            presenter.calls.clear();
            {
                // Shuts the gate again and resets the count before the next start, so the wait
                // below sees this case's check and not an earlier one.
                std::lock_guard lock(gate->mutex);
                gate->open = false;
                gate->calls = 0;
            }
            controller.startPlayback(clip);
            // The reader has counted the call and is held at the gate, so the change that follows
            // falls inside the check and not before it.
            ASSERT_TRUE(waitUntil([&] { return gate->calls == 1; })) << c.label;
            if (c.change) {
                // Works on a copy, which is published as a new state of the same task.
                TorrentTaskViewState changed = original;
                c.change(changed);
                store->publishTasks({ changed });
            } else if (!c.played) {
                store->publishTasks({});
            }
            release();
            // Waiting for the read to end and then running the posted events gives the result time
            // to arrive. Without this, an empty list of calls would prove nothing.
            ASSERT_TRUE(waitUntil([&] { return !availability.hasPendingRead(); })) << c.label;
            QCoreApplication::processEvents();
            EXPECT_EQ(presenter.calls, c.played ? QStringList({ "present m1 clip.mp4" }) : QStringList()) << c.label;
        }
    }

} // namespace
} // namespace vx::test
