// Times the task list over 10,000 mixed tasks (every state and row height:
// plain, progress bar, warning line, badges, scheduled chips), offscreen at
// 1200 x 800, as the main thread pays for it, painting included:
// - the list itself (TorrentListView over a real task store): the first
//   setTasks with its layout and paint; a refresh tick (same order, a fifth
//   of the tasks changed) and its repaint; the order reversed; one row's
//   height changed; a scroll step and its repaint; a marquee move while the
//   marquee spans about 2,000 rows; the anonymous memory the list adds;
// - the selection gesture alone (no widgets): handing it the rows, a press,
//   a marquee move over 2,000 rows (replace and toggle) and an auto-scroll
//   tick with the marquee growing under it.
// Prints the median and the 99th percentile of each (and for the list the
// median CPU time of all threads), with its goal.
//
//   task_list [--runs=21] [--scroll-runs=300] [--only=<figure>]

#include "Features/Torrents/Views/TaskList/TorrentListSelectionGesture.h"
#include "Features/Torrents/Views/TaskList/TorrentRowArtwork.h"
#include "Features/Torrents/Views/TaskList/TorrentListView.h"

#include "BenchSupport.h"
#include "MixedTaskStates.h"
#include "OfflineTaskStore.h"

#include <QApplication>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTemporaryDir>

#include <malloc.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <vector>

using namespace vx;

