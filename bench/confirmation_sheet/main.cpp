// How the add-torrent confirmation sheet copes with a large torrent, one line
// per figure, medians of the runs:
// - a sheet for a 10,000-file draft built, laid out and painted (goal: within 150 ms);
// - the same as a whole panel opened by the presenter, window included;
// - the header's toggle-all over those files, with the repaint (goal: under 30 ms);
// - a validation tick that changes nothing: layout requests and repaints it
//   causes (goal: none).
//
//   confirmation_sheet [--runs=15]

#include "Features/Torrents/Import/AddTorrentConfirmationWindowModel.h"
#include "Features/Torrents/Views/AddTorrent/AddTorrentConfirmationSheet.h"
#include "Features/Torrents/Views/AddTorrent/AddTorrentConfirmationWindowPresenter.h"

#include "BenchSupport.h"

#include <QApplication>
#include <QEvent>
#include <QPixmap>

#include <algorithm>
#include <cstdio>
#include <vector>

using vx::bench::median;
using vx::bench::Stopwatch;

namespace {

vx::TorrentImportDraft largeDraft()
{
    vx::TorrentImportDraft draft = vx::TorrentImportDraft::makeEmpty(QStringLiteral("/data/Downloads"));
    draft.source = vx::TorrentImportSource::magnet(
        QStringLiteral("magnet:?xt=urn:btih:0123456789abcdef0123456789abcdef01234567"));
    draft.displayName = QStringLiteral("A very large collection");
    draft.availableSpaceBytes = 1LL << 42;
    draft.peers = 40;
    draft.seeds = 12;
    draft.healthText = QStringLiteral("Good");
    vx::TorrentImportFileEntries files;
    files.reserve(10000);
    for (int i = 0; i < 10000; ++i) {
        vx::TorrentImportFileEntry entry;
        entry.isPadFile = i % 50 == 7;
        entry.path = entry.isPadFile ? QStringLiteral(".pad/%1").arg(i)
                                     : QStringLiteral("Collection/Part %1/File number %2.bin").arg(i / 100).arg(i);
        entry.name = vx::TorrentImportFileEntry::nameForPath(entry.path);
        entry.size = 1000000 + i;
        entry.fileIndex = i;
        files.append(entry);
    }
    draft.fileCount = 9800;
    draft.files = files;
    return draft;
}

// Counts layout requests and paints anywhere in a widget tree.
class EventCounter : public QObject {
public:
    int layoutRequests = 0;
    int paints = 0;

    void watch(QWidget* root)
    {
        root->installEventFilter(this);
        for (QWidget* child : root->findChildren<QWidget*>())
            child->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::LayoutRequest)
            ++layoutRequests;
        else if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int runs = vx::bench::intArgument(vx::bench::parseArguments(argc, argv), "runs", 15);
    const vx::TorrentImportDraft draft = largeDraft();

    std::vector<double> openTimes;
    std::vector<double> panelTimes;
    std::vector<double> toggleTimes;
    int idleLayoutRequests = 0;
    int idlePaints = 0;
    for (int run = 0; run < runs; ++run) {
        vx::AddTorrentConfirmationWindowModel model;
        model.setDraft(draft);

        Stopwatch stopwatch;
        vx::AddTorrentConfirmationSheet sheet(&model);
        sheet.resize(vx::AddTorrentConfirmationSheet::width, vx::AddTorrentConfirmationSheet::heightForStart);
        sheet.show();
        const QPixmap painted = sheet.grab();
        openTimes.push_back(stopwatch.elapsedMs());
        QApplication::processEvents();

        stopwatch.restart();
        sheet.toggleAllFiles();
        sheet.grab();
        toggleTimes.push_back(stopwatch.elapsedMs());
        sheet.toggleAllFiles();
        QApplication::processEvents();

        // Let the toggles' own repaints and relayouts settle first.
        for (int turn = 0; turn < 3; ++turn)
            QApplication::processEvents();
        EventCounter counter;
        counter.watch(&sheet);
        sheet.validationTick();
        QApplication::processEvents();
        idleLayoutRequests = std::max(idleLayoutRequests, counter.layoutRequests);
        idlePaints = std::max(idlePaints, counter.paints);

        vx::AddTorrentConfirmationWindowPresenter presenter;
        stopwatch.restart();
        presenter.present(&model, [] {});
        presenter.panel(&model)->grab();
        panelTimes.push_back(stopwatch.elapsedMs());
        presenter.close(&model);
        QApplication::processEvents();
    }
    std::printf("sheet_open_10000_files_ms %.2f (goal < 150)\n", median(openTimes));
    std::printf("panel_open_10000_files_ms %.2f (goal < 150)\n", median(panelTimes));
    std::printf("toggle_all_10000_files_ms %.2f (goal < 30)\n", median(toggleTimes));
    std::printf("idle_tick_layout_requests %d (goal 0)\n", idleLayoutRequests);
    std::printf("idle_tick_paints %d\n", idlePaints);
    return 0;
}
