// Deleting selected tasks with their files from the main window over the real
// store: tasks restored from SQLite into the loopback engine, one of them
// downloading from a loopback seeder, one whose payload lies on a read-only
// mount that the Trash cannot take it from. Every removal is the store's own.

#include "MainViewFixture.h"

#include "App/MainWindow/SelectedTaskDeletion.h"
#include "Shared/UI/Toasts/ToastPresenter.h"

#include "ScopedMount.h"
#include "support/QtPrinters.h"
#include "support/ScopedEnv.h"

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

#include <unistd.h>

namespace vx::test {
namespace {

    class MainViewStoreDeletionTest : public MainViewFixture {
    protected:
        struct StoredTask {
            TorrentTaskID id;
            QString payload; // the task's folder on disk
            std::filesystem::path original; // the made payload's file
        };

        // A finished task stored as the store writes one, its complete payload
        // copied into `save`; `age` orders the All list (newest first).
        StoredTask storeFinished(const std::string& name, const QString& save, qint64 age)
        {
            const MadeTorrent torrent
                = makeTorrent({ .name = name, .files = { { "a.bin", 120'000 } }, .layout = TorrentLayout::v1 });
            copyPayload(torrent, save);
            const TorrentTaskID id(QString::fromStdString(torrent.nativeId));
            TorrentTaskRecord record = recordFor(id, QString::fromStdString(name), save);
            record.source = TorrentTaskSource::torrentFile(QString::fromStdString(torrent.torrentFile.string()));
            record.addedDate = now().addSecs(-age);
            record.completedDate = now().addSecs(-age + 1);
            record.totalSize = 120'000;
            record.totalDownloaded = 120'000;
            TorrentTaskControlState control;
            control.id = id;
            EXPECT_TRUE(repository.upsert(record, control).ok());
            return { id, save + u'/' + QString::fromStdString(name), torrent.payloadRoot / name / "a.bin" };
        }

        // A task that downloads from the loopback seeder once restored.
        StoredTask storeDownloading(const std::string& name, qint64 age)
        {
            const MadeTorrent torrent
                = makeSeeded({ .name = name, .files = { { "a.bin", 2'000'000 } }, .layout = TorrentLayout::v1 });
            const QString save = savePath(QString::fromStdString(name));
            const TorrentTaskID id(QString::fromStdString(torrent.nativeId));
            TorrentTaskRecord record = recordFor(id, QString::fromStdString(name), save);
            record.source = TorrentTaskSource::torrentFile(QString::fromStdString(torrent.torrentFile.string()));
            record.addedDate = now().addSecs(-age);
            record.totalSize = 2'000'000;
            TorrentTaskControlState control;
            control.id = id;
            EXPECT_TRUE(repository.upsert(record, control).ok());
            return { id, save + u'/' + QString::fromStdString(name), torrent.payloadRoot / name / "a.bin" };
        }

        // One status pass of the store, as its one-second tick runs it.
        void refreshStore()
        {
            store->handleRefreshTimerTick();
            runToEnd(store->waitForIdle());
            QApplication::processEvents();
        }

        // A copy: the view hands out a list of its own each time.
        std::optional<TorrentTaskViewState> listed(const TorrentTaskID& id) const
        {
            const TorrentTaskViewStates tasks = view->visibleTorrents();
            const TorrentTaskViewState* task = find(tasks, id);
            return task ? std::optional(*task) : std::nullopt;
        }

        static QAbstractButton* button(QWidget* box, const QString& title)
        {
            for (QAbstractButton* candidate : box->findChildren<QAbstractButton*>()) {
                if (candidate->text() == title)
                    return candidate;
            }
            return nullptr;
        }

        // The ids of the removals the store began, in order.
        QStringList removalsBegun() const
        {
            QStringList ids;
            static const QRegularExpression line(QStringLiteral("Removing torrent infoHash=(\\w+) deleteFiles=true"));
            for (const QString& text : logs.lines()) {
                const QRegularExpressionMatch match = line.match(text);
                if (match.hasMatch())
                    ids.append(match.captured(1));
            }
            return ids;
        }

        QString trashFiles() const { return sandbox.path(QStringLiteral("home/.local/share/Trash/files")); }

        // Four tasks restored by the store into the engine and shown in the
        // window: the first finished, the second finished on a read-only
        // mount, the third downloading from the seeder, the fourth finished;
        // all four selected, then the fourth starts a check of its files.
        // Skips without the right to mount.
        void prepareSelection()
        {
            // The second task's payload is written to a tmpfs that is then made
            // read-only: the engine seeds from it, but nothing can move it away.
            const QString readOnlySave = savePath(QStringLiteral("second"));
            std::string failure;
            volume = ScopedMount::tmpfs(readOnlySave.toStdString(), "size=8m", failure);
            if (!volume)
                GTEST_SKIP() << failure;
            first = storeFinished("first", savePath(QStringLiteral("first")), 10);
            second = storeFinished("second", readOnlySave, 20);
            readOnly = ScopedMount::readOnlyBind(readOnlySave.toStdString(), failure);
            ASSERT_TRUE(readOnly) << failure;
            ASSERT_FALSE(QFile(second.payload + QStringLiteral("/probe")).open(QIODevice::WriteOnly))
                << "the mount still takes writes";
            third = storeDownloading("third", 30);
            checking = storeFinished("checking", savePath(QStringLiteral("checking")), 40);

            store->initializeSession();
            runToEnd(store->waitForIdle());
            ASSERT_TRUE(store->isSessionRunning());
            MainView& v = open();
            // Every task is out of its first check, and the third has data from
            // the seeder on disk, before the list is used.
            ASSERT_TRUE(waitUntil(
                [&] {
                    refreshStore();
                    const TorrentTaskViewStates tasks = v.visibleTorrents();
                    const auto firstTask = listed(first.id);
                    const auto secondTask = listed(second.id);
                    const auto thirdTask = listed(third.id);
                    return tasks.size() == 4
                        && std::none_of(tasks.cbegin(), tasks.cend(),
                            [](const TorrentTaskViewState& t) { return t.state == TorrentState::Checking; })
                        && firstTask && firstTask->state == TorrentState::Seeding && secondTask
                        && secondTask->state == TorrentState::Seeding && thirdTask && thirdTask->totalDownloaded > 0
                        && QFileInfo::exists(third.payload + QStringLiteral("/a.bin"));
                },
                std::chrono::seconds(60)));
            ASSERT_EQ(idsOf(v.visibleTorrents()),
                QStringList({ first.id.rawValue, second.id.rawValue, third.id.rawValue, checking.id.rawValue }));
            v.selectAllVisibleTorrents();
            ASSERT_EQ(v.multiSelection().selectedIDs.size(), 4);
            // The checking task leaves the selection at once and is no target.
            republish(checking.id.rawValue, [](TorrentTaskViewState& task) { task.state = TorrentState::Checking; });
            ASSERT_EQ(v.multiSelection().selectedIDs,
                QSet<QString>({ first.id.rawValue, second.id.rawValue, third.id.rawValue }));
        }

        // The confirmation for the selection, on screen.
        QMessageBox* confirmation(bool deleteFiles)
        {
            view->requestDeleteSelectedTasks(deleteFiles);
            QMessageBox* box = view->taskDeletion().confirmation();
            if (box) {
                EXPECT_TRUE(waitUntil([box] { return box->isVisible(); }));
            }
            return box;
        }

        std::unique_ptr<ScopedMount> volume;
        std::unique_ptr<ScopedMount> readOnly;
        StoredTask first, second, third, checking;

        ScopedEnv home { "HOME", QFile::encodeName(sandbox.makeDir(QStringLiteral("home"))) };
        ScopedEnv dataHome { "XDG_DATA_HOME", QFile::encodeName(sandbox.makeDir(QStringLiteral("home/.local/share"))) };
    };

    TEST_F(MainViewStoreDeletionTest, ATaskOnAReadOnlyMountFailsAloneStaysListedAndSelectedAndACheckingTaskIsNoTarget)
    {
        ASSERT_NO_FATAL_FAILURE(prepareSelection());
        if (IsSkipped())
            return;
        MainView& v = *view;

        // Enter answers the confirmation with its default, Cancel.
        QMessageBox* box = confirmation(true);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->text(), QStringLiteral("Delete 3 Tasks and Files?"));
        QTest::keyClick(box, Qt::Key_Return);
        ASSERT_TRUE(waitUntil([&] { return v.taskDeletion().confirmation() == nullptr; }));
        spinEventLoop(std::chrono::milliseconds(50));
        EXPECT_TRUE(removalsBegun().isEmpty()) << "Enter deleted something";
        EXPECT_TRUE(storedRecord(first.id));

        box = confirmation(true);
        ASSERT_NE(box, nullptr);
        QSignalSpy finished(&v.taskDeletion(), &SelectedTaskDeletion::deletionFinished);
        QAbstractButton* confirm = button(box, QStringLiteral("Delete Files"));
        ASSERT_NE(confirm, nullptr);
        confirm->click();
        ASSERT_TRUE(waitUntil([&] { return finished.count() == 1; }, std::chrono::seconds(90)))
            << qPrintable(logs.joined());
        EXPECT_EQ(finished.at(0).at(0).toInt(), 2);
        EXPECT_EQ(finished.at(0).at(1).toInt(), 1);

        // One removal after another in list order; the checking task is no target.
        EXPECT_EQ(removalsBegun(), QStringList({ first.id.rawValue, second.id.rawValue, third.id.rawValue }));
        EXPECT_TRUE(logs.contains(QStringLiteral("[TorrentStore] Torrent removal aborted after Trash failure infoHash=")
            + second.id.rawValue))
            << qPrintable(logs.joined());

        ASSERT_TRUE(v.toastPresenter().currentToast().has_value());
        EXPECT_EQ(v.toastPresenter().currentToast()->message,
            QStringLiteral("Tasks and files moved to Trash: 2 \u00B7 Failed: 1"));
        const auto started = analyticsClient->named(QStringLiteral("batch_action_started"));
        ASSERT_EQ(started.size(), 1u);
        EXPECT_EQ(started[0].parameters.value(QStringLiteral("action_type")).toString(),
            QStringLiteral("delete_task_and_files"));
        EXPECT_EQ(started[0].parameters.value(QStringLiteral("task_count")).toLongLong(), 3);
        const auto completed = analyticsClient->named(QStringLiteral("batch_action_completed"));
        ASSERT_EQ(completed.size(), 1u);
        EXPECT_EQ(completed[0].parameters.value(QStringLiteral("dispatched_count")).toLongLong(), 2);
        EXPECT_EQ(completed[0].parameters.value(QStringLiteral("skipped_count")).toLongLong(), 1);

        // The failed task stays listed and selected, the checking one listed.
        // The anchor moved to the first selected task that was still listed
        // when its own task left the list.
        runToEnd(store->waitForIdle());
        QApplication::processEvents();
        const QStringList remaining = idsOf(v.visibleTorrents());
        EXPECT_EQ(QSet<QString>(remaining.begin(), remaining.end()),
            QSet<QString>({ second.id.rawValue, checking.id.rawValue }));
        EXPECT_EQ(v.multiSelection().selectedIDs, QSet<QString>({ second.id.rawValue }));
        EXPECT_EQ(v.multiSelection().anchorID, std::optional<QString>(second.id.rawValue));

        // The store, the engine and the disk agree with the toast.
        EXPECT_FALSE(storedRecord(first.id));
        EXPECT_FALSE(storedRecord(third.id));
        EXPECT_TRUE(storedRecord(second.id));
        EXPECT_TRUE(storedRecord(checking.id));
        EXPECT_FALSE(engineStatus(first.id));
        EXPECT_FALSE(engineStatus(third.id));
        EXPECT_TRUE(engineStatus(second.id));
        EXPECT_TRUE(engineStatus(checking.id));
        EXPECT_FALSE(QFileInfo::exists(first.payload));
        EXPECT_TRUE(QFileInfo::exists(trashFiles() + QStringLiteral("/first")));
        EXPECT_FALSE(QFileInfo::exists(third.payload));
        EXPECT_TRUE(QFileInfo::exists(trashFiles() + QStringLiteral("/third/a.bin")));
        EXPECT_TRUE(filesEqual(std::filesystem::path(second.payload.toStdString()) / "a.bin", second.original))
            << "the read-only payload changed";
        EXPECT_TRUE(QFileInfo::exists(checking.payload + QStringLiteral("/a.bin")));
        EXPECT_FALSE(store->isMutatingTasks());
    }

    TEST_F(MainViewStoreDeletionTest, WithoutFilesTheReadOnlyMountStopsNothingAndEveryPayloadStays)
    {
        ASSERT_NO_FATAL_FAILURE(prepareSelection());
        if (IsSkipped())
            return;
        QMessageBox* box = confirmation(false);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->text(), QStringLiteral("Delete 3 Tasks?"));
        QSignalSpy finished(&view->taskDeletion(), &SelectedTaskDeletion::deletionFinished);
        QAbstractButton* confirm = button(box, QStringLiteral("Delete"));
        ASSERT_NE(confirm, nullptr);
        confirm->click();
        ASSERT_TRUE(waitUntil([&] { return finished.count() == 1; }, std::chrono::seconds(90)))
            << qPrintable(logs.joined());
        EXPECT_EQ(finished.at(0).at(0).toInt(), 3);
        EXPECT_EQ(finished.at(0).at(1).toInt(), 0);
        ASSERT_TRUE(view->toastPresenter().currentToast().has_value());
        EXPECT_EQ(view->toastPresenter().currentToast()->message, QStringLiteral("Deleted tasks: 3"));
        const auto completed = analyticsClient->named(QStringLiteral("batch_action_completed"));
        ASSERT_EQ(completed.size(), 1u);
        EXPECT_EQ(
            completed[0].parameters.value(QStringLiteral("action_type")).toString(), QStringLiteral("delete_task"));
        EXPECT_EQ(completed[0].parameters.value(QStringLiteral("dispatched_count")).toLongLong(), 3);
        EXPECT_EQ(completed[0].parameters.value(QStringLiteral("skipped_count")).toLongLong(), 0);

        runToEnd(store->waitForIdle());
        QApplication::processEvents();
        EXPECT_EQ(idsOf(view->visibleTorrents()), QStringList({ checking.id.rawValue }));
        EXPECT_TRUE(view->multiSelection().selectedIDs.isEmpty());
        for (const StoredTask* task : { &first, &second, &third }) {
            SCOPED_TRACE(task->payload.toStdString());
            EXPECT_FALSE(storedRecord(task->id));
            EXPECT_FALSE(engineStatus(task->id));
            EXPECT_TRUE(QFileInfo::exists(task->payload + QStringLiteral("/a.bin"))) << "a payload left its folder";
        }
        EXPECT_FALSE(QFileInfo::exists(trashFiles())) << "something went to the Trash";
        EXPECT_TRUE(storedRecord(checking.id));
    }

} // namespace
} // namespace vx::test
