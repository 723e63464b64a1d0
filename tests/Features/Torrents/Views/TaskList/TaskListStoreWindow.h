#pragma once

// The task list as the main window holds it, over the real store (engine
// client on a loopback session, SQLite in a sandbox), with the desktop's file
// manager played by a recording stand-in on a private message bus. The store's
// reveals go through the real FileManagerRevealer on that bus.

#include "Features/Torrents/Infrastructure/Files/FileManagerRevealer.h"
#include "Features/Torrents/Views/TaskList/TorrentListModel.h"
#include "Features/Torrents/Views/TaskList/TorrentListView.h"
#include "Features/Torrents/Views/TaskList/TorrentRowDelegate.h"

#include "TaskListOnScreen.h"
#include "TorrentStoreFixture.h"
#include "support/PrivateSessionBus.h"

#include <QApplication>
#include <QStringList>
#include <QStyleHints>
#include <QTest>

#include <ostream>

namespace vx {

inline void PrintTo(const TorrentMultiSelectionState& selection, std::ostream* os)
{
    QStringList ids(selection.selectedIDs.cbegin(), selection.selectedIDs.cend());
    ids.sort();
    *os << "{ selected [" << ids.join(QStringLiteral(", ")).toStdString() << "], anchor "
        << selection.anchorID.value_or(QStringLiteral("-")).toStdString() << ", focused "
        << selection.focusedNonBulkID.value_or(QStringLiteral("-")).toStdString() << " }";
}

} // namespace vx

namespace vx::test {

class TaskListStoreWindow : public TorrentStoreTest {
protected:
    TaskListStoreWindow()
    {
        useDesktopHooks([this](QString folder) { return revealer.showFolder(std::move(folder)); },
            [this](const QString& item) { revealer.showItem(item); });
    }

    void SetUp() override
    {
        TorrentStoreTest::SetUp();
        ASSERT_TRUE(bus.isConnected()) << "no private message bus (is dbus-daemon installed?)";
        ASSERT_TRUE(bus.registerFileManager(fileManagerOnBus));
    }

    // The list as the window's only content, showing the store's tasks and
    // storing the selection it reports, as the main window does.
    std::unique_ptr<TorrentListView> makeList(TorrentStore& store)
    {
        TorrentListView::Callbacks callbacks;
        callbacks.onBackgroundTap = [this] { ++backgroundTaps; };
        auto list = std::make_unique<TorrentListView>(store, callbacks);
        showOverStore(*list, store, &edits);
        list->activateWindow();
        followStore(*list, store);
        return list;
    }

    // A finished single-file task whose file is on disk; answers its id and
    // the file's path.
    std::pair<TorrentTaskID, QString> storeFinishedFile(const std::string& fileName)
    {
        const MadeTorrent torrent = makeTorrent(
            { .name = fileName, .files = { { fileName, 90'000 } }, .singleFile = true, .layout = TorrentLayout::v1 });
        const QString save = savePath(QString::fromStdString(fileName) + QStringLiteral("-save"));
        copyPayload(torrent, save);
        const TorrentTaskID id(QString::fromStdString(torrent.nativeId));
        TorrentTaskRecord record = recordFor(id, QString::fromStdString(fileName), save);
        record.source = TorrentTaskSource::torrentFile(qs(torrent.torrentFile));
        record.completedDate = now().addSecs(-30);
        record.totalSize = 90'000;
        record.totalDownloaded = 90'000;
        TorrentTaskControlState control;
        control.id = id;
        EXPECT_TRUE(repository.upsert(record, control).ok());
        return { id, save + u'/' + QString::fromStdString(fileName) };
    }

    bool seeding(const TorrentTaskID& id)
    {
        return waitForEngine(id, [](const TorrentEngineStatus& s) { return s.isFinished && !s.isChecking; });
    }

    // Starts the session and waits until every task shows as seeding.
    std::unique_ptr<TorrentStore> startedStoreSeeding(const QList<TorrentTaskID>& ids)
    {
        auto store = makeStore();
        startAndSettle(*store);
        for (const TorrentTaskID& id : ids)
            EXPECT_TRUE(seeding(id));
        store->dispatch(TorrentAction::refreshStatuses());
        settle(*store);
        return store;
    }

    static void click(TorrentListView& list, QPoint p, Qt::KeyboardModifiers modifiers = {})
    {
        QTest::mouseClick(list.windowHandle(), Qt::LeftButton, modifiers, inWindow(list, p));
    }
    static void doubleClick(TorrentListView& list, QPoint p, Qt::KeyboardModifiers modifiers = {})
    {
        QTest::mouseDClick(list.windowHandle(), Qt::LeftButton, modifiers, inWindow(list, p));
    }
    // So that the next click is one of its own, not the second of a double-click.
    static void pauseBetweenGestures() { QTest::qWait(QGuiApplication::styleHints()->mouseDoubleClickInterval() + 20); }
    QStringList revealedFiles() const
    {
        QStringList files;
        for (const auto& call : fileManagerOnBus.calls)
            if (call.first == QStringLiteral("ShowItems"))
                for (const QString& uri : call.second)
                    files.append(QUrl(uri).toLocalFile());
        return files;
    }

    PrivateSessionBus bus { sandbox, QStringLiteral("vx-tasklist-bus") };
    FakeFileManager fileManagerOnBus;
    QStringList fallbackFolders;
    FileManagerRevealer revealer { bus.clientBus(), [this](const QString& folder) {
                                      fallbackFolders.append(folder);
                                      return true;
                                  } };
    int backgroundTaps = 0;
    QList<TorrentMultiSelectionState> edits;
};

} // namespace vx::test
