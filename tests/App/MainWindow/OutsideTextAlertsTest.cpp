// Names from outside in every alert that shows one: the import flow's
// duplicate alert of an outside import, the main window's duplicate alert, a
// row's security-scan verdict and the store's alert. Each box is the real one
// the path builds; the test reads its labels.

#include "MainViewFixture.h"

#include "Features/Torrents/Import/AddTorrentConfirmationPresenting.h"
#include "Features/Torrents/Import/ExternalImportCoordinator.h"
#include "Features/Torrents/Views/Alerts/TorrentAlertWindowPresenter.h"
#include "Features/Torrents/Views/Import/ImportAlertMessageBoxPresenter.h"
#include "Features/Torrents/Views/TorrentSecurityScanAlert.h"

#include "support/TestSandbox.h"

#include <QLabel>
#include <QPointer>

#include <memory>

namespace vx::test {
namespace {

    // Mixes a link, bold markup, an image tag with a local path and U+202E, which turns the
    // display order of what follows: gpj.exe would read as exe.jpg.
    const QString kHostileName = QStringLiteral(
        "<a href=\"https://evil.example/\">click</a> <b>x</b> \u202Egpj.exe <img src=\"file:///etc/passwd\">");

    // Every text label of the box is plain text without live links, and one of
    // them shows the name exactly as written.
    void expectShownLiterally(QMessageBox& box, const QString& name)
    {
        // A count and not a flag, so a name repeated in both labels fails just as one shown in
        // neither.
        int showing = 0;
        // These are the object names QMessageBox gives to its main text and its informative text.
        for (const char* objectName : { "qt_msgbox_label", "qt_msgbox_informativelabel" }) {
            auto* label = box.findChild<QLabel*>(QLatin1String(objectName));
            // A box without informative text has no second label, so a missing one is skipped. If
            // both were missing, the count would stay 0 and the last check would fail.
            if (!label)
                continue;
            SCOPED_TRACE(objectName);
            // Qt's default format guesses, and renders text that looks like HTML as rich text, so
            // the label has to be set to plain text explicitly.
            EXPECT_EQ(label->textFormat(), Qt::PlainText) << "markup would be rendered";
            EXPECT_FALSE(label->openExternalLinks()) << "a link would open";
            // Only the two link flags are ruled out; selecting the text by mouse or keyboard stays
            // allowed.
            EXPECT_FALSE(label->textInteractionFlags() & Qt::LinksAccessibleByMouse);
            EXPECT_FALSE(label->textInteractionFlags() & Qt::LinksAccessibleByKeyboard);
            if (label->text().contains(name))
                ++showing;
        }
        EXPECT_EQ(showing, 1) << "the name is shown as written in one label";
    }

    using NoPanels = NoConfirmationPanels;

    using OutsideTextAlertsTest = MainViewFixture;

    TEST_F(OutsideTextAlertsTest, ANameFromOutsideIsShownAsWrittenInEveryAlert)
    {
        MainView& v = open();
        const TorrentTaskViewState task = makeTask(hashOf('a'), kHostileName, TorrentState::Downloading);
        // The magnet link below carries the same hash, so the import counts as a duplicate only
        // because this task is published first.
        publish({ task });

        {
            SCOPED_TRACE("outside import: the link of a task already in the list");
            // Declared before the alerts and the coordinator, which both point to it, and so
            // destroyed after them.
            NoPanels panels;
            ImportAlertMessageBoxPresenter alerts({ .confirmationPanels = &panels,
                .mainWindow = [this] { return static_cast<QWidget*>(window.get()); } });
            ExternalImportCoordinator::Dependencies dependencies;
            dependencies.alerts = &alerts;
            dependencies.downloadPath = [this] { return sandbox.makeDir(QStringLiteral("Downloads")); };
            dependencies.disablesTorrentSession = [] { return true; };
            dependencies.logBatchAddStarted = [](const QString&, qint64) {};
            dependencies.suppressAutomaticOutcomes = [](const QString&) {};
            dependencies.flow.presenter = &panels;
            ExternalImportCoordinator coordinator(*store, std::move(dependencies));
            coordinator.handle({ QUrl(QStringLiteral("magnet:?xt=urn:btih:") + hashOf('a')) });
            // Becomes null if the box is deleted, and is looked up again on each pass, so the wait
            // never reads a stale pointer.
            QPointer<QMessageBox> box;
            ASSERT_TRUE(waitUntil([&] {
                box = window->findChild<QMessageBox*>(QStringLiteral("importAlert"));
                return box && box->isVisible();
            }));
            EXPECT_EQ(box->text(), QStringLiteral("Torrent already added"));
            expectShownLiterally(*box, kHostileName);
            // Answers the alert and lets the result be handled while the coordinator and its
            // dependencies are still in scope.
            box->done(QDialog::Accepted);
            QApplication::processEvents();
        }
        {
            SCOPED_TRACE("main window: a typed link of a task already in the list");
            // Raised directly with the task, so no link has to be typed to reach the alert.
            v.presentDuplicateTorrentAlert(task);
            ASSERT_TRUE(waitUntil([&] { return v.mainAlert() != nullptr; }));
            expectShownLiterally(*v.mainAlert(), kHostileName);
            // Clears the alert, so it isn't left open during the next cases.
            v.confirmMainAlert();
        }
        {
            SCOPED_TRACE("row: the security-scan verdict of the task");
            QHash<QAbstractButton*, TorrentSecurityScanAlert::Action> buttons;
            // The box is built but never run, so its labels can be read without a modal loop. It
            // has no parent, so the unique_ptr owns it.
            std::unique_ptr<QMessageBox> box(TorrentSecurityScanAlert(TorrentSecurityScanAlert::Kind::HighRisk)
                                                 .makeMessageBox(nullptr, kHostileName, buttons));
            expectShownLiterally(*box, kHostileName);
        }
        {
            SCOPED_TRACE("store: an alert that quotes the task's name");
            // The name stands inside a quoted sentence, which is why the helper looks for it as
            // part of the label's text and not as the whole.
            const TorrentStoreAlert alert {
                .title = QStringLiteral("File Not Found"),
                .message
                = QStringLiteral("The downloaded file \"") + kHostileName + QStringLiteral("\" no longer exists."),
            };
            std::unique_ptr<QMessageBox> box(TorrentAlertWindowPresenter::makeMessageBox(alert, nullptr));
            expectShownLiterally(*box, kHostileName);
        }
    }

} // namespace
} // namespace vx::test
