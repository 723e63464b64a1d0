// One reading of a link or bare hash behind every route that reads one: a
// table of link forms, each taken through Ctrl+V on the main window, the empty
// list's field, the add sheet and a link forwarded from outside, over the real
// import flows and the real outside-import coordinator. The routes differ only
// where the coordinator filters before reading: it takes files and magnet
// links only, so a bare argument is dropped, with a log line.

#include "MainViewFixture.h"

#include "App/AppCommandCenter.h"
#include "App/AppDelegate.h"
#include "Features/Torrents/Import/AddTorrentConfirmationPresenting.h"
#include "Features/Torrents/Import/AddTorrentConfirmationWindowModel.h"
#include "Features/Torrents/Import/ExternalImportCoordinator.h"
#include "Features/Torrents/Import/ImportAlertPresenting.h"
#include "Features/Torrents/Import/TorrentImportFlowController.h"
#include "Features/Torrents/Model/MagnetLinks/MagnetLinks.h"
#include "Features/Torrents/Views/AddTorrent/AddTorrentSheet.h"
#include "Features/Torrents/Views/TaskList/TorrentEmptyView.h"

#include "support/QtPrinters.h"
#include "support/TestSandbox.h"

#include <QKeyEvent>

#include <functional>

namespace vx::test {
namespace {

    // The links of the panels the flows open, in order.
    class RecordedPanels final : public NoConfirmationPanels {
    public:
        // Only the link is copied out of the draft. The model is not kept and the callback is
        // dropped uncalled, so no panel is left for the test to close.
        void present(AddTorrentConfirmationWindowModel* model, std::function<void()>) override
        {
            links.append(model->draft().source.link());
        }
        QStringList links;
    };

    class RecordedAlerts final : public ImportAlertPresenting {
    public:
        // Answers yes before returning, so a flow that waits for the user goes on within the same
        // call. The callback may be empty, for an alert that asks nothing.
        void presentAlert(const ImportAlert& alert, std::function<void(bool)> onResponse) override
        {
            titles.append(alert.title);
            if (onResponse)
                onResponse(true);
        }
        QStringList titles;
    };

    // The test runs every form through all four in this order. A new route needs a case in
    // nameOf() and in take(), and its refusal needs a place among the log checks.
    enum class Route { Paste, TypedField, AddSheet, Forwarded };

    const char* nameOf(Route route)
    {
        switch (route) {
        case Route::Paste:
            return "Ctrl+V";
        case Route::TypedField:
            return "typed field";
        case Route::AddSheet:
            return "add sheet";
        case Route::Forwarded:
            return "forwarded";
        }
        // Reached only by a value outside the enum. It must not be null, since the caller appends
        // the result to a std::string.
        return "";
    }

    const QString kBtih = QStringLiteral("magnet:?xt=urn:btih:");
    // A v2 topic is a multihash: 12 names SHA2-256 and 20 is the length in hex, 32 bytes, which
    // are the 64 digits that follow.
    const QString kBtmh = QStringLiteral("magnet:?xt=urn:btmh:1220");

    // A fresh hash for every cell of the table, so no flow sees a link twice.
    struct Hashes {
        QString h; // 40 digits
        QString h2; // another 40
        QString k; // 64 digits
    };

    // Wires the real flows to recorders. The window's import flow and the outside coordinator
    // share one `panels`, so take() can read the outcome of any route from the same list.
    class LinkRoutesTest : public MainViewFixture {
    protected:
        // The order follows the raw pointers: the flow exists before the window that is given it,
        // and the coordinator before the command center that is given it. The window is registered
        // last, once both it and the center exist.
        void SetUp() override
        {
            MainViewFixture::SetUp();
            flow = std::make_unique<TorrentImportFlowController>(
                *store, TorrentImportFlowController::Dependencies { .presenter = &panels });
            MainView::Dependencies d = dependencies();
            d.importFlow = flow.get();
            open(std::move(d));

            ExternalImportCoordinator::Dependencies outside;
            outside.alerts = &alerts;
            outside.downloadPath = [this] { return sandbox.makeDir(QStringLiteral("Downloads")); };
            outside.disablesTorrentSession = [] { return true; };
            outside.logBatchAddStarted = [](const QString&, qint64) {};
            outside.suppressAutomaticOutcomes = [](const QString&) {};
            outside.flow.presenter = &panels;
            coordinator = std::make_unique<ExternalImportCoordinator>(*store, std::move(outside));

            AppCommandCenter::Dependencies commands;
            commands.reportCommand = [](const QString&) {};
            commands.postNotification = [](const QString&) {};
            commands.lifecycleBreadcrumb = [](const QString&, const QVariantMap&) {};
            commands.activateApplication = [](QWidget*) {};
            commands.suppressClipboardText = [](const QString&) {};
            // Read at call time, so take() sets `clipboard` just before the key event and the
            // system clipboard stays out of the test. The optional always holds a string, even an
            // empty one.
            commands.pasteboardText = [this] { return std::optional<QString>(clipboard); };
            commands.extractMagnetLinks = &extractMagnetLinks;
            commands.importCoordinator = coordinator.get();
            center = std::make_unique<AppCommandCenter>(std::move(commands));
            center->registerMainWindow(window.get());
        }