namespace {

constexpr int rowCount = 10000;
constexpr qreal width = 1200;
constexpr qreal viewportHeight = 800;

struct Rows {
    TorrentSelectionItems items;
    std::vector<QRectF> frames;
    qreal contentHeight = 0;
};

Rows makeRows()
{
    std::mt19937 random(7);
    const qreal heights[] = { 88, 108, 116, 138 };
    Rows rows;
    qreal y = 12;
    for (int i = 0; i < rowCount; ++i) {
        const qreal h = heights[random() % 4];
        rows.frames.push_back(QRectF(16, y, width - 32, h));
        y += h + 16;
        // About one task in twenty is checking.
        rows.items.append({ QStringLiteral("%1").arg(i, 40, 16, QLatin1Char('0')), random() % 20 != 0 });
    }
    rows.contentHeight = y - 16 + 92;
    return rows;
}

struct Figures {
    std::vector<double> ms;
    void add(double v) { ms.push_back(v); }
    void print(const char* name)
    {
        std::printf("%-44s median %9.4f ms   p99 %9.4f ms   (%zu runs)\n", name, bench::median(ms),
            bench::percentile(ms, 0.99), ms.size());
    }
};

// The selection gesture alone, over frames laid out like the list's.
void gestureFigures()
{
    const Rows rows = makeRows();
    int offsetY = 0;
    const auto metrics = [&] {
        TorrentListScrollMetrics m;
        m.offset = QPointF(0, offsetY);
        m.viewportSize = QSizeF(width, viewportHeight);
        m.contentSize = QSizeF(width, rows.contentHeight);
        m.maximumOffsetY = int(rows.contentHeight - viewportHeight);
        return m;
    };
    TorrentListSelectionGesture gesture(
        { [&](qsizetype i) { return rows.frames[size_t(i)]; }, metrics, [] { return std::int64_t(0); }, 400 });

    // New rows each time (a reorder), then the same rows again (a refresh).
    Figures setItems;
    Figures sameItems;
    TorrentSelectionItems reversed(rows.items.rbegin(), rows.items.rend());
    for (int run = 0; run < 30; ++run) {
        setItems.add(bench::timedMs([&] { gesture.setItems(run % 2 ? rows.items : reversed); }));
        // A list built afresh from the tasks, equal but sharing nothing.
        TorrentSelectionItems copy;
        for (const TorrentSelectionItem& item : run % 2 ? rows.items : reversed)
            copy.append({ QString(item.id.constData(), item.id.size()), item.isBulkSelectable });
        sameItems.add(bench::timedMs([&] { gesture.setItems(copy); }));
    }
    setItems.print("setItems, changed order (10,000 rows)");
    sameItems.print("setItems, same rows (10,000 rows)");
    gesture.setItems(rows.items);

    // A press in the middle of the list, on a row of a 5,000-row selection.
    TorrentMultiSelectionState half;
    for (int i = 0; i < rowCount; i += 2)
        if (rows.items[i].isBulkSelectable)
            half.selectedIDs.insert(rows.items[i].id);
    const int middle = rowCount / 2;
    offsetY = int(rows.frames[middle].top() - 300);
    const QPointF onMiddle = rows.frames[middle].center() - QPointF(0, offsetY);
    Figures press;
    for (int run = 0; run < 200; ++run) {
        TorrentMultiSelectionState s = half;
        press.add(bench::timedMs([&] { gesture.press({ onMiddle, Qt::NoModifier }, s); }));
        gesture.cancel();
    }
    press.print("press on a row (hit test, 5,000 selected)");

    // Marquee moves while the marquee spans ~2,000 rows: the pointer stays
    // in the viewport and the content offset is set so that the rectangle
    // reaches 2,000 rows below the press.
    for (const auto& [name, modifiers, base] : { std::tuple { "marquee move over 2,000 rows (replace)",
                                                     Qt::KeyboardModifiers(), TorrentMultiSelectionState {} },
             std::tuple {
                 "marquee move over 2,000 rows (toggle)", Qt::KeyboardModifiers(Qt::ControlModifier), half } }) {
        const int start = 1000;
        offsetY = int(rows.frames[start].top() - 100);
        TorrentMultiSelectionState s = base;
        gesture.press({ rows.frames[start].center() - QPointF(0, offsetY), modifiers }, s);
        gesture.move(QPointF(600, 400), Qt::LeftButton, s);
        offsetY = int(rows.frames[start + 2000].top() - 400);
        gesture.contentMoved(s);
        Figures move;
        for (int run = 0; run < 200; ++run) {
            const QPointF at(600 - (run % 7), 400 + (run % 5)); // small moves within the last rows
            move.add(bench::timedMs([&] { gesture.move(at, Qt::LeftButton, s); }));
        }
        gesture.release(QPointF(600, 400), s);
        std::printf("  (selected after release: %lld)\n", static_cast<long long>(s.selectedIDs.size()));
        move.print(name);
    }

    // Auto-scroll: the pointer 40 px below the list, one tick and the
    // content-moved step it causes, with the marquee growing from 2,000 rows.
    {
        const int start = 1000;
        offsetY = int(rows.frames[start].top() - 100);
        TorrentMultiSelectionState s;
        gesture.press({ rows.frames[start].center() - QPointF(0, offsetY), Qt::NoModifier }, s);
        offsetY = int(rows.frames[start + 2000].top() - 400);
        gesture.move(QPointF(600, viewportHeight + 40), Qt::LeftButton, s);
        Figures tick;
        for (int run = 0; run < 300; ++run) {
            tick.add(bench::timedMs([&] {
                offsetY += gesture.autoScrollTick();
                gesture.contentMoved(s);
            }));
        }
        gesture.release(QPointF(600, viewportHeight + 40), s);
        tick.print("auto-scroll tick + marquee growth (2,000+)");
    }
}

// Wall time and the CPU time of all threads (Qt's raster engine fills large
// areas on helper threads) of each run. On a loaded machine the CPU figure
// says more about the work done; the wall figure includes waiting to run.
struct Timings {
    std::vector<double> wall;
    std::vector<double> cpu;

    template <class Work> void time(Work&& work)
    {
        const double cpuStart = bench::processCpuMs();
        wall.push_back(bench::timedMs(std::forward<Work>(work)));
        cpu.push_back(bench::processCpuMs() - cpuStart);
    }
};

// Counts the paint events a widget receives, to make sure a figure that
// claims a repaint really painted.
class PaintCounter : public QObject {
public:
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        paints += event->type() == QEvent::Paint ? 1 : 0;
        return false;
    }
};

