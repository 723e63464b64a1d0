#pragma once

// The task list shown over a real store, as the main window holds it, and the
// points of it a test presses on.

#include "Features/Torrents/Application/Store/TorrentStore.h"
#include "Features/Torrents/Views/TaskList/TorrentListModel.h"
#include "Features/Torrents/Views/TaskList/TorrentListView.h"
#include "Features/Torrents/Views/TaskList/TorrentRowDelegate.h"
#include "Shared/Diagnostics/MemoryMonitor.h"

#include "UseCaseFixture.h"

#include <QList>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace vx::test {

// Shows `list` as a window of its own with the store's tasks. The selection it
// reports comes back as its selection, as the main window does, and is kept
// in `edits` when given.
inline void showOverStore(
    TorrentListView& list, TorrentStore& store, QList<TorrentMultiSelectionState>* edits = nullptr)
{
    list.resize(720, 600);
    list.setTasks(store.tasks());
    list.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&list));
    QObject::connect(&list, &TorrentListView::selectionEdited, &list,
        [edits, view = &list](const TorrentMultiSelectionState& selection) {
            if (edits)
                edits->append(selection);
            view->setSelection(selection);
        });
}

// The list shows the store's tasks again whenever they change.
inline void followStore(TorrentListView& list, TorrentStore& store)
{
    QObject::connect(&store, &TorrentStore::tasksChanged, &list,
        [view = &list, store = &store] { view->setTasks(store->tasks()); });
}

// Events go in through the list's window, as the platform's would, so Qt's
// double-click and context-menu synthesis run. Points are the viewport's.
inline QPoint inWindow(TorrentListView& list, QPoint p)
{
    return list.viewport()->mapTo(&list, p);
}

// A point of the card off its controls, even while the row is hovered (hover
// shows the buttons across the card's middle).
inline QPoint cardPoint(TorrentListView& list, const QString& id)
{
    const QRectF card = list.cardRect(id);
    const TorrentTaskViewState& task = list.tasks()[list.listModel().rowOf(id)];
    TorrentRowPaintState state = list.paintState(task);
    state.hovered = true;
    state.multiSelectMode = false;
    const TorrentRowLayout layout = list.rowDelegate().layout(card, task, state);
    const QPoint point(int(layout.stateTile().right()) + 12, int(card.top()) + 14);
    EXPECT_EQ(layout.hitTest(point), TorrentRowElement::Card);
    return point;
}

// A store whose tasks the test publishes itself: no engine session, no
// refresh timer, delayed work dropped.
class PublishedTaskListTest : public UseCaseFixture {
protected:
    void SetUp() override { }

    std::unique_ptr<TorrentStore> makeStore()
    {
        TorrentStore::Dependencies dependencies;
        dependencies.memoryMonitor = &memoryMonitor;
        dependencies.runsRefreshTimer = false;
        dependencies.clock = [this] { return now(); };
        dependencies.delayScheduler = [](QObject*, std::chrono::milliseconds, std::function<void()>) {};
        return std::make_unique<TorrentStore>(makeContainer(), std::move(dependencies));
    }

    // A shown list of `tasks`, published through the store.
    std::unique_ptr<TorrentListView> makeList(TorrentStore& store, const TorrentTaskViewStates& tasks,
        TorrentListView::Callbacks callbacks = {}, QList<TorrentMultiSelectionState>* edits = nullptr)
    {
        store.publishTasks(tasks);
        auto list = std::make_unique<TorrentListView>(store, std::move(callbacks));
        showOverStore(*list, store, edits);
        return list;
    }

    MemoryMonitor memoryMonitor { {}, nullptr, [] { return std::optional<ProcessMemorySnapshot>(); },
        QStringLiteral("vendrel") };
};

} // namespace vx::test
