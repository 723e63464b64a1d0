// The double-click reveal from the pointer to the desktop: QTest events on the
// list's window over the real store, the store's reveal through the real
// FileManagerRevealer, and a recording file manager on a private message bus
// that must see ShowItems with the task's file, or nothing.

#include "TaskListStoreWindow.h"

#include <gtest/gtest.h>

namespace vx::test {
namespace {

    class TaskListReveal : public TaskListStoreWindow { };

    // Runs each gesture against two finished tasks, a and b, and compares three results: the
    // selection left in the list, the files the file manager was asked to show, and the number of
    // analytics events.
    TEST_F(TaskListReveal, ADoubleClickRevealsTheOnlySelectedTaskInTheFileManager)
    {
        const auto [first, firstFile] = storeFinishedFile("first.bin");
        const auto [second, secondFile] = storeFinishedFile("second.bin");
        auto store = startedStoreSeeding({ first, second });
        auto list = makeList(*store);
        ASSERT_EQ(list->tasks().size(), 2);
        const QString a = first.rawValue;
        const QString b = second.rawValue;
        // The table names tasks by id while the file manager receives files, so this map turns the
        // expected ids into expected paths.
        const QHash<QString, QString> fileOf { { a, firstFile }, { b, secondFile } };

        enum class Gesture { DoubleClick, DoubleClickThenClick, DoubleClickThenTwoClicks, ClickEachRow };
        // The selection and stored state before a gesture, the gesture itself, and what must
        // follow from it. Only task a changes state; b keeps seeding throughout.
        struct Case {
            const char* what;
            TorrentMultiSelectionState before;
            std::optional<TorrentState> storeShows; // the store's copy of `a`; none: seeding
            Gesture gesture;
            Qt::KeyboardModifiers modifiers;
            QStringList revealed; // task ids, in order
            TorrentMultiSelectionState after;
        };
        // A reveal needs the clicked task to be the only one selected after the second press. With
        // b as anchor, shift-clicking a leaves both selected. Ctrl adds a on the first press and
        // removes it on the second, which leaves b. An unknown task does become the only selection
        // but is still not revealed, so its state is checked apart from the selection.
        const Case cases[] = {
            { "double-click on a row", {}, std::nullopt, Gesture::DoubleClick, {}, { a }, { { a }, a, std::nullopt } },
            { "a third click starts over", {}, std::nullopt, Gesture::DoubleClickThenClick, {}, { a },
                { { a }, a, std::nullopt } },
            { "a fourth click completes the next double-click", {}, std::nullopt, Gesture::DoubleClickThenTwoClicks, {},
                { a, a }, { { a }, a, std::nullopt } },
            { "a member of a multi-selection collapses, then reveals", { { a, b }, b, std::nullopt }, std::nullopt,
                Gesture::DoubleClick, {}, { a }, { { a }, a, std::nullopt } },
            { "shift keeps two selected: no reveal", { { b }, b, std::nullopt }, std::nullopt, Gesture::DoubleClick,
                Qt::ShiftModifier, {}, { { a, b }, b, std::nullopt } },
            { "ctrl toggles twice: no reveal", { { b }, b, std::nullopt }, std::nullopt, Gesture::DoubleClick,
                Qt::ControlModifier, {}, { { b }, b, std::nullopt } },
            { "a checking task is focused, not revealed", {}, TorrentState::Checking, Gesture::DoubleClick, {}, {},
                { {}, std::nullopt, a } },
            { "an unknown task is not revealed", {}, TorrentState::Unknown, Gesture::DoubleClick, {}, {},
                { { a }, a, std::nullopt } },
            { "clicks on two rows are no double-click", {}, std::nullopt, Gesture::ClickEachRow, {}, {},
                { { b }, b, std::nullopt } },
        };
        // Taken before the loop so that each case starts from the real seeding state and not from
        // one that an earlier case stored.
        const TorrentTaskViewState seedingA = *store->findTask(first);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            // Successive cases click the same card. Without a gap, the last click of one case
            // could pair with the first click of the next and count as a double-click.
            pauseBetweenGestures();
            list->setSelection(c.before);
            TorrentTaskViewState shownA = seedingA;
            if (c.storeShows)
                shownA.state = *c.storeShows;
            // Written in each case, also when the state stays seeding, because this is what undoes
            // the checking or unknown state of the case before.
            store->replaceTask(first, shownA);
            ASSERT_EQ(list->tasks()[list->listModel().rowOf(a)].state, shownA.state);
            // Cleared after the setup and before the gesture, so the counts below belong to this
            // case alone.
            fileManagerOnBus.calls.clear();
            analytics.clear();

            const QPoint onA = cardPoint(*list, a);
            switch (c.gesture) {
            case Gesture::DoubleClick:
                doubleClick(*list, onA, c.modifiers);
                break;
            case Gesture::DoubleClickThenClick:
                doubleClick(*list, onA);
                click(*list, onA);
                break;
            // Four presses on one spot make two separate pairs, so this gesture expects two
            // reveals of the same file, while three presses give only one.
            case Gesture::DoubleClickThenTwoClicks:
                doubleClick(*list, onA);
                click(*list, onA);
                click(*list, onA);
                break;
            case Gesture::ClickEachRow:
                click(*list, onA);
                click(*list, cardPoint(*list, b));
                break;
            }
            // The selection must be right as soon as the events have been delivered, before
            // anything waits for the store.
            EXPECT_EQ(list->selection(), c.after);
            settle(*store);
            QStringList expected;
            for (const QString& id : c.revealed)
                expected.append(fileOf.value(id));
            if (!expected.isEmpty()) {
                // Waits for at least the expected number of calls, so that a surplus call ends the
                // wait as well and is then caught by the exact comparison below.
                ASSERT_TRUE(waitUntil([&] { return fileManagerOnBus.calls.size() >= expected.size(); }));
            }
            EXPECT_EQ(revealedFiles(), expected);
            EXPECT_EQ(analytics.count(QStringLiteral("reveal_in_finder")), c.revealed.size());
        }
        EXPECT_TRUE(fallbackFolders.isEmpty());
    }

    // A task whose payload is a folder: the file manager opens the folder itself.
    TEST_F(TaskListReveal, ADoubleClickOnAFolderTaskOpensTheFolder)
    {
        const TorrentTaskID id = storeFinishedTask("album");
        auto store = startedStoreSeeding({ id });
        auto list = makeList(*store);
        ASSERT_EQ(list->tasks().size(), 1);

        doubleClick(*list, cardPoint(*list, id.rawValue));
        settle(*store);
        ASSERT_TRUE(waitUntil([&] { return !fileManagerOnBus.calls.isEmpty(); }));
        ASSERT_EQ(fileManagerOnBus.calls.size(), 1);
        EXPECT_EQ(fileManagerOnBus.calls[0].first, QStringLiteral("ShowFolders"));
        // Comparing the decoded local path makes the check independent of how the URL was encoded.
        // value(0) gives an empty string if the call carried no argument, so that case fails as a
        // mismatch and does not crash.
        EXPECT_EQ(QUrl(fileManagerOnBus.calls[0].second.value(0)).toLocalFile(),
            savePath(QStringLiteral("album")) + QStringLiteral("/album"));
        // One call was recorded, but it opened a folder, so it must not show up among the revealed
        // files.
        EXPECT_TRUE(revealedFiles().isEmpty());
        EXPECT_TRUE(fallbackFolders.isEmpty());
    }

} // namespace
} // namespace vx::test