// A copy of `tasks` in which every fifth task (offset by `round`) moved on:
// rates, progress and bytes, as a refresh tick reports them. Heights stay.
TorrentTaskViewStates refreshed(const TorrentTaskViewStates& tasks, int round)
{
    TorrentTaskViewStates next;
    next.reserve(tasks.size());
    for (qsizetype i = 0; i < tasks.size(); ++i) {
        TorrentTaskViewState task = tasks[i];
        if ((i + round) % 5 == 0) {
            task.downloadRate += 1024 * (round + 1);
            task.uploadRate += 512;
            task.totalDownloaded += 65536;
        }
        next.append(std::move(task));
    }
    return next;
}

void mouse(QWidget* viewport, QEvent::Type type, const QPointF& at, Qt::MouseButton button, Qt::MouseButtons buttons)
{
    QMouseEvent event(type, at, viewport->mapToGlobal(at), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(viewport, &event);
}

void listFigures(int runs, int scrollRuns, const std::string& only)
{
    const auto wanted = [&only](const char* figure) { return only.empty() || only == figure; };
    QTemporaryDir folder;
    bench::keepRunDataIn(folder.path());
    bench::OfflineTaskStore offline(folder.path());
    TorrentStore& store = offline.store();
    const TorrentTaskViewStates tasks
        = bench::mixedTaskStates(rowCount, QDateTime::currentDateTime().addSecs(3600));
    store.publishTasks(tasks);
    QCoreApplication::processEvents();

    // Freed heap handed back first, so that the figures count what is held.
    malloc_trim(0);
    const long long anonBefore = bench::rssAnonKiB();
    TorrentListView list(store, {});
    // The checking sweep would repaint on its own timer in the middle of the figures.
    list.setReduceMotion(true);
    QObject::connect(&list, &TorrentListView::selectionEdited, &list,
        [&list](const TorrentMultiSelectionState& selection) { list.setSelection(selection); });
    list.resize(int(width), int(viewportHeight));
    list.show();
    PaintCounter counter;
    list.viewport()->installEventFilter(&counter);
    QCoreApplication::processEvents();

    // Everything the change set off on this turn: layout, deferred work and
    // the paint of what it marked dirty. The window's next frame may be
    // waiting on the platform's update timer; a one-pixel repaint flushes
    // the whole dirty region at once, as that frame would.
    const auto settle = [&] {
        const int before = counter.paints;
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        if (counter.paints == before)
            list.viewport()->repaint(QRect(0, 0, 1, 1));
    };
    const auto report = [](const char* name, const Timings& t, double goal) {
        if (t.wall.empty())
            return;
        std::printf("%-44s median %9.4f ms   p99 %9.4f ms   cpu %8.4f ms   (%zu runs)   goal < %g ms\n", name,
            bench::median(t.wall), bench::percentile(t.wall, 0.99), bench::median(t.cpu), t.wall.size(), goal);
    };

    Timings first;
    for (int run = 0; run < (wanted("first") ? runs : 1); ++run) {
        list.setTasks({});
        settle();
        first.time([&] {
            list.setTasks(tasks);
            settle();
        });
    }
    malloc_trim(0);
    const long long anonShown = bench::rssAnonKiB();
    // The very first also pays for fonts, glyphs and row artwork met for the first time.
    std::printf("%-44s %9.4f ms\n", "first setTasks + layout + paint, cold", first.wall.front());
    report("first setTasks + layout + paint", first, 60);

    Timings tick;
    for (int round = 0; round < (wanted("tick") ? runs : 0); ++round) {
        // The store publishes first, as in the window; only the list's part is timed.
        const TorrentTaskViewStates next = refreshed(tasks, round);
        store.publishTasks(next);
        tick.time([&] {
            list.setTasks(next);
            settle();
        });
    }
    report("refresh tick (20% changed) + repaint", tick, 8);

    const TorrentTaskViewStates reversed(tasks.crbegin(), tasks.crend());
    list.setTasks(tasks);
    settle();
    Timings reorder;
    for (int run = 0; run < (wanted("reverse") ? runs : 0); ++run)
        reorder.time([&] {
            list.setTasks(run % 2 ? tasks : reversed);
            settle();
        });
    report("reversed order + layout + paint", reorder, 60);

    // A shown row gains and loses its warning line.
    list.setTasks(tasks);
    settle();
    Timings height;
    TorrentTaskViewStates taller = tasks;
    taller[3].downloadLocationUnavailable = !taller[3].downloadLocationUnavailable;
    for (int run = 0; run < (wanted("height") ? runs : 0); ++run)
        height.time([&] {
            list.setTasks(run % 2 ? tasks : taller);
            settle();
        });
    report("one height change + layout + paint", height, 20);

    // Wheel-sized steps (three lines) down from the middle, then back up.
    list.setTasks(tasks);
    settle();
    QScrollBar* bar = list.verticalScrollBar();
    bar->setValue(bar->maximum() / 2);
    settle();
    Timings scroll;
    const int step = 3 * bar->singleStep();
    for (int run = 0; run < (wanted("scroll") ? scrollRuns : 0); ++run) {
        const int direction = (run / 50) % 2 ? -1 : 1;
        scroll.time([&] {
            bar->setValue(bar->value() + direction * step);
            settle();
        });
    }
    report("scroll step + repaint", scroll, 4);

    // A marquee from row 1,000 stretched to row 3,000 by scrolling, then moved
    // a little among its last rows; each move reselects and repaints.
    list.setSelection({});
    bar->setValue(int(list.cardRect(tasks[1000].id).top()) + bar->value() - 100);
    settle();
    const QPointF start = list.cardRect(tasks[1000].id).topLeft() + QPointF(120, 10);
    mouse(list.viewport(), QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton);
    mouse(list.viewport(), QEvent::MouseMove, start + QPointF(200, 60), Qt::NoButton, Qt::LeftButton);
    bar->setValue(int(list.cardRect(tasks[3000].id).top()) + bar->value() - 400);
    settle();
    Timings marquee;
    for (int run = 0; run < (wanted("marquee") ? scrollRuns : 0); ++run) {
        const QPointF at(600 - (run % 7), 400 + (run % 5));
        marquee.time([&] {
            mouse(list.viewport(), QEvent::MouseMove, at, Qt::NoButton, Qt::LeftButton);
            settle();
        });
    }
    mouse(list.viewport(), QEvent::MouseButtonRelease, QPointF(600, 400), Qt::LeftButton, Qt::NoButton);
    const qsizetype swept = list.selection().selectedIDs.size();
    report("marquee move over 2,000 rows + repaint", marquee, 2);
    std::printf("  (selected after release: %lld)\n", static_cast<long long>(swept));

    const auto renders = TorrentRowArtwork::renderCounts();
    std::printf("row artwork rendered: %d images, %d shadows, %d cards\n", renders.images, renders.shadows,
        renders.cards);
    malloc_trim(0);
    const long long anonAfter = bench::rssAnonKiB();
    std::printf("list anonymous memory (RssAnon growth): %.1f MB shown   goal < 20 MB\n",
        double(anonShown - anonBefore) / 1024.0);
    // Also counts the store's published lists and the benchmark's own.
    std::printf("  (process growth over all the figures: %.1f MB)\n", double(anonAfter - anonBefore) / 1024.0);
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const bench::Arguments args = bench::parseArguments(argc, argv);
    const int runs = std::max(3, bench::intArgument(args, "runs", 21));
    const int scrollRuns = std::max(10, bench::intArgument(args, "scroll-runs", 300));
    // --only=first|tick|reverse|height|scroll|marquee|gesture runs one figure's
    // loop (the others once at most), for a profiler.
    const auto only = args.count("only") ? args.at("only") : std::string();
    listFigures(runs, scrollRuns, only);
    if (only.empty() || only == "gesture")
        gestureFigures();
    return 0;
}
