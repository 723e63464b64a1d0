// Shows the real task list over a task store (a real use-case container whose
// engine session never starts) and photographs the screen in the states worth
// looking at: a multi-selection, and a marquee held in the middle of a drag
// (driven by real mouse events), in the light and the dark appearance (not a
// test):
//   task_list_screens <output folder>
// Meant for an X server of its own, where it takes each picture with
// `import -window root`; scripts/task-list-screenshots.sh starts Xvfb and runs
// it. Without a display (or without `import`) it grabs the window instead.

#include "Features/Torrents/Application/Store/TorrentStore.h"
#include "Features/Torrents/Views/TaskList/TorrentListSelectionGestureDriver.h"
#include "Features/Torrents/Views/TaskList/TorrentListView.h"
#include "Shared/UI/Appearance/AppearanceManager.h"
#include "Shared/UI/Appearance/ColorResource.h"

#include "OfflineTaskStore.h"

#include "support/WindowShot.h"

#include <QApplication>
#include <QDir>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include <cstdio>

namespace vx {
namespace {

    // The main window's task area behind the list.
    class TaskArea : public QWidget {
    public:
        explicit TaskArea(QWidget* content)
        {
            auto* layout = new QVBoxLayout(this);
            layout->setContentsMargins(0, 0, 0, 0);
            layout->addWidget(content);
        }

    protected:
        void paintEvent(QPaintEvent*) override
        {
            QPainter(this).fillRect(rect(), assetColor(ColorResource::Background));
        }
    };

    TorrentTaskViewStates sampleTasks()
    {
        struct Sample {
            const char* name;
            TorrentState state;
            qint64 size;
            float progress;
            qint64 down;
            qint64 up;
        };
        const Sample samples[] = {
            { "Open Movie Project — 1080p Sample Collection", TorrentState::Downloading, 3'600'000'000, 0.35f,
                2'400'000, 64'000 },
            { "debian-12.4.0-amd64-DVD-1.iso", TorrentState::Seeding, 3'900'000'000, 1, 0, 820'000 },
            { "Field Recordings, Spring (FLAC)", TorrentState::Paused, 740'000'000, 0.62f, 0, 0 },
            { "Lecture Series — Distributed Systems", TorrentState::Checking, 12'400'000'000, 0.48f, 0, 0 },
            { "Public Domain Audiobooks Vol. 3", TorrentState::Completed, 1'100'000'000, 1, 0, 0 },
            { "Satellite Imagery Tiles 2025-Q4", TorrentState::Downloading, 22'000'000'000, 0.08f, 9'800'000, 120'000 },
            { "Photo Archive 2019–2021", TorrentState::Seeding, 56'000'000'000, 1, 0, 0 },
            { "Conference Talks (WebM)", TorrentState::Paused, 4'200'000'000, 0.91f, 0, 0 },
        };
        TorrentTaskViewStates tasks;
        int i = 0;
        for (const Sample& s : samples) {
            TorrentTaskViewState t;
            t.id = QStringLiteral("%1").arg(0xab12cd00 + i++, 40, 16, QLatin1Char('0'));
            t.name = QString::fromUtf8(s.name);
            t.state = s.state;
            t.totalSize = s.size;
            t.progress = s.progress;
            t.totalDownloaded = qint64(double(s.size) * s.progress);
            t.totalUploaded = s.up * 3600;
            t.downloadRate = s.down;
            t.uploadRate = s.up;
            t.isPaused = s.state == TorrentState::Paused || s.state == TorrentState::Completed;
            t.isFinished = s.state == TorrentState::Seeding || s.state == TorrentState::Completed;
            t.isSeeding = s.state == TorrentState::Seeding;
            t.addedDate = QDateTime(QDate(2026, 1, 1), QTime(0, 0), QTimeZone::utc()).addSecs(3600 * i);
            tasks.append(t);
        }
        tasks[7].fileCheckFailed = true;
        return tasks;
    }

    void settle() { test::settleForShot(); }

    bool shoot(QWidget& window, const QString& folder, const QString& name)
    {
        return test::shootWindow(window, folder, name);
    }

} // namespace
} // namespace vx

int main(int argc, char** argv)
{
    using namespace vx;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", qEnvironmentVariableIsEmpty("DISPLAY") ? "offscreen" : "xcb");
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: task_list_screens <output folder>\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(folder);

    QTemporaryDir data;
    bench::OfflineTaskStore offline(data.path());
    TorrentStore& store = offline.store();
    store.publishTasks(sampleTasks());

    bool ok = true;
    for (const char* mode : { "light", "dark" }) {
        const QString appearance = QString::fromLatin1(mode);
        AppearanceManager::apply(appearance);
        auto* list = new TorrentListView(store, {});
        list->setReduceMotion(true); // a still checking row, the same in every picture
        TaskArea window(list);
        QObject::connect(list, &TorrentListView::selectionEdited, list,
            [list](const TorrentMultiSelectionState& selection) { list->setSelection(selection); });
        window.setGeometry(0, 0, 900, 720);
        list->setTasks(store.tasks());
        window.show();
        window.activateWindow();
        if (!QTest::qWaitForWindowExposed(&window)) {
            std::fprintf(stderr, "the window was never shown\n");
            return 1;
        }
        const TorrentTaskViewStates& tasks = list->tasks();
        QWindow* handle = window.windowHandle();
        const auto inWindow
            = [&](QPointF viewportPoint) { return list->viewport()->mapTo(&window, viewportPoint.toPoint()); };

        // Three rows, the checking one among them not: Ctrl-clicks as a user makes them.
        list->setSelection({});
        for (const int row : { 0, 2, 5 })
            QTest::mouseClick(handle, Qt::LeftButton, Qt::ControlModifier,
                inWindow(list->cardRect(tasks[row].id).topLeft() + QPointF(90, 16)));
        QTest::mouseMove(handle, inWindow(QPointF(list->viewport()->width() - 4, 4)));
        ok &= shoot(window, folder, QStringLiteral("list_multiselection_") + appearance);

        // A marquee held still over three and a half rows, from the gap left of the second card.
        list->setSelection({});
        const QRectF second = list->cardRect(tasks[1].id);
        const QPointF start(second.left() - 8, second.top() + 20);
        const QPointF end(second.right() - 160, list->cardRect(tasks[4].id).center().y());
        QTest::mousePress(handle, Qt::LeftButton, {}, inWindow(start));
        for (int step = 1; step <= 10; ++step)
            QTest::mouseMove(handle, inWindow(start + (end - start) * (step / 10.0)));
        if (!list->selectionDriver().viewportMarqueeRect())
            std::fprintf(stderr, "no marquee under way (%s)\n", mode);
        ok &= shoot(window, folder, QStringLiteral("list_marquee_") + appearance);
        QTest::mouseRelease(handle, Qt::LeftButton, {}, inWindow(end));
        window.hide();
    }
    return ok ? 0 : 1;
}
