// Times the selection gesture of the task list over 10,000 rows of mixed
// heights (the card heights of plain, downloading, playable and warning rows):
// handing it the rows, a press, one marquee move while the marquee spans about
// 2,000 rows (replace and toggle), and one auto-scroll tick with the marquee
// growing under it. Prints the median and the 99th percentile of each.

#include "Features/Torrents/Views/TaskList/TorrentListSelectionGesture.h"

#include "BenchSupport.h"

#include <QCoreApplication>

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

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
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
    return 0;
}