        // Takes things down against the order of SetUp(), so that nothing outlives what it points
        // to: the center goes before the coordinator, and the window before its flow. `view`
        // points at the window's view, so it is cleared before the window is destroyed.
        void TearDown() override
        {
            center.reset();
            coordinator.reset();
            view = nullptr;
            window.reset();
            flow.reset();
            MainViewFixture::TearDown();
        }

        // Each call takes three numbers in a row, so no two cells share a hash. For the first call
        // cell is 1: h ends in 1003, h2 in 1004 and k in 1005, and the second call starts at 1006.
        Hashes nextHashes()
        {
            // Letters in every hash, so that its capitals differ from it.
            const auto digits = [](int n, int width) -> QString {
                // The six letters count towards the width, so the number is padded with zeros to
                // the rest: 34 digits for a hash of 40, 58 for one of 64.
                return QStringLiteral("abcdef") + QStringLiteral("%1").arg(n, width - 6, 16, QLatin1Char('0'));
            };
            ++cell;
            return { digits(cell * 3 + 0x1000, 40), digits(cell * 3 + 0x1001, 40), digits(cell * 3 + 0x1002, 64) };
        }

        // Takes `text` through one route; the links of the panels it opened.
        // `opensPanels`: whether the route should open any, so that the test
        // waits for them, and otherwise gives a wrong one a moment to appear.
        QStringList take(Route route, const QString& text, bool opensPanels)
        {
            // Both recorders live as long as the fixture, so they are emptied here to hold this
            // route's outcome only.
            panels.links.clear();
            alerts.titles.clear();
            switch (route) {
            case Route::Paste: {
                clipboard = text;
                // The window is made active and any focus left by an earlier route is cleared, so
                // the shortcut arrives with no input field holding the focus.
                QApplication::setActiveWindow(window.get());
                if (QWidget* focused = QApplication::focusWidget())
                    focused->clearFocus();
                const QKeyEvent event(QEvent::KeyPress, Qt::Key_V, Qt::ControlModifier, QStringLiteral("v"));
                // The event goes straight to the command center instead of through the window; the
                // text comes from `clipboard`, not from the event.
                center->handlePasteKeyEvent(event, window.get());
                break;
            }
            case Route::TypedField:
                view->emptyView()->setMagnetLink(text);
                view->emptyView()->submitMagnetLink();
                break;
            case Route::AddSheet:
                // The sheet has to be presented in magnet mode first, since the next lines fill in
                // and submit the sheet that this call opens.
                view->presentAddTorrentSheet(AddTorrentSheet::Mode::Magnet);
                view->addTorrentSheet()->setMagnetLink(text);
                view->addTorrentSheet()->performPrimaryAction();
                break;
            case Route::Forwarded: {
                // As a second launch hands its arguments over.
                const LaunchTargets targets = LaunchTargets::fromOpenTargets({ text }, sandbox.path(QString()));
                // Links and file paths are joined into one list, so the coordinator sees the
                // argument whichever way it was sorted, and dropping it is the coordinator's own
                // decision.
                QList<QUrl> urls = targets.urls;
                for (const QString& path : targets.filePaths)
                    urls.append(QUrl::fromLocalFile(path));
                coordinator->handle(urls);
                break;
            }
            }
            // Deferred panels come one turn later; a refusal opens none.
            if (opensPanels)
                EXPECT_TRUE(waitUntil([&] { return !panels.links.isEmpty(); })) << "no panel opened";
            else
                spinEventLoop(std::chrono::milliseconds(300));
            // The wait above ends at the first panel. Text with two hashes opens two, so the
            // events are run again before the links are read.
            QApplication::processEvents();
            // A refusal can leave an alert or the sheet open. Both are closed here, or the next
            // route would start on a window that is still covered.
            if (view->mainAlert())
                view->cancelMainAlert();
            if (view->isShowingAddTorrentSheet())
                view->closeAddTorrentSheet();
            QApplication::processEvents();
            return panels.links;
        }

        RecordedPanels panels;
        RecordedAlerts alerts;
        std::unique_ptr<TorrentImportFlowController> flow;
        std::unique_ptr<ExternalImportCoordinator> coordinator;
        std::unique_ptr<AppCommandCenter> center;
        QString clipboard;
        int cell = 0;
    };

