/*
 * Checks how a store alert reaches the screen in two situations. The presenter asks its first
 * callback for a window: without one it hands a message box to the second callback, which stands
 * in for the blocking run, and with one it opens the box on that window and returns. A recorder of
 * breadcrumbs, created before the alert is presented, shows the order of events in both cases.
 */
#include "Features/Torrents/Views/Alerts/TorrentAlertWindowPresenter.h"

#include "support/RecordingBreadcrumbs.h"

#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>

#include <gtest/gtest.h>

namespace vx::test {
namespace {

    // The message holds a bold tag on purpose: if a label read it as markup, the tag would vanish
    // from the screen.
    const TorrentStoreAlert kAlert {
        .title = QStringLiteral("File Not Found"),
        .message
        = QStringLiteral("The downloaded file \"<b>x</b>\" no longer exists. It may have been deleted or moved."),
        .presentedBreadcrumb = QStringLiteral("missing_downloaded_file_alert_presented"),
        .modalReason = QStringLiteral("missing_downloaded_file_alert_modal"),
    };

    // QMessageBox has no accessor for this label, so it is found by the object name Qt gives it.
    // The result is null when the box has no informative text.
    QLabel* informativeLabel(QMessageBox& box)
    {
        return box.findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel"));
    }

    // VX_SCREENSHOT_DIR set: the box is saved there as a PNG to be looked at.
    void saveScreenshot(QWidget& widget, const QString& name)
    {
        const QByteArray folder = qgetenv("VX_SCREENSHOT_DIR");
        if (folder.isEmpty())
            return;
        // Gives the box its proper size before it is drawn into the image.
        widget.adjustSize();
        EXPECT_TRUE(widget.grab().save(QString::fromLocal8Bit(folder) + u'/' + name));
    }

    TEST(TorrentAlertWindowPresenter, WithoutAWindowRunsModallyBetweenTheLifecycleBreadcrumbsAndShowsMarkupAsText)
    {
        RecordingBreadcrumbs crumbs;
        QStringList seenWhileRunning;
        bool ran = false;
        // Returning no window sends the presenter down the blocking path. The callback returns at
        // once, so the test does not wait for a click.
        TorrentAlertWindowPresenter presenter([]() -> QWidget* { return nullptr; },
            [&](QMessageBox& box) {
                ran = true;
                // Copies what has been recorded up to this point, which proves later that the
                // dismissal breadcrumb was not yet there while the box ran.
                for (const auto& crumb : crumbs.breadcrumbs())
                    seenWhileRunning << crumb.message;
                EXPECT_EQ(box.windowModality(), Qt::ApplicationModal);
                EXPECT_EQ(box.icon(), QMessageBox::Warning);
                EXPECT_EQ(box.text(), kAlert.title);
                EXPECT_EQ(box.textFormat(), Qt::PlainText);
                QLabel* label = informativeLabel(box);
                // A failed ASSERT here leaves the lambda and not the test, so the checks after
                // presentAlert still run.
                ASSERT_NE(label, nullptr);
                EXPECT_EQ(label->textFormat(), Qt::PlainText) << "a task name could be read as markup";
                EXPECT_EQ(label->text(), kAlert.message);
                const auto buttons = box.buttons();
                ASSERT_EQ(buttons.size(), 1);
                EXPECT_EQ(buttons[0]->text(), QStringLiteral("OK"));
                box.show();
                saveScreenshot(box, QStringLiteral("file-not-found-alert.png"));
                box.hide();
            });

        presenter.presentAlert(kAlert);
        // If the callback were skipped, the checks inside it would be skipped silently too.
        ASSERT_TRUE(ran);
        EXPECT_EQ(seenWhileRunning,
            (QStringList {
                QStringLiteral("missing_downloaded_file_alert_presented"), QStringLiteral("modal_presented") }));
        const auto all = crumbs.breadcrumbs();
        ASSERT_EQ(all.size(), 3u);
        EXPECT_EQ(all[0].category, QStringLiteral("ui.alert"));
        EXPECT_EQ(all[0].data.value(QStringLiteral("mode")), QStringLiteral("modal"));
        // Entries 1 and 2 are the start and end of the modal run, and both carry the alert's
        // reason.
        for (int index : { 1, 2 }) {
            EXPECT_EQ(all[index].category, QStringLiteral("ui.lifecycle"));
            EXPECT_EQ(all[index].data.value(QStringLiteral("reason")), kAlert.modalReason);
        }
        EXPECT_EQ(all[2].message, QStringLiteral("modal_dismissed"));
    }

    TEST(TorrentAlertWindowPresenter, WithAWindowOpensWindowModalOnItAndReturnsAtOnce)
    {
        RecordingBreadcrumbs crumbs;
        QMainWindow window;
        window.resize(640, 400);
        window.show();
        bool ranModally = false;
        TorrentAlertWindowPresenter presenter(
            [&]() -> QWidget* { return &window; }, [&](QMessageBox&) { ranModally = true; });

        presenter.presentAlert(kAlert);
        EXPECT_FALSE(ranModally);
        // The search covers the window's children, so finding the box also proves that the window
        // is its parent.
        auto* box = window.findChild<QMessageBox*>();
        ASSERT_NE(box, nullptr);
        EXPECT_TRUE(box->isVisible());
        EXPECT_EQ(box->windowModality(), Qt::WindowModal);
        EXPECT_EQ(informativeLabel(*box)->textFormat(), Qt::PlainText);
        const auto all = crumbs.breadcrumbs();
        // Just the presented breadcrumb: this path records no modal start or end.
        ASSERT_EQ(all.size(), 1u);
        EXPECT_EQ(all[0].message, kAlert.presentedBreadcrumb);
        EXPECT_EQ(all[0].data.value(QStringLiteral("mode")), QStringLiteral("sheet"));

        // Closing it frees it.
        QPointer<QMessageBox> watched(box);
        box->buttons().first()->click();
        // The box is deleted through a posted event, and no event loop runs here to deliver it, so
        // it is sent by hand. From here on the raw pointer must not be used; the QPointer turns
        // null by itself.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(watched.isNull());
    }

} // namespace
} // namespace vx::test