    // Ten forms through four routes make 40 cells, each with fresh hashes. A cell checks the links
    // of the opened panels and, where none is expected, the log lines that explain it.
    TEST_F(LinkRoutesTest, EveryRouteReadsALinkOrBareHashTheSameWay)
    {
        struct Form {
            const char* name;
            // Text and expected links are functions of the hashes, because the hashes are made
            // anew for each cell.
            std::function<QString(const Hashes&)> text;
            std::function<QStringList(const Hashes&)> links; // empty: refused
            bool isMagnetArgument; // false: the coordinator drops it before reading
        };
        // A bare hash is told by its length: 40 digits go behind kBtih, 64 behind kBtmh, and
        // capitals become small letters. 41 digits fit neither and are refused.
        const Form forms[] = {
            { "link with a name and a tracker",
                [](const Hashes& x) -> QString {
                    return kBtih + x.h + QStringLiteral("&dn=Name&tr=http://t.example/a");
                },
                [](const Hashes& x) {
                    // The same text as was put in: the name and the tracker must survive the
                    // reading.
                    return QStringList { kBtih + x.h + QStringLiteral("&dn=Name&tr=http://t.example/a") };
                },
                true },
            { "bare hash in capitals", [](const Hashes& x) -> QString { return x.h.toUpper(); },
                [](const Hashes& x) { return QStringList { kBtih + x.h }; }, false },
            { "bare v2 hash", [](const Hashes& x) -> QString { return x.k; },
                [](const Hashes& x) { return QStringList { kBtmh + x.k }; }, false },
            { "bare hash followed by junk", [](const Hashes& x) -> QString { return x.h + QStringLiteral(" junk"); },
                [](const Hashes& x) { return QStringList { kBtih + x.h }; }, false },
            { "two bare hashes", [](const Hashes& x) -> QString { return x.h + u' ' + x.h2; },
                [](const Hashes& x) {
                    // One panel for each hash, in the order of the text; the lists are compared in
                    // order.
                    return QStringList { kBtih + x.h, kBtih + x.h2 };
                },
                false },
            { "link with a trailing full stop", [](const Hashes& x) -> QString { return kBtih + x.h + u'.'; },
                [](const Hashes& x) { return QStringList { kBtih + x.h }; }, true },
            { "link with a fragment", [](const Hashes& x) -> QString { return kBtih + x.h + QStringLiteral("#part"); },
                [](const Hashes&) { return QStringList {}; }, true },
            { "btmh without the multihash prefix",
                [](const Hashes& x) -> QString { return QStringLiteral("magnet:?xt=urn:btmh:") + x.k; },
                [](const Hashes&) { return QStringList {}; }, true },
            { "two different v1 topics",
                [](const Hashes& x) -> QString { return kBtih + x.h + QStringLiteral("&xt=urn:btih:") + x.h2; },
                [](const Hashes&) { return QStringList {}; }, true },
            { "41 digits", [](const Hashes& x) -> QString { return x.h + u'0'; },
                [](const Hashes&) { return QStringList {}; }, false },
        };
        for (const Form& form : forms) {
            for (const Route route : { Route::Paste, Route::TypedField, Route::AddSheet, Route::Forwarded }) {
                SCOPED_TRACE(std::string(form.name) + " via " + nameOf(route));
                const Hashes hashes = nextHashes();
                const QString text = form.text(hashes);
                // Example: the bare hash in capitals gives one link through Ctrl+V, but forwarded
                // it is filtered, so the expected list is empty although form.links() holds a
                // link.
                const bool filtered = route == Route::Forwarded && !form.isMagnetArgument;
                const QStringList expected = filtered ? QStringList {} : form.links(hashes);
                // The counts below are exact, so lines of earlier cells must not remain.
                logs.clear();
                // An empty expectation also tells take() to wait out its fixed delay instead of
                // waiting for a panel.
                EXPECT_EQ(take(route, text, !expected.isEmpty()), expected);
                if (!expected.isEmpty())
                    continue;

                // Refused or dropped: said why, with the length and the hash, never the text.
                EXPECT_FALSE(logs.contains(text)) << qPrintable(logs.joined());
                // Counts the whole text as it was given, so the 41 digits must be logged as
                // length=41.
                const QString length = QStringLiteral("length=") + QString::number(text.size());
                if (filtered) {
                    // The coordinator dropped it before reading it, so this line stands in place
                    // of a refusal.
                    EXPECT_EQ(logs.count(QStringLiteral("dropped external item")), 1) << qPrintable(logs.joined());
                } else if (route == Route::Paste) {
                    EXPECT_EQ(logs.count(QStringLiteral("Pasted lines refused")), 1) << qPrintable(logs.joined());
                    EXPECT_TRUE(logs.contains(length)) << qPrintable(logs.joined());
                } else if (route != Route::AddSheet) { // the sheet keeps its Add button off and says why
                    // Left here are the typed field and forwarded magnet links, which log a
                    // refusal in the same words.
                    EXPECT_EQ(logs.count(QStringLiteral("refused link")), 1) << qPrintable(logs.joined());
                    // The hash field must follow the length directly, as both are matched in one
                    // piece.
                    EXPECT_TRUE(logs.contains(length + QStringLiteral(" hash="))) << qPrintable(logs.joined());
                }
                if (route == Route::Forwarded && !filtered) {
                    // Comparing the whole list also fails on a second alert. The titles are still
                    // those of this cell, since take() clears them only when it starts.
                    EXPECT_EQ(alerts.titles, QStringList { QStringLiteral("Unable to add link") });
                }
            }
        }
    }

} // namespace
} // namespace vx::test
